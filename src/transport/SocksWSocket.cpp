/*
 * Runs the SOCKS 4, 4A and 5 client handshake inside the socket. Connect swaps the resolved target
 * for the proxy and sets socksState_ to 1, so the proxy's TCP connect makes
 * TriggerSessionConnected send the first message. TriggerDataAvailable then collects reply bytes
 * in rcvBuf_ and moves through states 1 (method choice), 2 (authentication) and 3 (connect reply).
 * On success SocksSucceeded sets the state to 0, reports the destination connection and hands any
 * bytes left behind the reply to the user through GetRcvdCount and DoRecv. On failure SocksError
 * reports the error, sends it as the connect result and closes; checks of serial_ and hSocket_
 * stop work after a handler has closed or reconnected.
 */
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

// Method codes of the SOCKS5 greeting: 0 asks for no authentication, 2 for user and password.
constexpr uint8_t kMethodNone = 0;
constexpr uint8_t kMethodUserPassword = 2;
// Each name, user code and password goes out behind a single length byte, so 255 bytes is the most
// any of them can hold.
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

// Puts the port in network order, high byte first: 1080 (0x0438) becomes the bytes 0x04, 0x38.
std::string PortBytes(uint16_t port)
{
    return std::string{static_cast<char>(port >> 8), static_cast<char>(port & 0xFF)};
}

// Writes the size as one byte ahead of the text, so "ab" becomes "\x02ab"; Connect refuses longer
// fields, so the cast never cuts a size above 255.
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
    // The proxy settings are read when Connect runs, so they are only changed while the socket is
    // closed.
    if (state_ != wsClosed) {
        RaiseException("Can't change socks port if not closed");
        return;
    }
    socksPort_ = WSocketTrim(sPort);
}

void TCustomSocksWSocket::SetSocksServer(const std::string& sServer)
{
    if (state_ != wsClosed) {
        RaiseException("Can't change socks server if not closed");
        return;
    }
    socksServer_ = WSocketTrim(sServer);
}

void TCustomSocksWSocket::SetSocksLevel(const std::string& NewValue)
{
    if (state_ != wsClosed) {
        RaiseException("Can't change socks level if not closed");
        return;
    }
    if (NewValue != "4" && NewValue != "4A" && NewValue != "4a" && NewValue != "5") {
        RaiseException("Invalid socks level. Must be 4, 4A or 5.");
        return;
    }
    // "4a" is stored as "4A" because the rest of the file compares against the upper-case form
    // only.
    std::string upper = NewValue;
    for (auto& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    socksLevel_ = upper;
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
    socksState_ = 0;
    socksServer_.clear();
    socksPort_.clear();
    socksLevel_.assign(1, '5');
    // Leftover and reply counts go too, so bytes from an ended negotiation never reach the next
    // connection.
    socksRcvdCnt_ = 0;
    socksRcvdPtr_ = 0;
    rcvCnt_ = 0;
}

// ---------------------------------------------------------------------------
// Connecting

void TCustomSocksWSocket::Connect()
{
    // With no proxy server, or with no address or port set, the plain connect handles the call.
    if (socksServer_.empty() || !portAssigned_ || !addrAssigned_) {
        // Direct, or missing parameters that the plain connect reports.
        TCustomWSocket::Connect();
        return;
    }
    if (platform::LowerCase(protoStr_) != "tcp") {
        RaiseException("tcp is the only protocol supported thru socks server");
        return;
    }
    // The requests carry these in one length byte each; refused here rather
    // than cut short on the wire.
    const bool level5 = socksLevel_ == "5";
    // SOCKS4 sends the destination as four binary bytes, so the name length only matters for 4A
    // and 5.
    if ((level5 || socksLevel_ == "4A") && addrStr_.size() > kMaxSocksField) {
        RaiseException("Destination name too long for the socks server");
        return;
    }
    // A NUL would end the SOCKS4 user code or the 4A name early, because both are sent
    // NUL-terminated.
    if (socksUsercode_.size() > kMaxSocksField || socksPassword_.size() > kMaxSocksField ||
        socksUsercode_.find('\0') != std::string::npos || addrStr_.find('\0') != std::string::npos) {
        RaiseException("Socks user code or password too long or not valid");
        return;
    }
    uint32_t serverAddr = 0;
    uint16_t serverPort = 0;
    // The proxy itself may have an IPv6 address ("[::1]:1080"): the socket
    // is then of that family, whatever the destination's.
    const bool proxyIPv6 = WSocketIsIPv6(socksServer_);
    try {
        // Only the destination port is resolved here; the name travels to the proxy, and SOCKS4
        // resolves it when it builds the request.
        socksDestPort_ = WSocketResolvePort(portStr_, "tcp");
        if (!proxyIPv6)
            serverAddr = WSocketResolveHost(socksServer_);
        serverPort = WSocketResolvePort(socksPort_, "tcp");
    } catch (const ESocketException& E) {
        RaiseException(E.Message());
        return;
    }
    socksDestAddr_ = addrStr_;
    // The plain connect takes these as already resolved and goes to the proxy.
    ipv6_ = proxyIPv6;
    if (proxyIPv6) {
        sin6 = sockaddr_in6{};
        sin6.sin6_family = AF_INET6;
        // Everything from '%' on, the zone part, is cut off before the text is parsed as an IPv6
        // address.
        inet_pton(AF_INET6, socksServer_.substr(0, socksServer_.find('%')).c_str(), &sin6.sin6_addr);
    }
    sin.sin_addr.s_addr = serverAddr;
    sin.sin_port = htons(serverPort);
    addrResolved_ = true;
    portResolved_ = true;
    // State 1 must be set before the plain connect, so TriggerSessionConnected can tell the proxy
    // link from a direct one.
    socksState_ = 1;
    rcvCnt_ = 0;
    socksRcvdCnt_ = 0;
    socksRcvdPtr_ = 0;
    boundAddr_.clear();
    boundPort_.clear();
    // Puts the socket back into its direct, unresolved state, so a later Connect resolves
    // everything again.
    auto undo = [this] {
        socksState_ = 0;
        addrResolved_ = false;
        portResolved_ = false;
    };
    try {
        TCustomWSocket::Connect();
    } catch (...) {
        undo();
        throw;
    }
    // The plain connect failed at once without an exception, and no handshake will follow.
    if (hSocket_ == INVALID_SOCKET && state_ == wsClosed)
        undo();
}

void TCustomSocksWSocket::Listen()
{
    if (!socksServer_.empty()) {
        RaiseException("Listening is not supported thru socks server");
        return;
    }
    TCustomWSocket::Listen();
}

void TCustomSocksWSocket::DestinationConnected(uint16_t Error)
{
    TCustomWSocket::TriggerSessionConnected(Error);
}

void TCustomSocksWSocket::TriggerSessionConnected(uint16_t Error)
{
    // State 0 means a direct connection, and the user hears of it at once.
    if (socksState_ != 1) {
        DestinationConnected(Error);
        return;
    }
    // The TCP connection to the proxy, not yet to the destination.
    TriggerSocksConnected(Error);
    if (Error != 0) {
        socksState_ = 0;
        DestinationConnected(Error);
        return;
    }
    // A handler that closed the socket also reset socksState_ through InternalClose, so the
    // handshake stops here.
    if (hSocket_ == INVALID_SOCKET || socksState_ != 1)
        return;  // the handler closed the socket
    // SOCKS4 has no method choice; the connect request is the first message.
    if (socksLevel_[0] == '4') {
        SendConnectRequest();
        return;
    }
    socksMethod_ = socksAuthentication_ == socksAuthenticateUsercode ? kMethodUserPassword : kMethodNone;
    // Greeting: version 5, one method offered, then that method.
    SendSocksBytes(std::string{5, 1, static_cast<char>(socksMethod_)});
}

// Negotiation bytes go straight out: the user has not seen the connection
// yet and must not hear of their sending.
void TCustomSocksWSocket::SendSocksBytes(const std::string& Bytes)
{
    if (hSocket_ == INVALID_SOCKET)
        return;
    bAllSent = false;
    PutDataInSendBuffer(Bytes.data(), static_cast<int>(Bytes.size()));
    TryToSend();
}

void TCustomSocksWSocket::SendAuthentication()
{
    // The state is set before the event, so a close inside the handler reports authFailure and
    // ends the exchange.
    socksState_ = 2;
    TriggerSocksAuthState(authStart);
    if (socksState_ != 2)
        return;  // the handler closed the socket
    // RFC 1929 request: version 1, then the length-prefixed user code and password.
    SendSocksBytes('\x01' + LengthPrefixed(socksUsercode_) + LengthPrefixed(socksPassword_));
}

void TCustomSocksWSocket::SendConnectRequest()
{
    socksState_ = 3;
    // The connect reply must start at rcvBuf_[0], which the parsers below rely on.
    ClearReply();
    std::string request;
    if (socksLevel_[0] == '4') {
        // SOCKS4 request: version 4, command 1 (connect), then the port high byte first.
        request = std::string{4, 1} + PortBytes(socksDestPort_);
        if (socksLevel_ == "4A") {
            request += std::string{0, 0, 0, 1};
        } else {
            if (WSocketIsIPv6(socksDestAddr_)) {
                // The request has room for an IPv4 address only.
                socksState_ = 0;
                TriggerSocksError(socksHostResolutionFailed, "SOCKS4 cannot reach IPv6 addresses (use SOCKS5)");
                InternalClose(true, socksHostResolutionFailed);
                return;
            }
            uint32_t dest = 0;
            try {
                dest = WSocketResolveHost(socksDestAddr_);
            } catch (const std::exception& E) {
                socksState_ = 0;
                TriggerSocksError(socksHostResolutionFailed, std::string("ESocketException ") + E.what());
                InternalClose(true, socksHostResolutionFailed);
                return;
            }
            request.append(reinterpret_cast<const char*>(&dest), 4);  // network order already
        }
        request += socksUsercode_;
        request += '\0';
        if (socksLevel_ == "4A") {
            request += socksDestAddr_;
            request += '\0';
        }
    } else {
        // The name form even for a dotted address: the proxy decides how to reach it.
        request = std::string{5, 1, 0, 3} + LengthPrefixed(socksDestAddr_) + PortBytes(socksDestPort_);
    }
    SendSocksBytes(request);
}

// ---------------------------------------------------------------------------
// The negotiation

bool TCustomSocksWSocket::TriggerDataAvailable(uint16_t Error)
{
    // With no negotiation running, data belong to the user and pass straight through.
    if (socksState_ == 0)
        return TCustomWSocket::TriggerDataAvailable(Error);
    if (Error != 0) {
        SocksError(Error, "data receive error");
        return true;
    }
    if (!ReceiveReplyBytes())
        return true;
    // Each handler returns without action until its reply is complete; the bytes stay in rcvBuf_
    // and the next read adds to them.
    switch (socksState_) {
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
    // rcvBuf_ holds twice the largest legal reply (2 × 262 = 524 bytes), which leaves room for
    // destination data read with the reply.
    const int room = static_cast<int>(rcvBuf_.size()) - rcvCnt_;
    if (room <= 0) {
        // No legal reply comes near this; the rest would not fit.
        SocksError(socksLogicError, kTooMuchData);
        return false;
    }
    // Reads from the base layer directly, behind the bytes already held.
    const int n = TCustomWSocket::DoRecv(rcvBuf_.data() + rcvCnt_, room, 0);
    if (n < 0) {
        const int err = platform::lastSocketError();
        if (err != platform::wsa::WSAEWOULDBLOCK)
            SocksError(err, "data receive error");
        return false;
    }
    if (n == 0)
        return false;  // the end of the stream: the close notification follows
    rcvCnt_ += n;
    return true;
}

void TCustomSocksWSocket::ClearReply()
{
    rcvCnt_ = 0;
}

void TCustomSocksWSocket::ProcessMethodChoice()
{
    // A method choice is two bytes: version 5 and the chosen method.
    if (rcvCnt_ < 2)
        return;
    if (socksLevel_[0] == '4') {
        SocksError(socksLogicError, "TWSocket logic error");
        return;
    }
    if (rcvBuf_[0] != 5) {
        SocksError(socksVersionError, "socks version error");
        return;
    }
    // The server must wait for our next message; anything more is garbage.
    if (rcvCnt_ > 2) {
        SocksError(socksLogicError, kTooMuchData);
        return;
    }
    const uint8_t method = rcvBuf_[1];
    // Cleared before the next request goes out, so the next reply starts at rcvBuf_[0].
    ClearReply();
    if (method == kMethodNone) {
        // The user asked for user and password but the server wants none; the user hears of it.
        if (socksMethod_ == kMethodUserPassword)
            TriggerSocksAuthState(authNotRequired);
        // The event handler may have closed the socket, which sets the state to 0.
        if (socksState_ == 1)
            SendConnectRequest();
    } else if (method == kMethodUserPassword) {
        SendAuthentication();
    } else {
        SocksError(socksAuthMethodError, "authentification method not acceptable");
    }
}

void TCustomSocksWSocket::ProcessAuthReply()
{
    if (rcvCnt_ < 2)
        return;
    // An RFC 1929 reply is version 1 and a status byte, where 0 means accepted.
    if (rcvBuf_[0] != 1) {
        SocksError(socksVersionError, "socks version error");
        return;
    }
    if (rcvCnt_ > 2) {
        SocksError(socksLogicError, kTooMuchData);
        return;
    }
    if (rcvBuf_[1] != 0) {
        SocksError(socksAuthenticationFailed, "socks authentication failed");
        return;
    }
    TriggerSocksAuthState(authSuccess);
    if (socksState_ == 2)
        SendConnectRequest();
}

void TCustomSocksWSocket::ProcessConnectReply()
{
    if (socksLevel_[0] == '4')
        ProcessSocks4Reply();
    else
        ProcessSocks5Reply();
}

void TCustomSocksWSocket::ProcessSocks4Reply()
{
    constexpr int kReplyLength = 8;
    // A SOCKS4 reply is eight bytes (version 0, code, port, address); any bytes after them are
    // destination data.
    if (rcvCnt_ < kReplyLength)
        return;
    if (rcvBuf_[0] != 0) {
        SocksError(socksVersionError, "socks version error");
        return;
    }
    switch (rcvBuf_[1]) {
    // 90 means the request was granted; 91 to 93 are the defined failures.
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
        SocksError(socksUnassignedError, "unassigned error #" + std::to_string(rcvBuf_[1]));
        return;
    }
}

void TCustomSocksWSocket::ProcessSocks5Reply()
{
    // At least one byte is present here, because ReceiveReplyBytes only returns true after it has
    // read one or more.
    if (rcvBuf_[0] != 5) {
        SocksError(socksVersionError, "socks version error");
        return;
    }
    if (rcvCnt_ < 2)
        return;
    const uint8_t code = rcvBuf_[1];
    if (code != 0) {
        // Codes 1 to 8 have table entries; code 9 or above is reported by its number.
        if (code <= std::size(kSocks5Failures)) {
            const Socks5Failure& f = kSocks5Failures[code - 1];
            SocksError(f.error, f.text);
        } else {
            SocksError(socksUnassignedError, "unassigned error #" + std::to_string(code));
        }
        return;
    }
    // The fifth byte is needed first, since it holds the name length when the address is a domain.
    if (rcvCnt_ < 5)
        return;
    int length = 0;
    // Full reply lengths: IPv4 gives 10, IPv6 gives 22, and a domain of n bytes gives 7 + n, so an
    // 11-byte name gives 18.
    switch (rcvBuf_[3]) {
    case 1:
        length = 4 + 4 + 2;
        break;
    case 3:
        length = 4 + 1 + rcvBuf_[4] + 2;
        break;
    case 4:
        length = 4 + 16 + 2;
        break;
    default:
        SocksError(socksUnknownAddressType, "address type not supported");
        return;
    }
    if (rcvCnt_ < length)
        return;
    const uint8_t* addr = rcvBuf_.data() + 4;
    char text[INET6_ADDRSTRLEN] = {0};
    switch (rcvBuf_[3]) {
    case 1:
        inet_ntop(AF_INET, addr, text, sizeof text);
        boundAddr_ = text;
        break;
    case 3:
        boundAddr_.assign(reinterpret_cast<const char*>(addr + 1), rcvBuf_[4]);
        break;
    default:
        inet_ntop(AF_INET6, addr, text, sizeof text);
        boundAddr_ = text;
        break;
    }
    // The port is the last two bytes, high byte first: 0x04, 0x38 is read as 1080.
    const uint8_t* port = rcvBuf_.data() + length - 2;
    boundPort_ = std::to_string(port[0] * 256 + port[1]);
    SocksSucceeded(length);
}

void TCustomSocksWSocket::SocksSucceeded(int ReplyLength)
{
    // Whatever the destination sent right behind the reply is its data.
    socksRcvdPtr_ = ReplyLength;
    // If one read brought 15 bytes and the reply takes 10, then five bytes of destination data
    // wait from rcvBuf_[10] on.
    socksRcvdCnt_ = rcvCnt_ - ReplyLength;
    socksState_ = 0;
    const uint64_t serial = serial_;
    DestinationConnected(0);
    // With the state now 0, each call goes to the base handler, and the user reads the leftovers
    // through GetRcvdCount and DoRecv; the loop ends once they are used up, or when the socket
    // closes, reconnects or starts a new negotiation.
    while (socksRcvdCnt_ > 0 && hSocket_ != INVALID_SOCKET && serial_ == serial && socksState_ == 0) {
        const int before = socksRcvdCnt_;
        TriggerDataAvailable(0);
        if (socksRcvdCnt_ == before)
            break;  // a handler that takes nothing is asked again with the next data
    }
}

void TCustomSocksWSocket::SocksError(int Error, const std::string& Msg)
{
    // The state drops to 0 before the connect result is sent, so a handler that reconnects starts
    // fresh; the close happens only if that same connection is still open.
    TriggerSocksError(Error, Msg);
    socksState_ = 0;
    const uint64_t serial = serial_;
    DestinationConnected(static_cast<uint16_t>(Error));
    if (serial_ == serial && hSocket_ != INVALID_SOCKET)
        InternalClose(true, static_cast<uint16_t>(Error));
}

// ---------------------------------------------------------------------------
// Closing and receiving

void TCustomSocksWSocket::InternalClose(bool bShut, uint16_t Error)
{
    // A close during authentication is reported as an authentication failure before the state is
    // lost.
    if (socksState_ == 2)
        TriggerSocksAuthState(authFailure);
    socksState_ = 0;
    TCustomWSocket::InternalClose(bShut, Error);
}

void TCustomSocksWSocket::TriggerSessionClosed(uint16_t Error)
{
    if (socksState_ == 0) {
        TCustomWSocket::TriggerSessionClosed(Error);
        return;
    }
    // The proxy hung up before the destination was reached: the user is told
    // that the connection failed, not only that it ended.
    if (socksState_ == 2)
        TriggerSocksAuthState(authFailure);
    socksState_ = 0;
    // A close that carries no error is reported as WSAECONNRESET, so the connect result shows that
    // the attempt failed.
    const uint16_t error = Error != 0 ? Error : platform::wsa::WSAECONNRESET;
    TriggerSocksError(error, "connection closed by the socks server");
    DestinationConnected(error);
    TCustomWSocket::TriggerSessionClosed(error);
}

int TCustomSocksWSocket::GetRcvdCount()
{
    // Bytes left behind the proxy's reply are given out before anything still held by the system.
    if (socksRcvdCnt_ > 0)
        return socksRcvdCnt_;
    return TCustomWSocket::GetRcvdCount();
}

int TCustomSocksWSocket::DoRecv(void* Buffer, int BufferSize, int Flags)
{
    if (socksRcvdCnt_ <= 0)
        return TCustomWSocket::DoRecv(Buffer, BufferSize, Flags);
    NoteReceiveCall();
    // A negative BufferSize takes nothing, and a larger one takes no more than the leftovers.
    const int n = std::min(std::max(BufferSize, 0), socksRcvdCnt_);
    std::memcpy(Buffer, rcvBuf_.data() + socksRcvdPtr_, static_cast<size_t>(n));
    socksRcvdPtr_ += n;
    socksRcvdCnt_ -= n;
    return n;
}
