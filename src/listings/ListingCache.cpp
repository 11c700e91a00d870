/*
 * Keeps downloaded directory listings as files in the Temp folder, with an index of fixed-size
 * records keyed by host, port, user and folder that names each listing file and stamps when it was
 * made. StoreListingInCache commits the listing file first and then writes its record, either over
 * the key's old record or appended at the end. keepWithinLimit then drops the oldest listings
 * until the files fit sizeLimit. Lookups scan the index from the start. ReadListingFile splits a
 * listing back into lines and strips the MLSD mark line written on store.
 */
#include "listings/ListingCache.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/PrivateFiles.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace kiv {
namespace {

using namespace ListingCacheLayout;

QString Q(const std::string& path) { return QString::fromStdString(path); }

void PutShortString(std::string& rec, size_t at, size_t max, std::string_view text) {
    const size_t n = std::min(text.size(), max);
    rec[at] = static_cast<char>(n);
    std::memcpy(rec.data() + at + 1, text.data(), n);
}

std::string GetShortString(std::string_view rec, size_t at, size_t max) {
    const size_t n = std::min<size_t>(static_cast<unsigned char>(rec[at]), max);
    return std::string(rec.substr(at + 1, n));
}

// Writes the `bytes` lowest bytes of `value`, least significant first. For example, a port of 21
// with 4 bytes becomes 15 00 00 00 in hex.
void PutLE(std::string& rec, size_t at, std::uint64_t value, size_t bytes) {
    for (size_t i = 0; i < bytes; ++i) rec[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

std::uint64_t GetLE(std::string_view rec, size_t at, size_t bytes) {
    std::uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(rec[at + i])) << (8 * i);
    return v;
}

// Stamps count days from this date, and the fractional part is the time of day.
const QDate kStampEpoch(1899, 12, 30);

// This text heads the log lines of both lookups and stores, followed by "success" or "failed".
std::string TraceText(const std::string& host, const std::string& dir) {
    return ".log : Trying to find " + host + dir;
}

// CR, LF and CR LF each end a line, and empty lines between breaks are kept. For example,
// "a\r\nb\rc\n\nd" gives "a", "b", "c", "" and "d", and a final break adds no empty line.
std::vector<std::string> SplitLines(const QByteArray& data) {
    std::vector<std::string> lines;
    qsizetype start = 0;
    const qsizetype n = data.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = data[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(data.constData() + start, static_cast<size_t>(i - start));
        if (c == '\r' && i + 1 < n && data[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.emplace_back(data.constData() + start, static_cast<size_t>(n - start));
    return lines;
}

}  // namespace

std::string EncodeListingCacheRecord(const ListingCacheRecord& r) {
    std::string rec(RecordSize, '\0');
    PutShortString(rec, HostAt, HostMax, r.Host);
    PutLE(rec, PortAt, static_cast<std::uint32_t>(r.Port), 4);
    PutShortString(rec, UserAt, UserMax, r.User);
    PutShortString(rec, DirAt, DirMax, r.Dir);
    PutShortString(rec, FileAt, FileMax, r.File);
    // The double's bit pattern is stored least significant byte first, so the file reads the same
    // on any host.
    PutLE(rec, StampAt, std::bit_cast<std::uint64_t>(r.Stamp), 8);
    return rec;
}

ListingCacheRecord DecodeListingCacheRecord(std::string_view rec) {
    ListingCacheRecord r;
    // A short buffer gives an empty record, which never matches a real key.
    if (rec.size() < RecordSize) return r;
    r.Host = GetShortString(rec, HostAt, HostMax);
    r.Port = static_cast<std::int32_t>(static_cast<std::uint32_t>(GetLE(rec, PortAt, 4)));
    r.User = GetShortString(rec, UserAt, UserMax);
    r.Dir = GetShortString(rec, DirAt, DirMax);
    r.File = GetShortString(rec, FileAt, FileMax);
    r.Stamp = std::bit_cast<double>(GetLE(rec, StampAt, 8));
    return r;
}

// Uses local time. For example, noon two days after the epoch gives 2.5.
double StampFromDateTime(const QDateTime& when) {
    const QDateTime local = when.toLocalTime();
    return double(kStampEpoch.daysTo(local.date())) + local.time().msecsSinceStartOfDay() / 86400000.0;
}

QDateTime DateTimeFromStamp(double stamp) {
    // Comparisons with NaN are false, so NaN lands here too, as does any stamp too far from the
    // epoch for QDate.
    if (!(stamp > -1e7 && stamp < 1e7)) return {};  // NaN or absurd: no date
    // floor keeps negative stamps correct: -0.25 gives day -1 plus 0.75, which is 18:00 on the day
    // before the epoch.
    const double days = std::floor(stamp);
    const int msecs = static_cast<int>(std::lround((stamp - days) * 86400000.0));
    return QDateTime(kStampEpoch.addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(msecs);
}

namespace {
// A key that does not fit its record fields would be cut, and two long folder
// names with the same beginning would then share one record and show each
// other's listing. Such keys are simply never cached.
bool KeyFits(const std::string& host, const std::string& user, const std::string& dir) {
    return host.size() <= HostMax && user.size() <= UserMax && dir.size() <= DirMax;
}
}  // namespace

// Allows only letters, digits, '_', '-' and '.', with no leading dot. This excludes separators,
// "." and "..", so temp_ + name always stays in the Temp folder.
bool IsSafeListingFileName(std::string_view name) {
    if (name.empty() || name.size() > FileMax || name[0] == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '.';
    });
}

// A trailing '/' is added so that paths can be built as temp_ + name. The name generator is seeded
// once per cache from std::random_device.
ListingCache::ListingCache(std::string tempFolder) : temp_(std::move(tempFolder)), random_(std::random_device{}()) {
    if (temp_.empty() || temp_.back() != '/') temp_ += '/';
}

void ListingCache::writeLog(const std::string& line) const {
    if (log) log(line);
}

// Scans from the first record, and the first match wins. The byte offset is returned so a store
// can overwrite that record in place. A trailing partial record ends the scan, and an index that
// cannot be opened is a miss without any log line.
std::optional<ListingCache::Match> ListingCache::findRecord(const ListingCacheRecord& key,
                                                            const std::string& what) {
    QFile index(Q(dirsCachePath()));
    if (!index.open(QIODevice::ReadOnly)) return std::nullopt;
    for (std::int64_t offset = 0;; offset += RecordSize) {
        const QByteArray bytes = index.read(RecordSize);
        if (bytes.size() < qsizetype(RecordSize)) break;
        const ListingCacheRecord r = DecodeListingCacheRecord(std::string_view(bytes.constData(), RecordSize));
        // A record whose file name could leave the Temp folder is damage, not a match.
        if (r.Host == key.Host && r.Dir == key.Dir && r.Port == key.Port && r.User == key.User &&
            IsSafeListingFileName(r.File)) {
            writeLog(what + " ... success");
            return Match{Found{r.File, r.Stamp}, offset};
        }
    }
    writeLog(what + " ... failed");
    return std::nullopt;
}

std::optional<ListingCache::Found> ListingCache::FindListingInCache(const std::string& host, std::int32_t port,
                                                                    const std::string& user,
                                                                    const std::string& dir) {
    // Keys too long for their fields are never looked up, just as they are never stored.
    if (!KeyFits(host, user, dir)) return std::nullopt;
    const auto match = findRecord({host, port, user, dir, {}, 0}, TraceText(host, dir));
    if (!match) return std::nullopt;
    return match->found;
}

bool ListingCache::StoreListingInCache(const std::string& host, std::int32_t port, const std::string& user,
                                       const std::string& dir, const std::vector<std::string>& dl, bool mlsd) {
    // Reset on every call, so refusedBytes_ is non-zero only when this call refused an oversized
    // listing.
    refusedBytes_ = 0;
    if (!KeyFits(host, user, dir)) return false;
    ListingCacheRecord record{host, port, user, dir, {}, 0};
    // The lookup comes before the empty check, so an empty listing returns false and leaves any
    // cached copy as it was.
    const auto existing = findRecord(record, TraceText(host, dir));
    if (dl.empty()) return false;
    // The estimate counts each line plus its CR LF, but not the MLSD mark line.
    if (const std::int64_t bytes = ListingFileBytes(dl); bytes > sizeLimit) {
        // An older, smaller copy would be shown later as if it were current.
        refusedBytes_ = bytes;
        if (existing) dropKey(record);
        return false;
    }
    // A key that is already cached reuses its file name. QSaveFile below then replaces that file,
    // and the record is overwritten in place.
    record.File = existing ? existing->found.File : NewListingFileName();

    // Folder contents of every server visited: the user's alone.
    platform::MakePrivateFolder(temp_);
    // Written to a temporary file and renamed into place, so a failed write
    // never leaves a cut-off listing that would later be shown as complete.
    QSaveFile listing(Q(temp_ + record.File));
    if (!listing.open(QIODevice::WriteOnly)) return false;
    listing.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (mlsd) {
        listing.write(MlsdListingMark.data(), qint64(MlsdListingMark.size()));
        listing.write("\r\n", 2);
    }
    for (const std::string& line : dl) {
        listing.write(line.data(), qint64(line.size()));
        listing.write("\r\n", 2);
    }
    if (!listing.commit()) return false;

    // The stamp is taken only after the listing is committed. keepWithinLimit orders by this stamp
    // when choosing what to drop.
    record.Stamp = StampFromDateTime(QDateTime::currentDateTime());
    const std::string bytes = EncodeListingCacheRecord(record);

    {
        QFile index(Q(dirsCachePath()));
        // ReadWrite creates the index when it is missing.
        if (!index.open(QIODevice::ReadWrite)) return false;
        index.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (existing) {
            if (!index.seek(existing->offset)) return false;
        } else {
            // A cut-off record at the end (an interrupted write) is dropped so the
            // new record starts on a record boundary and stays findable.
            const qint64 whole = index.size() / qint64(RecordSize) * qint64(RecordSize);
            if (whole != index.size() && !index.resize(whole)) return false;
            if (!index.seek(whole)) return false;
        }
        if (index.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) return false;
    }
    // Runs after every successful store. It can drop any listing, including older ones of other
    // folders.
    keepWithinLimit();
    return true;
}

std::int64_t ListingCache::ListingFileBytes(const std::vector<std::string>& dl) {
    std::int64_t bytes = 0;
    // Two bytes per line match the CR LF written after each line.
    for (const std::string& line : dl) bytes += static_cast<std::int64_t>(line.size()) + 2;
    return bytes;
}

// `keep` decides each record. When nothing is dropped, the index is left untouched. A trailing
// partial record is not copied, so any rewrite also removes it.
bool ListingCache::rewriteIndex(const std::function<bool(const ListingCacheRecord&)>& keep) {
    QFile index(Q(dirsCachePath()));
    if (!index.open(QIODevice::ReadOnly)) return false;
    QByteArray kept;
    std::vector<std::string> dropped;
    for (;;) {
        const QByteArray bytes = index.read(RecordSize);
        if (bytes.size() < qsizetype(RecordSize)) break;
        const ListingCacheRecord r = DecodeListingCacheRecord(std::string_view(bytes.constData(), RecordSize));
        if (keep(r))
            kept += bytes;
        else
            dropped.push_back(r.File);
    }
    index.close();
    if (dropped.empty()) return true;
    QSaveFile out(Q(dirsCachePath()));
    if (!out.open(QIODevice::WriteOnly)) return false;
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (out.write(kept) != kept.size() || !out.commit()) return false;
    // The records are gone first: a file left behind by a failed removal is
    // never shown, as no record names it.
    for (const std::string& file : dropped)
        if (IsSafeListingFileName(file)) QFile::remove(Q(temp_ + file));
    return true;
}

void ListingCache::dropKey(const ListingCacheRecord& key) {
    rewriteIndex([&](const ListingCacheRecord& r) {
        return !(r.Host == key.Host && r.Dir == key.Dir && r.Port == key.Port && r.User == key.User);
    });
}

// Sizes come from the listing files on disk, so a missing or unsafe file counts as 0 bytes.
void ListingCache::keepWithinLimit() {
    struct Entry {
        std::string file;
        double stamp;
        std::int64_t bytes;
    };
    std::vector<Entry> entries;
    std::int64_t total = 0;
    QFile index(Q(dirsCachePath()));
    if (!index.open(QIODevice::ReadOnly)) return;
    for (;;) {
        const QByteArray bytes = index.read(RecordSize);
        if (bytes.size() < qsizetype(RecordSize)) break;
        const ListingCacheRecord r = DecodeListingCacheRecord(std::string_view(bytes.constData(), RecordSize));
        const std::int64_t size = IsSafeListingFileName(r.File) ? QFileInfo(Q(temp_ + r.File)).size() : 0;
        entries.push_back({r.File, r.Stamp, size});
        total += size;
    }
    index.close();
    if (total <= sizeLimit) return;
    // Oldest stamps come first, and stable_sort keeps index order among equal stamps. For example,
    // with a limit of 100 and files of 60, 50 and 30 bytes stamped 1, 2 and 3, the total of 140
    // drops only the 60-byte file, leaving 80.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.stamp < b.stamp; });
    std::vector<std::string> drop;
    for (const Entry& e : entries) {
        if (total <= sizeLimit) break;
        drop.push_back(e.file);
        total -= e.bytes;
    }
    writeLog(".log : listing cache over " + std::to_string(sizeLimit) + " bytes: " + std::to_string(drop.size()) +
             " oldest folders dropped");
    rewriteIndex([&](const ListingCacheRecord& r) {
        // Records are dropped by file name. NewListingFileName never reuses a name that a record
        // holds, so this matches only the chosen listings.
        return std::find(drop.begin(), drop.end(), r.File) == drop.end();
    });
}

bool ListingCache::ReadListingFile(const std::string& file, std::vector<std::string>& dl, bool* mlsd) const {
    if (!IsSafeListingFileName(file)) return false;
    QFile listing(Q(temp_ + file));
    if (!listing.open(QIODevice::ReadOnly)) return false;
    dl = SplitLines(listing.readAll());
    // The mark is recognised only as the first line, and it is removed so callers see just the
    // listing's own lines.
    const bool marked = !dl.empty() && dl.front() == MlsdListingMark;
    if (marked) dl.erase(dl.begin());
    if (mlsd) *mlsd = marked;
    return true;
}

std::optional<ListingCache::Found> ListingCache::LoadCachedListing(const std::string& host, std::int32_t port,
                                                                   const std::string& user,
                                                                   const std::string& dir,
                                                                   std::vector<std::string>& dl) {
    auto found = FindListingInCache(host, port, user, dir);
    // Found's Mlsd field is filled from the listing file itself, not from the index record.
    if (!found || !ReadListingFile(found->File, dl, &found->Mlsd)) return std::nullopt;
    return found;
}

std::vector<std::string> ListingCache::recordFileNames() const {
    std::vector<std::string> names;
    QFile index(Q(dirsCachePath()));
    if (!index.open(QIODevice::ReadOnly)) return names;
    for (;;) {
        const QByteArray bytes = index.read(RecordSize);
        if (bytes.size() < qsizetype(RecordSize)) break;
        names.push_back(DecodeListingCacheRecord(std::string_view(bytes.constData(), RecordSize)).File);
    }
    return names;
}

std::string ListingCache::drawName(size_t length) {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    // Indexes 0 to 35 cover exactly the 26 letters and 10 digits of kChars, leaving out its
    // closing NUL.
    std::uniform_int_distribution<int> draw(0, 35);
    std::string name = "dir_";
    for (size_t i = 0; i < length; ++i) name += kChars[draw(random_)];
    return name;
}

std::string ListingCache::NewListingFileName() {
    // Two directories sharing one listing file would show each other's
    // contents, so a name already in use is drawn again. After many misses
    // (a very full cache) the names get longer.
    const std::vector<std::string> used = recordFileNames();
    // The first 64 draws use 4 characters and later draws use 8. A name is taken only if no record
    // holds it and no file of that name is in the Temp folder.
    for (int attempt = 0;; ++attempt) {
        const std::string name = drawName(attempt < 64 ? 4 : 8);
        if (std::find(used.begin(), used.end(), name) == used.end() && !QFileInfo::exists(Q(temp_ + name)))
            return name;
    }
}

}  // namespace kiv
