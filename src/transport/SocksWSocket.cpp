#include "transport/SocksWSocket.h"

#include <cctype>

#include "transport/WSocketResolve.h"

TCustomSocksWSocket::TCustomSocksWSocket() = default;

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

void TCustomSocksWSocket::AssignDefaultValue()
{
    TCustomWSocket::AssignDefaultValue();
    FSocksState = 0;
    FSocksServer.clear();
    FSocksPort.clear();
    FSocksLevel.assign(1, '5');
}
