#pragma once
// Items of the transfer queue. Each item is kept as a record so that no field
// can run into another: a remote name of any length stays a name, and the kind
// and the local path can never be read out of it. The classic fixed-column
// text (name padded to 100, kind in column 101, local path from 102) is made
// only where an item is shown or compared as text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Kind column: 'd' download waiting, 'D' running; 'u' upload waiting, 'U' running.
enum QueueKind : char {
    qkDownloadWaiting = 'd',
    qkDownloadRunning = 'D',
    qkUploadWaiting = 'u',
    qkUploadRunning = 'U',
};

struct QueueItem {
    std::string remoteName;  // whole, never cut
    char kind = qkDownloadWaiting;
    bool resumed = false;    // a running transfer that continues a partial file ("rD", "rU")
    std::string localPath;   // full local path (for a running download: the target as handed over)

    bool operator==(const QueueItem&) const = default;
};

namespace QueueColumns {
inline constexpr std::size_t NameWidth = 100;       // remote name padded to this
inline constexpr std::size_t ResumedNameWidth = 99; // ... or to this, followed by "r"
}  // namespace QueueColumns

// The fixed-column text of an item, for the queue view.
std::string QueueItemText(const QueueItem& item);

inline const std::string& QueueItemRemoteName(const QueueItem& item) { return item.remoteName; }
inline char QueueItemKind(const QueueItem& item) { return item.kind; }
inline const std::string& QueueItemLocalPath(const QueueItem& item) { return item.localPath; }
inline bool QueueItemIsUpload(const QueueItem& item)
{
    return item.kind == qkUploadWaiting || item.kind == qkUploadRunning;
}

// A name taken from a remote listing or a queue item may only ever be one
// component of a path: not empty, not "." or "..", no '/', '\' or NUL byte.
// Anything else could place or remove a file outside the folder it is meant for.
bool IsSafeTransferName(std::string_view name);

// Joins a folder (with or without its trailing separator) and a name.
std::string JoinLocalPath(const std::string& folder, const std::string& name);

// The last path component of a local path.
std::string LocalFileNamePart(const std::string& path);

}  // namespace engine
