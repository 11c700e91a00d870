// The log list: colours and shown text by line kind and reply code, and the
// batching that keeps a flood of lines from stalling the window.
#include "workspace/LogLines.h"
#include "workspace/LogView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

using workspace::LogColor;

TEST(LogLines, KindAndReplyCodeChooseTheColour)
{
    struct Case {
        const char* line;
        LogColor color;
        const char* shown;
    };
    const Case cases[] = {
        {"Status : 550 No such file", LogColor::Fatal, "550 No such file"},
        {"Status : 220 Welcome", LogColor::Message, "220 Welcome"},
        {"Status : 226 Transfer complete", LogColor::Success, "226 Transfer complete"},
        {"Status : 150 Opening", LogColor::Status, "150 Opening"},
        {"Status : 331 Password required", LogColor::Status, "331 Password required"},
        {"Status : 421 Closing", LogColor::Error, "421 Closing"},
        {"Status : 221 Bye", LogColor::Success, "221 Bye"},
        {"Status : Connected.", LogColor::Other, "Connected."},
        {"Status : 05 not a reply", LogColor::Other, "05 not a reply"},
        // Codes 60 to 99 belong to no reply class.
        {"Status : 599 last of five", LogColor::Fatal, "599 last of five"},
        {"Status : 600 first past", LogColor::Other, "600 first past"},
        {"Status : 999 top", LogColor::Other, "999 top"},
        {"Command : RETR a", LogColor::Command, "RETR a"},
        {"Success : done", LogColor::Success, "done"},
        {"Error : Could not", LogColor::Error, "Could not"},
        {"Fatal : Lost", LogColor::Fatal, "Lost"},
        {"Something else", LogColor::Other, "Something else"},
        {"Status :", LogColor::Other, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const workspace::LogLineLook look = workspace::LookOfLogLine(c.line);
        EXPECT_EQ(look.color, c.color);
        EXPECT_EQ(look.text, c.shown);
    }
}

TEST(LogListView, AFloodOfLinesKeepsTheNewestWithinTheLimitAndShowsThemInOneBatch)
{
    workspace::LogListView view;
    view.resize(400, 200);
    view.show();
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < 100000; ++i)
        view.appendLine("Status : 150 line " + std::to_string(i));
    // Nothing is shown line by line: the rows arrive with the next tick.
    EXPECT_EQ(view.logModel().rowCount(), 0);
    view.flushNow();
    EXPECT_LT(t.elapsed(), 2000);
    const auto& m = view.logModel();
    ASSERT_GT(m.rowCount(), 0);
    EXPECT_LE(m.rowCount(), 400);
    EXPECT_EQ(m.line(m.rowCount() - 1), "Status : 150 line 99999");
    // The list sheds its oldest 50 at a time, as the engine's own list does.
    for (int i = 0; i < 60; ++i)
        view.appendLine("Status : more " + std::to_string(i));
    view.flushNow();
    EXPECT_LE(m.rowCount(), 400);
    EXPECT_EQ(m.line(m.rowCount() - 1), "Status : more 59");
}

// Whatever its height, and after it grows or shrinks, the list that follows
// the session shows its newest line whole at the bottom.
TEST(LogListView, TheNewestLineShowsWholeAtTheBottomAfterEveryResize)
{
    workspace::LogListView view;
    view.resize(400, 200);
    view.show();
    for (int i = 0; i < 100; ++i)
        view.appendLine("Status : 150 line " + std::to_string(i));
    view.flushNow();
    const QModelIndex newest = view.model()->index(view.model()->rowCount() - 1, 0);
    for (const int height : {200, 433, 97, 301, 150}) {
        SCOPED_TRACE(height);
        view.resize(400, height);
        QApplication::processEvents();
        const QRect row = view.visualRect(newest);
        EXPECT_TRUE(view.viewport()->rect().contains(row)) << "row " << row.top() << ".." << row.bottom()
                                                           << " in a viewport of " << view.viewport()->height();
    }
}

}  // namespace
