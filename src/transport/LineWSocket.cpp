#include "transport/LineWSocket.h"

#include <algorithm>
#include <cstring>

#include "platform/SocketErrors.h"

namespace {

// The request a socket posts to itself when the line mode changes with
// bytes waiting.
constexpr int kLineModeChanged = 1;

constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr int kTabWidth = 8;

}  // namespace

TCustomLineWSocket::TCustomLineWSocket() = default;

void TCustomLineWSocket::SetLineMode(bool Value)
{
    if (lineMode_ == Value)
        return;
    lineMode_ = Value;
    // The waiting bytes are looked at afresh in the new mode.
    lineLength_ = 0;
    scanFrom_ = 0;
    if (rcvCnt_ > 0 && hSocket_ != INVALID_SOCKET) {
        TWSocketMessage msg;
        msg.Kind = TWSocketMessage::wmUser;
        msg.Param = kLineModeChanged;
        msg.Handle = hSocket_;
        msg.Serial = serial_;
        PostMessageToSelf(msg);
    }
}

void TCustomLineWSocket::WndProc(const TWSocketMessage& Msg)
{
    if (Msg.Kind != TWSocketMessage::wmUser || Msg.Param != kLineModeChanged) {
        TCustomTlsWSocket::WndProc(Msg);
        return;
    }
    if (Msg.Serial != serial_)
        return;  // meant for a connection that has ended
    while (rcvCnt_ > 0) {
        const int before = rcvCnt_;
        TriggerDataAvailable(0);
        if (rcvCnt_ >= before)
            break;  // nothing taken (a partial line waits for its end)
    }
}

void TCustomLineWSocket::AssignDefaultValue()
{
    TCustomTlsWSocket::AssignDefaultValue();
    // Bytes of an ended connection never reach the next one.
    FreeArea();
}

void TCustomLineWSocket::FreeArea()
{
    std::vector<char>().swap(rcvBuf_);
    rcvStart_ = 0;
    rcvCnt_ = 0;
    lineLength_ = 0;
    scanFrom_ = 0;
    editColumn_ = 0;
}

// ---------------------------------------------------------------------------
// Receiving

int TCustomLineWSocket::GetRcvdCount()
{
    if (lineMode_)
        return lineLength_;
    if (rcvCnt_ > 0)
        return rcvCnt_;
    return TCustomTlsWSocket::GetRcvdCount();
}

int TCustomLineWSocket::DoRecv(void* Buffer, int BufferSize, int Flags)
{
    int available = 0;
    if (lineMode_ && lineLength_ > 0)
        available = lineLength_;
    else if (!lineMode_ && rcvCnt_ > 0)
        available = rcvCnt_;
    else if (lineMode_ && !lineEnd_.empty() && !SocksNegotiating()) {
        // No line now: reading the system's bytes here would hand them out
        // unsplit, ahead of the bytes that wait for their line end.
        platform::setLastSocketError(platform::wsa::WSAEWOULDBLOCK);
        return -1;
    } else {
        return TCustomTlsWSocket::DoRecv(Buffer, BufferSize, Flags);
    }
    NoteReceiveCall();
    const int n = std::min(std::max(BufferSize, 0), available);
    std::memcpy(Buffer, AreaBegin(), static_cast<size_t>(n));
    DropFront(n);
    lineLength_ = std::max(0, lineLength_ - n);
    return n;
}

void TCustomLineWSocket::DropFront(int Count)
{
    rcvStart_ += Count;
    rcvCnt_ -= Count;
    scanFrom_ = std::max(0, scanFrom_ - Count);
    if (rcvCnt_ == 0)
        rcvStart_ = 0;
}

// Room for Count more bytes behind the waiting ones, plus the closing zero.
void TCustomLineWSocket::ReserveBehind(int Count)
{
    const size_t needed = static_cast<size_t>(rcvCnt_) + static_cast<size_t>(Count) + 1;
    if (rcvStart_ > 0 && rcvStart_ + needed > rcvBuf_.size()) {
        std::memmove(rcvBuf_.data(), AreaBegin(), static_cast<size_t>(rcvCnt_));
        rcvStart_ = 0;
    }
    if (rcvStart_ + needed > rcvBuf_.size())
        rcvBuf_.resize(std::max(rcvStart_ + needed, rcvBuf_.size() * 2));
}

bool TCustomLineWSocket::TriggerDataAvailable(uint16_t Error)
{
    if (!lineMode_ || lineEnd_.empty() || SocksNegotiating())
        return TCustomTlsWSocket::TriggerDataAvailable(Error);
    ReadIntoArea();
    DeliverLines();
    return true;
}

void TCustomLineWSocket::ReadIntoArea()
{
    const int readable = TCustomTlsWSocket::GetRcvdCount();
    // Beyond the bound the peer's bytes stay with the system until the
    // waiting ones have been taken.
    const int room = lineLimit_ - rcvCnt_;
    if (readable <= 0 || room <= 0)
        return;
    const int wanted = std::min(readable, room);
    ReserveBehind(wanted);
    int got = TCustomTlsWSocket::DoRecv(AreaBegin() + rcvCnt_, wanted, 0);
    if (got <= 0)
        return;
    AreaBegin()[rcvCnt_ + got] = '\0';
    const int searchBack = static_cast<int>(lineEnd_.size()) - 1;
    if (lineEdit_) {
        EditLine(got);  // may shorten the waiting bytes too
    } else if (lineEcho_ && state_ == wsConnected) {
        Send(AreaBegin() + rcvCnt_, got);
    }
    scanFrom_ = std::min(scanFrom_, std::max(0, rcvCnt_ - searchBack));
    rcvCnt_ += got;
}

int TCustomLineWSocket::FindLineEnd() const
{
    const int m = static_cast<int>(lineEnd_.size());
    const char* area = rcvBuf_.data() + rcvStart_;
    for (int p = scanFrom_; p + m <= rcvCnt_; ++p) {
        const void* hit = std::memchr(area + p, lineEnd_[0], static_cast<size_t>(rcvCnt_ - m - p + 1));
        if (!hit)
            return -1;
        p = static_cast<int>(static_cast<const char*>(hit) - area);
        if (std::memcmp(area + p, lineEnd_.data(), static_cast<size_t>(m)) == 0)
            return p;
    }
    return -1;
}

void TCustomLineWSocket::DeliverLines()
{
    const uint64_t serial = serial_;
    while (lineMode_ && !lineEnd_.empty()) {
        if (lineLength_ == 0) {
            const int p = FindLineEnd();
            if (p >= 0) {
                lineLength_ = p + static_cast<int>(lineEnd_.size());
            } else if (rcvCnt_ >= lineLimit_) {
                lineLength_ = lineLimit_;  // a line without end, cut at the bound
                editColumn_ = 0;
            } else {
                // Only a marker cut by the end of the bytes can still start here.
                scanFrom_ = std::max(0, rcvCnt_ - static_cast<int>(lineEnd_.size()) + 1);
                return;
            }
            lineReceivedFlag_ = true;
        }
        if (!OfferLine(serial))
            return;
        scanFrom_ = 0;
    }
}

bool TCustomLineWSocket::OfferLine(uint64_t Serial)
{
    while (lineMode_ && lineLength_ > 0) {
        if (!OnDataAvailable) {
            DropFront(lineLength_);  // nobody to take it
            lineLength_ = 0;
            break;
        }
        const int before = lineLength_;
        TCustomSocksWSocket::TriggerDataAvailable(0);  // to the user: the line came through TLS already
        if (serial_ != Serial)
            return false;
        // A handler that takes nothing is offered the line again with the
        // next data, not in a loop that never ends.
        if (lineLength_ == before)
            return false;
    }
    return lineLength_ == 0;
}

void TCustomLineWSocket::EditLine(int& Len)
{
    char* fresh = AreaBegin() + rcvCnt_;
    const std::string input(fresh, static_cast<size_t>(Len));
    const int m = static_cast<int>(lineEnd_.size());
    std::string edited;
    std::string echo;
    int kept = rcvCnt_;  // waiting bytes that survive the backspaces
    int lowest = kept;
    // The edited line so far ends with the marker (it may start in the waiting bytes).
    auto endsWithMarker = [&] {
        if (m == 0 || kept + static_cast<int>(edited.size()) < m)
            return false;
        for (int i = 0; i < m; ++i) {
            const int pos = kept + static_cast<int>(edited.size()) - m + i;
            const char c = pos < kept ? AreaBegin()[pos] : edited[static_cast<size_t>(pos - kept)];
            if (c != lineEnd_[static_cast<size_t>(i)])
                return false;
        }
        return true;
    };
    for (char c : input) {
        if (c == kBackspace) {
            if (editColumn_ > 0) {
                if (!edited.empty())
                    edited.pop_back();
                else
                    lowest = --kept;
                --editColumn_;
                echo += "\b \b";
            }
        } else if (c == kTab) {
            do {
                edited += ' ';
                echo += ' ';
                ++editColumn_;
            } while (editColumn_ % kTabWidth != 0);
        } else {
            edited += c;
            echo += c;
            ++editColumn_;
            if (endsWithMarker())
                editColumn_ = 0;
        }
    }
    if (lineEcho_ && !echo.empty() && state_ == wsConnected)
        Send(echo.data(), static_cast<int>(echo.size()));
    rcvCnt_ = kept;
    ReserveBehind(static_cast<int>(edited.size()));
    std::memcpy(AreaBegin() + rcvCnt_, edited.data(), edited.size());
    AreaBegin()[rcvCnt_ + static_cast<int>(edited.size())] = '\0';
    Len = static_cast<int>(edited.size());
    // A marker may now end where a backspace reached.
    scanFrom_ = std::min(scanFrom_, std::max(0, lowest - m + 1));
}

// ---------------------------------------------------------------------------
// Closing

void TCustomLineWSocket::TriggerSessionClosed(uint16_t Error)
{
    lineReceivedFlag_ = true;
    if (lineMode_ && rcvCnt_ > 0) {
        DeliverLines();
        // What came without a line end is the last line.
        if (lineMode_ && rcvCnt_ > 0) {
            lineLength_ = rcvCnt_;
            OfferLine(serial_);
        }
    }
    FreeArea();
    TCustomTlsWSocket::TriggerSessionClosed(Error);
}
