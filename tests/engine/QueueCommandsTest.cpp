// The transfer queue's pop-up: which items it enables, and what each command
// does to the queue and its selection. Queues are written as letters, H being
// the head (the running transfer); selections as one mark per item ('x' selected).
#include "engine/QueueCommands.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {

std::vector<QueueItem> QueueOf(const std::string& letters)
{
    std::vector<QueueItem> queue;
    for (char c : letters)
        queue.push_back({std::string(1, c), c == 'H' ? qkDownloadRunning : qkDownloadWaiting, false,
                         "/local/" + std::string(1, c)});
    return queue;
}

std::string LettersOf(const std::vector<QueueItem>& queue)
{
    std::string letters;
    for (const QueueItem& item : queue)
        letters += item.remoteName;
    return letters;
}

QueueSelection SelectionOf(const std::string& marks)
{
    QueueSelection selection;
    for (char c : marks)
        selection.push_back(c == 'x');
    return selection;
}

std::string MarksOf(const QueueSelection& selection)
{
    std::string marks;
    for (bool s : selection)
        marks += s ? 'x' : '.';
    return marks;
}

enum class Command { Top, Up, Down, Bottom, Delete };

const char* NameOf(Command c)
{
    switch (c) {
    case Command::Top: return "top";
    case Command::Up: return "up";
    case Command::Down: return "down";
    case Command::Bottom: return "bottom";
    case Command::Delete: return "delete";
    }
    return "?";
}

bool RunCommand(Command c, std::vector<QueueItem>& queue, QueueSelection& selection)
{
    switch (c) {
    case Command::Top: return MoveQueueItemsToTop(queue, selection);
    case Command::Up: return MoveQueueItemsUp(queue, selection);
    case Command::Down: return MoveQueueItemsDown(queue, selection);
    case Command::Bottom: return MoveQueueItemsToBottom(queue, selection);
    case Command::Delete: return DeleteQueueItems(queue, selection) > 0;
    }
    return false;
}

TEST(QueueCommands, MoveAndDeleteTable)
{
    using C = Command;
    struct Case {
        const char* queue;
        const char* selected;
        Command command;
        const char* after;
        const char* selectedAfter;  // moved items lose their mark, others keep it
    };
    const Case cases[] = {
        // Selected items go right behind the head, in their own order.
        {"HABC", "..xx", C::Top, "HBCA", "...."},
        {"HABC", ".x..", C::Top, "HABC", ".x.."},    // already there
        {"HABC", ".x.x", C::Top, "HACB", ".x.."},    // A stays first, C follows it
        {"HABCD", "...xx", C::Top, "HCDAB", "....."},
        {"HABC", "x...", C::Top, "HABC", "x..."},    // the head never moves
        {"HABC", "xxxx", C::Top, "HABC", "xxxx"},
        {"HABC", "....", C::Top, "HABC", "...."},
        // Up: each selected item swaps with the one before it, never with the head.
        {"HABC", ".x..", C::Up, "HABC", ".x.."},
        {"HABC", "..x.", C::Up, "HBAC", "...."},
        {"HABC", "...x", C::Up, "HACB", "...."},
        {"HABCD", "..x.x", C::Up, "HBADC", "....."},
        {"HABC", ".xx.", C::Up, "HABC", ".xx."},     // B does not jump over selected A
        {"HABCD", "..xx.", C::Up, "HBCAD", "....."},  // a block moves as one
        {"HABC", "x...", C::Up, "HABC", "x..."},
        // Down: each selected item swaps with the one after it.
        {"HABC", ".x..", C::Down, "HBAC", "...."},
        {"HABC", "...x", C::Down, "HABC", "...x"},   // already last
        {"HABC", "..xx", C::Down, "HABC", "..xx"},   // B does not jump over selected C
        {"HABCD", ".xx..", C::Down, "HCABD", "....."},
        {"HABC", "x...", C::Down, "HABC", "x..."},   // the head stays
        // Bottom: selected items go to the end, in their own order.
        {"HABC", ".x..", C::Bottom, "HBCA", "...."},
        {"HABC", ".x.x", C::Bottom, "HBAC", "...x"},  // C stays last, A goes before it
        {"HABCD", ".xx..", C::Bottom, "HCDAB", "....."},
        {"HABC", "xx..", C::Bottom, "HBCA", "x..."},
        // Moves need three items.
        {"HA", ".x", C::Top, "HA", ".x"},
        {"HA", ".x", C::Up, "HA", ".x"},
        {"HA", ".x", C::Down, "HA", ".x"},
        {"HA", ".x", C::Bottom, "HA", ".x"},
        {"H", "x", C::Bottom, "H", "x"},
        {"", "", C::Top, "", ""},
        // Delete: every selected item behind the head.
        {"HA", ".x", C::Delete, "H", "."},
        {"HABC", "x.x.", C::Delete, "HAC", "x.."},
        {"HABC", "xxxx", C::Delete, "H", "x"},
        {"H", "x", C::Delete, "H", "x"},
        {"HABC", "....", C::Delete, "HABC", "...."},
        {"", "", C::Delete, "", ""},
        // A selection shorter than the queue: the missing marks are "not selected".
        {"HABC", ".x", C::Down, "HBAC", "...."},
        {"HABC", "..x", C::Delete, "HAC", "..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(NameOf(c.command)) + " " + c.queue + " " + c.selected);
        std::vector<QueueItem> queue = QueueOf(c.queue);
        QueueSelection selection = SelectionOf(c.selected);
        const bool changed = RunCommand(c.command, queue, selection);
        EXPECT_EQ(LettersOf(queue), c.after);
        EXPECT_EQ(MarksOf(selection), c.selectedAfter);
        EXPECT_EQ(changed, std::string(c.queue) != c.after);
        // Items travel whole: the local path still belongs to its remote name.
        for (const QueueItem& item : queue)
            EXPECT_EQ(item.localPath, "/local/" + item.remoteName);
    }
}

TEST(QueueCommands, PopUpEnabling)
{
    struct Case {
        const char* what;
        const char* selected;  // one mark per item: N is its length
        QueueMenuState state;
    };
    //                 top    up     down   bottom delete copyL  copyR
    const QueueMenuState none{};
    const QueueMenuState all{true, true, true, true, true, true, true};
    const QueueMenuState many{true, true, true, true, true, false, false};
    const QueueMenuState oneOfTwo{false, false, false, false, true, true, true};
    const Case cases[] = {
        {"nothing selected", "....", none},
        {"empty queue", "", none},
        {"one item behind the head", ".x..", all},
        {"two selected", ".xx.", many},
        {"only the head: no delete", "x...", {true, true, true, true, false, true, true}},
        {"head and another: delete the other", "xx..", many},
        {"two items: no moves", ".x", oneOfTwo},
        {"two items, both selected", "xx", {false, false, false, false, true, false, false}},
        {"the head alone", "x", {false, false, false, false, false, true, true}},
        {"three items is enough to move", "..x", all},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string marks = c.selected;
        EXPECT_EQ(QueueMenuEnabling(SelectionOf(marks), marks.size()), c.state);
    }
    // Marks beyond the queue's end do not count.
    EXPECT_EQ(QueueMenuEnabling(SelectionOf(".x"), 1), none);
}

TEST(QueueCommands, CopyGivesTheFocusedItemsWholeNames)
{
    std::vector<QueueItem> queue = QueueOf("HAB");
    queue[2].remoteName = std::string(150, 'r') + " with blanks ";
    queue[2].localPath = "/home/user/" + std::string(300, 'p');
    EXPECT_EQ(QueueNameToCopy(queue, SelectionOf("..x"), 2, QueueNamePart::RemoteName), queue[2].remoteName);
    EXPECT_EQ(QueueNameToCopy(queue, SelectionOf("..x"), 2, QueueNamePart::LocalName), queue[2].localPath);
    // The focused item is copied even when another one is the selected one.
    EXPECT_EQ(QueueNameToCopy(queue, SelectionOf(".x."), 0, QueueNamePart::LocalName), "/local/H");
    EXPECT_EQ(QueueNameToCopy(queue, SelectionOf(".xx"), 2, QueueNamePart::LocalName), std::nullopt);
    EXPECT_EQ(QueueNameToCopy(queue, SelectionOf("..."), 2, QueueNamePart::LocalName), std::nullopt);
    EXPECT_EQ(QueueNameToCopy(queue, SelectionOf("..x"), -1, QueueNamePart::LocalName), std::nullopt);
    EXPECT_EQ(QueueNameToCopy(queue, SelectionOf("..x"), 3, QueueNamePart::LocalName), std::nullopt);
    EXPECT_EQ(QueueNameToCopy({}, {}, 0, QueueNamePart::LocalName), std::nullopt);
}

}  // namespace
