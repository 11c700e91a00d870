/*
 * Manages one fixed-size chunk of the send buffer as a linear area. Write appends after wrCount_,
 * Peek and Remove consume from rdCount_, and the area is never wrapped: it is reused only once
 * both counts return to 0.
 */
#include "transport/WSocketBuffer.h"

#include <algorithm>
#include <cstring>

TBuffer::TBuffer(int Size)
{
    SetBufSize(Size);
}

int TBuffer::Write(const void* Data, int Len)
{
    const int room = bufSize_ - wrCount_;
    // Example: a 1514-byte chunk with wrCount_ 1500 takes only 14 bytes of a 100-byte write.
    const int count = std::min(Len, room);
    if (count <= 0)
        return 0;
    std::memcpy(buf_.data() + wrCount_, Data, static_cast<size_t>(count));
    wrCount_ += count;
    return count;
}

const char* TBuffer::Peek(int& Len) const
{
    Len = wrCount_ - rdCount_;
    if (Len <= 0) {
        Len = 0;
        return nullptr;
    }
    return buf_.data() + rdCount_;
}

int TBuffer::Remove(int Len)
{
    const int count = std::max(0, std::min(Len, wrCount_ - rdCount_));
    rdCount_ += count;
    if (rdCount_ >= wrCount_) {
        // Fully read: the chunk starts over and can be filled again.
        rdCount_ = 0;
        wrCount_ = 0;
    }
    return count;
}

void TBuffer::SetBufSize(int Size)
{
    if (Size <= 0)
        Size = DefaultSize;
    if (Size == bufSize_)
        return;
    // Shrinking cuts off bytes beyond the new size. For example, wrCount_ 1000, rdCount_ 200 and a
    // new size of 500 keep 500 bytes with rdCount_ 200.
    std::vector<char> area(static_cast<size_t>(Size));
    if (wrCount_ != rdCount_) {
        // Unread data stays where it is (up to the write count).
        const int keep = std::min(wrCount_, Size);
        std::memcpy(area.data(), buf_.data(), static_cast<size_t>(keep));
        wrCount_ = keep;
        rdCount_ = std::min(rdCount_, keep);
    } else {
        wrCount_ = 0;
        rdCount_ = 0;
    }
    buf_ = std::move(area);
    bufSize_ = Size;
}
