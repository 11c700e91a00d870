#include "listings/ListingParser.h"

#include "listings/ListingReceiver.h"
#include "listings/ListingText.h"
#include "listings/MaskList.h"

#include <QDateTime>

#include <algorithm>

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

// ------------------------------------------------------------ dated lines

namespace {

struct Word {
    size_t at = 0, end = 0;  // 0-based, end exclusive
};

// Words separated by spaces, as far as `limit` words.
std::vector<Word> WordsOf(std::string_view t, size_t limit) {
    std::vector<Word> words;
    size_t i = 0;
    while (i < t.size() && words.size() < limit) {
        while (i < t.size() && t[i] == ' ') ++i;
        if (i >= t.size()) break;
        const size_t b = i;
        while (i < t.size() && t[i] != ' ') ++i;
        words.push_back({b, i});
    }
    return words;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool AllDigits(std::string_view w) {
    return !w.empty() && std::all_of(w.begin(), w.end(), [](char c) { return IsDigit(c); });
}

// "Jan" .. "Dec" in any case: the month words of "ls -l" in the C locale.
bool IsMonthName(std::string_view w) {
    static const char* const months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                         "jul", "aug", "sep", "oct", "nov", "dec"};
    if (w.size() != 3) return false;
    const std::string lower = LowerCase(w);
    return std::any_of(std::begin(months), std::end(months), [&](const char* m) { return lower == m; });
}

bool IsDayOfMonth(std::string_view w) {
    if (w.empty() || w.size() > 2 || !AllDigits(w)) return false;
    const int day = std::stoi(std::string(w));
    return day >= 1 && day <= 31;
}

// 9:05, 10:15, and with seconds 10:15:59 (a fraction after the seconds too).
bool IsClockTime(std::string_view w) {
    const size_t colon = w.find(':');
    if (colon == std::string_view::npos || colon == 0 || colon > 2) return false;
    if (!AllDigits(w.substr(0, colon))) return false;
    const std::string_view rest = w.substr(colon + 1);
    if (rest.size() < 2 || !AllDigits(rest.substr(0, 2))) return false;
    if (rest.size() == 2) return true;
    if (rest[2] != ':' || rest.size() < 5 || !AllDigits(rest.substr(3, 2))) return false;
    return rest.size() == 5 || rest[5] == '.';
}

bool IsYear(std::string_view w) { return w.size() == 4 && AllDigits(w); }

// 2024-01-05
bool IsIsoDate(std::string_view w) {
    return w.size() == 10 && w[4] == '-' && w[7] == '-' && AllDigits(w.substr(0, 4)) && AllDigits(w.substr(5, 2)) &&
           AllDigits(w.substr(8, 2));
}

// Where a date was found: the words of the date, and the word before it.
struct DateSpan {
    size_t first = 0, last = 0;  // indexes of the date's first and last word
};

std::optional<DateSpan> DateAt(std::string_view t, const std::vector<Word>& w, size_t i) {
    auto word = [&](size_t k) { return t.substr(w[k].at, w[k].end - w[k].at); };
    if (i + 2 < w.size() && IsMonthName(word(i)) && IsDayOfMonth(word(i + 1)) &&
        (IsClockTime(word(i + 2)) || IsYear(word(i + 2))))
        return DateSpan{i, i + 2};
    if (i + 1 < w.size() && IsIsoDate(word(i)) && IsClockTime(word(i + 1))) return DateSpan{i, i + 1};
    return std::nullopt;
}

}  // namespace

namespace {

// The date of a UNIX line, and the fields it fixes; `fields` is empty for a
// line that has a date but no name after it.
struct DatedLine {
    bool dated = false;
    std::optional<UnixFields> fields;
};

DatedLine ReadDatedLine(std::string_view line) {
    const std::string_view t = TrimLeftView(line);
    // The date is looked for among the first words only: the type and rights,
    // links, owner and group (with blanks in them, perhaps) and the size come
    // before it. The name may hold anything and is never searched.
    constexpr size_t kWordsBeforeName = 16;
    const std::vector<Word> w = WordsOf(t, kWordsBeforeName);
    auto word = [&](size_t k) { return t.substr(w[k].at, w[k].end - w[k].at); };
    for (size_t i = 2; i < w.size(); ++i) {
        if (!AllDigits(word(i - 1))) continue;  // the size comes right before the date
        const auto date = DateAt(t, w, i);
        if (!date) continue;
        const size_t nameAt = w[date->last].end + 1;
        if (nameAt >= t.size()) return DatedLine{true, std::nullopt};  // a date but no name
        size_t sizeAt = w[i - 1].at;
        // A device shows "major, minor" in the size's place.
        if (i >= 3 && word(i - 2).size() > 1 && word(i - 2).back() == ',' &&
            AllDigits(word(i - 2).substr(0, word(i - 2).size() - 1)))
            sizeAt = w[i - 2].at;
        UnixFields f;
        f.name = std::string(t.substr(nameAt));
        f.size = std::string(t.substr(sizeAt, w[i - 1].end - sizeAt));
        f.date = std::string(t.substr(w[date->first].at, w[date->last].end - w[date->first].at));
        f.rights = std::string(t.substr(0, 10));
        return DatedLine{true, std::move(f)};
    }
    return DatedLine{};
}

}  // namespace

std::optional<UnixFields> ReadDatedUnixFields(std::string_view line) { return ReadDatedLine(line).fields; }

// ------------------------------------------------------------- facts

namespace {

// Rights text from a numeric mode: the type letter, then rwx three times
// with the set-id and sticky bits where ls shows them.
std::string RightsFromMode(char type, unsigned mode) {
    std::string r(10, '-');
    r[0] = type;
    const char* const letters = "rwxrwxrwx";
    for (int bit = 0; bit < 9; ++bit)
        if (mode & (0400u >> bit)) r[size_t(1 + bit)] = letters[bit];
    auto special = [&](unsigned flag, size_t at, char withX, char withoutX) {
        if (mode & flag) r[at] = r[at] == 'x' ? withX : withoutX;
    };
    special(04000u, 3, 's', 'S');
    special(02000u, 6, 's', 'S');
    special(01000u, 9, 't', 'T');
    return r;
}

std::optional<unsigned> OctalMode(std::string_view text) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    unsigned mode = 0;
    for (char c : text) {
        if (c < '0' || c > '7') return std::nullopt;
        mode = mode * 8 + unsigned(c - '0');
    }
    return mode;
}

// Dates of machine-readable listings are shown in local time, to the minute
// and always with their year.
std::string LocalDateText(const QDateTime& utc) {
    return utc.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

}  // namespace

std::optional<EplfEntry> ReadEplfLine(std::string_view line) {
    if (line.size() < 3 || line[0] != '+') return std::nullopt;
    const size_t tab = line.find('\t');
    if (tab == std::string_view::npos || tab + 1 >= line.size()) return std::nullopt;
    EplfEntry e;
    std::optional<unsigned> mode;
    std::string_view facts = line.substr(1, tab - 1);
    while (!facts.empty()) {
        const size_t comma = facts.find(',');
        const std::string_view fact = facts.substr(0, comma);
        facts = comma == std::string_view::npos ? std::string_view() : facts.substr(comma + 1);
        if (fact.empty()) continue;
        const std::string_view value = fact.substr(1);
        switch (fact[0]) {
        case '/': e.isDir = true; break;
        case 's': if (AllDigits(value)) e.fields.size = std::string(value); break;
        case 'm':
            if (AllDigits(value) && value.size() <= 12)
                e.fields.date = LocalDateText(QDateTime::fromSecsSinceEpoch(std::stoll(std::string(value)), Qt::UTC));
            break;
        case 'u':
            if (value.size() > 1 && value[0] == 'p') mode = OctalMode(value.substr(1));
            break;
        default: break;
        }
    }
    e.fields.name = std::string(line.substr(tab + 1));
    if (mode) e.fields.rights = RightsFromMode(e.isDir ? 'd' : '-', *mode);
    return e;
}

std::optional<MlsdEntry> ReadMlsdLine(std::string_view line) {
    const size_t space = line.find(' ');
    if (space == std::string_view::npos || space + 1 >= line.size()) return std::nullopt;
    MlsdEntry e;
    e.fields.name = std::string(line.substr(space + 1));
    std::string type;
    std::string linkTarget;
    std::optional<unsigned> mode;
    std::string_view facts = line.substr(0, space);
    while (!facts.empty()) {
        const size_t semi = facts.find(';');
        const std::string_view fact = facts.substr(0, semi);
        facts = semi == std::string_view::npos ? std::string_view() : facts.substr(semi + 1);
        const size_t eq = fact.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string name = LowerCase(fact.substr(0, eq));
        const std::string_view value = fact.substr(eq + 1);
        if (name == "type") {
            type = LowerCase(value);
            const std::string_view slink = "os.unix=slink:";
            if (type.rfind(slink, 0) == 0) linkTarget = std::string(value.substr(slink.size()));
        } else if (name == "size" && AllDigits(value)) {
            e.fields.size = std::string(value);
        } else if (name == "modify" && value.size() >= 14 && AllDigits(value.substr(0, 14))) {
            const QDateTime utc = QDateTime::fromString(QString::fromLatin1(value.data(), 14),
                                                        QStringLiteral("yyyyMMddHHmmss"));
            if (utc.isValid()) e.fields.date = LocalDateText(QDateTime(utc.date(), utc.time(), Qt::UTC));
        } else if (name == "unix.mode") {
            // "0644", "644", or Python's "0o644" (pyftpdlib).
            std::string_view digits = value;
            if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'o' || digits[1] == 'O')) digits.remove_prefix(2);
            mode = OctalMode(digits.size() > 4 ? digits.substr(digits.size() - 4) : digits);
        }
    }
    if (type == "cdir" || type == "pdir") e.skip = true;
    e.isDir = type == "dir";
    e.isLink = type.rfind("os.unix=slink", 0) == 0 || type == "os.unix=symlink";
    if (e.isLink && !linkTarget.empty()) e.fields.name += " -> " + linkTarget;
    const char typeLetter = e.isDir ? 'd' : e.isLink ? 'l' : '-';
    e.fields.rights = mode ? RightsFromMode(typeLetter, *mode) : std::string(1, typeLetter);
    return e;
}

namespace {

bool IsDotName(std::string_view name) { return name == "." || name == ".."; }

// "." and ".." never become entries, neither as such nor as a link's own name.
bool IsDotEntry(char type, const std::string& name) {
    return IsDotName(name) || (type == 'l' && IsDotName(LinkOwnName(name)));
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

// One line read: its fields and what it is ('d' folder, 'l' link, '-' other).
struct ReadLine {
    UnixFields fields;
    char type = '-';
};

bool IsTotalLine(std::string_view line) { return line.substr(0, 5) == "total"; }

}  // namespace

namespace {

// Reads one UNIX-style line: EPLF, then by its date, and only a line with
// neither by the first line's word counts, which is how such a line was
// always read. A line that is not an entry's either way is unreadable. (MS-DOS
// lines are left to the Windows style, which the System menu chooses.)
std::optional<ReadLine> ReadUnixStyleLine(std::string_view line, int k) {
    if (auto eplf = ReadEplfLine(line)) return ReadLine{std::move(eplf->fields), eplf->isDir ? 'd' : '-'};
    const std::string_view t = TrimLeftView(line);
    const char first = t.empty() ? '-' : t[0];
    const char type = first == 'd' || first == 'l' ? first : '-';
    DatedLine dated = ReadDatedLine(line);
    if (dated.fields) return ReadLine{std::move(*dated.fields), type};
    if (dated.dated) return std::nullopt;  // a date and no name: no entry to act on
    if (!StartsUnixEntry(t)) return std::nullopt;
    UnixFields f = ReadUnixFields(line, k);
    if (f.name.empty()) return std::nullopt;
    return ReadLine{std::move(f), type};
}

void ReadUnixListing(const std::vector<std::string>& lines, const RemoteMasks& masks, ReadListingResult& out) {
    const int k = ColumnShiftOf(lines);
    const std::string dirsMask = LowerCase(masks.RemoteDirsMask);
    const std::string filesMask = LowerCase(masks.RemoteFilesMask);
    std::vector<ReadLine> read;
    read.reserve(lines.size());
    for (const std::string& line : lines) {
        if (line.empty() || IsTotalLine(line)) continue;
        if (auto r = ReadUnixStyleLine(line, k)) read.push_back(std::move(*r));
        else out.unreadable.push_back(line);
    }
    // First pass: directories, and links that are taken for directories.
    for (const ReadLine& r : read) {
        if (r.type != 'd' && r.type != 'l') continue;
        if (IsDotEntry(r.type, r.fields.name)) continue;
        const std::string lower = LowerCase(r.fields.name);
        if (r.type == 'l' && IsLinkListedAsFile(lower)) continue;
        if (!MatchesMaskList(lower, dirsMask)) continue;
        out.items.push_back(MakeItem(fkDirectory, UnixFields(r.fields)));
    }
    // Second pass: files, and links whose names look like files.
    for (ReadLine& r : read) {
        if (r.type == 'd') continue;
        if (IsDotEntry(r.type, r.fields.name)) continue;
        const std::string lower = LowerCase(r.fields.name);
        if (!MatchesMaskList(lower, filesMask)) continue;
        if (r.type == 'l' && !IsLinkListedAsFile(lower)) continue;
        out.items.push_back(MakeItem(fkOther, std::move(r.fields)));
    }
}

void ReadMlsdListing(const std::vector<std::string>& lines, const RemoteMasks& masks, ReadListingResult& out) {
    const std::string dirsMask = LowerCase(masks.RemoteDirsMask);
    const std::string filesMask = LowerCase(masks.RemoteFilesMask);
    for (const std::string& line : lines) {
        auto e = ReadMlsdLine(line);
        if (!e) {
            if (!line.empty()) out.unreadable.push_back(line);
            continue;
        }
        if (e->skip || IsDotEntry(e->isLink ? 'l' : '-', e->fields.name)) continue;
        const std::string lower = LowerCase(e->fields.name);
        // A link is taken for a folder or a file by its name, as in UNIX lines.
        const bool asDir = e->isDir || (e->isLink && !IsLinkListedAsFile(lower));
        if (!MatchesMaskList(lower, asDir ? dirsMask : filesMask)) continue;
        out.items.push_back(MakeItem(asDir ? fkDirectory : fkOther, std::move(e->fields)));
    }
}

}  // namespace

std::vector<PaneItem> ParseUnixListing(const std::vector<std::string>& lines, const RemoteMasks& masks) {
    ReadListingResult out;
    ReadUnixListing(lines, masks, out);
    return std::move(out.items);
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

    // True once a name was ended by the next entry's date glued onto it: the
    // line is the one-line form older listing files hold.
    bool sawGluedDate() const { return sawGluedDate_; }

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
            if (EndsInDate(s_.substr(p, e - p)) && nextEntryStartsAt(e - 8)) {
                sawGluedDate_ = true;
                return e - 8;
            }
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
    mutable bool sawGluedDate_ = false;
    const std::string& dirsMask_;
    const std::string& filesMask_;
    std::vector<PaneItem>& out_;
};

}  // namespace

namespace {

// 01-23-01, 01-23-2001, 23.01.2001, 1/23/2001, 2001-01-23
bool IsDosDate(std::string_view w) {
    if (IsIsoDate(w)) return true;
    size_t groups = 0, digits = 0;
    char separator = 0;
    for (char c : w) {
        if (IsDigit(c)) {
            if (++digits > 4) return false;
            continue;
        }
        if (c != '-' && c != '/' && c != '.') return false;
        if (separator && c != separator) return false;
        if (digits == 0 || digits > 2) return false;  // only the last group may be a four-digit year
        separator = c;
        ++groups;
        digits = 0;
    }
    return groups == 2 && (digits == 2 || digits == 4);
}

bool IsAmPm(std::string_view w) {
    const std::string lower = LowerCase(w);
    return lower == "am" || lower == "pm";
}

// 10:15AM, 10:15PM, 22:15, 22:15:59
bool IsDosTime(std::string_view w) {
    if (w.size() > 2 && IsAmPm(w.substr(w.size() - 2))) w.remove_suffix(2);
    return IsClockTime(w);
}

bool IsDosSize(std::string_view w) {
    if (w.empty() || !IsDigit(w[0])) return false;
    return std::all_of(w.begin(), w.end(), [](char c) { return IsDigit(c) || c == ',' || c == '.'; });
}

bool IsDirToken(std::string_view w) { return LowerCase(w) == "<dir>"; }

// The blanks after <DIR> before the name: IIS pads the column to ten, so ten
// blanks and the name's own leading blanks follow; other servers write
// one or a few.
constexpr size_t kDirColumnPad = 10;

std::optional<DosFields> ReadDosLineAt(std::string_view line) {
    const std::string_view t = TrimLeftView(line);
    const std::vector<Word> w = WordsOf(t, 4);
    if (w.size() < 3) return std::nullopt;
    auto word = [&](size_t k) { return t.substr(w[k].at, w[k].end - w[k].at); };
    if (!IsDosDate(word(0)) || !IsDosTime(word(1))) return std::nullopt;
    size_t timeEnd = w[1].end;
    size_t sizeWord = 2;
    // "10:15 AM" with the half of the day as a word of its own.
    if (IsAmPm(word(2)) && w.size() >= 4) {
        timeEnd = w[2].end;
        sizeWord = 3;
    }
    const std::string_view size = word(sizeWord);
    DosFields f;
    f.isDir = IsDirToken(size);
    if (!f.isDir && !IsDosSize(size)) return std::nullopt;
    size_t nameAt = w[sizeWord].end + 1;
    if (f.isDir) {
        size_t blanks = 0;
        while (w[sizeWord].end + blanks < t.size() && t[w[sizeWord].end + blanks] == ' ') ++blanks;
        nameAt = w[sizeWord].end + (blanks >= kDirColumnPad ? kDirColumnPad : blanks);
    }
    if (nameAt >= t.size()) return std::nullopt;
    f.name = std::string(t.substr(nameAt));
    f.size = std::string(size);
    std::string time(t.substr(w[1].at, timeEnd - w[1].at));
    // "10:15 AM" is shown as IIS writes it, "10:15AM".
    if (sizeWord == 3) time = std::string(word(1)) + std::string(word(2));
    f.date = std::string(word(0)) + " " + time;
    return f;
}

void AddDosEntry(DosFields&& f, const std::string& dirsMask, const std::string& filesMask,
                 std::vector<PaneItem>& out) {
    if (IsDotName(f.name)) return;
    const std::string lower = LowerCase(f.name);
    if (!MatchesMaskList(lower, f.isDir ? dirsMask : filesMask)) return;
    PaneItem item;
    item.kind = f.isDir ? fkDirectory : FileKindOf(f.name);
    item.name = std::move(f.name);
    item.size = std::move(f.size);
    item.date = std::move(f.date);
    out.push_back(std::move(item));
}

// Older listing files hold an MS-DOS listing as one line with the entries
// run together; such a line is still read by finding the dates glued onto
// the names.
bool IsJoinedDosLine(const std::vector<std::string>& lines) {
    if (lines.size() != 1) return false;
    const std::string any = "*";
    std::vector<PaneItem> scratch;
    WindowsScanner scanner(lines.front(), any, any, scratch);
    scanner.run();
    return scanner.sawGluedDate();
}

void ReadWindowsListing(const std::vector<std::string>& lines, const RemoteMasks& masks, ReadListingResult& out) {
    const std::string dirsMask = LowerCase(masks.RemoteDirsMask);
    const std::string filesMask = LowerCase(masks.RemoteFilesMask);
    if (IsJoinedDosLine(lines)) {
        WindowsScanner(lines.front(), dirsMask, filesMask, out.items).run();
        return;
    }
    for (const std::string& line : lines) {
        if (line.empty()) continue;
        if (auto dos = ReadDosLineAt(line)) {
            AddDosEntry(std::move(*dos), dirsMask, filesMask, out.items);
            continue;
        }
        if (auto eplf = ReadEplfLine(line)) {
            DosFields f{std::move(eplf->fields.name), std::move(eplf->fields.size), std::move(eplf->fields.date),
                        eplf->isDir};
            AddDosEntry(std::move(f), dirsMask, filesMask, out.items);
            continue;
        }
        // A server that says it is Windows may still send UNIX lines.
        if (auto unix = ReadDatedUnixFields(line)) {
            const std::string_view t = TrimLeftView(line);
            DosFields f{std::move(unix->name), std::move(unix->size), std::move(unix->date), t[0] == 'd'};
            AddDosEntry(std::move(f), dirsMask, filesMask, out.items);
            continue;
        }
        if (!IsTotalLine(line)) out.unreadable.push_back(line);
    }
}

}  // namespace

std::optional<DosFields> ReadDosLine(std::string_view line) { return ReadDosLineAt(line); }

ReadListingResult ReadListing(const std::vector<std::string>& lines, int style, const RemoteMasks& masks) {
    ReadListingResult out;
    if (style == MlsdListing) ReadMlsdListing(lines, masks, out);
    else if (style == WindowsSystem) ReadWindowsListing(lines, masks, out);
    else ReadUnixListing(lines, masks, out);
    return out;
}

std::vector<PaneItem> ParseWindowsListing(const std::vector<std::string>& lines, const RemoteMasks& masks) {
    return ReadListing(lines, WindowsSystem, masks).items;
}

std::vector<PaneItem> ParseListing(const std::vector<std::string>& lines, int systemType,
                                   const RemoteMasks& masks) {
    return ReadListing(lines, systemType, masks).items;
}

ParsedRemotePane ParseRemoteListing(const std::vector<std::string>& lines, int style, const RemoteMasks& masks,
                                    SortSettings sort) {
    ParsedRemotePane parsed;
    // Names of MLSD links are written as UNIX links are.
    parsed.pane.setSystemType(style == MlsdListing ? UnixSystem : style);
    parsed.pane.sort = sort;
    ReadListingResult read = ReadListing(lines, style, masks);
    parsed.pane.assign(std::move(read.items));
    parsed.pane.SortPane();
    parsed.unreadable = std::move(read.unreadable);
    return parsed;
}

PaneModel ParseRemotePane(const std::vector<std::string>& lines, int systemType, const RemoteMasks& masks,
                          SortSettings sort) {
    return ParseRemoteListing(lines, systemType, masks, sort).pane;
}

int FillRemotePane(PaneModel& remote, const std::vector<std::string>& lines, int systemType,
                   const RemoteMasks& masks, const TextWidthFunction& textWidth) {
    remote = ParseRemotePane(lines, systemType, masks, remote.sort);
    return RemoteNameWidth(remote, textWidth);
}

}  // namespace kiv
