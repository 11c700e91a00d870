#include "listings/LocalListing.h"

#include "listings/ListingText.h"
#include "listings/MaskList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <memory>
#include <type_traits>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

namespace kiv {
namespace {

struct DirCloser {
    void operator()(DIR* dir) const { closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::string SystemWords(int error)
{
    // strerror_r comes in two flavours; this form works with either.
    char buffer[256] = {};
    const auto result = strerror_r(error, buffer, sizeof buffer);
    if constexpr (std::is_same_v<std::decay_t<decltype(result)>, char*>)
        return result ? std::string(result) : std::string(buffer);
    else
        return std::string(buffer);
}

int AttributesOf(std::string_view name, const struct stat& st)
{
    int attributes = 0;
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        attributes |= faReadOnly;
    // ".." is the parent's own entry, not a hidden file.
    if (!name.empty() && name[0] == '.' && name != "..")
        attributes |= faHidden;
    if (S_ISDIR(st.st_mode))
        attributes |= faDirectory;
    else if (S_ISREG(st.st_mode))
        attributes |= faArchive;
    return attributes;
}

std::string DateColumn(std::time_t modified)
{
    const std::optional<std::uint32_t> packed = DosDateTimeOf(modified);
    return FormatDosDateTime(packed ? std::to_string(*packed) : std::string("n/a"));
}

void TwoDigits(std::string& out, unsigned value)
{
    out += static_cast<char>('0' + value / 10 % 10);
    out += static_cast<char>('0' + value % 10);
}

// A decimal number that fits 32 bits, signed or not; the packed form uses
// all 32 bits, so years from 2044 on may come either way.
std::optional<std::uint32_t> Read32(std::string_view text)
{
    text = TrimView(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    if (value < INT32_MIN || value > static_cast<std::int64_t>(UINT32_MAX))
        return std::nullopt;
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::optional<std::uint32_t> DosDateTimeOf(std::time_t moment)
{
    struct tm local = {};
    if (!localtime_r(&moment, &local))
        return std::nullopt;
    const int years = local.tm_year + 1900 - 1980;
    if (years < 0 || years > 127)
        return std::nullopt;
    return (static_cast<std::uint32_t>(years) << 25) | (static_cast<std::uint32_t>(local.tm_mon + 1) << 21) |
           (static_cast<std::uint32_t>(local.tm_mday) << 16) | (static_cast<std::uint32_t>(local.tm_hour) << 11) |
           (static_cast<std::uint32_t>(local.tm_min) << 5) | (static_cast<std::uint32_t>(local.tm_sec) / 2);
}

std::string FormatDosDateTime(std::string_view text)
{
    const std::optional<std::uint32_t> packed = Read32(text);
    if (!packed)
        return "n/a";
    const std::uint32_t v = *packed;
    const unsigned minute = (v >> 5) & 0x3F;
    const unsigned hour = (v >> 11) & 0x1F;
    const unsigned day = (v >> 16) & 0x1F;
    const unsigned month = (v >> 21) & 0x0F;
    // Two digits of the year: 1999 is 99, 2001 is 01, and 2100 is 00 again.
    const unsigned year = ((v >> 25) + 80) % 100;
    std::string out;
    out.reserve(14);
    TwoDigits(out, day);
    out += '.';
    TwoDigits(out, month);
    out += '.';
    TwoDigits(out, year);
    out += ' ';
    TwoDigits(out, hour);
    out += ':';
    TwoDigits(out, minute);
    return out;
}

LocalListingResult ListLocalDir(const std::string& folder, std::string_view dirsMask, std::string_view filesMask,
                                PaneModel& pane)
{
    pane.clear();
    LocalListingResult result;
    DirHandle dir(folder.empty() ? nullptr : opendir(folder.c_str()));
    if (!dir) {
        result.error = SystemWords(folder.empty() ? ENOENT : errno);
        return result;
    }
    const int dirFd = dirfd(dir.get());
    struct stat self = {};
    if (fstat(dirFd, &self) != 0) {
        result.error = SystemWords(errno);
        return result;
    }

    const std::string dirs = LowerCase(dirsMask);
    const std::string files = LowerCase(filesMask);
    std::vector<PaneItem> folders;
    std::vector<PaneItem> others;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir.get());
        if (!entry) {
            if (errno == 0)
                break;
            // The folder broke while it was read: say so rather than show half of it.
            result.error = SystemWords(errno);
            return result;
        }
        const std::string_view name = entry->d_name;
        if (name == ".")
            continue;
        // A link is shown as what it points to, so a link to a folder can be
        // entered; a link that points nowhere is shown as itself.
        struct stat st = {};
        if (fstatat(dirFd, entry->d_name, &st, 0) != 0 && fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;  // gone since the folder was read
        const bool isFolder = S_ISDIR(st.st_mode);
        // The root is its own parent: there is nowhere to go up to.
        if (name == ".." && st.st_dev == self.st_dev && st.st_ino == self.st_ino)
            continue;
        // Masks compare both sides in lower case.
        if (!MatchesMaskList(LowerCase(name), isFolder ? dirs : files))
            continue;
        PaneItem item;
        item.name = std::string(name);
        item.size = std::to_string(static_cast<long long>(st.st_size));
        item.date = DateColumn(st.st_mtime);
        item.rights = std::to_string(AttributesOf(name, st));
        item.kind = isFolder ? fkDirectory : FileKindOf(name);
        (isFolder ? folders : others).push_back(std::move(item));
    }
    folders.reserve(folders.size() + others.size());
    std::move(others.begin(), others.end(), std::back_inserter(folders));
    pane.assign(std::move(folders));
    pane.SortPane();
    result.ok = true;
    return result;
}

int LocalNameWidth(const PaneModel& pane, const TextWidthFunction& textWidth)
{
    int widest = 100;
    for (int i = 0; i < pane.count(); ++i)
        widest = std::max(widest, textWidth(pane.PaneItemName(i)));
    return widest + 30;
}

}  // namespace kiv
