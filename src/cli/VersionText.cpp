#include "cli/VersionText.h"

#include <QtGlobal>

#include <dlfcn.h>

namespace cli {

namespace {

// OpenSSL is in the process only when the build links it (encrypted
// connections); then its own words name the version that is running.
std::string openSslLine()
{
    using VersionFunction = const char* (*)(int);
    void* symbol = ::dlsym(RTLD_DEFAULT, "OpenSSL_version");
    if (!symbol)
        return {};
    const char* words = reinterpret_cast<VersionFunction>(symbol)(0);  // OPENSSL_VERSION
    return words ? std::string(words) + "\n" : std::string();
}

std::string qtLine()
{
    std::string line = std::string("Qt ") + qVersion();
    if (std::string(qVersion()) != QT_VERSION_STR)
        line += std::string(" (built with ") + QT_VERSION_STR + ")";
    return line + "\n";
}

}  // namespace

std::string VersionText() { return "kivftp-cli " KIV_VERSION "\n" + qtLine() + openSslLine(); }

}  // namespace cli
