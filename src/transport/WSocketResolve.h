#pragma once
// Free routines of the socket component: address, port and protocol
// resolution and the description of the platform's socket library. They
// raise ESocketException on failure.
#include <sys/socket.h>

#include <cstdint>
#include <string>

#include "transport/WSocketTypes.h"

// The text without leading and trailing blanks and control characters.
std::string WSocketTrim(const std::string& s);

// Host name or dotted address -> IPv4 address in network byte order (the
// value of in_addr.s_addr). A name is resolved by a blocking lookup.
uint32_t WSocketResolveHost(const std::string& InAddr);

// Port number or service name (with the protocol name) -> port number in host
// byte order.
uint16_t WSocketResolvePort(const std::string& Port, const std::string& Proto);

// Protocol name or number -> protocol number ("tcp" -> 6).
int WSocketResolveProto(const std::string& Proto);

// True when S is an IPv4 address in dotted form (digits and dots, exactly three
// dots, each part at most 255, blanks around allowed, no leading dot).
bool WSocketIsDottedIP(const std::string& S);

// Dotted text of an IPv4 address given in network byte order.
// "::1", "fe80::1%2" style IPv6 literals (without brackets).
bool WSocketIsIPv6(const std::string& s);
// The numeric text of an IPv4 or IPv6 socket address.
std::string WSocketAddrToStr(const sockaddr* a);
std::string WSocketIPToStr(uint32_t NetAddr);

// The platform's description of its socket library (the WSADATA record of
// Windows; here the kernel's name and release).
struct TWSAData {
    uint16_t wVersion = 0x0101;
    uint16_t wHighVersion = 0x0202;
    std::string szDescription;
    std::string szSystemStatus;
    uint16_t iMaxSockets = 0;
    uint16_t iMaxUdpDg = 0;
};
TWSAData WinsockInfo();
