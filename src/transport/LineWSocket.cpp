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
    if (FLineMode == Value)
        return;
    FLineMode = Value;
    // The waiting bytes are looked at afresh in the new mode.
    FLineLength = 0;
    FScanFrom = 0;
    if (FRcvCnt > 0 && FHSocket != INVALID_SOCKET) {
        TWSocketMessage msg;
        msg.Kind = TWSocketMessage::wmUser;
        msg.Param = kLineModeChanged;
        msg.Handle = FHSocket;
        msg.Serial = FSerial;
        PostMessageToSelf(msg);
    }
}

void TCustomLineWSocket::WndProc(const TWSocketMessage& Msg)
{
    if (Msg.Kind != TWSocketMessage::wmUser || Msg.Param != kLineModeChanged) {
        TCustomSocksWSocket::WndProc(Msg);
        return;
    }
    if (Msg.Serial != FSerial)
        return;  // meant for a connection that has ended
    while (FRcvCnt > 0) {
        const int before = FRcvCnt;
        TriggerDataAvailable(0);
        if (FRcvCnt >= before)
            break;  // nothing taken (a partial line waits for its end)
    }
}

void TCustomLineWSocket::AssignDefaultValue()
{
    TCustomSocksWSocket::AssignDefaultValue();
    // Bytes of an ended connection never reach the next one.
    FreeArea();
}

void TCustomLineWSocket::FreeArea()
{
    std::vector<char>().swap(FRcvBuf);
    FRcvStart = 0;
    FRcvCnt = 0;
    FLineLength = 0;
    FScanFrom = 0;
    FEditColumn = 0;
}

// ---------------------------------------------------------------------------
// Receiving

int TCustomLineWSocket::GetRcvdCount()
{
    if (FLineMode)
        return FLineLength;
    if (FRcvCnt > 0)
        return FRcvCnt;
    return TCustomSocksWSocket::GetRcvdCount();
}

int TCustomLineWSocket::DoRecv(void* Buffer, int BufferSize, int Flags)
{
    int available = 0;
    if (FLineMode && FLineLength > 0)
        available = FLineLength;
    else if (!FLineMode && FRcvCnt > 0)
        available = FRcvCnt;
    else if (FLineMode && !FLineEnd.empty() && !SocksNegotiating()) {
        // No line now: reading the system's bytes here would hand them out
        // unsplit, ahead of the bytes that wait for their line end.
        platform::setLastSocketError(platform::wsa::WSAEWOULDBLOCK);
        return -1;
    } else {
        return TCustomSocksWSocket::DoRecv(Buffer, BufferSize, Flags);
    }
    NoteReceiveCall();
    const int n = std::min(std::max(BufferSize, 0), available);
    std::memcpy(Buffer, AreaBegin(), static_cast<size_t>(n));
    DropFront(n);
    FLineLength = std::max(0, FLineLength - n);
    return n;
}

void TCustomLineWSocket::DropFront(int Count)
{
    FRcvStart += Count;
    FRcvCnt -= Count;
    FScanFrom = std::max(0, FScanFrom - Count);
    if (FRcvCnt == 0)
        FRcvStart = 0;
}

// Room for Count more bytes behind the waiting ones, plus the closing zero.
void TCustomLineWSocket::ReserveBehind(int Count)
{
    const size_t needed = static_cast<size_t>(FRcvCnt) + static_cast<size_t>(Count) + 1;
    if (FRcvStart > 0 && FRcvStart + needed > FRcvBuf.size()) {
        std::memmove(FRcvBuf.data(), AreaBegin(), static_cast<size_t>(FRcvCnt));
        FRcvStart = 0;
    }
    if (FRcvStart + needed > FRcvBuf.size())
        FRcvBuf.resize(std::max(FRcvStart + needed, FRcvBuf.size() * 2));
}

bool TCustomLineWSocket::TriggerDataAvailable(uint16_t Error)
{
    if (!FLineMode || FLineEnd.empty() || SocksNegotiating())
        return TCustomSocksWSocket::TriggerDataAvailable(Error);
    ReadIntoArea();
    DeliverLines();
    return true;
}

void TCustomLineWSocket::ReadIntoArea()
{
    const int readable = TCustomSocksWSocket::GetRcvdCount();
    // Beyond the bound the peer's bytes stay with the system until the
    // waiting ones have been taken.
    const int room = FLineLimit - FRcvCnt;
    if (readable <= 0 || room <= 0)
        return;
    const int wanted = std::min(readable, room);
    ReserveBehind(wanted);
    int got = TCustomSocksWSocket::DoRecv(AreaBegin() + FRcvCnt, wanted, 0);
    if (got <= 0)
        return;
    AreaBegin()[FRcvCnt + got] = '\0';
    const int searchBack = static_cast<int>(FLineEnd.size()) - 1;
    if (FLineEdit) {
        EditLine(got);  // may shorten the waiting bytes too
    } else if (FLineEcho && FState == wsConnected) {
        Send(AreaBegin() + FRcvCnt, got);
    }
    FScanFrom = std::min(FScanFrom, std::max(0, FRcvCnt - searchBack));
    FRcvCnt += got;
}

int TCustomLineWSocket::FindLineEnd() const
{
    const int m = static_cast<int>(FLineEnd.size());
    const char* area = FRcvBuf.data() + FRcvStart;
    for (int p = FScanFrom; p + m <= FRcvCnt; ++p) {
        const void* hit = std::memchr(area + p, FLineEnd[0], static_cast<size_t>(FRcvCnt - m - p + 1));
        if (!hit)
            return -1;
        p = static_cast<int>(static_cast<const char*>(hit) - area);
        if (std::memcmp(area + p, FLineEnd.data(), static_cast<size_t>(m)) == 0)
            return p;
    }
    return -1;
}

void TCustomLineWSocket::DeliverLines()
{
    const uint64_t serial = FSerial;
    while (FLineMode && !FLineEnd.empty()) {
        if (FLineLength == 0) {
            const int p = FindLineEnd();
            if (p >= 0) {
                FLineLength = p + static_cast<int>(FLineEnd.size());
            } else if (FRcvCnt >= FLineLimit) {
                FLineLength = FLineLimit;  // a line without end, cut at the bound
                FEditColumn = 0;
            } else {
                // Only a marker cut by the end of the bytes can still start here.
                FScanFrom = std::max(0, FRcvCnt - static_cast<int>(FLineEnd.size()) + 1);
                return;
            }
            FLineReceivedFlag = true;
        }
        if (!OfferLine(serial))
            return;
        FScanFrom = 0;
    }
}

bool TCustomLineWSocket::OfferLine(uint64_t Serial)
{
    while (FLineMode && FLineLength > 0) {
        if (!OnDataAvailable) {
            DropFront(FLineLength);  // nobody to take it
            FLineLength = 0;
            break;
        }
        const int before = FLineLength;
        TCustomSocksWSocket::TriggerDataAvailable(0);
        if (FSerial != Serial)
            return false;
        // A handler that takes nothing is offered the line again with the
        // next data, not in a loop that never ends.
        if (FLineLength == before)
            return false;
    }
    return FLineLength == 0;
}

void TCustomLineWSocket::EditLine(int& Len)
{
    char* fresh = AreaBegin() + FRcvCnt;
    const std::string input(fresh, static_cast<size_t>(Len));
    const int m = static_cast<int>(FLineEnd.size());
    std::string edited;
    std::string echo;
    int kept = FRcvCnt;  // waiting bytes that survive the backspaces
    int lowest = kept;
    // The edited line so far ends with the marker (it may start in the waiting bytes).
    auto endsWithMarker = [&] {
        if (m == 0 || kept + static_cast<int>(edited.size()) < m)
            return false;
        for (int i = 0; i < m; ++i) {
            const int pos = kept + static_cast<int>(edited.size()) - m + i;
            const char c = pos < kept ? AreaBegin()[pos] : edited[static_cast<size_t>(pos - kept)];
            if (c != FLineEnd[static_cast<size_t>(i)])
                return false;
        }
        return true;
    };
    for (char c : input) {
        if (c == kBackspace) {
            if (FEditColumn > 0) {
                if (!edited.empty())
                    edited.pop_back();
                else
                    lowest = --kept;
                --FEditColumn;
                echo += "\b \b";
            }
        } else if (c == kTab) {
            do {
                edited += ' ';
                echo += ' ';
                ++FEditColumn;
            } while (FEditColumn % kTabWidth != 0);
        } else {
            edited += c;
            echo += c;
            ++FEditColumn;
            if (endsWithMarker())
                FEditColumn = 0;
        }
    }
    if (FLineEcho && !echo.empty() && FState == wsConnected)
        Send(echo.data(), static_cast<int>(echo.size()));
    FRcvCnt = kept;
    ReserveBehind(static_cast<int>(edited.size()));
    std::memcpy(AreaBegin() + FRcvCnt, edited.data(), edited.size());
    AreaBegin()[FRcvCnt + static_cast<int>(edited.size())] = '\0';
    Len = static_cast<int>(edited.size());
    // A marker may now end where a backspace reached.
    FScanFrom = std::min(FScanFrom, std::max(0, lowest - m + 1));
}

// ---------------------------------------------------------------------------
// Closing

void TCustomLineWSocket::TriggerSessionClosed(uint16_t Error)
{
    FLineReceivedFlag = true;
    if (FLineMode && FRcvCnt > 0) {
        DeliverLines();
        // What came without a line end is the last line.
        if (FLineMode && FRcvCnt > 0) {
            FLineLength = FRcvCnt;
            OfferLine(FSerial);
        }
    }
    FreeArea();
    TCustomSocksWSocket::TriggerSessionClosed(Error);
}
