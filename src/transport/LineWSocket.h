#pragma once
// TCustomLineWSocket: line-mode reception. With LineMode off (the default)
// the layer is transparent; while line delivery is not built in, it only holds
// its settings.
#include "transport/SocksWSocket.h"

class TCustomLineWSocket : public TCustomSocksWSocket {
public:
    TCustomLineWSocket();

    // ---- virtual operations added, in slot order ----
    virtual void SetLineMode(bool Value);

protected:
    virtual void EditLine(int& Len);

public:
    bool LineMode() const { return FLineMode; }
    std::string LineEnd() const { return FLineEnd; }
    void SetLineEnd(const std::string& Value) { FLineEnd = Value; }
    bool LineEcho() const { return FLineEcho; }
    void SetLineEcho(bool Value) { FLineEcho = Value; }
    bool LineEdit() const { return FLineEdit; }
    void SetLineEdit(bool Value) { FLineEdit = Value; }

protected:
    bool FLineMode = false;
    std::string FLineEnd = "\r\n";
    bool FLineEcho = false;
    bool FLineEdit = false;
};
