#pragma once
// The text of a Windows Sockets error number.
#include <string>

// "Connection refused" for 10061, "No Error" for 0, "Not a WinSock error"
// for a number the table does not know.
std::string WSocketErrorDesc(int ErrCode);
