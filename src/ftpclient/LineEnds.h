#pragma once
// Line ends of text-mode (TYPE A) transfers. The network's line end is CR LF;
// on this platform a text file ends its lines with LF alone. Both converters
// keep their state between calls, so a CR LF cut apart by two reads or two
// blocks converts exactly as an uncut one.
#include <cstddef>
#include <string>

namespace kiv {

// Downloads: CR LF becomes LF; a CR not followed by LF stays as it is.
class CrLfToLf {
public:
    void Reset() { pendingCr_ = false; }
    // Appends the converted bytes of `data` to `out`.
    void Convert(const char* data, std::size_t n, std::string& out);
    // The data have ended: a CR held back for the next read is written as is.
    void Finish(std::string& out);

private:
    bool pendingCr_ = false;
};

// Uploads: a lone LF becomes CR LF; a CR LF already present stays one line end.
class LfToCrLf {
public:
    void Reset() { lastWasCr_ = false; }
    void Convert(const char* data, std::size_t n, std::string& out);

private:
    bool lastWasCr_ = false;
};

}  // namespace kiv
