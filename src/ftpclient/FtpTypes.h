#pragma once
// Types shared by the FTP client component: states, request codes, step ids,
// options and the usage-error exception.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kiv {

// Raised for usage errors only (operation called in the wrong state or without
// its parameters). Everything that happens on the network is reported by events.
class FtpException : public std::runtime_error {
public:
    explicit FtpException(const std::string& msg) : std::runtime_error(msg) {}
};

// Numeric values matter: the session engine compares them.
enum TFtpState : int {
    fsNotConnected = 0,
    fsReady = 1,
    fsInternalReady = 2,
    fsDnsLookup = 3,
    fsConnected = 4,
    fsAbort = 5,
    // 6 has no state
    fsWaitingBanner = 7,
    fsWaitingResponse = 8,
};

enum TFtpRequest : int {
    rqNone = 0, rqOpen = 1, rqUser = 2, rqPass = 3, rqCwd = 4, rqConnect = 5,
    rqReceive = 6, rqDir = 7, rqLs = 8, rqPort = 9, rqGet = 10, rqDirectory = 11,
    rqList = 12, rqSystemInfo = 13, rqSyst = 14, rqQuit = 15, rqSize = 16,
    rqPut = 17, rqAppend = 18,
    rqMkd = 21, rqRmd = 22, rqRenameFile = 23, rqDele = 24, rqRename = 25,
    rqRenTo = 26, rqRenFrom = 27, rqDelete = 28, rqMkDir = 29, rqRmDir = 30,
    rqPwd = 31, rqQuote = 32, rqCDup = 33, rqDoQuote = 34, rqTransmit = 35,
    rqTypeSet = 36, rqRest = 37, rqRestGet = 38, rqRestartReceive = 39,
    rqRestPut = 40, rqRestartTransmit = 41,
};

// Step identifiers of command sequences; one bit each in a step set.
enum class FtpStep : int {
    None = 0,
    Open = 1, User = 2, Pass = 3, Cwd = 4, Size = 5, Mkd = 6, Rmd = 7,
    RenFrom = 8, RenTo = 9, Get = 10, Dir = 11, Quit = 12, Syst = 13, Dele = 14,
    Pwd = 15, Quote = 16, Put = 17, TypeSet = 18, Rest = 19, CDup = 20, Ls = 21,
    Append = 22, Port = 23,
};

enum TFtpOption : unsigned {
    ftpAcceptLF = 1u << 0,        // a reply line may end with LF alone
    ftpNoAutoResumeAt = 1u << 1,  // REST uses the caller's ResumeAt
};
using TFtpOptions = unsigned;  // a set of TFtpOption bits

enum TFtpShareMode : int {
    ftpShareCompat, ftpShareExclusive, ftpShareDenyWrite, ftpShareDenyRead, ftpShareDenyNone,
};

enum TFtpConnectionType : int { ftpDirect, ftpProxy, ftpSocks4, ftpSocks4A, ftpSocks5 };

// How a session uses TLS. Explicit: AUTH TLS after the greeting; implicit:
// TLS from the first byte. "If available" goes on in plain when the server
// refuses AUTH TLS; "required" stops before USER.
enum TFtpTlsMode : int { ftpTlsNone, ftpTlsExplicitRequired, ftpTlsExplicitIfAvailable, ftpTlsImplicit };

}  // namespace kiv
