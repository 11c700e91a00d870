#pragma once
// The program's own files hold user names, hosts, every command of a session,
// folder contents and scrambled passwords: they are kept readable by the user
// alone, whatever the umask says.
#include <string>
#include <string_view>

namespace platform {

inline constexpr unsigned PrivateFileMode = 0600;
inline constexpr unsigned PrivateFolderMode = 0700;

// Creates the folder (and any missing parents) and makes the folder itself
// the user's alone. False when it does not exist afterwards.
bool MakePrivateFolder(const std::string& path);

// Makes an existing file the user's alone. False when it could not be changed.
bool MakePrivateFile(const std::string& path);

// Writes the file whole, the user's alone: beside the old one and renamed
// over it, so a failed write leaves the previous contents in place.
bool SavePrivateFile(const std::string& path, std::string_view bytes);

}  // namespace platform
