/*
 * Translates POSIX errno values and getaddrinfo results into Windows socket error numbers from the
 * wsa namespace, by a linear search of two constant tables. It also keeps the last translated
 * error for each thread. Callers record an error with setLastSocketError or
 * setLastSocketErrorFromErrno and read it back with lastSocketError on the same thread.
 */
#include "platform/SocketErrors.h"

#include <cerrno>
#include <netdb.h>

namespace platform {

namespace {

struct ErrnoRow {
    int err;
    int wsa;
};

// Several errno values share one Windows number (EAGAIN/EWOULDBLOCK,
// EPIPE/ESHUTDOWN ...); the first row that matches wins.
constexpr ErrnoRow kErrnoTable[] = {
    {EINTR, wsa::WSAEINTR},
    {EBADF, wsa::WSAEBADF},
    {EACCES, wsa::WSAEACCES},
    {EPERM, wsa::WSAEACCES},
    {EFAULT, wsa::WSAEFAULT},
    {EINVAL, wsa::WSAEINVAL},
    {EMFILE, wsa::WSAEMFILE},
    {ENFILE, wsa::WSAEMFILE},
    {EAGAIN, wsa::WSAEWOULDBLOCK},
    {EWOULDBLOCK, wsa::WSAEWOULDBLOCK},
    // A non-blocking connect that has been started is "would block" for the
    // callers, exactly like WSAEWOULDBLOCK from a Windows connect.
    {EINPROGRESS, wsa::WSAEWOULDBLOCK},
    {EALREADY, wsa::WSAEALREADY},
    {ENOTSOCK, wsa::WSAENOTSOCK},
    {EDESTADDRREQ, wsa::WSAEDESTADDRREQ},
    {EMSGSIZE, wsa::WSAEMSGSIZE},
    {EPROTOTYPE, wsa::WSAEPROTOTYPE},
    {ENOPROTOOPT, wsa::WSAENOPROTOOPT},
    {EPROTONOSUPPORT, wsa::WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, wsa::WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, wsa::WSAEOPNOTSUPP},
    {EPFNOSUPPORT, wsa::WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, wsa::WSAEAFNOSUPPORT},
    {EADDRINUSE, wsa::WSAEADDRINUSE},
    {EADDRNOTAVAIL, wsa::WSAEADDRNOTAVAIL},
    {ENETDOWN, wsa::WSAENETDOWN},
    {ENETUNREACH, wsa::WSAENETUNREACH},
    {ENETRESET, wsa::WSAENETRESET},
    {ECONNABORTED, wsa::WSAECONNABORTED},
    {ECONNRESET, wsa::WSAECONNRESET},
    // Writing to a connection the peer has reset shows up as EPIPE here.
    {EPIPE, wsa::WSAECONNRESET},
    {ENOBUFS, wsa::WSAENOBUFS},
    {ENOMEM, wsa::WSAENOBUFS},
    {EISCONN, wsa::WSAEISCONN},
    {ENOTCONN, wsa::WSAENOTCONN},
    {ESHUTDOWN, wsa::WSAESHUTDOWN},
    {ETOOMANYREFS, wsa::WSAETOOMANYREFS},
    {ETIMEDOUT, wsa::WSAETIMEDOUT},
    {ECONNREFUSED, wsa::WSAECONNREFUSED},
    {ELOOP, wsa::WSAELOOP},
    {ENAMETOOLONG, wsa::WSAENAMETOOLONG},
    {EHOSTDOWN, wsa::WSAEHOSTDOWN},
    {EHOSTUNREACH, wsa::WSAEHOSTUNREACH},
    {ENOTEMPTY, wsa::WSAENOTEMPTY},
    {EUSERS, wsa::WSAEUSERS},
    {EDQUOT, wsa::WSAEDQUOT},
    {ESTALE, wsa::WSAESTALE},
    {EREMOTE, wsa::WSAEREMOTE},
};

struct ResolverRow {
    int eai;
    int wsa;
};

// Rows guarded by #ifdef are left out on systems whose netdb.h does not define those codes.
constexpr ResolverRow kResolverTable[] = {
    {EAI_NONAME, wsa::WSAHOST_NOT_FOUND},
#ifdef EAI_NODATA
    {EAI_NODATA, wsa::WSANO_DATA},
#endif
#ifdef EAI_ADDRFAMILY
    {EAI_ADDRFAMILY, wsa::WSANO_DATA},
#endif
    {EAI_AGAIN, wsa::WSATRY_AGAIN},
    {EAI_FAIL, wsa::WSANO_RECOVERY},
    {EAI_MEMORY, wsa::WSAENOBUFS},
    {EAI_FAMILY, wsa::WSAEAFNOSUPPORT},
    {EAI_SOCKTYPE, wsa::WSAESOCKTNOSUPPORT},
    {EAI_SERVICE, wsa::WSANO_DATA},
    {EAI_BADFLAGS, wsa::WSAEINVAL},
    {EAI_OVERFLOW, wsa::WSAEFAULT},
};

// Because this is thread_local, each thread sees only the errors it set itself; it starts at 0,
// meaning no error.
thread_local int t_lastSocketError = 0;

}  // namespace

int socketErrorFromErrno(int err)
{
    // Zero means success and maps to 0 rather than to the fallback below.
    if (err == 0)
        return 0;
    for (const auto& row : kErrnoTable)
        if (row.err == err)
            return row.wsa;
    // Any errno without a row, ENOENT for example, is reported as WSAEINVAL.
    return wsa::WSAEINVAL;
}

int socketErrorFromResolver(int eaiResult, int savedErrno)
{
    if (eaiResult == 0)
        return 0;
    // EAI_SYSTEM means the real cause is in errno, which the caller must have saved right after
    // the resolver call. When that saved value is 0 there is nothing to translate, so it counts as
    // an unrecoverable failure.
    if (eaiResult == EAI_SYSTEM)
        return savedErrno ? socketErrorFromErrno(savedErrno) : wsa::WSANO_RECOVERY;
    for (const auto& row : kResolverTable)
        if (row.eai == eaiResult)
            return row.wsa;
    // Resolver codes that are not in the table are also reported as WSANO_RECOVERY.
    return wsa::WSANO_RECOVERY;
}

int lastSocketError()
{
    return t_lastSocketError;
}

void setLastSocketError(int wsaError)
{
    t_lastSocketError = wsaError;
}

int setLastSocketErrorFromErrno(int err)
{
    t_lastSocketError = socketErrorFromErrno(err);
    // Returns the translated value as well, so a caller can store and return it in one step.
    return t_lastSocketError;
}

}  // namespace platform
