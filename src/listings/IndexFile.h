#pragma once
// Index files that archives keep beside their files ("00index.txt",
// "files.bbs", ...): finding one among the entries of a listing, reading its
// lines into per-entry descriptions, and the small cache that remembers which
// local copy belongs to which folder so that a revisit needs no download.
//
// An index file is only data from the server. Reading one is bounded in
// time and memory whatever it holds: lines are cut, descriptions are capped,
// and nothing in it is ever taken as a local path.
#include "listings/PaneModel.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

// The file names looked for, in order of preference (lower case).
const std::vector<std::string>& IndexFileNames();

struct IndexSearchResult {
    bool found = false;
    std::string name;        // as listed
    std::int64_t size = 0;   // the size column; 0 when it is not a decimal number
    std::string date;        // the date column, for the cache
};

// Looks for an index among the entries of a remote pane (at least two
// entries). The first name of the table that matches any entry wins; among
// several entries of that name the last one counts.
IndexSearchResult FindIndexFile(const PaneModel& pane);

// The description an index line gives an entry named `name`, or nothing
// when the line does not describe it: the line starts with the name, followed
// by a character of code 32 or below, '/' or '\'; the rest of the line,
// trimmed of blanks and control characters, cut to 255 characters, control
// characters inside turned into blanks.
std::optional<std::string> DescriptionFromLine(std::string_view line, std::string_view name);

inline constexpr std::size_t MaxDescription = 255;
// The part of an index line that is read; the rest of a longer line is dropped.
inline constexpr std::size_t MaxIndexLine = 64 * 1024;

struct IndexApplyResult {
    bool readable = false;           // the file could be opened
    bool descriptionsShown = false;  // at least one entry got a description
};

// Reads an index file and gives the pane's entries their descriptions (in
// file order; a second matching line appends to the first). Each entry's
// descriptions together stay within MaxDescription characters.
IndexApplyResult ApplyIndexFile(PaneModel& pane, const std::string& path);

// ---- the cache of index copies ("index.cache" in the Temp folder) ----

struct IndexCacheRecord {
    std::string Host;        // at most 196 bytes
    std::int32_t Port = 0;
    std::string User;        // at most 38 bytes
    std::string Dir;         // at most 240 bytes
    std::string File;        // the copy's file name in Temp, at most 127 bytes
    std::string Date;        // the index entry's date column, at most 19 bytes
    double Stamp = 0;        // when the copy was made
};

namespace IndexCacheLayout {
inline constexpr std::size_t RecordSize = 640;
inline constexpr std::size_t HostAt = 0, HostMax = 196;
inline constexpr std::size_t PortAt = 200;
inline constexpr std::size_t UserAt = 204, UserMax = 38;
inline constexpr std::size_t DirAt = 243, DirMax = 240;
inline constexpr std::size_t FileAt = 484, FileMax = 127;
inline constexpr std::size_t DateAt = 612, DateMax = 19;
inline constexpr std::size_t StampAt = 632;
}  // namespace IndexCacheLayout

std::string EncodeIndexCacheRecord(const IndexCacheRecord& record);
IndexCacheRecord DecodeIndexCacheRecord(std::string_view bytes);

// A copy's name as this program makes them: "ind_" + four of a-z0-9 + ".txt".
bool IsIndexCopyName(std::string_view name);

class IndexCache {
public:
    // `tempFolder` with its trailing separator.
    explicit IndexCache(std::string tempFolder) : temp_(std::move(tempFolder)) {}
    std::string path() const { return temp_ + "index.cache"; }

    // The full path of the copy kept for this folder's index, when the record
    // matches the key and the index's listed date and the copy still exists.
    // A cache file that is not a whole number of records, or a record whose
    // file is not one of this program's copy names, is not used.
    std::optional<std::string> Lookup(const std::string& host, std::int32_t port, const std::string& user,
                                      const std::string& dir, const std::string& date) const;
    // Remembers a copy (replacing the key's older record). Keys that do not
    // fit their fields, or an empty date, are not stored.
    bool Store(const std::string& host, std::int32_t port, const std::string& user, const std::string& dir,
               const std::string& date, const std::string& fileName, double stamp);

private:
    std::optional<std::vector<IndexCacheRecord>> readAll() const;
    std::string temp_;
};

}  // namespace kiv
