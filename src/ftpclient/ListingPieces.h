#pragma once
// The one cutter of listing text: what arrives on a listing's data connection
// is handed on in pieces without line-end bytes, each with the fact whether a
// line end followed it. The client cuts its reads with it, and the tests feed
// their listings through it, so both take the same path.
#include <string_view>

namespace kiv {

// Calls `piece(text, lineEnded)` for each piece of `chunk`, cut at CR and LF
// bytes. A run of line ends produces no empty pieces; a chunk that starts with
// a line end produces one empty first piece (the end of a line cut by the
// previous chunk). `lineEnded` is false only for a last piece that the chunk
// ends inside of: the rest of that line comes with the next chunk.
template <typename PieceHandler>
void CutListingPieces(std::string_view chunk, PieceHandler&& piece)
{
    std::size_t i = 0;
    const std::size_t n = chunk.size();
    while (i < n) {
        std::size_t j = i;
        while (j < n && chunk[j] != '\r' && chunk[j] != '\n')
            ++j;
        piece(chunk.substr(i, j - i), j < n);
        while (j < n && (chunk[j] == '\r' || chunk[j] == '\n'))
            ++j;
        i = j;
    }
}

}  // namespace kiv
