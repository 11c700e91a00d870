#pragma once
// The site table: every saved site, folder, separator and web link in one flat,
// fixed-size table, kept in the pre-order of the site manager's tree (each entry
// carries its depth). "bookmarks.dat" is a raw image of this table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sites {

// A counted 8-bit string of at most N characters in a slot of N + 1 bytes.
// Assigning a shorter text rewrites only the length byte and the new characters;
// the bytes after them keep whatever they held, so a record read from disk and
// written back comes out byte for byte as it went in.
template <std::size_t N>
struct ShortString {
    static constexpr std::size_t Capacity = N;

    std::uint8_t Length = 0;  // may exceed N in a damaged file; never trusted
    std::array<char, N> Chars{};

    std::size_t size() const { return std::min<std::size_t>(Length, N); }
    std::string str() const { return std::string(Chars.data(), size()); }
    operator std::string() const { return str(); }

    // Stores `text` cut to the field's capacity.
    void assign(std::string_view text)
    {
        const std::size_t n = std::min(text.size(), N);
        std::copy_n(text.data(), n, Chars.data());
        Length = static_cast<std::uint8_t>(n);
    }
    ShortString& operator=(std::string_view text)
    {
        assign(text);
        return *this;
    }
    bool empty() const { return size() == 0; }
};

// Kinds of entries (16-bit on disk).
enum TBookmarkKind : std::uint16_t {
    bkSite = 0,       // FTP site
    bkFolder = 1,     // folder; the following entries with a greater level are its contents
    bkSeparator = 2,  // separator line
    bkWeb = 3,        // web link: Host = scheme and server, RemoteDir = path
};

// One slot of the table; 768 bytes on disk (layout in BookmarksFile.cpp).
struct TBookmark {
    std::uint16_t Kind = bkSite;
    std::uint16_t Level = 0;        // depth in the tree, 0 = top level
    std::uint32_t Node = 0;         // the site manager's tree node while it is open
    ShortString<118> Label;         // display name
    ShortString<128> Host;          // host name; for a web link scheme + server
    ShortString<60> User;
    ShortString<60> Password;       // scrambled with EncodePassword
    std::array<std::uint8_t, 2> Padding1{};
    std::int32_t Port = 0;          // for a folder: 1 = expanded, 0 = collapsed
    ShortString<190> LocalDir;
    ShortString<190> RemoteDir;     // for a web link the URL's path
    std::array<std::uint8_t, 2> Padding2{};

    bool isFolder() const { return Kind == bkFolder; }
    bool expanded() const { return Kind == bkFolder && Port == 1; }
};

inline constexpr int BookmarkSlots = 2048;    // slots in the table
inline constexpr int MaxBookmarks = 2047;     // slots that may be used
inline constexpr std::size_t BookmarkRecordSize = 768;
inline constexpr std::size_t BookmarksHeaderSize = 8;
inline constexpr const char* BookmarksFileName = "bookmarks.dat";

// Stored passwords are scrambled byte by byte: stored = (plain XOR 7) + 100.
std::string EncodePassword(std::string_view plain);
std::string DecodePassword(std::string_view stored);

// Opens a web address in the program's browser window; the screen supplies it.
using WebOpener = std::function<void(const std::string& url)>;

class SiteTable {
public:
    SiteTable();

    // Always BookmarkSlots long; slots 0..BookmarkCount-1 are in use.
    std::vector<TBookmark> Bookmarks;
    std::int32_t BookmarkCount = 0;
    std::int32_t CurrentBookmark = -1;  // -1 = none

    // Empties the table (count 0, no current entry); slots keep their bytes.
    void Clear();

    // Reads "bookmarks.dat" from `folder` (the application folder when empty).
    // A missing file leaves the table empty. A damaged one loads only the whole
    // records it holds, never more than MaxBookmarks, and a current index that
    // points outside what was loaded becomes -1.
    // The original of a damaged file is first copied beside it, to
    // "bookmarks.dat.damaged" (".damaged.1" ... when that exists); the copy's
    // path is then in DamagedCopy.
    void LoadBookmarks(const std::string& folder = {});
    std::string DamagedCopy;
    // Writes the used slots, whole, to "bookmarks.dat" in `folder`. Returns
    // false when the file could not be written (the caller may stay silent).
    bool SaveBookmarks(const std::string& folder = {}) const;

    // Appends a site, web link or separator; the password is given in plain
    // text. Ignored when MaxBookmarks entries are in use.
    void AddBookmark(int level, std::string_view label, std::string_view host,
                     std::string_view user, std::string_view password, int port,
                     std::string_view localDir, std::string_view remoteDir,
                     TBookmarkKind kind);
    // Appends a collapsed, empty folder. Same limit.
    void AddBookmarkFolder(int level, std::string_view label);

    // Builds the built-in list (129 entries); CurrentBookmark stays as it is.
    void CreateDefaultBookmarks();

    // host, ":" + port unless the port is 80 or 0, then the remote directory.
    // Empty when `index` is not a used slot.
    std::string WebBookmarkUrl(int index) const;
    // Hands WebBookmarkUrl(index) to `open` (the browser window).
    void OpenWebBookmark(int index, const WebOpener& open) const;

    // Tree helpers for the site manager. SubtreeEnd: the index just past the
    // entry and, for a folder, all its contents. ParentOf: the folder holding
    // the entry, -1 at the top level or for an unused index.
    int SubtreeEnd(int index) const;
    int ParentOf(int index) const;
    // Inserts a copy of `b` at `index` (0..BookmarkCount), moving the later
    // entries down; false, and no change, when full or the index is outside.
    bool InsertBookmark(int index, const TBookmark& b);
    // Removes `count` entries from `first` on, moving the later ones up; the
    // range is cut to the used slots. Returns how many were removed.
    // CurrentBookmark is left to the caller, except that it becomes -1 when it
    // no longer names a used slot.
    int RemoveBookmarks(int first, int count);

    bool isUsed(int index) const { return index >= 0 && index < BookmarkCount; }
    // The current entry, or nullptr when there is none.
    const TBookmark* current() const;
    bool full() const { return BookmarkCount >= MaxBookmarks; }
};

// The one site table of the program.
SiteTable& Sites();

// Record image helpers (exposed for tests and tools).
void WriteBookmarkRecord(const TBookmark& b, unsigned char* out);  // 768 bytes
void ReadBookmarkRecord(const unsigned char* in, TBookmark& b);    // 768 bytes

}  // namespace sites
