#include "listings/ListingParser.h"

#include "listings/ListingText.h"
#include "listings/MaskList.h"

namespace kiv {

// ---------------------------------------------------------------- UNIX lines

size_t FieldStart(std::string_view line, int n) {
    // The walk runs over the trimmed line followed by two spaces; the spaces
    // are virtual so that a very long line is never copied.
    const std::string_view t = TrimView(line);
    const size_t length = t.size() + 2;
    auto at = [&](size_t i) { return i < t.size() ? t[i] : ' '; };
    int finished = 0;
    for (size_t i = 0; i + 1 < length; ++i) {
        if (at(i) == ' ') continue;
        if (finished == n) return i + 1;
        if (at(i + 1) == ' ') ++finished;
    }
    return 0;
}

namespace {

// Text from one 1-based word start up to another; empty when either word is
// missing, so a line with too few words gets no size or date.
std::string_view Between(std::string_view t, size_t from, size_t to) {
    if (from == 0 || to <= from || from > t.size()) return {};
    return t.substr(from - 1, to - from);
}

// A device line shows "major, minor" where other lines show the size: two
// words. Counting them as one keeps the date and name of such a line in place.
int DeviceNumberWords(std::string_view t, int k) {
    if (t.empty() || (t[0] != 'c' && t[0] != 'b')) return 0;
    const size_t sizeAt = FieldStart(t, 4 - k);
    const size_t nextAt = FieldStart(t, 5 - k);
    const std::string_view word = TrimView(Between(t, sizeAt, nextAt));
    return !word.empty() && word.back() == ',' ? 1 : 0;
}

}  // namespace

UnixFields ReadUnixFields(std::string_view line, int k) {
    // Word positions count in the line without its leading blanks; read the
    // fields from that same text so they line up even when a line has some.
    const std::string_view t = TrimLeftView(line);
    const int extra = DeviceNumberWords(t, k);
    const size_t nameAt = FieldStart(t, 8 - k + extra);
    const size_t sizeAt = FieldStart(t, 4 - k);
    const size_t dateAt = FieldStart(t, 5 - k + extra);
    UnixFields f;
    f.name = nameAt == 0 ? std::string(t) : std::string(t.substr(nameAt - 1));
    f.size = Trim(Between(t, sizeAt, dateAt));
    f.date = Trim(Between(t, dateAt, nameAt));
    f.rights = std::string(t.substr(0, 10));
    return f;
}

int ColumnShiftOf(const std::vector<std::string>& lines) {
    if (lines.empty()) return 0;
    const std::string_view first = TrimLeftView(lines.front());
    const size_t ninth = FieldStart(first, 8);
    if (ninth == 0) return 1;
    return first.substr(ninth - 1, 2) == "->" ? 1 : 0;
}

namespace {

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

// "." and ".." never become entries, neither as such nor as a link's own name.
bool IsDotEntry(const std::string& line, const std::string& name) {
    return IsDotName(name) || (!line.empty() && line[0] == 'l' && IsDotName(LinkOwnName(name)));
}

bool IsLinkListedAsFile(const std::string& lowerName) { return MatchesMaskList(lowerName, LinkFileMask); }

PaneItem MakeItem(int kind, UnixFields&& f) {
    PaneItem item;
    item.kind = kind == fkOther ? FileKindOf(f.name) : kind;
    item.name = std::move(f.name);
    item.size = std::move(f.size);
    item.date = std::move(f.date);
    item.rights = std::move(f.rights);
    return item;
}

}  // namespace

std::vector<PaneItem> ParseUnixListing(const std::vector<std::string>& lines, const RemoteMasks& masks) {
    const int k = ColumnShiftOf(lines);
    const std::string dirsMask = LowerCase(masks.RemoteDirsMask);
    const std::string filesMask = LowerCase(masks.RemoteFilesMask);
    std::vector<PaneItem> items;

    // First pass: directories, and links that are taken for directories.
    for (const std::string& line : lines) {
        if (line.empty() || (line[0] != 'd' && line[0] != 'l')) continue;
        UnixFields f = ReadUnixFields(line, k);
        if (IsDotEntry(line, f.name)) continue;
        const std::string lower = LowerCase(f.name);
        if (line[0] == 'l' && IsLinkListedAsFile(lower)) continue;
        if (!MatchesMaskList(lower, dirsMask)) continue;
        items.push_back(MakeItem(fkDirectory, std::move(f)));
    }
    // Second pass: files, and links whose names look like files.
    for (const std::string& line : lines) {
        if (!line.empty() && line[0] == 'd') continue;
        UnixFields f = ReadUnixFields(line, k);
        if (f.name.empty() || IsDotEntry(line, f.name)) continue;
        const std::string lower = LowerCase(f.name);
        if (!MatchesMaskList(lower, filesMask)) continue;
        if (!line.empty() && line[0] == 'l' && !IsLinkListedAsFile(lower)) continue;
        items.push_back(MakeItem(fkOther, std::move(f)));
    }
    return items;
}

// ------------------------------------------------------------- Windows lines

namespace {

constexpr int kMaxNameWords = 10;

// A scanner over one raw line. Positions are 0-based indexes into the line;
// the scan keeps indexes instead of cutting the rest of the line off for every
// entry, so a whole listing joined into one line parses in linear time.
class WindowsScanner {
public:
    WindowsScanner(std::string_view line, const std::string& dirsMask, const std::string& filesMask,
                   std::vector<PaneItem>& out)
        : s_(line), dirsMask_(dirsMask), filesMask_(filesMask), out_(out) {}

    void run() {
        size_t pos = 0;
        while (pos + 1 < s_.size()) {
            const size_t next = entryAt(pos);
            if (next <= pos) break;  // no further entry, or no progress
            pos = next;
        }
    }

private:
    static constexpr size_t npos = std::string_view::npos;

    size_t nextNonBlank(size_t from) const {
        for (size_t i = from; i < s_.size(); ++i)
            if (!IsBlankByte(s_[i])) return i;
        return npos;
    }
    size_t nextBlank(size_t from) const {
        for (size_t i = from; i < s_.size(); ++i)
            if (IsBlankByte(s_[i])) return i;
        return npos;
    }

    // One token followed by a blank; on success `pos` moves past that blank.
    bool token(size_t& pos, std::string_view& tok) const {
        const size_t b = nextNonBlank(pos);
        if (b == npos) return false;
        const size_t e = nextBlank(b);
        if (e == npos) return false;
        tok = s_.substr(b, e - b);
        pos = e + 1;
        return true;
    }

    static bool EndsInDate(std::string_view name) {
        // dd-dd-dd glued on; the name itself must keep at least one character.
        return name.size() > 8 && name[name.size() - 3] == '-' && name[name.size() - 6] == '-';
    }
    static bool LooksLikeTime(std::string_view t) {
        return !t.empty() && t[0] >= '0' && t[0] <= '9' && t.find(':') != npos;
    }
    // The date is only taken for the next entry's when a time follows it; a
    // name that merely ends like a date (release-2024-05-17) stays whole.
    bool nextEntryStartsAt(size_t datePos) const {
        size_t pos = datePos;
        std::string_view date;
        if (!token(pos, date)) return false;
        const size_t b = nextNonBlank(pos);
        if (b == npos) return false;
        const size_t e = nextBlank(b);
        return LooksLikeTime(s_.substr(b, (e == npos ? s_.size() : e) - b));
    }

    // Returns the end of the name (exclusive), where the next entry starts.
    size_t nameEnd(size_t p) const {
        auto wordEnd = [&](size_t from) {
            const size_t e = nextBlank(from);
            return e == npos ? s_.size() : e;
        };
        size_t e = wordEnd(p);
        for (int words = 1;; ++words) {
            if (EndsInDate(s_.substr(p, e - p)) && nextEntryStartsAt(e - 8)) return e - 8;
            if (e >= s_.size() || words >= kMaxNameWords) return e;
            const size_t w = nextNonBlank(e);
            if (w == npos) return e;  // only trailing blanks remain
            e = wordEnd(w);
        }
    }

    size_t entryAt(size_t pos) {
        std::string_view date, time, size;
        if (!token(pos, date) || !token(pos, time) || !token(pos, size)) return 0;
        const size_t p = nextNonBlank(pos);
        if (p == npos) return 0;
        const size_t e = nameEnd(p);
        add(std::string(s_.substr(p, e - p)), size, date, time);
        return e;
    }

    void add(std::string name, std::string_view size, std::string_view date, std::string_view time) {
        const bool isDir = size == "<DIR>";
        if (IsDotName(name)) return;
        const std::string lower = LowerCase(name);
        if (!MatchesMaskList(lower, isDir ? dirsMask_ : filesMask_)) return;
        PaneItem item;
        item.kind = isDir ? fkDirectory : FileKindOf(name);
        item.name = std::move(name);
        item.size = std::string(size);
        item.date = std::string(date) + " " + std::string(time);
        out_.push_back(std::move(item));
    }

    std::string_view s_;
    const std::string& dirsMask_;
    const std::string& filesMask_;
    std::vector<PaneItem>& out_;
};

}  // namespace

std::vector<PaneItem> ParseWindowsListing(const std::vector<std::string>& lines, const RemoteMasks& masks) {
    const std::string dirsMask = LowerCase(masks.RemoteDirsMask);
    const std::string filesMask = LowerCase(masks.RemoteFilesMask);
    std::vector<PaneItem> items;
    for (const std::string& line : lines) WindowsScanner(line, dirsMask, filesMask, items).run();
    return items;
}

std::vector<PaneItem> ParseListing(const std::vector<std::string>& lines, int systemType,
                                   const RemoteMasks& masks) {
    return systemType == WindowsSystem ? ParseWindowsListing(lines, masks) : ParseUnixListing(lines, masks);
}

PaneModel ParseRemotePane(const std::vector<std::string>& lines, int systemType, const RemoteMasks& masks,
                          SortSettings sort) {
    PaneModel parsed(RemotePane);
    parsed.setSystemType(systemType);
    parsed.sort = sort;
    parsed.assign(ParseListing(lines, systemType, masks));
    parsed.SortPane();
    return parsed;
}

int FillRemotePane(PaneModel& remote, const std::vector<std::string>& lines, int systemType,
                   const RemoteMasks& masks, const TextWidthFunction& textWidth) {
    remote = ParseRemotePane(lines, systemType, masks, remote.sort);
    return RemoteNameWidth(remote, textWidth);
}

}  // namespace kiv
