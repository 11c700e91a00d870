/*
 * Keeps a pane's entries in items_ with a parallel selected_ vector of 0/1 flags, always the same
 * length, plus a focused index that is -1 when nothing is focused. Every per-index reader first
 * goes through item(), so an index outside the list yields an empty string, -1 or false rather
 * than touching either vector. Sorting builds a SortView key per entry, stable-sorts the keys and
 * then moves each entry once into its new place, which is why the selection is cleared afterwards.
 */
#include "listings/PaneModel.h"

#include "listings/ListingText.h"
#include "listings/MaskList.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

namespace kiv {
namespace {

// Reduces compare() to -1, 0 or 1 so that callers can multiply the result by a direction sign.
int Ordinal(std::string_view a, std::string_view b) {
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Takes everything from the last dot, dot included: "a.tar.gz" gives ".gz", a name without a dot
// gives an empty extension, which sorts before any other.
std::string_view Extension(std::string_view name) {
    const size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool IsDecimal(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Compares two decimal digit strings by value, of any length: sizes beyond
// 2 GiB (or beyond 64 bits) must not wrap around.
int CompareDecimal(std::string_view a, std::string_view b) {
    // Leading zeros are dropped first, so "0007" becomes "7"; an all-zero size becomes empty and
    // equals any other zero.
    auto strip = [](std::string_view s) {
        const size_t first = s.find_first_not_of('0');
        return first == std::string_view::npos ? std::string_view() : s.substr(first);
    };
    a = strip(a);
    b = strip(b);
    // Once both are stripped, the longer digit string is the larger number ("7" vs "12": 1 < 2, so
    // -1); at equal length byte order equals numeric order.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return Ordinal(a, b);
}

}  // namespace

// Stored key 2 means extension and 3 means size; any other value keeps the default name key.
// Direction 1 is descending, any other value ascending.
SortSettings SortSettings::FromStored(int sortKey, int sortDirection) {
    SortSettings s;
    if (sortKey == 2) s.key = SortKey::ByExtension;
    else if (sortKey == 3) s.key = SortKey::BySize;
    s.direction = sortDirection == 1 ? SortDirection::Descending : SortDirection::Ascending;
    return s;
}

namespace {

// What the comparison looks at, worked out once per entry before sorting.
struct SortView {
    size_t index;
    std::uint64_t namePrefix;  // first 8 bytes, big-endian: most comparisons end here
    bool isDirectory;
    bool isUp;
    // These views point into the PaneItem's own strings, so a SortView is only usable while its
    // entry has not been moved or changed.
    std::string_view name;
    std::string_view extension;
    bool sizeIsNumber;
    std::string_view size;
};

std::uint64_t PrefixOf(std::string_view s) {
    std::uint64_t p = 0;
    // Shorter names are padded with zero bytes, so "ab" gives 0x6162000000000000 and still orders
    // below "abc" the same way the full byte comparison would.
    for (size_t i = 0; i < 8; ++i) p = (p << 8) | (i < s.size() ? static_cast<unsigned char>(s[i]) : 0u);
    return p;
}

// Byte order of two names; the prefixes decide unless they are equal.
int CompareNames(const SortView& a, const SortView& b) {
    if (a.namePrefix != b.namePrefix) return a.namePrefix < b.namePrefix ? -1 : 1;
    return Ordinal(a.name, b.name);
}

SortView MakeSortView(const PaneItem& item, size_t index = 0) {
    SortView v;
    v.index = index;
    v.isDirectory = item.kind == fkDirectory;
    v.name = TrimView(item.name);
    v.isUp = v.name == "..";
    v.namePrefix = PrefixOf(v.name);
    v.extension = Extension(v.name);
    v.size = TrimView(item.size);
    v.sizeIsNumber = IsDecimal(v.size);
    return v;
}

// The directory test runs before the ".." test, so ".." leads only among entries of its own
// directory-or-file group.
int CompareSortViews(const SortView& a, const SortView& b, const SortSettings& sort) {
    // Directories before files and ".." before everything, in either direction.
    if (a.isDirectory != b.isDirectory) return a.isDirectory ? -1 : 1;
    if (a.isUp != b.isUp) return a.isUp ? -1 : 1;

    const int sign = sort.direction == SortDirection::Descending ? -1 : 1;
    const int byName = sign * CompareNames(a, b);
    switch (sort.key) {
    case SortKey::ByName:
        return byName;
    case SortKey::ByExtension: {
        const int byExt = Ordinal(a.extension, b.extension);
        // Equal extensions fall back to the name, which already carries the direction sign.
        return byExt != 0 ? sign * byExt : byName;
    }
    case SortKey::BySize: {
        // A size that is no number sorts below every number, so that the
        // order stays consistent when numbers and non-numbers are mixed.
        if (a.sizeIsNumber != b.sizeIsNumber) return sign * (a.sizeIsNumber ? 1 : -1);
        // Two non-numeric sizes are ordered by name alone.
        if (!a.sizeIsNumber) return byName;
        const int bySize = CompareDecimal(a.size, b.size);
        return bySize != 0 ? sign * bySize : byName;
    }
    }
    // Reached only for a key value outside the enumerators.
    return byName;
}

}  // namespace

int ComparePaneItems(const PaneItem& a, const PaneItem& b, const SortSettings& sort) {
    // Builds fresh views on each call, so a caller sorting many entries pays the trimming and
    // prefix work per comparison; SortPane avoids this.
    return CompareSortViews(MakeSortView(a), MakeSortView(b), sort);
}

const PaneItem* PaneModel::item(int index) const {
    if (index < 0 || index >= count()) return nullptr;
    return &items_[static_cast<size_t>(index)];
}

void PaneModel::clear() {
    items_.clear();
    selected_.clear();
    focused_ = -1;
}

void PaneModel::AddPaneItem(int kind, std::string name, std::string size, std::string date,
                            std::string rights) {
    PaneItem item;
    item.kind = kind == fkOther ? FileKindOf(name) : kind;
    item.name = std::move(name);
    item.size = std::move(size);
    item.date = std::move(date);
    item.rights = std::move(rights);
    // When the passed kind equals fkOther the kind is worked out from the name instead.
    append(std::move(item));
}

void PaneModel::append(PaneItem item) {
    items_.push_back(std::move(item));
    // Every new entry starts unselected, keeping selected_ the same length as items_.
    selected_.push_back(0);
}

void PaneModel::assign(std::vector<PaneItem> items) {
    items_ = std::move(items);
    selected_.assign(items_.size(), 0);
    focused_ = -1;
}

void PaneModel::removeAt(int index) {
    if (!item(index)) return;
    items_.erase(items_.begin() + index);
    selected_.erase(selected_.begin() + index);
    // The focus is only clamped to the new last entry; removing the last remaining entry leaves
    // count()-1, which is -1.
    if (focused_ >= count()) focused_ = count() - 1;
}

int PaneModel::indexOfName(std::string_view name) const {
    // Matches the pane-aware name, so in a remote UNIX listing a link is found by its own name,
    // not by "name -> target".
    for (int i = 0; i < count(); ++i)
        if (PaneItemName(i) == name) return i;
    return -1;
}

void PaneModel::appendDescription(int index, std::string_view description) {
    if (!item(index)) return;
    // No separator is inserted between an earlier description and this one.
    items_[static_cast<size_t>(index)].description.append(description);
}

std::string PaneModel::PaneItemName(int index) const {
    const PaneItem* it = item(index);
    return it ? kiv::PaneItemName(*it, pane_, systemType_) : std::string();
}
std::string PaneModel::PaneItemRawName(int index) const {
    const PaneItem* it = item(index);
    return it ? kiv::PaneItemRawName(*it) : std::string();
}
std::string PaneModel::PaneItemSize(int index) const {
    const PaneItem* it = item(index);
    return it ? kiv::PaneItemSize(*it) : std::string();
}
std::string PaneModel::PaneItemDate(int index) const {
    const PaneItem* it = item(index);
    return it ? kiv::PaneItemDate(*it) : std::string();
}
std::string PaneModel::PaneItemRights(int index) const {
    const PaneItem* it = item(index);
    return it ? kiv::PaneItemRights(*it) : std::string();
}
std::string PaneModel::PaneItemDescription(int index) const {
    const PaneItem* it = item(index);
    return it ? kiv::PaneItemDescription(*it) : std::string();
}
std::string PaneModel::PaneItemText(int index) const {
    const PaneItem* it = item(index);
    return it ? kiv::PaneItemText(*it) : std::string();
}
int PaneModel::PaneItemKind(int index) const {
    const PaneItem* it = item(index);
    return it ? it->kind : -1;
}

bool PaneModel::isLink(int index) const {
    const PaneItem* it = item(index);
    // Only the remote pane ever reports links, whatever the system type.
    return it && pane_ == RemotePane && IsLinkEntry(*it, systemType_);
}

bool PaneModel::isSelected(int index) const {
    // The bounds check must come first, since selected_ is indexed directly.
    return item(index) && selected_[static_cast<size_t>(index)] != 0;
}

void PaneModel::setSelected(int index, bool selected) {
    if (item(index)) selected_[static_cast<size_t>(index)] = selected ? 1 : 0;
}

void PaneModel::clearSelection() { std::fill(selected_.begin(), selected_.end(), 0); }

std::vector<int> PaneModel::selectedIndexes() const {
    std::vector<int> result;
    for (int i = 0; i < count(); ++i)
        if (selected_[static_cast<size_t>(i)]) result.push_back(i);
    return result;
}

int PaneModel::selectedCount() const {
    // Counts flags equal to 1, which is the only non-zero value setSelected writes.
    return static_cast<int>(std::count(selected_.begin(), selected_.end(), 1));
}

// An invalid index clears the focus instead of storing an out-of-range value.
void PaneModel::setFocused(int index) { focused_ = item(index) ? index : -1; }

bool PaneModel::isDotDot(int index) const { return PaneItemName(index) == ".."; }

void PaneModel::reselectFocused() {
    // Does nothing when no entry is focused.
    if (item(focused_)) setSelected(focused_, true);
}

void PaneModel::selectByMask(std::string_view masks, bool select) {
    // The masks are lowered once; each entry's name is lowered as it is tested.
    const std::string lowerMasks = LowerCase(masks);
    for (int i = 0; i < count(); ++i)
        if (!isDotDot(i) && MatchesMaskList(LowerCase(PaneItemName(i)), lowerMasks))
            setSelected(i, select);
    reselectFocused();
}

void PaneModel::invertSelection() {
    for (int i = 0; i < count(); ++i)
        if (!isDotDot(i)) setSelected(i, !isSelected(i));
    reselectFocused();
}

void PaneModel::SortPane() {
    // Sort compact keys (contiguous, name prefixes inline), then move each
    // entry once; stable, so entries that compare equal keep listing order.
    std::vector<SortView> views;
    views.reserve(items_.size());
    for (size_t i = 0; i < items_.size(); ++i) views.push_back(MakeSortView(items_[i], i));
    std::stable_sort(views.begin(), views.end(), [&](const SortView& a, const SortView& b) {
        return CompareSortViews(a, b, sort) < 0;
    });
    std::vector<PaneItem> sorted;
    sorted.reserve(items_.size());
    // Each entry is moved exactly once, from its old index recorded in the view, into its sorted
    // position.
    for (const SortView& v : views) sorted.push_back(std::move(items_[v.index]));
    items_ = std::move(sorted);
    // The flags in selected_ still follow the old positions, so they are reset rather than left
    // attached to other entries.
    clearSelection();
}

int RemoteNameWidth(const PaneModel& pane, const TextWidthFunction& textWidth) {
    int widest = 70;
    // Starts at 70 so that a narrow or empty pane still gets 70 + 30 = 100; a widest name of 120
    // gives 150.
    for (int i = 0; i < pane.count(); ++i) widest = std::max(widest, textWidth(pane.PaneItemName(i)));
    return widest + 30;
}

}  // namespace kiv

