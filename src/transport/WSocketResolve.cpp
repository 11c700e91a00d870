/*
 * Turns host names, dotted addresses, service names and protocol names into the numbers the socket
 * component uses, and turns addresses back into text. Numeric input is parsed by hand first. Names
 * go to the system resolver or to the services and protocols databases, with small built-in tables
 * tried when those find nothing. Each resolver throws ESocketException on failure; when a lookup
 * fails it first stores a Windows Sockets error number as the last socket error, and the message
 * carries the same number.
 */
#include "transport/WSocketResolve.h"
#include "platform/AsciiCase.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/utsname.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/SocketErrors.h"

namespace {

// Formats one string and one number into a fixed 512-byte buffer; fmt must hold a %s followed by a
// %d, and snprintf cuts anything longer.
std::string Format(const char* fmt, const std::string& s, int n)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, fmt, s.c_str(), n);
    return buf;
}

// Used when the machine has no services/protocols database (minimal
// containers): the names this program and its users actually give.
struct NamedNumber {
    const char* name;
    int number;
};
// These tables are compared with the trimmed, lowercased name, and only after the system database
// has found nothing.
constexpr NamedNumber kFallbackServices[] = {
    {"ftp-data", 20}, {"ftp", 21},     {"ssh", 22},    {"telnet", 23}, {"smtp", 25},
    {"http", 80},     {"pop3", 110},   {"auth", 113},  {"https", 443}, {"socks", 1080},
};
constexpr NamedNumber kFallbackProtocols[] = {
    {"ip", 0}, {"icmp", 1}, {"tcp", 6}, {"udp", 17},
};


}  // namespace

bool WSocketIsDottedIP(const std::string& S)
{
    const std::string t = WSocketTrim(S);
    if (t.empty() || t[0] == '.')
        return false;
    int dots = 0;
    int part = 0;
    for (char c : t) {
        if (c == '.') {
            ++dots;
            part = 0;
        } else if (c >= '0' && c <= '9') {
            part = part * 10 + (c - '0');
            if (part > 255)
                return false;
        } else {
            return false;
        }
    }
    return dots == 3;
}

bool WSocketIsIPv6(const std::string& s)
{
    if (s.find(':') == std::string::npos)
        return false;
    in6_addr a{};
    // Any zone suffix after '%' (as in "fe80::1%2") is dropped before parsing, because inet_pton
    // takes only the address.
    return inet_pton(AF_INET6, s.substr(0, s.find('%')).c_str(), &a) == 1;
}

std::string WSocketAddrToStr(const sockaddr* a)
{
    char buf[INET6_ADDRSTRLEN] = {0};
    // Families other than IPv4 and IPv6 leave the buffer zeroed and give an empty string.
    if (a->sa_family == AF_INET6)
        inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a)->sin6_addr, buf, sizeof buf);
    else if (a->sa_family == AF_INET)
        inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a)->sin_addr, buf, sizeof buf);
    return buf;
}

std::string WSocketIPToStr(uint32_t NetAddr)
{
    in_addr a{};
    a.s_addr = NetAddr;
    char buf[INET_ADDRSTRLEN] = {0};
    inet_ntop(AF_INET, &a, buf, sizeof buf);
    return buf;
}

uint32_t WSocketResolveHost(const std::string& InAddr)
{
    if (InAddr.empty() || InAddr.size() >= 257)
        throw ESocketException("WSocketResolveHost: '" + InAddr + "' Invalid Hostname.");

    if (WSocketIsDottedIP(InAddr)) {
        const std::string t = WSocketTrim(InAddr);
        const uint32_t value = inet_addr(t.c_str());
        // inet_addr returns INADDR_NONE both on error and for the broadcast address, which has the
        // same value, so that one text is let through.
        if (value == INADDR_NONE && t != "255.255.255.255")
            throw ESocketException("WSocketResolveHost: '" + InAddr + "' Invalid IP address.");
        return value;
    }

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* res = nullptr;
    // errno is cleared before the call and saved right after it, so the error mapping gets this
    // call's system error and not a leftover one.
    errno = 0;
    const int rc = getaddrinfo(InAddr.c_str(), nullptr, &hints, &res);
    const int savedErrno = errno;
    if (rc != 0 || !res) {
        if (res)
            freeaddrinfo(res);
        // A success code with no result list is reported as WSANO_DATA.
        const int err = rc ? platform::socketErrorFromResolver(rc, savedErrno)
                           : platform::wsa::WSANO_DATA;
        platform::setLastSocketError(err);
        throw ESocketException(
            Format("WSocketResolveHost: Cannot convert host address '%s', Error #%d", InAddr, err));
    }
    // With AF_INET hints every entry is IPv4. The first one is taken, and its address is already
    // in network byte order.
    const uint32_t value = reinterpret_cast<sockaddr_in*>(res->ai_addr)->sin_addr.s_addr;
    freeaddrinfo(res);
    return value;
}

uint16_t WSocketResolvePort(const std::string& Port, const std::string& Proto)
{
    if (Port.empty() || Port.size() >= 32)
        throw ESocketException("WSocketResolvePort: Invalid Port.");

    // Leading spaces are skipped and digits are read up to the first non-digit, so " 80/tcp" gives
    // 80. The value is cut to 16 bits on return.
    size_t i = 0;
    while (i < Port.size() && Port[i] == ' ')
        ++i;
    if (i < Port.size() && std::isdigit(static_cast<unsigned char>(Port[i]))) {
        unsigned value = 0;
        while (i < Port.size() && std::isdigit(static_cast<unsigned char>(Port[i]))) {
            value = value * 10 + static_cast<unsigned>(Port[i] - '0');
            value &= 0xFFFFFu;  // the port is 16-bit; keep the arithmetic bounded
            ++i;
        }
        return static_cast<uint16_t>(value);
    }

    servent entry{};
    servent* found = nullptr;
    char buf[4096];
    // The system lookup gets the port text as given, plus the protocol trimmed and lowercased, or
    // no protocol at all when Proto is empty.
    const std::string proto = Proto.empty() ? std::string() : platform::LowerCase(WSocketTrim(Proto));
    getservbyname_r(Port.c_str(), proto.empty() ? nullptr : proto.c_str(), &entry, buf,
                    sizeof buf, &found);
    if (found)
        return ntohs(static_cast<uint16_t>(found->s_port));
    const std::string name = platform::LowerCase(WSocketTrim(Port));
    for (const auto& row : kFallbackServices)
        if (name == row.name)
            return static_cast<uint16_t>(row.number);
    const int err = platform::wsa::WSANO_DATA;
    platform::setLastSocketError(err);
    throw ESocketException(Format("WSocketResolvePort: Cannot convert port '%s', Error #%d", Port, err));
}

int WSocketResolveProto(const std::string& Proto)
{
    if (Proto.empty() || Proto.size() >= 32)
        throw ESocketException("WSocketResolveProto: Invalid Protocol.");

    if (std::isdigit(static_cast<unsigned char>(Proto[0]))) {
        int value = 0;
        // Only leading digits count and the value is kept to 16 bits at each step, so "17x" gives
        // 17.
        for (size_t i = 0; i < Proto.size() && std::isdigit(static_cast<unsigned char>(Proto[i])); ++i)
            value = (value * 10 + (Proto[i] - '0')) & 0xFFFF;
        return value;
    }

    protoent entry{};
    protoent* found = nullptr;
    char buf[4096];
    getprotobyname_r(Proto.c_str(), &entry, buf, sizeof buf, &found);
    if (found)
        return found->p_proto;
    const std::string name = platform::LowerCase(WSocketTrim(Proto));
    for (const auto& row : kFallbackProtocols)
        if (name == row.name)
            return row.number;
    const int err = platform::wsa::WSANO_DATA;
    platform::setLastSocketError(err);
    throw ESocketException(
        Format("WSocketResolveProto: Cannot convert protocol '%s', Error #%d", Proto, err));
}

TWSAData WinsockInfo()
{
    TWSAData info;
    utsname u{};
    if (uname(&u) == 0) {
        info.szDescription = std::string(u.sysname) + " " + u.release + " sockets";
        info.szSystemStatus = std::string("Running on ") + u.machine;
    } else {
        info.szDescription = "POSIX sockets";
        info.szSystemStatus = "Running";
    }
    // 65507 is the largest UDP payload over IPv4: 65535 minus the 20-byte IP header and the 8-byte
    // UDP header.
    info.iMaxSockets = 0xFFFF;
    info.iMaxUdpDg = 65507;
    return info;
}

std::string WSocketTrim(const std::string& s)
{
    size_t b = 0, e = s.size();
    // Every byte at or below the space character counts as blank, so tabs and newlines are
    // stripped too. An all-blank string gives an empty one.
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ')
        --e;
    return s.substr(b, e - b);
}
