#pragma once
// Enumerations, event types and the exception class shared by the whole
// socket class chain (TCustomWSocket ... TWSocket).
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <stdexcept>
#include <string>

// A native socket handle and its "no socket" value.
using TSocket = int;
constexpr TSocket INVALID_SOCKET = -1;

enum TSocketState {
    wsInvalidState,
    wsOpened,
    wsBound,
    wsConnecting,
    wsConnected,
    wsAccepting,
    wsListening,
    wsClosed
};

enum TSocketSendFlags { wsSendNormal, wsSendUrgent };

enum TSocketLingerOnOff { wsLingerOff, wsLingerOn, wsLingerNoSet };

enum TWSocketOption { wsoNoReceiveLoop };

// A set of TWSocketOption values.
class TWSocketOptions {
public:
    TWSocketOptions() = default;
    TWSocketOptions(std::initializer_list<TWSocketOption> options)
    {
        for (auto o : options)
            include(o);
    }
    bool contains(TWSocketOption o) const { return (bits_ & bit(o)) != 0; }
    void include(TWSocketOption o) { bits_ |= bit(o); }
    void exclude(TWSocketOption o) { bits_ &= ~bit(o); }
    bool empty() const { return bits_ == 0; }
    bool operator==(const TWSocketOptions&) const = default;

private:
    static unsigned bit(TWSocketOption o) { return 1u << static_cast<unsigned>(o); }
    unsigned bits_ = 0;
};

// SOCKS layer types (the layer itself is TCustomSocksWSocket).
enum TSocksAuthentication { socksNoAuthentication, socksAuthenticateUsercode };
enum TSocksAuthState { authStart = 0, authSuccess = 1, authFailure = 2, authNotRequired = 3 };

class TCustomWSocket;

// Events. Every handler gets the socket as Sender first; Error is a Windows
// Sockets error number (0 for success).
using TDataAvailable = std::function<void(TCustomWSocket* Sender, uint16_t Error)>;
using TDataSent = std::function<void(TCustomWSocket* Sender, uint16_t Error)>;
using TSessionClosed = std::function<void(TCustomWSocket* Sender, uint16_t Error)>;
using TSessionAvailable = std::function<void(TCustomWSocket* Sender, uint16_t Error)>;
using TSessionConnected = std::function<void(TCustomWSocket* Sender, uint16_t Error)>;
using TDnsLookupDone = std::function<void(TCustomWSocket* Sender, uint16_t Error)>;
using TSendData = std::function<void(TCustomWSocket* Sender, int BytesSent)>;
using TChangeState =
    std::function<void(TCustomWSocket* Sender, TSocketState OldState, TSocketState NewState)>;
using TBgExceptionEvent =
    std::function<void(TCustomWSocket* Sender, const std::exception& E, bool& CanClose)>;
using TNotifyEvent = std::function<void(TCustomWSocket* Sender)>;
using TSocksErrorEvent = std::function<void(TCustomWSocket* Sender, int Error, const std::string& Msg)>;
using TSocksAuthStateEvent = std::function<void(TCustomWSocket* Sender, TSocksAuthState AuthState)>;

// The exception class of the socket component: an ordinary exception
// carrying a message.
class ESocketException : public std::runtime_error {
public:
    explicit ESocketException(const std::string& msg) : std::runtime_error(msg) {}
    std::string Message() const { return what(); }
};

// Readiness bits of a notification (the Windows Sockets FD_* values).
constexpr uint32_t FD_READ = 0x01;
constexpr uint32_t FD_WRITE = 0x02;
constexpr uint32_t FD_OOB = 0x04;
constexpr uint32_t FD_ACCEPT = 0x08;
constexpr uint32_t FD_CONNECT = 0x10;
constexpr uint32_t FD_CLOSE = 0x20;
