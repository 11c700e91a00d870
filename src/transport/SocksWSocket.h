#pragma once
// TCustomSocksWSocket: SOCKS 4/4A/5 proxying for the socket. Without a SOCKS
// server the layer is transparent; while no negotiation is built in, it only
// holds its settings and their rules.
#include "transport/CustomWSocket.h"

class TCustomSocksWSocket : public TCustomWSocket {
public:
    TCustomSocksWSocket();

protected:
    // ---- virtual operations added, in slot order ----
    virtual void TriggerSocksConnected(uint16_t Error);

public:
    virtual void SetSocksPort(const std::string& sPort);
    virtual void SetSocksServer(const std::string& sServer);

protected:
    virtual void TriggerSocksError(int Error, const std::string& Msg);

    void AssignDefaultValue() override;

public:
    std::string SocksServer() const { return FSocksServer; }
    std::string SocksPort() const { return FSocksPort; }
    std::string SocksLevel() const { return FSocksLevel; }
    void SetSocksLevel(const std::string& NewValue);
    std::string SocksUsercode() const { return FSocksUsercode; }
    void SetSocksUsercode(const std::string& Value) { FSocksUsercode = Value; }
    std::string SocksPassword() const { return FSocksPassword; }
    void SetSocksPassword(const std::string& Value) { FSocksPassword = Value; }
    TSocksAuthentication SocksAuthentication() const { return FSocksAuthentication; }
    void SetSocksAuthentication(TSocksAuthentication Value) { FSocksAuthentication = Value; }

    TSessionConnected OnSocksConnected;
    TSocksErrorEvent OnSocksError;
    TSocksAuthStateEvent OnSocksAuthState;

protected:
    std::string FSocksServer;
    std::string FSocksPort;
    std::string FSocksLevel = "5";
    std::string FSocksUsercode;
    std::string FSocksPassword;
    TSocksAuthentication FSocksAuthentication = socksNoAuthentication;
    int FSocksState = 0;  // 0 none, 1 method choice, 2 authenticating, 3 connect reply
};
