#pragma once
// The on-disk cache of remote listings: the index "dirs.cache" of fixed
// 520-byte records in the Temp folder, and one text file of raw listing lines
// per (host, port, user, directory).
//
// A missing or damaged cache only means "not cached": nothing here throws,
// and failures merely choose the other branch.
#include <QDateTime>

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

struct ListingCacheRecord {
    std::string Host;        // at most 196 bytes
    std::int32_t Port = 0;
    std::string User;        // at most 38 bytes
    std::string Dir;         // at most 240 bytes
    std::string File;        // listing file in Temp, at most 21 bytes
    double Stamp = 0;        // days since 30 December 1899, fraction = time of day
};

namespace ListingCacheLayout {
inline constexpr size_t RecordSize = 520;
inline constexpr size_t HostAt = 0, HostMax = 196;
inline constexpr size_t PortAt = 200;
inline constexpr size_t UserAt = 204, UserMax = 38;
inline constexpr size_t DirAt = 243, DirMax = 240;
inline constexpr size_t FileAt = 484, FileMax = 21;
inline constexpr size_t StampAt = 512;
}  // namespace ListingCacheLayout

// The 520 bytes of a record (strings cut to their fields, unused bytes zero).
std::string EncodeListingCacheRecord(const ListingCacheRecord& record);
// Reads a record back from 520 bytes; a length byte beyond the field's
// capacity is taken as the capacity.
ListingCacheRecord DecodeListingCacheRecord(std::string_view bytes);

// The stored time stamp format (a Delphi-style date-time) in local time.
double StampFromDateTime(const QDateTime& when);
QDateTime DateTimeFromStamp(double stamp);

// A listing file name that may be opened inside the Temp folder: letters,
// digits, '_', '-', '.', not starting with '.'. Names read from a damaged or
// foreign index are never used as paths otherwise.
bool IsSafeListingFileName(std::string_view name);

// The first line of a listing file that holds MLSD fact lines. No LIST line
// starts with a NUL byte, and older files, which hold LIST lines only, never
// have it: they read as before. (The record's padding bytes are not used as
// a mark: older files left stale bytes there.)
inline constexpr std::string_view MlsdListingMark{"\0KivFTP MLSD", 12};

class ListingCache {
public:
    // The Temp folder the cache lives in, with or without its trailing
    // separator (the program passes platform::tempFolder()).
    explicit ListingCache(std::string tempFolder);

    std::string tempFolder() const { return temp_; }  // with trailing '/'
    std::string dirsCachePath() const { return temp_ + "dirs.cache"; }

    // Receives the trace lines (".log : Trying to find ...").
    std::function<void(const std::string&)> log;

    // The listing files together stay below this many bytes: past it the
    // folders stored longest ago are dropped. A single listing larger than
    // this is not kept at all (and an older copy of it is dropped).
    static constexpr std::int64_t DefaultSizeLimit = 64ll * 1024 * 1024;
    std::int64_t sizeLimit = DefaultSizeLimit;
    // The size of the listing the last store refused for being too large; 0
    // when it was not refused for that.
    std::int64_t refusedBytes() const { return refusedBytes_; }
    // Bytes a listing takes in its file (each line with CR LF).
    static std::int64_t ListingFileBytes(const std::vector<std::string>& dl);

    struct Found {
        std::string File;  // g_FileName
        double Stamp = 0;  // g_StartTime
        bool Mlsd = false;  // the file holds MLSD fact lines
    };

    // The record of this key, if there is one. Keys longer than their record
    // fields (host 196, user 38, folder 240 bytes) are never cached.
    std::optional<Found> FindListingInCache(const std::string& host, std::int32_t port,
                                            const std::string& user, const std::string& dir);

    // Stores the raw lines of a completed listing under the key; an empty
    // listing is not stored. Returns true when the lines and the record were
    // written.
    bool StoreListingInCache(const std::string& host, std::int32_t port, const std::string& user,
                             const std::string& dir, const std::vector<std::string>& dl, bool mlsd = false);

    // Reads a listing file into `dl` (cleared first). False when it cannot be
    // opened; `dl` is then left as it was.
    // `mlsd`, when given, tells whether the file holds MLSD fact lines (the
    // mark line itself is not put into `dl`).
    bool ReadListingFile(const std::string& file, std::vector<std::string>& dl, bool* mlsd = nullptr) const;

    // The file part of trying the cache before a LIST: finds the key and reads
    // its lines into `dl`. Nothing when not cached or the file is unreadable.
    std::optional<Found> LoadCachedListing(const std::string& host, std::int32_t port,
                                           const std::string& user, const std::string& dir,
                                           std::vector<std::string>& dl);

    // "dir_" and four characters from a-z0-9, not used by any record or file.
    std::string NewListingFileName();

    // Makes the names drawn from now on repeatable (tests).
    void seedRandom(std::uint32_t seed) { random_.seed(seed); }

private:
    struct Match {
        Found found;
        std::int64_t offset = 0;
    };
    std::optional<Match> findRecord(const ListingCacheRecord& key, const std::string& trace);
    std::vector<std::string> recordFileNames() const;
    std::string drawName(size_t length);
    void writeLog(const std::string& line) const;
    // Drops records (and their files): `keep` decides for each record.
    bool rewriteIndex(const std::function<bool(const ListingCacheRecord&)>& keep);
    void dropKey(const ListingCacheRecord& key);
    void keepWithinLimit();

    std::string temp_;
    std::int64_t refusedBytes_ = 0;
    std::mt19937 random_;
};

}  // namespace kiv
