#pragma once
// Numbers of the texts that name what went wrong for the user: why a
// connection or login failed, a lost connection and its reconnection, and the
// reports of failed transfers and refused commands.
namespace engine::failure_text {

inline constexpr int ConnectionRefused = 4250;  // host
inline constexpr int ConnectionTimedOut = 4251; // host
inline constexpr int NameNotFound = 4252;       // host
inline constexpr int LoginRefused = 4253;       // host, the server's reply
inline constexpr int ConnectFailed = 4254;      // host, the reason
inline constexpr int ConnectionLost = 4255;     // host
inline constexpr int IncompleteFile = 4256;     // file name
inline constexpr int Reconnecting = 4257;       // host, seconds, attempt, attempts
inline constexpr int ReconnectGivenUp = 4258;   // host, attempts
inline constexpr int BatchFailures = 4259;      // failed, all, first names
inline constexpr int CommandRefused = 4260;     // the server's reply
inline constexpr int ItemFailed = 4261;         // file name, reason
inline constexpr int ItemFailedNoReason = 4262; // file name
inline constexpr int Reconnected = 4263;        // host

}  // namespace engine::failure_text
