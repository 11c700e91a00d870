#pragma once
#include <string>

namespace platform {

// The application folder with a trailing separator: the executable's folder,
// unless KIVFTP_APP_DIR names another (tests give every engine its own).
std::string applicationFolder();

// Overrides the application folder for this process (tests, console front).
void setApplicationFolder(const std::string& folder);

// Where session.log, bookmarks.dat and filters.dat live: the application
// folder while it is writable (a build's folder), otherwise - an installed,
// read-only folder - $XDG_DATA_HOME/kivftp/ (made when missing).
std::string writableFolder();
// The folder that holds "Temp/" (temporary copies, cached listings): the
// application folder while it is writable, otherwise $XDG_CACHE_HOME/kivftp/.
std::string cacheFolder();
// The one Temp folder (temporary copies, cached listings, index copies):
// "Temp/" inside cacheFolder(), with a trailing separator.
std::string tempFolder();
// Whether the program may write into its application folder: it is writable
// and holds no InstalledMarkerFile.
bool applicationFolderWritable();
inline constexpr const char* InstalledMarkerFile = "kivftp.installed";

}  // namespace platform
