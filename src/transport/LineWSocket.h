#pragma once
// TCustomLineWSocket: line-mode reception. With LineMode on, received bytes
// are collected and handed to OnDataAvailable one whole line at a time:
// during the event Receive returns the bytes of that line (end marker
// included) and RcvdCount their number. With LineMode off (the default) the
// layer is transparent. It can also echo what it receives and apply
// terminal-style editing (backspace, tab), which makes the socket usable as a
// line-oriented server session.
#include <vector>

#include "transport/SocksWSocket.h"

class TCustomLineWSocket : public TCustomSocksWSocket {
public:
    TCustomLineWSocket();

    // A peer that never sends a line end must not make us hold its bytes for
    // ever: at this many bytes they are delivered as one line without marker.
    static constexpr int kDefaultLineLimit = 1024 * 1024;

    // ---- virtual operations added, in slot order ----
    virtual void SetLineMode(bool Value);

protected:
    // Edits the Len bytes just received behind the waiting ones; on return
    // Len is the count of the edited bytes (the waiting ones may have been
    // shortened by backspaces).
    virtual void EditLine(int& Len);

    // ---- overridden ----
    void WndProc(const TWSocketMessage& Msg) override;
    void AssignDefaultValue() override;

public:
    int GetRcvdCount() override;

protected:
    int DoRecv(void* Buffer, int BufferSize, int Flags) override;
    bool TriggerDataAvailable(uint16_t Error) override;
    void TriggerSessionClosed(uint16_t Error) override;

public:
    bool LineMode() const { return FLineMode; }
    std::string LineEnd() const { return FLineEnd; }
    void SetLineEnd(const std::string& Value) { FLineEnd = Value; }
    bool LineEcho() const { return FLineEcho; }
    void SetLineEcho(bool Value) { FLineEcho = Value; }
    bool LineEdit() const { return FLineEdit; }
    void SetLineEdit(bool Value) { FLineEdit = Value; }
    int LineLimit() const { return FLineLimit; }
    void SetLineLimit(int Bytes) { FLineLimit = Bytes > 0 ? Bytes : kDefaultLineLimit; }
    // A line was found (or the session closed) since the flag was cleared.
    bool LineReceived() const { return FLineReceivedFlag; }
    void ClearLineReceived() { FLineReceivedFlag = false; }

protected:
    bool FLineMode = false;
    std::string FLineEnd = "\r\n";
    bool FLineEcho = false;
    bool FLineEdit = false;

private:
    void ReadIntoArea();
    void DeliverLines();
    // Offers the current line until it is taken; false when the handler left
    // it (or the connection changed under it).
    bool OfferLine(uint64_t Serial);
    int FindLineEnd() const;
    void DropFront(int Count);
    void ReserveBehind(int Count);
    void FreeArea();
    char* AreaBegin() { return FRcvBuf.data() + FRcvStart; }

    std::vector<char> FRcvBuf;  // the receive area
    int FRcvStart = 0;          // first waiting byte in the area
    int FRcvCnt = 0;            // waiting bytes
    int FLineLength = 0;        // bytes of the line offered now (0: none)
    int FScanFrom = 0;          // where the next line-end search starts (from FRcvStart)
    int FEditColumn = 0;        // position in the line being edited
    int FLineLimit = kDefaultLineLimit;
    bool FLineReceivedFlag = false;
};
