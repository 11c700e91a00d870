// Which commands each state enables, the order that decides a shared key, and
// what a drop onto a pane does.
#include "workspace/CommandRules.h"
#include "workspace/PaneDrag.h"

#include "TestSupport.h"

#include <QMimeData>
#include <QUrl>
#include <gtest/gtest.h>

#include <memory>

namespace {

using workspace::Command;
using C = Command;

// Lists the set bits as names in bit order. Index i of Names must be bit i of the set, so the
// array must follow the Command enumeration order.
std::string names(const workspace::CommandSet& s)
{
    static const char* const Names[] = {
        "Connect", "Disconnect", "Url", "Exit", "Download", "Upload", "Abort", "Refresh", "ViewAsText", "Edit",
        "Delete", "Rename", "Attributes", "MkDir", "Execute", "DirInfo", "SaveDirList", "SiteManager", "Skins",
        "Language", "Filters", "Preferences", "TransferKey"};
    std::string out;
    // Only the 23 named positions are tested; any bits beyond them never appear in the result.
    for (std::size_t i = 0; i < std::size(Names); ++i)
        if (s.test(i))
            out += std::string(out.empty() ? "" : " ") + Names[i];
    return out;
}

TEST(CommandRules, EachRowOfTheStateTable)
{
    // Each Row holds the inputs passed to SwitchedCommandsEnabled in this order, plus the
    // space-separated names that must be enabled exactly.
    struct Row {
        int pane;
        bool connected;
        int status;
        int system;
        const char* enabled;
    };
    // Status numbers are used as given. The rows with system 1 and system 2 differ only in
    // Attributes, and every pane 0 row leaves all file commands off.
    const Row rows[] = {
        {0, false, 0, 1, "Connect Url"},
        {0, true, 0, 1, "Disconnect Url"},
        {0, true, 7, 1, "Disconnect Abort"},
        {1, true, 0, 1, "Disconnect Upload Refresh Edit Delete Rename Attributes MkDir TransferKey Url"},
        {1, true, 5, 1, "Abort Refresh Edit Delete Rename Attributes MkDir"},
        {1, true, 15, 1, "Upload Abort Refresh Edit Delete Rename Attributes MkDir TransferKey"},
        {1, false, 0, 1, "Connect Url Refresh Edit Delete Rename Attributes MkDir"},
        {2, true, 0, 1,
         "Disconnect Download Refresh Edit Delete Rename Attributes MkDir Execute SaveDirList TransferKey Url"},
        // A Windows-style listing has no UNIX rights to change.
        {2, true, 0, 2, "Disconnect Download Refresh Edit Delete Rename MkDir Execute SaveDirList TransferKey Url"},
        // A running download takes more downloads into its queue and can save the listing.
        {2, true, 14, 1, "Download Abort SaveDirList TransferKey"},
        {2, true, 15, 1, "Download Abort TransferKey"},
        {2, true, 9, 1, "Abort"},
        {2, false, 0, 1, "Connect Url"},
    };
    for (const Row& r : rows) {
        // Each failure is labelled with the inputs of its row.
        SCOPED_TRACE(testing::Message() << "pane " << r.pane << " connected " << r.connected << " status " << r.status);
        const auto on = workspace::SwitchedCommandsEnabled({r.pane, r.connected, r.status, r.system});
        // Compare as sets of names, in any order.
        auto sorted = [](std::string s) {
            std::vector<std::string> v;
            // Splits on single spaces: b is found before use, and a = b + 1 skips the space or
            // moves past the end, which ends the loop.
            for (std::size_t a = 0, b; a < s.size(); a = b + 1) {
                b = s.find(' ', a);
                if (b == std::string::npos)
                    b = s.size();
                v.push_back(s.substr(a, b - a));
            }
            std::sort(v.begin(), v.end());
            return v;
        };
        EXPECT_EQ(sorted(names(on)), sorted(r.enabled));
    }
}

TEST(CommandRules, TheFirstEnabledCommandOfASharedKeyRuns)
{
    workspace::CommandSet on;
    on.set(static_cast<std::size_t>(C::Abort));
    // Ctrl+A belongs to both Abort and Attributes; the first enabled one in CommandForKey's order
    // is returned.
    EXPECT_EQ(workspace::CommandForKey(QKeySequence(Qt::CTRL | Qt::Key_A), on), C::Abort);
    on.set(static_cast<std::size_t>(C::Attributes));
    // While something runs (Abort enabled) Ctrl+A stops it, whichever pane is active.
    EXPECT_EQ(workspace::CommandForKey(QKeySequence(Qt::CTRL | Qt::Key_A), on), C::Abort);
    on.reset(static_cast<std::size_t>(C::Abort));
    // With Abort off, the same key falls through to Attributes.
    EXPECT_EQ(workspace::CommandForKey(QKeySequence(Qt::CTRL | Qt::Key_A), on), C::Attributes);
    // When no command for the key is enabled, C::Count is returned to mean no command. F5 maps to
    // TransferKey once that is enabled.
    EXPECT_EQ(workspace::CommandForKey(QKeySequence(Qt::Key_F5), on), C::Count);
    on.set(static_cast<std::size_t>(C::TransferKey));
    EXPECT_EQ(workspace::CommandForKey(QKeySequence(Qt::Key_F5), on), C::TransferKey);
}

TEST(PaneDrops, OneCheckDecidesEveryDrop)
{
    // Real files are needed because file drops are checked against the file system.
    kivtest::ScratchDir dir;
    kivtest::writeFile(dir.file("a.txt"), "a");
    kivtest::writeFile(dir.file("b.bin"), "b");
    using workspace::DropAction;
    auto uris = [](const QList<QUrl>& urls) {
        auto d = std::make_unique<QMimeData>();
        d->setUrls(urls);
        return d;
    };
    const QUrl a = QUrl::fromLocalFile(QString::fromStdString(dir.file("a.txt")));
    const QUrl b = QUrl::fromLocalFile(QString::fromStdString(dir.file("b.bin")));
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(dir.path()));

    // MakePaneDrag records the source pane. A drag from pane 1 dropped on pane 2 uploads the
    // selection, and one from 2 onto 1 downloads it. A drop back onto its own pane does nothing.
    const std::unique_ptr<QMimeData> fromLocal(workspace::MakePaneDrag(1, {dir.file("a.txt")}));
    const std::unique_ptr<QMimeData> fromRemote(workspace::MakePaneDrag(2, {}));
    EXPECT_EQ(workspace::DecideDrop(*fromLocal, 2).action, DropAction::UploadSelection);
    EXPECT_EQ(workspace::DecideDrop(*fromRemote, 1).action, DropAction::DownloadSelection);
    EXPECT_EQ(workspace::DecideDrop(*fromLocal, 1).action, DropAction::None);
    EXPECT_EQ(workspace::DecideDrop(*fromRemote, 2).action, DropAction::None);

    // A list of existing files is uploaded only onto pane 2. Their paths come back as local paths,
    // in drag order.
    const auto files = workspace::DecideDrop(*uris({a, b}), 2);
    EXPECT_EQ(files.action, DropAction::UploadFiles);
    EXPECT_EQ(files.files, (std::vector<std::string>{dir.file("a.txt"), dir.file("b.bin")}));
    // Anything but existing local files refuses the whole drop.
    EXPECT_EQ(workspace::DecideDrop(*uris({a, folder}), 2).action, DropAction::None);
    EXPECT_EQ(workspace::DecideDrop(*uris({QUrl("https://example.org/x")}), 2).action, DropAction::None);
    EXPECT_EQ(workspace::DecideDrop(*uris({QUrl::fromLocalFile("/no/such/file")}), 2).action, DropAction::None);
    EXPECT_EQ(workspace::DecideDrop(*uris({a}), 1).action, DropAction::None);
    // Entries dragged out of another running KivFTP.
    QMimeData other;
    // A pane-drag payload written by hand rather than made by MakePaneDrag is refused on pane 2,
    // even though it sits in the pane-drag format.
    other.setData(workspace::PaneDragFormat, "1 1");
    EXPECT_EQ(workspace::DecideDrop(other, 2).action, DropAction::None);
}

}  // namespace
