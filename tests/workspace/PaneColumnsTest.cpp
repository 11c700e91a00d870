// Where a pane row's columns go: each threshold of the list's width, in both
// panes and both listing styles, and the shift of the described remote pane.
#include "workspace/PaneColumns.h"

#include <gtest/gtest.h>

using namespace workspace;

namespace {

// Absent is the value-initialised place, which every hidden column is expected to equal; End and
// Start give a shown column its x and say which edge of the column that x marks.
constexpr ColumnPlace Absent{};
constexpr ColumnPlace End(int x) { return {true, x, ColumnAnchor::End}; }
constexpr ColumnPlace Start(int x) { return {true, x, ColumnAnchor::Start}; }

// One row holds the label traced on failure, the input, and the whole expected layout.
struct Case {
    const char* what;
    PaneColumnsInput in;
    PaneColumnsLayout out;
};

// Each field is compared on its own, so a failure names the exact column whose place differs under
// the traced label.
void RunCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const PaneColumnsLayout got = LayOutPaneColumns(c.in);
        EXPECT_EQ(got.iconX, c.out.iconX);
        EXPECT_EQ(got.nameX, c.out.nameX);
        EXPECT_EQ(got.size, c.out.size);
        EXPECT_EQ(got.date, c.out.date);
        EXPECT_EQ(got.rights, c.out.rights);
        EXPECT_EQ(got.description, c.out.description);
    }
}

// In these rows the date ends 30 short of the list's width and the size ends 80 before the date,
// so 306 gives 276 and 196. With the size alone, it ends at the width minus 30.
TEST(PaneColumns, LocalPaneThresholds)
{
    // Name column 130 wide: size and date need a list wider than 305, the size alone wider than 210.
    const auto local = [](int w) { return PaneColumnsInput{false, ListingStyle::Unix, 130, w, false, 0}; };
    RunCases({
        {"306: size and date", local(306), {0, 20, End(196), End(276), Absent, Absent}},
        {"305: size only", local(305), {0, 20, End(275), Absent, Absent, Absent}},
        {"211: size only", local(211), {0, 20, End(181), Absent, Absent, Absent}},
        {"210: the name alone", local(210), {0, 20, Absent, Absent, Absent, Absent}},
        {"0 wide", local(0), {0, 20, Absent, Absent, Absent, Absent}},
        // The local pane ignores descriptions, style and the scroll bar.
        {"description flags ignored", {false, ListingStyle::Windows, 130, 306, true, 7},
         {0, 20, End(196), End(276), Absent, Absent}},
    });
}

// With a 100-wide name column, Unix rights start 10 past the date's end. Windows never gets
// rights, and its size ends 100 rather than 80 before the date, so 341 gives 211 and 311.
TEST(PaneColumns, RemotePaneWithoutDescriptionsThresholds)
{
    const auto remote = [](ListingStyle s, int w) { return PaneColumnsInput{true, s, 100, w, false, 3}; };
    const auto U = ListingStyle::Unix;
    const auto Win = ListingStyle::Windows;
    // For Unix, rights need a width above 340, the date above 280 and the size above 180. Windows
    // stops at the date however wide the list grows.
    RunCases({
        {"UNIX 341: size, date, rights", remote(U, 341), {0, 20, End(151), End(231), Start(241), Absent}},
        {"UNIX 340: size and date", remote(U, 340), {0, 20, End(230), End(310), Absent, Absent}},
        {"UNIX 281: size and date", remote(U, 281), {0, 20, End(171), End(251), Absent, Absent}},
        {"UNIX 280: size only", remote(U, 280), {0, 20, End(250), Absent, Absent, Absent}},
        {"UNIX 181: size only", remote(U, 181), {0, 20, End(151), Absent, Absent, Absent}},
        {"UNIX 180: the name alone", remote(U, 180), {0, 20, Absent, Absent, Absent, Absent}},
        {"Windows 341: size and date, no rights", remote(Win, 341), {0, 20, End(211), End(311), Absent, Absent}},
        {"Windows 340: the same", remote(Win, 340), {0, 20, End(210), End(310), Absent, Absent}},
        {"Windows 281: the same", remote(Win, 281), {0, 20, End(151), End(251), Absent, Absent}},
        {"Windows 280: size only", remote(Win, 280), {0, 20, End(250), Absent, Absent, Absent}},
        {"Windows 180: the name alone", remote(Win, 180), {0, 20, Absent, Absent, Absent, Absent}},
    });
}

// Unscrolled places are fixed whatever the width, and rights and descriptions follow the date 10
// and 80 further on. Scrolling moves every x left by the shift, so 3 steps in a 400-wide list take
// the name from 20 to -10.
TEST(PaneColumns, RemotePaneWithDescriptionsFollowsTheNameAndTheScrollBar)
{
    const auto described = [](ListingStyle s, int w, int scroll) {
        return PaneColumnsInput{true, s, 100, w, true, scroll};
    };
    const auto U = ListingStyle::Unix;
    const auto Win = ListingStyle::Windows;
    RunCases({
        // Every column is shown, however narrow the list.
        {"UNIX, not scrolled", described(U, 50, 0), {0, 20, End(280), End(360), Start(370), Start(440)}},
        {"UNIX, scrolled 3 in a wide list", described(U, 400, 3),
         {-30, -10, End(250), End(330), Start(340), Start(410)}},
        {"UNIX, scrolled 3 in a list of 199: 15 a step", described(U, 199, 3),
         {-45, -25, End(235), End(315), Start(325), Start(395)}},
        {"UNIX, 200 wide is 10 a step", described(U, 200, 1), {-10, 10, End(270), End(350), Start(360), Start(430)}},
        {"Windows, not scrolled", described(Win, 400, 0), {0, 20, End(280), End(380), Absent, Start(390)}},
        {"Windows, scrolled 2", described(Win, 400, 2), {-20, 0, End(260), End(360), Absent, Start(370)}},
    });
    // The shift is the step count times 15 below 200 wide and times 10 from 200 up, so 4 steps
    // give 60 at 199 and 40 at 200. Zero steps give zero at any width.
    EXPECT_EQ(DescriptionShift(4, 199), 60);
    EXPECT_EQ(DescriptionShift(4, 200), 40);
    EXPECT_EQ(DescriptionShift(0, 10), 0);
}

}  // namespace
