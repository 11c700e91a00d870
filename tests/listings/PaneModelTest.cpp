#include "listings/PaneModel.h"

#include <gtest/gtest.h>

using namespace kiv;

namespace {

struct Entry {
    const char* name;
    const char* size;
    int kind;
};

PaneModel paneOf(std::initializer_list<Entry> entries, SortSettings sort) {
    PaneModel pane(RemotePane);
    for (const Entry& e : entries) pane.AddPaneItem(e.kind, e.name, e.size, "Jan  5 10:15", "-rw-r--r--");
    pane.sort = sort;
    return pane;
}

std::vector<std::string> names(const PaneModel& pane) {
    std::vector<std::string> out;
    for (int i = 0; i < pane.count(); ++i) out.push_back(pane.PaneItemRawName(i));
    return out;
}

const std::initializer_list<Entry> kMixed = {
    {"b.txt", "10", 1}, {"a.zip", "10", 1}, {"Zed", "4096", 0}, {"..", "4096", 0},
    {"huge.iso", "3000000000", 1}, {"c", "7", 1}, {"odd", "?", 1}, {"alpha", "4096", 0},
};

TEST(ListingPane, SortPaneOrders) {
    using K = SortKey;
    using D = SortDirection;
    struct Row {
        const char* what;
        SortSettings sort;
        std::vector<std::string> order;
    } rows[] = {
        {"by name", {K::ByName, D::Ascending},
         {"..", "Zed", "alpha", "a.zip", "b.txt", "c", "huge.iso", "odd"}},
        {"by name, descending: .. and folders stay on top", {K::ByName, D::Descending},
         {"..", "alpha", "Zed", "odd", "huge.iso", "c", "b.txt", "a.zip"}},
        {"by extension: .txt before .zip, none first", {K::ByExtension, D::Ascending},
         {"..", "Zed", "alpha", "c", "odd", "huge.iso", "b.txt", "a.zip"}},
        {"by size: equal sizes by name, sizes beyond 32 bits, no number first", {K::BySize, D::Ascending},
         {"..", "Zed", "alpha", "odd", "c", "a.zip", "b.txt", "huge.iso"}},
        {"by size, descending", {K::BySize, D::Descending},
         {"..", "alpha", "Zed", "huge.iso", "b.txt", "a.zip", "c", "odd"}},
    };
    for (const Row& r : rows) {
        PaneModel pane = paneOf(kMixed, r.sort);
        pane.SortPane();
        EXPECT_EQ(names(pane), r.order) << r.what;
    }
    EXPECT_EQ(SortSettings::FromStored(9, 0).key, SortKey::ByName);  // unknown key
    EXPECT_EQ(SortSettings::FromStored(3, 1).direction, SortDirection::Descending);
}

TEST(ListingPane, SelectionByMaskInvertAndSort) {
    PaneModel pane = paneOf({{"..", "0", 0}, {"a.txt", "1", 1}, {"b.TXT", "1", 1}, {"c.zip", "1", 1}}, {});
    pane.setFocused(3);
    pane.selectByMask("*.txt", true);
    EXPECT_EQ(pane.selectedIndexes(), (std::vector<int>{1, 2, 3}));  // focused one stays selected
    pane.selectByMask("*", false);
    EXPECT_EQ(pane.selectedIndexes(), (std::vector<int>{3}));
    pane.invertSelection();
    EXPECT_EQ(pane.selectedIndexes(), (std::vector<int>{1, 2, 3}));  // ".." never, focus kept
    pane.SortPane();
    EXPECT_EQ(pane.selectedCount(), 0);
    pane.removeAt(3);
    EXPECT_EQ(pane.focused(), 2);
    EXPECT_EQ(pane.PaneItemName(7), "");
    EXPECT_EQ(pane.PaneItemKind(-1), -1);
}

TEST(ListingPane, AddPaneItemClassifiesFilesOnly) {
    PaneModel pane(LocalPane);
    pane.AddPaneItem(1, "setup.EXE", "1", "05.03.01 09:07", "32");
    pane.AddPaneItem(0, "docs.txt", "0", "05.03.01 09:07", "16");
    pane.AddPaneItem(5, "plain", "0", "?", "----------");
    EXPECT_EQ(pane.PaneItemKind(0), 7);
    EXPECT_EQ(pane.PaneItemKind(1), 0);
    EXPECT_EQ(pane.PaneItemKind(2), 5);
    pane.appendDescription(0, "Installer");
    pane.appendDescription(0, " v2");
    EXPECT_EQ(pane.PaneItemDescription(0), "Installer v2");
    EXPECT_EQ(pane.indexOfName("plain"), 2);
}

}  // namespace

TEST(ListingPane, OnlyARemoteUnixLineListedWithLIsALink) {
    const struct {
        int pane;
        int systemType;
        const char* rights;
        const char* name;
        bool link;
    } cases[] = {
        {RemotePane, UnixSystem, "lrwxrwxrwx", "pub -> /pub", true},
        {RemotePane, UnixSystem, "lrwxrwxrwx", "bare", true},           // no target shown: still a link
        {RemotePane, UnixSystem, "drwxr-xr-x", "a -> b", false},        // a folder with an arrow in its name
        {RemotePane, UnixSystem, "-rw-r--r--", "x -> y.txt", false},
        {RemotePane, WindowsSystem, "lrwxrwxrwx", "pub -> /pub", false},  // Windows listings have no links
        {LocalPane, UnixSystem, "lrwxrwxrwx", "pub -> /pub", false},
    };
    for (const auto& c : cases) {
        PaneModel pane(c.pane);
        pane.setSystemType(c.systemType);
        pane.AddPaneItem(c.rights[0] == 'd' ? 0 : 2, c.name, "4", "Jan  5 10:15", c.rights);
        EXPECT_EQ(pane.isLink(0), c.link) << c.name << " " << c.rights;
        EXPECT_EQ(pane.PaneItemName(0), c.link ? LinkOwnName(c.name) : std::string(c.name)) << c.name;
    }
}
