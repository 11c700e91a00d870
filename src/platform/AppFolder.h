#pragma once
#include <string>

namespace platform {

// The application folder with a trailing separator: the executable's folder,
// unless KIVFTP_APP_DIR names another (tests give every engine its own).
std::string applicationFolder();

// Overrides the application folder for this process (tests, console front).
void setApplicationFolder(const std::string& folder);

}  // namespace platform
