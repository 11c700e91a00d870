/*
 * Converts line ends chunk by chunk: CrLfToLf holds back a trailing CR until the next chunk or
 * Finish decides its fate, and LfToCrLf remembers a chunk-ending CR so a CR LF split across chunks
 * gets no second CR.
 */
#include "ftpclient/LineEnds.h"

namespace kiv {

void CrLfToLf::Convert(const char* data, std::size_t n, std::string& out)
{
    out.reserve(out.size() + n + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (pendingCr_) {
            pendingCr_ = false;
            if (c == '\n') {
                out += '\n';
                continue;
            }
            // The held CR had no LF after it, so it is written back before c; for example, CR then
            // 'x' gives CR x.
            out += '\r';
        }
        if (c == '\r')
            pendingCr_ = true;
        else
            out += c;
    }
}

void CrLfToLf::Finish(std::string& out)
{
    if (pendingCr_)
        out += '\r';
    pendingCr_ = false;
}

void LfToCrLf::Convert(const char* data, std::size_t n, std::string& out)
{
    out.reserve(out.size() + n + n / 16 + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const char c = data[i];
        if (c == '\n' && !lastWasCr_)
            out += '\r';
        out += c;
        lastWasCr_ = c == '\r';
    }
}

}  // namespace kiv
