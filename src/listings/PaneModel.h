#pragma once
// The model behind one file pane: its entries with their kinds, the multiple
// selection, the focused entry and the sort settings. Widgets draw it; the
// engine and the commands read and change it.
#include "listings/PaneItem.h"

#include <functional>
#include <string>
#include <vector>

namespace kiv {

enum class SortKey : int { ByName = 1, ByExtension = 2, BySize = 3 };
enum class SortDirection : int { Ascending = 0, Descending = 1 };

struct SortSettings {
    SortKey key = SortKey::ByName;
    SortDirection direction = SortDirection::Ascending;
    // From the stored values of "Local sort"/"Remote sort" and the directions;
    // an unknown key value sorts by name.
    static SortSettings FromStored(int sortKey, int sortDirection);
};

// The order of two entries under the given settings: negative when a comes
// first, positive when b comes first, 0 when neither.
int ComparePaneItems(const PaneItem& a, const PaneItem& b, const SortSettings& sort);

class PaneModel {
public:
    explicit PaneModel(int pane) : pane_(pane) {}

    int pane() const { return pane_; }

    // Listing style the entries were read in; decides how links are named.
    int systemType() const { return systemType_; }
    void setSystemType(int systemType) { systemType_ = systemType; }

    SortSettings sort;

    // Entries.
    int count() const { return static_cast<int>(items_.size()); }
    bool empty() const { return items_.empty(); }
    const std::vector<PaneItem>& items() const { return items_; }
    const PaneItem* item(int index) const;
    void clear();
    // Appends an entry; kind 1 is replaced by FileKindOf of the name.
    void AddPaneItem(int kind, std::string name, std::string size, std::string date,
                     std::string rights);
    void append(PaneItem item);
    // Replaces all entries (selection and focus are cleared).
    void assign(std::vector<PaneItem> items);
    void removeAt(int index);
    // Index of the first entry whose PaneItemName equals the name, or -1.
    int indexOfName(std::string_view name) const;
    // Adds a description to an entry (a second one follows the first directly).
    void appendDescription(int index, std::string_view description);

    // Column readers by index: empty for an index outside the list.
    std::string PaneItemName(int index) const;
    std::string PaneItemRawName(int index) const;
    std::string PaneItemSize(int index) const;
    std::string PaneItemDate(int index) const;
    std::string PaneItemRights(int index) const;
    std::string PaneItemDescription(int index) const;
    std::string PaneItemText(int index) const;
    int PaneItemKind(int index) const;  // -1 outside the list
    // A remote entry listed as a link; the list draws the link mark over its icon.
    bool isLink(int index) const;

    // Selection and focus.
    bool isSelected(int index) const;
    void setSelected(int index, bool selected);
    void clearSelection();
    std::vector<int> selectedIndexes() const;
    int selectedCount() const;
    int focused() const { return focused_; }
    void setFocused(int index);

    // Select (or deselect) every entry except ".." whose lower-cased name
    // matches the lower-cased mask list; the focused entry stays selected.
    void selectByMask(std::string_view masks, bool select);
    // Flips the selection of every entry except "..", the focused one stays selected.
    void invertSelection();

    // Sorts by the pane's sort settings. The selection is not kept.
    void SortPane();

private:
    bool isDotDot(int index) const;
    void reselectFocused();

    int pane_;
    int systemType_ = UnixSystem;
    std::vector<PaneItem> items_;
    std::vector<char> selected_;
    int focused_ = -1;
};

// Widest entry name in pixels as measured by the caller's text-width function
// (the list's font), at least 70, plus 30.
using TextWidthFunction = std::function<int(const std::string&)>;
int RemoteNameWidth(const PaneModel& pane, const TextWidthFunction& textWidth);

}  // namespace kiv
