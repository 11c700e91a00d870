/*
 * Holds the site table's in-memory work: scrambling passwords, appending and inserting entries,
 * walking the flat tree and removing ranges. The vector always keeps BookmarkSlots slots, and only
 * the first BookmarkCount of them count, so clearing or removing changes the count without freeing
 * slots. The tree shape comes only from each entry's Level, so SubtreeEnd and ParentOf scan
 * neighbouring entries. Sites() returns the single table that the program shares.
 */
#include "sites/Bookmarks.h"

namespace sites {

std::string EncodePassword(std::string_view plain)
{
    std::string out(plain);
    // Each byte wraps mod 256: 'A' (0x41) XOR 7 is 0x46, and adding 100 gives 0xAA; 0xFF becomes
    // 0xF8 + 100 = 0x15C, which is kept as 0x5C.
    for (char& c : out)
        c = static_cast<char>(static_cast<std::uint8_t>((static_cast<std::uint8_t>(c) ^ 7u) + 100u));
    return out;
}

std::string DecodePassword(std::string_view stored)
{
    std::string out(stored);
    for (char& c : out)
        c = static_cast<char>(static_cast<std::uint8_t>(static_cast<std::uint8_t>(c) - 100u) ^ 7u);
    return out;
}

SiteTable::SiteTable() : Bookmarks(BookmarkSlots) {}

void SiteTable::Clear()
{
    BookmarkCount = 0;
    CurrentBookmark = -1;
}

const TBookmark* SiteTable::current() const
{
    return isUsed(CurrentBookmark) ? &Bookmarks[static_cast<std::size_t>(CurrentBookmark)] : nullptr;
}

void SiteTable::AddBookmark(int level, std::string_view label, std::string_view host,
                            std::string_view user, std::string_view password, int port,
                            std::string_view localDir, std::string_view remoteDir,
                            TBookmarkKind kind)
{
    // Drops the entry silently once 2047 slots are used, so an append never fills the last slot.
    if (full())
        return;
    TBookmark& b = Bookmarks[static_cast<std::size_t>(BookmarkCount)];
    b.Kind = kind;
    b.Level = static_cast<std::uint16_t>(level);
    b.Node = 0;
    b.Label = label;
    b.Host = host;
    b.User = user;
    // The plain text is cut to 60 bytes before scrambling; scrambling keeps the length, so the
    // field stores every scrambled byte.
    b.Password = EncodePassword(password.substr(0, decltype(b.Password)::Capacity));
    b.Port = port;
    b.LocalDir = localDir;
    b.RemoteDir = remoteDir;
    ++BookmarkCount;
}

void SiteTable::AddBookmarkFolder(int level, std::string_view label)
{
    AddBookmark(level, label, "", "", "", 0, "", "", bkFolder);
}

std::string SiteTable::WebBookmarkUrl(int index) const
{
    if (!isUsed(index))
        return {};
    const TBookmark& b = Bookmarks[static_cast<std::size_t>(index)];
    std::string url = b.Host.str();
    // For example, host h, port 8080 and remote directory /p give h:8080/p, and port 80 gives h/p.
    if (b.Port != 80 && b.Port != 0)
        url += ":" + std::to_string(b.Port);
    return url + b.RemoteDir.str();
}

void SiteTable::OpenWebBookmark(int index, const WebOpener& open) const
{
    if (!isUsed(index) || !open)
        return;
    open(WebBookmarkUrl(index));
}

int SiteTable::SubtreeEnd(int index) const
{
    if (!isUsed(index))
        return index;
    const auto& all = Bookmarks;
    const std::uint16_t level = all[static_cast<std::size_t>(index)].Level;
    int end = index + 1;
    // A site, separator or web link has no contents, so its subtree is the entry alone.
    if (all[static_cast<std::size_t>(index)].Kind != bkFolder)
        return end;
    // For example, a folder at 2 with level 0, entries 3 and 4 at level 1 and entry 5 at level 0
    // give 5.
    while (end < BookmarkCount && all[static_cast<std::size_t>(end)].Level > level)
        ++end;
    return end;
}

int SiteTable::ParentOf(int index) const
{
    if (!isUsed(index))
        return -1;
    const std::uint16_t level = Bookmarks[static_cast<std::size_t>(index)].Level;
    for (int i = index - 1; i >= 0; --i) {
        const TBookmark& b = Bookmarks[static_cast<std::size_t>(i)];
        // The nearest earlier entry with a smaller level encloses this one; when that entry is not
        // a folder, -1 is returned.
        if (b.Level < level)
            return b.Kind == bkFolder ? i : -1;
    }
    return -1;
}

bool SiteTable::InsertBookmark(int index, const TBookmark& b)
{
    if (full() || index < 0 || index > BookmarkCount)
        return false;
    const auto at = Bookmarks.begin() + index;
    // full() keeps BookmarkCount below 2047, so the slot at BookmarkCount exists to receive the
    // last shifted entry.
    std::move_backward(at, Bookmarks.begin() + BookmarkCount, Bookmarks.begin() + BookmarkCount + 1);
    *at = b;
    ++BookmarkCount;
    return true;
}

int SiteTable::RemoveBookmarks(int first, int count)
{
    if (first < 0 || first >= BookmarkCount || count <= 0)
        return 0;
    const int removed = std::min(count, BookmarkCount - first);
    std::move(Bookmarks.begin() + first + removed, Bookmarks.begin() + BookmarkCount, Bookmarks.begin() + first);
    BookmarkCount -= removed;
    // Only an index past the new count is reset; an index inside the removed range now names
    // whatever moved there.
    if (!isUsed(CurrentBookmark))
        CurrentBookmark = -1;
    return removed;
}

SiteTable& Sites()
{
    static SiteTable table;
    return table;
}

}  // namespace sites
