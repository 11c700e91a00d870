#include "listings/PaneItem.h"

#include "listings/ListingText.h"

namespace kiv {
namespace {

void PadTo(std::string& text, size_t length) {
    if (text.size() < length) text.append(length - text.size(), ' ');
}

void AppendCut(std::string& text, std::string_view field, size_t width) {
    text.append(field.substr(0, width));
}

// The column reader of the fixed text: characters from..to (1-based), trimmed;
// a text shorter than the column's start reads as empty.
std::string ReadColumn(std::string_view text, size_t from, size_t to) {
    if (text.size() < from) return {};
    return Trim(text.substr(from - 1, to - from + 1));
}

// The name column keeps the name's own leading blanks; only the padding
// after it is dropped.
std::string ReadNameColumn(std::string_view text) {
    std::string_view name = text.substr(0, PaneColumns::NameRead);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return std::string(name);
}

}  // namespace

std::string PaneItemText(const PaneItem& item) {
    using namespace PaneColumns;
    std::string text;
    text.reserve(DescriptionPad + item.description.size());
    AppendCut(text, item.name, NameRead);
    PadTo(text, NameEnd);
    AppendCut(text, TrimView(item.size), SizeRead);
    PadTo(text, SizeEnd);
    AppendCut(text, TrimView(item.date), DateRead);
    PadTo(text, DateEnd);
    AppendCut(text, TrimView(item.rights), RightsRead);
    const std::string_view description = TrimView(item.description);
    if (!description.empty()) {
        PadTo(text, DescriptionPad);
        AppendCut(text, description, DescriptionRead);
    }
    return text;
}

PaneItem ReadPaneItemText(std::string_view text, int kind) {
    PaneItem item;
    item.name = ReadNameColumn(text);
    item.size = ReadColumn(text, 160, 179);
    item.date = ReadColumn(text, 180, 209);
    item.rights = ReadColumn(text, 210, 228);
    item.description = ReadColumn(text, 230, 484);
    item.kind = kind;
    return item;
}

// A listed name is exactly the text after its date: " a" and "a " are names of
// their own on the server, and acting on a trimmed one would miss the entry.
std::string PaneItemRawName(const PaneItem& item) { return item.name; }
std::string PaneItemSize(const PaneItem& item) { return Trim(item.size); }
std::string PaneItemDate(const PaneItem& item) { return Trim(item.date); }
std::string PaneItemRights(const PaneItem& item) { return Trim(item.rights); }
std::string PaneItemDescription(const PaneItem& item) { return Trim(item.description); }

bool IsLinkEntry(const PaneItem& item, int systemType) {
    // Only a line listed as a link ('l') is one: a file or folder may have
    // "->" in its own name and must keep its whole name.
    return systemType != WindowsSystem && !item.rights.empty() && item.rights[0] == 'l';
}

std::string LinkOwnName(std::string_view nameText) {
    // "name -> target": the own name is the text before the arrow and its one
    // blank, blanks of the name itself kept.
    const size_t arrow = nameText.find(" -> ");
    if (arrow != std::string_view::npos) return std::string(nameText.substr(0, arrow));
    const size_t bare = nameText.find("->");
    return Trim(bare == std::string_view::npos ? nameText : nameText.substr(0, bare));
}

std::string PaneItemName(const PaneItem& item, int pane, int systemType) {
    // A local name comes from the file system, where " a" and "a" are two
    // different files: trimming it would act on the wrong one.
    if (pane == LocalPane) return item.name;
    if (pane == RemotePane && IsLinkEntry(item, systemType)) return LinkOwnName(item.name);
    return PaneItemRawName(item);
}

bool IsPlainEntryName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

}  // namespace kiv
