#pragma once
// TCustomWSocket: a non-blocking TCP/UDP socket that never blocks the thread
// that owns it. Connect, send, receive, accept and name lookups are started by
// a call and completed by events delivered later by that thread's Qt event
// loop (per socket a QSocketNotifier pair; queued calls stand in for the
// messages the socket posts to itself).
//
// Error numbers in events, LastError and messages are Windows Sockets numbers
// (10061 connection refused, 11001 host not found ...).
#include <chrono>
#include <netinet/in.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "transport/WSocketBuffer.h"
#include "transport/WSocketTypes.h"

class QObject;
class QSocketNotifier;

// One notification for a socket, as the event loop delivers it to WndProc.
struct TWSocketMessage {
    enum TKind {
        wmSelect,         // readiness: Handle, Events (FD_*), Error
        wmDnsLookupDone,  // lookup completion: Handle = request handle, Error, Names
        wmCloseDelayed,   // posted by CloseDelayed
        wmRelease,        // posted by Release
        wmUser            // free for the layers above (Param tells what)
    };
    TKind Kind = wmSelect;
    TSocket Handle = INVALID_SOCKET;
    uint32_t Events = 0;
    uint16_t Error = 0;
    int Param = 0;
    // Which adoption of Handle the message is for: handle numbers are reused at
    // once here, so a message posted for a closed connection must not reach
    // the next one that happens to get the same number.
    uint64_t Serial = 0;
    std::vector<std::string> Names;  // wmDnsLookupDone: dotted addresses or the host name
};

class TCustomWSocket {
public:
    // ---- virtual operations, in slot order ----
    TCustomWSocket();
    virtual ~TCustomWSocket();
    TCustomWSocket(const TCustomWSocket&) = delete;
    TCustomWSocket& operator=(const TCustomWSocket&) = delete;

protected:
    virtual void WndProc(const TWSocketMessage& Msg);
    virtual void AssignDefaultValue();
    virtual void InternalClose(bool bShut, uint16_t Error);

public:
    virtual void SetPort(const std::string& sPort);
    virtual void SetProto(const std::string& sProto);
    virtual int GetRcvdCount();

protected:
    virtual void BindSocket();
    virtual int RealSend(const void* Data, int Len);
    // printf-style; formats and hands the text to RaiseException.
    virtual void RaiseExceptionFmt(const char* Fmt, ...);
    // OnError when assigned (the operation then returns normally), else
    // throws ESocketException(Msg).
    virtual void RaiseException(const std::string& Msg);
    virtual void HandleBackGroundException(const std::exception& E);
    // Returns whether a handler ran.
    virtual bool TriggerDataAvailable(uint16_t Error);
    virtual void TriggerSessionAvailable(uint16_t Error);
    virtual void TriggerSessionConnected(uint16_t Error);
    virtual void TriggerSessionClosed(uint16_t Error);
    virtual void TriggerDataSent(uint16_t Error);
    virtual void TriggerChangeState(TSocketState OldState, TSocketState NewState);
    virtual void TriggerDnsLookupDone(uint16_t Error);
    virtual void TriggerError();
    virtual int DoRecv(void* Buffer, int BufferSize, int Flags);
    virtual int DoRecvFrom(TSocket Handle, void* Buffer, int BufferSize, int Flags,
                           sockaddr_in& From, int& FromLen);

public:
    virtual void Connect();
    virtual void Close();
    // Runs Close later, from the event loop.
    virtual void CloseDelayed();
    // Destroys the component later, from the event loop (with delete). Only for
    // sockets created with new and owned by nobody else.
    virtual void Release();
    virtual void Abort();
    virtual void Flush();
    virtual void WaitForClose();
    virtual void Listen();
    // Returns the new handle or INVALID_SOCKET.
    virtual TSocket Accept();
    // Byte count, 0 at end of stream, -1 on error (LastError holds the error).
    virtual int Receive(void* Buffer, int BufferSize);
    // Everything readable now.
    virtual std::string ReceiveStr();
    virtual int ReceiveFrom(void* Buffer, int BufferSize, sockaddr_in& From, int& FromLen);
    // Returns Len (0 for Len <= 0), or -1 when not connected.
    virtual int Send(const void* Data, int Len);
    virtual int SendTo(const sockaddr_in& Dest, int DestLen, const void* Data, int Len);
    virtual int SendStr(const std::string& Str);
    virtual void DnsLookup(const std::string& HostName);
    virtual void ReverseDnsLookup(const std::string& HostAddr);
    virtual void CancelDnsLookup();
    // "error" when not connected or the query fails.
    virtual std::string GetPeerAddr();
    // The local address of the socket as text (IPv4 dotted or IPv6); "error"
    // when it has none.
    std::string GetXAddr();
    virtual std::string GetPeerPort();
    virtual int GetPeerName(sockaddr_in& Name, int& NameLen);
    // The local port as text ("error" when the query fails).
    virtual std::string GetXPort();
    virtual int GetSockName(sockaddr_in& Name, int& NameLen);
    virtual void Dup(TSocket NewHSocket);
    // How: 0 receive, 1 send, 2 both.
    virtual void Shutdown(int How);
    virtual void Pause();
    virtual void Resume();
    virtual void MessagePump();

    // ---- properties ----
    TSocket HSocket() const { return hSocket_; }
    void SetHSocket(TSocket Value) { Dup(Value); }
    TSocketState State() const { return state_; }

    std::string Addr() const { return addrStr_; }
    void SetAddr(const std::string& InAddr);
    std::string Port() const { return portStr_; }
    std::string Proto() const { return protoStr_; }
    std::string LocalAddr() const { return localAddr_; }
    void SetLocalAddr(const std::string& sLocalAddr);
    std::string LocalPort() const { return localPortStr_; }
    void SetLocalPort(const std::string& sLocalPort);

    std::string PeerAddr() { return GetPeerAddr(); }
    std::string PeerPort() { return GetPeerPort(); }
    int RcvdCount() { return GetRcvdCount(); }

    std::string DnsResult() const { return dnsResult_; }
    const std::vector<std::string>& DnsResultList() const { return dnsResultList_; }

    int LastError() const { return lastError_; }
    int ReadCount() const { return readCount_; }
    // No data waits in the send buffer.
    bool AllSent() const { return bAllSent; }
    // Bytes waiting in the send buffer.
    int BufferedByteCount() const;

    TSocketLingerOnOff LingerOnOff() const { return lingerOnOff_; }
    void SetLingerOnOff(TSocketLingerOnOff Value) { lingerOnOff_ = Value; }
    int LingerTimeout() const { return lingerTimeout_; }
    void SetLingerTimeout(int Value) { lingerTimeout_ = Value; }

    TSocketSendFlags SendFlags();
    void SetSendFlags(TSocketSendFlags Value);

    bool MultiThreaded() const { return multiThreaded_; }
    void SetMultiThreaded(bool Value) { multiThreaded_ = Value; }
    TWSocketOptions ComponentOptions() const { return componentOptions_; }
    void SetComponentOptions(TWSocketOptions Value) { componentOptions_ = Value; }

    // Size of each new chunk of the send buffer (default 1514).
    int BufSize() const { return bufSize_; }
    void SetBufSize(int Value);

    bool Paused() const { return bPaused; }
    bool Terminated() const { return terminated_; }
    void SetTerminated(bool Value) { terminated_ = Value; }

    // ---- events ----
    TDataAvailable OnDataAvailable;
    TDataSent OnDataSent;
    TSendData OnSendData;
    TSessionClosed OnSessionClosed;
    TSessionAvailable OnSessionAvailable;
    TSessionConnected OnSessionConnected;
    TChangeState OnChangeState;
    TDnsLookupDone OnDnsLookupDone;
    TNotifyEvent OnError;
    TBgExceptionEvent OnBgException;

protected:
    // Error path: builds "Error <e> in function <Name>\r\n<text>" from the last
    // socket error e, closes the handle for 10054/10057, sets LastError and
    // calls RaiseException.
    void SocketError(const std::string& Name);
    void ChangeState(TSocketState NewState);
    void TryToSend();
    void ASyncReceive(uint16_t Error);
    // How long one read notification may keep receiving before it lets the
    // event loop run (the window repaints, timers fire).
    static constexpr std::chrono::milliseconds ReceiveSlice{10};
    void PutDataInSendBuffer(const void* Data, int Len);
    bool HasUnsentData() const;
    void SendFailed(int err);
    void DeleteBufferedData();
    void SetLingerOption();
    // Readiness notifications requested from the event loop (FD_* bits).
    void WSAASyncSelect(uint32_t Mask);
    // Posts a message to this socket's own endpoint (delivered by the event loop).
    void PostMessageToSelf(const TWSocketMessage& Msg);
    // Runs WndProc and turns an escaping exception into HandleBackGroundException.
    void DispatchMessage(const TWSocketMessage& Msg);
    // Runs the event loop once, waiting at most MaxWaitMs for something to arrive.
    void MessagePumpWaiting(int MaxWaitMs);
    bool Destroying() const { return destroying_; }
    // Bookkeeping of every receive, also one that a layer serves from bytes it
    // holds itself: re-arms the read notification and tells the read loop
    // that the handler took something.
    void NoteReceiveCall();

    // ---- fields ----
    TSocket hSocket_ = INVALID_SOCKET;
    TSocketState state_ = wsClosed;
    std::string addrStr_;
    bool addrAssigned_ = false;
    bool addrResolved_ = false;
    uint32_t addrValue_ = 0;  // network order
    std::string portStr_;
    bool portAssigned_ = false;
    bool portResolved_ = false;
    uint16_t portNum_ = 0;    // host order
    std::string protoStr_ = "tcp";
    bool protoAssigned_ = true;
    bool protoResolved_ = false;
    int proto_ = 6;
    int type_ = 1;            // 1 stream, 2 datagram
    int addrFormat_ = 2;      // AF_INET
    std::string localAddr_ = "0.0.0.0";
    std::string localPortStr_ = "0";
    bool localPortResolved_ = false;
    uint16_t localPortNum_ = 0;
    sockaddr_in sin{};
    // An IPv6 literal as Addr: the socket is of that family and uses sin6.
    sockaddr_in6 sin6{};
    bool ipv6_ = false;
    const sockaddr* RemoteAddress(socklen_t& len) const;
    TSocketLingerOnOff lingerOnOff_ = wsLingerOn;
    int lingerTimeout_ = 0;
    int sendFlags_ = 0;
    bool multiThreaded_ = false;
    TWSocketOptions componentOptions_;
    std::string dnsResult_;
    std::vector<std::string> dnsResultList_;
    int dnsLookupHandle_ = 0;
    bool dnsLookupCompletedEarly_ = false;
    TWSocketMessage dnsLookupEarlyMessage_;
    int lastError_ = 0;
    int readCount_ = 0;
    std::deque<std::unique_ptr<TBuffer>> bufList_;
    int bufSize_ = TBuffer::DefaultSize;
    bool bAllSent = true;
    bool closeInvoked_ = false;
    bool bPaused = false;
    bool terminated_ = false;
    bool destroying_ = false;
    TSocket aSocket_ = INVALID_SOCKET;
    uint32_t selectEvent_ = 0;
    uint64_t serial_ = 0;  // bumped whenever a new handle is adopted

private:
    void EnsureEndpoint();
    void UpdateNotifiers();
    void DropNotifiers();
    void OnReadReady();
    void OnWriteReady();
    void AssignEndpointPart(const char* Name, const std::string& Value, std::string& Str, bool& Resolved,
                            bool& Assigned);
    // Refuses an empty name; otherwise cancels the outstanding lookup and
    // clears the last result.
    bool PrepareDnsLookup(const std::string& Name);
    void StartLookup(const std::string& Name, bool Reverse);
    void StartLookupOrRaise(const std::string& Name, bool Reverse);
    // A select notice for the current handle; Events still to be filled in.
    TWSocketMessage SelectMessage() const;
    void ResolveParameters();
    bool ResolveAndOpenHandle(const char* SocketCall);

    std::unique_ptr<QObject> windowHandle_;  // the notification endpoint
    QSocketNotifier* readNotifier_ = nullptr;   // children of windowHandle_
    QSocketNotifier* writeNotifier_ = nullptr;
    QObject* dnsWatcher_ = nullptr;             // the outstanding lookup, child of windowHandle_
    bool readArmed_ = true;                     // no read notification until the next receive
    int nextDnsHandle_ = 0;
    TSocket notifierHandle_ = INVALID_SOCKET;
    uint16_t pendingConnectError_ = 0;      // connect failed at once; reported by a posted message
    uint64_t recvCalls_ = 0;                // receives so far (the read loop watches it)
};
