// "bookmarks.dat": an 8-byte header (entry count, current index) and then one
// 768-byte record per used slot, all integers little-endian.
#include "sites/Bookmarks.h"

#include "platform/AppFolder.h"
#include "platform/PrivateFiles.h"

#include <cstring>
#include <fstream>

namespace sites {

namespace {

// Record layout: offsets of the fields inside one 768-byte record.
constexpr std::size_t OffKind = 0x000;
constexpr std::size_t OffLevel = 0x002;
constexpr std::size_t OffNode = 0x004;
constexpr std::size_t OffLabel = 0x008;
constexpr std::size_t OffHost = 0x07F;
constexpr std::size_t OffUser = 0x100;
constexpr std::size_t OffPassword = 0x13D;
constexpr std::size_t OffPadding1 = 0x17A;
constexpr std::size_t OffPort = 0x17C;
constexpr std::size_t OffLocalDir = 0x180;
constexpr std::size_t OffRemoteDir = 0x23F;
constexpr std::size_t OffPadding2 = 0x2FE;
static_assert(OffPadding2 + 2 == BookmarkRecordSize);

void putU16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

void putU32(unsigned char* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}

std::uint16_t getU16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t getU32(const unsigned char* p)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// The whole slot goes out and comes in, stale characters included.
template <std::size_t N>
void putShort(unsigned char* p, const ShortString<N>& s)
{
    p[0] = s.Length;
    std::memcpy(p + 1, s.Chars.data(), N);
}

template <std::size_t N>
void getShort(const unsigned char* p, ShortString<N>& s)
{
    s.Length = p[0];
    std::memcpy(s.Chars.data(), p + 1, N);
}

std::string bookmarksPath(const std::string& folder)
{
    std::string dir = folder.empty() ? platform::writableFolder() : folder;
    if (dir.back() != '/')
        dir += '/';
    return dir + BookmarksFileName;
}

}  // namespace

void WriteBookmarkRecord(const TBookmark& b, unsigned char* out)
{
    putU16(out + OffKind, b.Kind);
    putU16(out + OffLevel, b.Level);
    putU32(out + OffNode, b.Node);
    putShort(out + OffLabel, b.Label);
    putShort(out + OffHost, b.Host);
    putShort(out + OffUser, b.User);
    putShort(out + OffPassword, b.Password);
    std::memcpy(out + OffPadding1, b.Padding1.data(), 2);
    putU32(out + OffPort, static_cast<std::uint32_t>(b.Port));
    putShort(out + OffLocalDir, b.LocalDir);
    putShort(out + OffRemoteDir, b.RemoteDir);
    std::memcpy(out + OffPadding2, b.Padding2.data(), 2);
}

void ReadBookmarkRecord(const unsigned char* in, TBookmark& b)
{
    b.Kind = getU16(in + OffKind);
    b.Level = getU16(in + OffLevel);
    // A tree node handle belongs to the run that wrote it.
    b.Node = 0;
    getShort(in + OffLabel, b.Label);
    getShort(in + OffHost, b.Host);
    getShort(in + OffUser, b.User);
    getShort(in + OffPassword, b.Password);
    std::memcpy(b.Padding1.data(), in + OffPadding1, 2);
    b.Port = static_cast<std::int32_t>(getU32(in + OffPort));
    getShort(in + OffLocalDir, b.LocalDir);
    getShort(in + OffRemoteDir, b.RemoteDir);
    std::memcpy(b.Padding2.data(), in + OffPadding2, 2);
}

namespace {

// Whether the file is anything but a whole table: a header, a count that the
// table can hold and exactly that many records.
bool looksDamaged(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    const std::streamoff size = in.tellg();
    if (size <= 0)
        return false;
    unsigned char header[4];
    in.seekg(0);
    if (size < 8 || !in.read(reinterpret_cast<char*>(header), 4))
        return true;
    const std::int32_t count = static_cast<std::int32_t>(getU32(header));
    if (count < 0 || count > MaxBookmarks)
        return true;
    return size != static_cast<std::streamoff>(BookmarksHeaderSize + BookmarkRecordSize * static_cast<std::size_t>(count));
}

// A copy of a damaged file beside it, never over an earlier copy: the
// table written at exit holds only what could be read.
std::string keepDamagedCopy(const std::string& path)
{
    std::string copy = path + ".damaged";
    for (int n = 1; std::ifstream(copy).good() && n < 1000; ++n)
        copy = path + ".damaged." + std::to_string(n);
    std::ifstream from(path, std::ios::binary);
    std::ofstream to(copy, std::ios::binary | std::ios::trunc);
    to << from.rdbuf();
    return to.good() ? copy : std::string();
}

}  // namespace

void SiteTable::LoadBookmarks(const std::string& folder)
{
    const std::string path = bookmarksPath(folder);
    DamagedCopy.clear();
    if (looksDamaged(path))
        DamagedCopy = keepDamagedCopy(path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return;
    unsigned char header[4];
    if (!in.read(reinterpret_cast<char*>(header), 4))
        return;
    const std::int32_t count = static_cast<std::int32_t>(getU32(header));
    if (count < 1) {
        BookmarkCount = 0;
        return;
    }
    std::int32_t current = -1;
    if (in.read(reinterpret_cast<char*>(header), 4))
        current = static_cast<std::int32_t>(getU32(header));

    // Only whole records, and never more than the table may hold: a damaged
    // count or a cut-off file costs the missing entries, nothing else.
    const std::int32_t wanted = std::min(count, MaxBookmarks);
    std::int32_t loaded = 0;
    unsigned char record[BookmarkRecordSize];
    while (loaded < wanted && in.read(reinterpret_cast<char*>(record), BookmarkRecordSize)) {
        ReadBookmarkRecord(record, Bookmarks[static_cast<std::size_t>(loaded)]);
        ++loaded;
    }
    BookmarkCount = loaded;
    CurrentBookmark = (current >= 0 && current < loaded) ? current : -1;
}

bool SiteTable::SaveBookmarks(const std::string& folder) const
{
    const std::int32_t count = std::clamp(BookmarkCount, 0, BookmarkSlots);
    std::string image(BookmarksHeaderSize + BookmarkRecordSize * static_cast<std::size_t>(count), '\0');
    auto* out = reinterpret_cast<unsigned char*>(image.data());
    putU32(out, static_cast<std::uint32_t>(count));
    putU32(out + 4, static_cast<std::uint32_t>(CurrentBookmark));
    for (std::int32_t i = 0; i < count; ++i)
        WriteBookmarkRecord(Bookmarks[static_cast<std::size_t>(i)],
                            out + BookmarksHeaderSize + BookmarkRecordSize * static_cast<std::size_t>(i));

    // A failed write leaves the previous sites in place; stored passwords are
    // only scrambled, so the file is the user's alone.
    return platform::SavePrivateFile(bookmarksPath(folder), image);
}

}  // namespace sites
