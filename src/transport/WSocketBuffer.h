#pragma once
// One chunk of a socket's send buffer: a byte area with a write count and a
// read count. The socket keeps an ordered list of these.
#include <vector>

class TBuffer {
public:
    static constexpr int DefaultSize = 1514;

    // A size of 0 or less means DefaultSize.
    explicit TBuffer(int Size);

    // Copies as much of Data as fits behind the write count; returns how many
    // bytes were taken (0 when the chunk is full).
    int Write(const void* Data, int Len);
    // The unread bytes: returns their address and sets Len to their number,
    // or returns nullptr with Len 0 when there are none.
    const char* Peek(int& Len) const;
    // Marks up to Len unread bytes as read; returns how many. When everything
    // has been read both counts go back to 0 so the chunk can be reused.
    int Remove(int Len);
    // Resizes the area, keeping the bytes up to the write count when unread
    // data remains.
    void SetBufSize(int Size);

    int BufSize() const { return bufSize_; }
    int WrCount() const { return wrCount_; }
    int RdCount() const { return rdCount_; }
    int DataCount() const { return wrCount_ - rdCount_; }

private:
    std::vector<char> buf_;
    int bufSize_ = 0;
    int wrCount_ = 0;
    int rdCount_ = 0;
};
