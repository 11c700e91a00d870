#include "transport/SocksWSocket.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "platform/AsciiCase.h"
#include "platform/SocketErrors.h"
#include "transport/WSocketResolve.h"

namespace {

constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodUserPassword = 2;
constexpr size_t kMaxSocksField = 255;  // a length byte says how long

constexpr const char* kTooMuchData = "too much data availaible";

// SOCKS5 reply codes 1..8 and what the user is told.
struct Socks5Failure {
    int error;
    const char* text;
};
constexpr Socks5Failure kSocks5Failures[] = {
    {socksGeneralFailure, "general SOCKS server failure"},
    {socksConnectionNotAllowed, "connection not allowed by ruleset"},
    {socksNetworkUnreachable, "network unreachable"},
    {socksHostUnreachable, "host unreachable"},
    {socksConnectionRefused, "connection refused"},
    {socksTtlExpired, "time to live expired"},
    {socksUnknownCommand, "command not supported"},
    {socksUnknownAddressType, "address type not supported"},
};

std::string PortBytes(uint16_t port)
{
    return std::string{static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)};
}

std::string LengthPrefixed(const std::string& s)
{
    return static_cast<char>(s.size()) + s;
}

}  // namespace

TCustomSocksWSocket::TCustomSocksWSocket() = default;

// ---------------------------------------------------------------------------
// Settings

void TCustomSocksWSocket::TriggerSocksConnected(uint16_t Error)
{
    if (OnSocksConnected)
        OnSocksConnected(this, Error);
}

void TCustomSocksWSocket::SetSocksPort(const std::string& sPort)
{
    if (FState != wsClosed) {
        RaiseException("Can't change socks port if not closed");
        return;
    }
    FSocksPort = WSocketTrim(sPort);
}

void TCustomSocksWSocket::SetSocksServer(const std::string& sServer)
{
    if (FState != wsClosed) {
        RaiseException("Can't change socks server if not closed");
        return;
    }
    FSocksServer = WSocketTrim(sServer);
}

void TCustomSocksWSocket::SetSocksLevel(const std::string& NewValue)
{
    if (FState != wsClosed) {
        RaiseException("Can't change socks level if not closed");
        return;
    }
    if (NewValue != "4" && NewValue != "4A" && NewValue != "4a" && NewValue != "5") {
        RaiseException("Invalid socks level. Must be 4, 4A or 5.");
        return;
    }
    std::string upper = NewValue;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    FSocksLevel = upper;
}

void TCustomSocksWSocket::TriggerSocksError(int Error, const std::string& Msg)
{
    if (OnSocksError)
        OnSocksError(this, Error, Msg);
}

void TCustomSocksWSocket::TriggerSocksAuthState(TSocksAuthState AuthState)
{
    if (OnSocksAuthState)
        OnSocksAuthState(this, AuthState);
}

// A socket forgets its proxy at every close: whoever wants the next
// connection proxied as well says so again.
void TCustomSocksWSocket::AssignDefaultValue()
{
    TCustomWSocket::AssignDefaultValue();
    FSocksState = 0;
    FSocksServer.clear();
    FSocksPort.clear();
    FSocksLevel.assign(1, '5');
    FSocksRcvdCnt = 0;
    FSocksRcvdPtr = 0;
    FRcvCnt = 0;
}

// ---------------------------------------------------------------------------
// Connecting

void TCustomSocksWSocket::Connect()
{
    if (FSocksServer.empty() || !FPortAssigned || !FAddrAssigned) {
        // Direct, or missing parameters that the plain connect reports.
        TCustomWSocket::Connect();
        return;
    }
    if (platform::LowerCase(FProtoStr) != "tcp") {
        RaiseException("tcp is the only protocol supported thru socks server");
        return;
    }
    // The requests carry these in one length byte each; refused here rather
    // than cut short on the wire.
    const bool level5 = FSocksLevel == "5";
    if ((level5 || FSocksLevel == "4A") && FAddrStr.size() > kMaxSocksField) {
        RaiseException("Destination name too long for the socks server");
        return;
    }
    if (FSocksUsercode.size() > kMaxSocksField || FSocksPassword.size() > kMaxSocksField ||
        FSocksUsercode.find('\0') != std::string::npos || FAddrStr.find('\0') != std::string::npos) {
        RaiseException("Socks user code or password too long or not valid");
        return;
    }
    uint32_t serverAddr = 0;
    uint16_t serverPort = 0;
    try {
        FSocksDestPort = WSocketResolvePort(FPortStr, "tcp");
        serverAddr = WSocketResolveHost(FSocksServer);
        serverPort = WSocketResolvePort(FSocksPort, "tcp");
    } catch (const ESocketException& E) {
        RaiseException(E.Message());
        return;
    }
    FSocksDestAddr = FAddrStr;
    // The plain connect takes these as already resolved and goes to the proxy.
    sin.sin_addr.s_addr = serverAddr;
    sin.sin_port = htons(serverPort);
    FAddrResolved = true;
    FPortResolved = true;
    FSocksState = 1;
    FRcvCnt = 0;
    FSocksRcvdCnt = 0;
    FSocksRcvdPtr = 0;
    FBoundAddr.clear();
    FBoundPort.clear();
    auto undo = [this] {
        FSocksState = 0;
        FAddrResolved = false;
        FPortResolved = false;
    };
    try {
        TCustomWSocket::Connect();
    } catch (...) {
        undo();
        throw;
    }
    if (FHSocket == INVALID_SOCKET && FState == wsClosed)
        undo();
}

void TCustomSocksWSocket::Listen()
{
    if (!FSocksServer.empty()) {
        RaiseException("Listening is not supported thru socks server");
        return;
    }
    TCustomWSocket::Listen();
}

void TCustomSocksWSocket::TriggerSessionConnected(uint16_t Error)
{
    if (FSocksState != 1) {
        TCustomWSocket::TriggerSessionConnected(Error);
        return;
    }
    // The TCP connection to the proxy, not yet to the destination.
    TriggerSocksConnected(Error);
    if (Error != 0) {
        FSocksState = 0;
        TCustomWSocket::TriggerSessionConnected(Error);
        return;
    }
    if (FHSocket == INVALID_SOCKET || FSocksState != 1)
        return;  // the handler closed the socket
    if (FSocksLevel[0] == '4') {
        SendConnectRequest();
        return;
    }
    FSocksMethod = FSocksAuthentication == socksAuthenticateUsercode ? kMethodUserPassword : kMethodNone;
    SendSocksBytes(std::string{5, 1, static_cast<char>(FSocksMethod)});
}

// Negotiation bytes go straight out: the user has not seen the connection
// yet and must not hear of their sending.
void TCustomSocksWSocket::SendSocksBytes(const std::string& Bytes)
{
    if (FHSocket == INVALID_SOCKET)
        return;
    bAllSent = false;
    PutDataInSendBuffer(Bytes.data(), static_cast<int>(Bytes.size()));
    TryToSend();
}

void TCustomSocksWSocket::SendAuthentication()
{
    FSocksState = 2;
    TriggerSocksAuthState(authStart);
    if (FSocksState != 2)
        return;  // the handler closed the socket
    SendSocksBytes('\x01' + LengthPrefixed(FSocksUsercode) + LengthPrefixed(FSocksPassword));
}

void TCustomSocksWSocket::SendConnectRequest()
{
    FSocksState = 3;
    ClearReply();
    std::string request;
    if (FSocksLevel[0] == '4') {
        request = std::string{4, 1} + PortBytes(FSocksDestPort);
        if (FSocksLevel == "4A") {
            request += std::string{0, 0, 0, 1};
        } else {
            uint32_t dest = 0;
            try {
                dest = WSocketResolveHost(FSocksDestAddr);
            } catch (const std::exception& E) {
                FSocksState = 0;
                TriggerSocksError(socksHostResolutionFailed, std::string("ESocketException ") + E.what());
                InternalClose(true, socksHostResolutionFailed);
                return;
            }
            request.append(reinterpret_cast<const char*>(&dest), 4);  // network order already
        }
        request += FSocksUsercode;
        request += '\0';
        if (FSocksLevel == "4A") {
            request += FSocksDestAddr;
            request += '\0';
        }
    } else {
        // The name form even for a dotted address: the proxy decides how to reach it.
        request = std::string{5, 1, 0, 3} + LengthPrefixed(FSocksDestAddr) + PortBytes(FSocksDestPort);
    }
    SendSocksBytes(request);
}

// ---------------------------------------------------------------------------
// The negotiation

bool TCustomSocksWSocket::TriggerDataAvailable(uint16_t Error)
{
    if (FSocksState == 0)
        return TCustomWSocket::TriggerDataAvailable(Error);
    if (Error != 0) {
        SocksError(Error, "data receive error");
        return true;
    }
    if (!ReceiveReplyBytes())
        return true;
    switch (FSocksState) {
    case 1:
        ProcessMethodChoice();
        break;
    case 2:
        ProcessAuthReply();
        break;
    case 3:
        ProcessConnectReply();
        break;
    default:
        SocksError(socksInternalError, "internal error");
        break;
    }
    return true;
}

bool TCustomSocksWSocket::ReceiveReplyBytes()
{
    const int room = static_cast<int>(FRcvBuf.size()) - FRcvCnt;
    if (room <= 0) {
        // No legal reply comes near this; the rest would not fit.
        SocksError(socksLogicError, kTooMuchData);
        return false;
    }
    const int n = TCustomWSocket::DoRecv(FRcvBuf.data() + FRcvCnt, room, 0);
    if (n < 0) {
        const int err = platform::lastSocketError();
        if (err != platform::wsa::WSAEWOULDBLOCK)
            SocksError(err, "data receive error");
        return false;
    }
    if (n == 0)
        return false;  // the end of the stream: the close notification follows
    FRcvCnt += n;
    return true;
}

void TCustomSocksWSocket::ClearReply()
{
    FRcvCnt = 0;
}

void TCustomSocksWSocket::ProcessMethodChoice()
{
    if (FRcvCnt < 2)
        return;
    if (FSocksLevel[0] == '4') {
        SocksError(socksLogicError, "TWSocket logic error");
        return;
    }
    if (FRcvBuf[0] != 5) {
        SocksError(socksVersionError, "socks version error");
        return;
    }
    // The server must wait for our next message; anything more is garbage.
    if (FRcvCnt > 2) {
        SocksError(socksLogicError, kTooMuchData);
        return;
    }
    const uint8_t method = FRcvBuf[1];
    ClearReply();
    if (method == kMethodNone) {
        if (FSocksMethod == kMethodUserPassword)
            TriggerSocksAuthState(authNotRequired);
        if (FSocksState == 1)
            SendConnectRequest();
    } else if (method == kMethodUserPassword) {
        SendAuthentication();
    } else {
        SocksError(socksAuthMethodError, "authentification method not acceptable");
    }
}

void TCustomSocksWSocket::ProcessAuthReply()
{
    if (FRcvCnt < 2)
        return;
    if (FRcvBuf[0] != 1) {
        SocksError(socksVersionError, "socks version error");
        return;
    }
    if (FRcvCnt > 2) {
        SocksError(socksLogicError, kTooMuchData);
        return;
    }
    if (FRcvBuf[1] != 0) {
        SocksError(socksAuthenticationFailed, "socks authentication failed");
        return;
    }
    TriggerSocksAuthState(authSuccess);
    if (FSocksState == 2)
        SendConnectRequest();
}

void TCustomSocksWSocket::ProcessConnectReply()
{
    if (FSocksLevel[0] == '4')
        ProcessSocks4Reply();
    else
        ProcessSocks5Reply();
}

void TCustomSocksWSocket::ProcessSocks4Reply()
{
    constexpr int kReplyLength = 8;
    if (FRcvCnt < kReplyLength)
        return;
    if (FRcvBuf[0] != 0) {
        SocksError(socksVersionError, "socks version error");
        return;
    }
    switch (FRcvBuf[1]) {
    case 90:
        SocksSucceeded(kReplyLength);
        return;
    case 91:
        SocksError(socksRejectedOrFailed, "request rejected or failed");
        return;
    case 92:
        SocksError(socksConnectionRefused, "connection refused");
        return;
    case 93:
        SocksError(socksAuthenticationFailed, "authentification failed");
        return;
    default:
        SocksError(socksUnassignedError, "unassigned error #" + std::to_string(FRcvBuf[1]));
        return;
    }
}

void TCustomSocksWSocket::ProcessSocks5Reply()
{
    if (FRcvBuf[0] != 5) {
        SocksError(socksVersionError, "socks version error");
        return;
    }
    if (FRcvCnt < 2)
        return;
    const uint8_t code = FRcvBuf[1];
    if (code != 0) {
        if (code <= std::size(kSocks5Failures)) {
            const Socks5Failure& f = kSocks5Failures[code - 1];
            SocksError(f.error, f.text);
        } else {
            SocksError(socksUnassignedError, "unassigned error #" + std::to_string(code));
        }
        return;
    }
    if (FRcvCnt < 5)
        return;
    int length = 0;
    switch (FRcvBuf[3]) {
    case 1:
        length = 4 + 4 + 2;
        break;
    case 3:
        length = 4 + 1 + FRcvBuf[4] + 2;
        break;
    case 4:
        length = 4 + 16 + 2;
        break;
    default:
        SocksError(socksUnknownAddressType, "address type not supported");
        return;
    }
    if (FRcvCnt < length)
        return;
    const uint8_t* addr = FRcvBuf.data() + 4;
    char text[INET6_ADDRSTRLEN] = {0};
    switch (FRcvBuf[3]) {
    case 1:
        inet_ntop(AF_INET, addr, text, sizeof text);
        FBoundAddr = text;
        break;
    case 3:
        FBoundAddr.assign(reinterpret_cast<const char*>(addr + 1), FRcvBuf[4]);
        break;
    default:
        inet_ntop(AF_INET6, addr, text, sizeof text);
        FBoundAddr = text;
        break;
    }
    const uint8_t* port = FRcvBuf.data() + length - 2;
    FBoundPort = std::to_string(port[0] * 256 + port[1]);
    SocksSucceeded(length);
}

void TCustomSocksWSocket::SocksSucceeded(int ReplyLength)
{
    // Whatever the destination sent right behind the reply is its data.
    FSocksRcvdPtr = ReplyLength;
    FSocksRcvdCnt = FRcvCnt - ReplyLength;
    FSocksState = 0;
    const uint64_t serial = FSerial;
    TCustomWSocket::TriggerSessionConnected(0);
    while (FSocksRcvdCnt > 0 && FHSocket != INVALID_SOCKET && FSerial == serial && FSocksState == 0) {
        const int before = FSocksRcvdCnt;
        TriggerDataAvailable(0);
        if (FSocksRcvdCnt == before)
            break;  // a handler that takes nothing is asked again with the next data
    }
}

void TCustomSocksWSocket::SocksError(int Error, const std::string& Msg)
{
    TriggerSocksError(Error, Msg);
    FSocksState = 0;
    const uint64_t serial = FSerial;
    TCustomWSocket::TriggerSessionConnected(static_cast<uint16_t>(Error));
    if (FSerial == serial && FHSocket != INVALID_SOCKET)
        InternalClose(true, static_cast<uint16_t>(Error));
}

// ---------------------------------------------------------------------------
// Closing and receiving

void TCustomSocksWSocket::InternalClose(bool bShut, uint16_t Error)
{
    if (FSocksState == 2)
        TriggerSocksAuthState(authFailure);
    FSocksState = 0;
    TCustomWSocket::InternalClose(bShut, Error);
}

void TCustomSocksWSocket::TriggerSessionClosed(uint16_t Error)
{
    if (FSocksState == 0) {
        TCustomWSocket::TriggerSessionClosed(Error);
        return;
    }
    // The proxy hung up before the destination was reached: the user is told
    // that the connection failed, not only that it ended.
    if (FSocksState == 2)
        TriggerSocksAuthState(authFailure);
    FSocksState = 0;
    const uint16_t error = Error != 0 ? Error : platform::wsa::WSAECONNRESET;
    TriggerSocksError(error, "connection closed by the socks server");
    TCustomWSocket::TriggerSessionConnected(error);
    TCustomWSocket::TriggerSessionClosed(error);
}

int TCustomSocksWSocket::GetRcvdCount()
{
    if (FSocksRcvdCnt > 0)
        return FSocksRcvdCnt;
    return TCustomWSocket::GetRcvdCount();
}

int TCustomSocksWSocket::DoRecv(void* Buffer, int BufferSize, int Flags)
{
    if (FSocksRcvdCnt <= 0)
        return TCustomWSocket::DoRecv(Buffer, BufferSize, Flags);
    NoteReceiveCall();
    const int n = std::min(std::max(BufferSize, 0), FSocksRcvdCnt);
    std::memcpy(Buffer, FRcvBuf.data() + FSocksRcvdPtr, static_cast<size_t>(n));
    FSocksRcvdPtr += n;
    FSocksRcvdCnt -= n;
    return n;
}
