#pragma once
// Framing of the control connection: a fixed receive buffer that is cut into
// reply lines, and the rule that reads the number at the front of a line.
#include <array>
#include <cstddef>
#include <string>

namespace kiv {

// What the front of one reply line says about it.
struct FtpReplyNumber {
    bool startsWithDigit = false;  // only such lines can end a reply
    int code = 0;                  // the number read (0 when none)
    bool continued = false;        // the number is followed by '-'
    // The line that ends a (possibly multi-line) reply.
    bool isFinal() const { return startsWithDigit && !continued; }
};

// Reads the number of a reply line: blanks, tabs, CR and LF skipped, an
// optional sign, decimal digits. Whether the line starts with a digit is
// judged on its very first byte.
FtpReplyNumber ReadReplyNumber(const std::string& line);

class FtpReplyReader {
public:
    static constexpr size_t kBufferSize = 40960;

    // Free room for the next receive; one byte always stays unused so that a
    // line as long as the buffer is recognised as too long.
    char* freeSpace() { return buf_.data() + fill_; }
    size_t freeCount() const { return kBufferSize - 1 - fill_; }
    void commit(size_t n);
    void clear() { fill_ = 0; }
    size_t fill() const { return fill_; }
    // The buffer is full and holds no complete line: the peer sends garbage.
    bool full() const { return freeCount() == 0; }

    // Cuts the first complete line from the buffer into `line` (without its
    // end marker and trailing CR/LF bytes). With `acceptLF` a lone LF ends a
    // line, otherwise only CR LF does. False when no complete line is buffered.
    bool nextLine(std::string& line, bool acceptLF);

private:
    std::array<char, kBufferSize> buf_{};
    size_t fill_ = 0;
};

}  // namespace kiv
