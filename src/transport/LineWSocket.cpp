#include "transport/LineWSocket.h"

TCustomLineWSocket::TCustomLineWSocket() = default;

void TCustomLineWSocket::SetLineMode(bool Value)
{
    FLineMode = Value;
}

void TCustomLineWSocket::EditLine(int& /*Len*/)
{
}
