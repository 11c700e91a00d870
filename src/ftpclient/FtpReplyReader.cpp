/*
 * Reads the reply number at the front of a control-connection line and cuts complete lines out of
 * a fixed buffer. Received bytes go into freeSpace, commit adds them and keeps a NUL after them,
 * and nextLine removes one line at a time by moving the remaining bytes to the front.
 */
#include "ftpclient/FtpReplyReader.h"

#include <algorithm>
#include <cstring>

namespace kiv {

FtpReplyNumber ReadReplyNumber(const std::string& line)
{
    FtpReplyNumber r;
    // Judged before any blank is skipped, so " 220 ok" reads code 220 but cannot end a reply.
    r.startsWithDigit = !line.empty() && line[0] >= '0' && line[0] <= '9';
    size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r' || line[i] == '\n'))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-')) {
        negative = line[i] == '-';
        ++i;
    }
    long long value = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
        // A server may send any number of digits; keep the value bounded.
        if (value < 100000000)
            value = value * 10 + (line[i] - '0');
        ++i;
    }
    r.code = static_cast<int>(negative ? -value : value);
    r.continued = i < line.size() && line[i] == '-';
    return r;
}

void FtpReplyReader::commit(size_t n)
{
    fill_ += std::min(n, freeCount());
    buf_[fill_] = '\0';
}

bool FtpReplyReader::nextLine(std::string& line, bool acceptLF)
{
    const char* begin = buf_.data();
    const char* end = begin + fill_;
    const char* marker = nullptr;
    size_t markerLen = 0;
    if (acceptLF) {
        marker = static_cast<const char*>(std::memchr(begin, '\n', fill_));
        markerLen = 1;
    } else {
        // The search stops one byte short of the end so that p[1] is always inside the buffer. A
        // CR without an LF after it lets the search go on from the next byte.
        for (const char* p = begin; p + 1 < end; ++p) {
            p = static_cast<const char*>(std::memchr(p, '\r', (end - 1) - p));
            if (!p)
                break;
            if (p[1] == '\n') {
                marker = p;
                break;
            }
        }
        markerLen = 2;
    }
    if (!marker)
        return false;
    size_t len = marker - begin;
    while (len > 0 && (begin[len - 1] == '\r' || begin[len - 1] == '\n'))
        --len;
    line.assign(begin, len);
    size_t consumed = (marker - begin) + markerLen;
    std::memmove(buf_.data(), begin + consumed, fill_ - consumed);
    fill_ -= consumed;
    buf_[fill_] = '\0';
    return true;
}

}  // namespace kiv
