#include "transport/WSocketBuffer.h"

#include <algorithm>
#include <cstring>

TBuffer::TBuffer(int Size)
{
    SetBufSize(Size);
}

int TBuffer::Write(const void* Data, int Len)
{
    const int room = FBufSize - FWrCount;
    const int count = std::min(Len, room);
    if (count <= 0)
        return 0;
    std::memcpy(FBuf.data() + FWrCount, Data, static_cast<size_t>(count));
    FWrCount += count;
    return count;
}

const char* TBuffer::Peek(int& Len) const
{
    Len = FWrCount - FRdCount;
    if (Len <= 0) {
        Len = 0;
        return nullptr;
    }
    return FBuf.data() + FRdCount;
}

int TBuffer::Remove(int Len)
{
    const int count = std::max(0, std::min(Len, FWrCount - FRdCount));
    FRdCount += count;
    if (FRdCount >= FWrCount) {
        // Fully read: the chunk starts over and can be filled again.
        FRdCount = 0;
        FWrCount = 0;
    }
    return count;
}

void TBuffer::SetBufSize(int Size)
{
    if (Size <= 0)
        Size = DefaultSize;
    if (Size == FBufSize)
        return;
    std::vector<char> area(static_cast<size_t>(Size));
    if (FWrCount != FRdCount) {
        // Unread data stays where it is (up to the write count).
        const int keep = std::min(FWrCount, Size);
        std::memcpy(area.data(), FBuf.data(), static_cast<size_t>(keep));
        FWrCount = keep;
        FRdCount = std::min(FRdCount, keep);
    } else {
        FWrCount = 0;
        FRdCount = 0;
    }
    FBuf = std::move(area);
    FBufSize = Size;
}
