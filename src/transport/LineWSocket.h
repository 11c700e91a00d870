#pragma once
// TCustomLineWSocket: line-mode reception. With LineMode on, received bytes
// are collected and handed to OnDataAvailable one whole line at a time:
// during the event Receive returns the bytes of that line (end marker
// included) and RcvdCount their number. With LineMode off (the default) the
// layer is transparent. It can also echo what it receives and apply
// terminal-style editing (backspace, tab), which makes the socket usable as a
// line-oriented server session.
#include <vector>

#include "transport/TlsWSocket.h"

class TCustomLineWSocket : public TCustomTlsWSocket {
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
    bool LineMode() const { return lineMode_; }
    std::string LineEnd() const { return lineEnd_; }
    void SetLineEnd(const std::string& Value) { lineEnd_ = Value; }
    bool LineEcho() const { return lineEcho_; }
    void SetLineEcho(bool Value) { lineEcho_ = Value; }
    bool LineEdit() const { return lineEdit_; }
    void SetLineEdit(bool Value) { lineEdit_ = Value; }
    int LineLimit() const { return lineLimit_; }
    void SetLineLimit(int Bytes) { lineLimit_ = Bytes > 0 ? Bytes : kDefaultLineLimit; }
    // A line was found (or the session closed) since the flag was cleared.
    bool LineReceived() const { return lineReceivedFlag_; }
    void ClearLineReceived() { lineReceivedFlag_ = false; }

protected:
    bool lineMode_ = false;
    std::string lineEnd_ = "\r\n";
    bool lineEcho_ = false;
    bool lineEdit_ = false;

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
    char* AreaBegin() { return rcvBuf_.data() + rcvStart_; }

    std::vector<char> rcvBuf_;  // the receive area
    int rcvStart_ = 0;          // first waiting byte in the area
    int rcvCnt_ = 0;            // waiting bytes
    int lineLength_ = 0;        // bytes of the line offered now (0: none)
    int scanFrom_ = 0;          // where the next line-end search starts (from rcvStart_)
    int editColumn_ = 0;        // position in the line being edited
    int lineLimit_ = kDefaultLineLimit;
    bool lineReceivedFlag_ = false;
};
