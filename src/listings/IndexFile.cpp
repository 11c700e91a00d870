/*
 * Finds an archive's index file among a remote listing's entries, reads its lines into per-entry
 * descriptions, and keeps a small cache that maps a folder to a local copy of that index.
 * FindIndexFile picks the file, and ApplyIndexFile streams a local copy through ForEachLine and
 * DescriptionFromLine into the pane. IndexCache stores fixed-size records built by
 * EncodeIndexCacheRecord, newest last. Store drops the key's older records before appending, so
 * Lookup, which scans backwards, meets the current record first.
 */
#include "listings/IndexFile.h"

#include "listings/ListingCache.h"
#include "platform/PrivateFiles.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <set>
#include <unordered_map>

namespace kiv {
namespace {

using namespace IndexCacheLayout;

// Only ASCII A–Z are folded, so the result never depends on the locale; other bytes pass through
// unchanged.
std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return out;
}

// Anything but 1 to 18 plain digits gives 0, and 18 digits can never overflow std::stoll. For
// example, "1234" gives 1234, while "1,234", "-5" or a 19-digit column all give 0.
std::int64_t DecimalOrZero(const std::string& text)
{
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(text);
}

bool IsSeparator(unsigned char c) { return c <= 32 || c == '/' || c == '\\'; }
bool IsBlankOrControl(unsigned char c) { return c <= 32 || c == 127; }

// Writes a length byte and then at most `max` bytes at `at`. Longer text is cut, so callers that
// must not lose bytes check the size first.
void PutShortString(std::string& rec, std::size_t at, std::size_t max, std::string_view text)
{
    const std::size_t n = std::min(text.size(), max);
    rec[at] = static_cast<char>(n);
    std::memcpy(rec.data() + at + 1, text.data(), n);
}

std::string GetShortString(std::string_view rec, std::size_t at, std::size_t max)
{
    // The stored length is clamped to `max`, so a damaged length byte cannot make the read run
    // into the next field.
    const std::size_t n = std::min<std::size_t>(static_cast<unsigned char>(rec[at]), max);
    return std::string(rec.substr(at + 1, n));
}

// Calls `onLine` for every line of a file, each cut to MaxIndexLine bytes,
// reading in blocks so that neither a huge line nor a huge file is held whole.
template <typename F>
bool ForEachLine(const std::string& path, F&& onLine)
{
    // Returns false only when the file cannot be opened. A read error partway through just ends
    // the loop with the lines delivered so far.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    bool cut = false;
    std::vector<char> block(1 << 20);
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        const std::size_t got = static_cast<std::size_t>(in.gcount());
        std::size_t from = 0;
        while (from < got) {
            const char* start = block.data() + from;
            const void* nl = std::memchr(start, '\n', got - from);
            // With no LF in the rest of the block, the whole rest belongs to the current line,
            // which carries on into the next block.
            const std::size_t len = nl ? static_cast<std::size_t>(static_cast<const char*>(nl) - start) : got - from;
            if (!cut) {
                // `line` never grows past MaxIndexLine, so `room` cannot underflow. Once a line is
                // cut, its bytes up to the next LF are skipped.
                const std::size_t room = MaxIndexLine - line.size();
                line.append(start, std::min(len, room));
                cut = len > room;
            }
            from += len;
            // Only LF ends a line here. A CR before it stays in the line and is later trimmed as a
            // control character by DescriptionFromLine.
            if (nl) {
                onLine(std::string_view(line));
                line.clear();
                cut = false;
                ++from;
            }
        }
    }
    // A last line without a final LF is still delivered. A file ending in LF adds no empty line.
    if (!line.empty())
        onLine(std::string_view(line));
    return true;
}

}  // namespace

const std::vector<std::string>& IndexFileNames()
{
    static const std::vector<std::string> names = {"00_index.txt", "00index.txt",  "files.bbs", "dirs.txt",
                                                   "description.ion", "files.txt", "readme"};
    return names;
}

// The first name of IndexFileNames that the listing holds wins; of entries
// with that name the last one listed. One pass, since a folder may hold a
// hundred thousand entries.
IndexSearchResult FindIndexFile(const PaneModel& pane)
{
    IndexSearchResult result;
    // A listing with fewer than two entries is never searched.
    if (pane.count() < 2)
        return result;
    const std::vector<std::string>& wanted = IndexFileNames();
    size_t bestRank = wanted.size();
    int best = -1;
    for (int i = 0; i < pane.count(); ++i) {
        const std::string name = pane.PaneItemName(i);
        // Only ranks as good as the best so far are tried, so an equal rank replaces the earlier
        // pick. For example, with "readme", "files.bbs" and "FILES.BBS", rank 2 wins and the last
        // entry, "FILES.BBS", is chosen.
        for (size_t rank = 0; rank < wanted.size() && rank <= bestRank; ++rank)
            if (name.size() == wanted[rank].size() && Lower(name) == wanted[rank]) {
                bestRank = rank;
                best = i;
                break;
            }
    }
    if (best < 0)
        return result;
    result.found = true;
    result.name = pane.PaneItemName(best);
    // A size column that is not a plain decimal gives 0 rather than failing the search.
    result.size = DecimalOrZero(pane.PaneItemSize(best));
    result.date = pane.PaneItemDate(best);
    return result;
}

std::optional<std::string> DescriptionFromLine(std::string_view line, std::string_view name)
{
    // The name is compared case-sensitively and must be followed by a separator. For example,
    // "foo.zip  Some text\r" with name "foo.zip" gives "Some text", while "foo.zipx ..." or a bare
    // "foo.zip" gives nothing.
    if (name.empty() || line.size() <= name.size() || line.substr(0, name.size()) != name ||
        !IsSeparator(static_cast<unsigned char>(line[name.size()])))
        return std::nullopt;
    std::string_view rest = line.substr(name.size());
    while (!rest.empty() && IsBlankOrControl(static_cast<unsigned char>(rest.front())))
        rest.remove_prefix(1);
    while (!rest.empty() && IsBlankOrControl(static_cast<unsigned char>(rest.back())))
        rest.remove_suffix(1);
    if (rest.empty())
        return std::nullopt;
    // The cap is applied after trimming, so the 255 characters kept are description text and not
    // leading blanks.
    std::string description(rest.substr(0, MaxDescription));
    // A control character would break the line it is drawn or saved on.
    for (char& c : description)
        if (IsBlankOrControl(static_cast<unsigned char>(c)))
            c = ' ';
    return description;
}

IndexApplyResult ApplyIndexFile(PaneModel& pane, const std::string& path)
{
    IndexApplyResult result;
    // Entries by name, and the name lengths there are: a line is looked up
    // only at the lengths of existing names, so its cost does not grow with
    // the number of entries.
    std::unordered_map<std::string, std::vector<int>> byName;
    std::set<std::size_t> lengths;
    for (int i = 0; i < pane.count(); ++i) {
        const std::string name = pane.PaneItemName(i);
        if (name.empty())
            continue;
        byName[name].push_back(i);
        lengths.insert(name.size());
    }
    // Each entry's remaining budget starts from the description it already has, so repeated
    // applies cannot push it past MaxDescription.
    std::vector<std::size_t> room(static_cast<std::size_t>(pane.count()));
    for (int i = 0; i < pane.count(); ++i)
        room[static_cast<std::size_t>(i)] = MaxDescription - std::min(MaxDescription, pane.items()[static_cast<std::size_t>(i)].description.size());
    result.readable = ForEachLine(path, [&](std::string_view line) {
        // `lengths` is sorted ascending, and a name must leave at least its separator character in
        // the line. So the first length that reaches the line's size ends the search for that
        // line.
        for (std::size_t length : lengths) {
            if (length >= line.size())
                break;
            if (!IsSeparator(static_cast<unsigned char>(line[length])))
                continue;
            // One line may describe several entries of different lengths. For example, "a b text"
            // matches both an entry "a" and an entry "a b".
            auto it = byName.find(std::string(line.substr(0, length)));
            if (it == byName.end())
                continue;
            const auto description = DescriptionFromLine(line, it->first);
            if (!description)
                continue;
            // Entries that share a name each get the description, limited by their own budget. An
            // entry whose budget is used up is passed over.
            for (int index : it->second) {
                std::size_t& left = room[static_cast<std::size_t>(index)];
                if (left == 0)
                    continue;
                const std::string_view part = std::string_view(*description).substr(0, left);
                pane.appendDescription(index, part);
                left -= part.size();
                result.descriptionsShown = true;
            }
        }
    });
    return result;
}

// ---- cache ----

std::string EncodeIndexCacheRecord(const IndexCacheRecord& r)
{
    // Unused bytes stay zero, so each record is exactly RecordSize bytes whatever its strings
    // hold.
    std::string rec(RecordSize, '\0');
    PutShortString(rec, HostAt, HostMax, r.Host);
    const auto port = static_cast<std::uint32_t>(r.Port);
    // The port goes in byte by byte, lowest first, so this field's layout does not depend on the
    // host. For example, 21 is stored as 15 00 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        rec[PortAt + i] = static_cast<char>((port >> (8 * i)) & 0xFF);
    PutShortString(rec, UserAt, UserMax, r.User);
    PutShortString(rec, DirAt, DirMax, r.Dir);
    PutShortString(rec, FileAt, FileMax, r.File);
    PutShortString(rec, DateAt, DateMax, r.Date);
    std::memcpy(rec.data() + StampAt, &r.Stamp, sizeof(double));  // little-endian here
    return rec;
}

IndexCacheRecord DecodeIndexCacheRecord(std::string_view rec)
{
    IndexCacheRecord r;
    // A short buffer decodes to a default record with empty strings and a zero port.
    if (rec.size() < RecordSize)
        return r;
    r.Host = GetShortString(rec, HostAt, HostMax);
    std::uint32_t port = 0;
    for (int i = 0; i < 4; ++i)
        port |= std::uint32_t(static_cast<unsigned char>(rec[PortAt + i])) << (8 * i);
    r.Port = static_cast<std::int32_t>(port);
    r.User = GetShortString(rec, UserAt, UserMax);
    r.Dir = GetShortString(rec, DirAt, DirMax);
    r.File = GetShortString(rec, FileAt, FileMax);
    r.Date = GetShortString(rec, DateAt, DateMax);
    std::memcpy(&r.Stamp, rec.data() + StampAt, sizeof(double));
    return r;
}

bool IsIndexCopyName(std::string_view name)
{
    // The name must be exactly 12 characters, such as "ind_a1b2.txt". Upper-case letters and any
    // path separator are rejected, so a record cannot point outside the Temp folder.
    if (name.size() != 12 || name.substr(0, 4) != "ind_" || name.substr(8) != ".txt")
        return false;
    return std::all_of(name.begin() + 4, name.begin() + 8,
                       [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

std::optional<std::vector<IndexCacheRecord>> IndexCache::readAll() const
{
    QFile f(QString::fromStdString(path()));
    // A missing cache is an empty cache, while a file that cannot be trusted gives nullopt. Store
    // then starts afresh, and Lookup finds nothing.
    if (!f.exists())
        return std::vector<IndexCacheRecord>{};
    // A size that is not a whole number of records, or more than 4096 records, marks the file as
    // damaged before any of it is read.
    if (!f.open(QIODevice::ReadOnly) || f.size() % RecordSize != 0 || f.size() > 4096 * RecordSize)
        return std::nullopt;
    const QByteArray data = f.readAll();
    std::vector<IndexCacheRecord> records;
    for (qsizetype at = 0; at + static_cast<qsizetype>(RecordSize) <= data.size(); at += RecordSize)
        records.push_back(DecodeIndexCacheRecord(std::string_view(data.constData() + at, RecordSize)));
    return records;
}

std::optional<std::string> IndexCache::Lookup(const std::string& host, std::int32_t port, const std::string& user,
                                              const std::string& dir, const std::string& date) const
{
    // An empty date could never be checked against the listing, so it never matches.
    if (date.empty())
        return std::nullopt;
    const auto records = readAll();
    if (!records)
        return std::nullopt;
    // The newest record is checked first. The first record with this key decides the result: a
    // changed date, a bad name or a missing copy ends the lookup without trying older records.
    for (auto it = records->rbegin(); it != records->rend(); ++it) {
        const IndexCacheRecord& r = *it;
        if (r.Host != host || r.Port != port || r.User != user || r.Dir != dir)
            continue;
        if (r.Date != date || !IsIndexCopyName(r.File))
            return std::nullopt;
        const std::string copy = temp_ + r.File;
        if (!QFile::exists(QString::fromStdString(copy)))
            return std::nullopt;
        return copy;
    }
    return std::nullopt;
}

bool IndexCache::Store(const std::string& host, std::int32_t port, const std::string& user, const std::string& dir,
                       const std::string& date, const std::string& fileName, double stamp)
{
    // Keys that would be cut to fit their fields are refused, so two long keys can never collide
    // after truncation.
    if (date.empty() || date.size() > DateMax || host.size() > HostMax || user.size() > UserMax ||
        dir.size() > DirMax || !IsIndexCopyName(fileName))
        return false;
    // A damaged cache is started afresh rather than carried along.
    std::vector<IndexCacheRecord> records = readAll().value_or(std::vector<IndexCacheRecord>{});
    // Every older record for this key is removed before the new one is appended. This keeps at
    // most one record per key, with the newest at the end.
    records.erase(std::remove_if(records.begin(), records.end(),
                                 [&](const IndexCacheRecord& r) {
                                     return r.Host == host && r.Port == port && r.User == user && r.Dir == dir;
                                 }),
                  records.end());
    records.push_back({host, port, user, dir, fileName, date, stamp});
    std::string bytes;
    for (const IndexCacheRecord& r : records)
        bytes += EncodeIndexCacheRecord(r);
    return platform::SavePrivateFile(path(), bytes);
}

}  // namespace kiv
