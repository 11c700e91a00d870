// A whole session in the window, by mouse and keys: browse, download, upload
// (also from the desktop), rename, delete, make a folder, select by mask,
// reorder the queue. Against pyftpdlib, through the real main window.
#include "ShellFixture.h"

#include "listings/ListingParser.h"
#include "workspace/PaneColumns.h"
#include "workspace/PaneDrag.h"
#include "workspace/PaneListView.h"
#include "workspace/QueueView.h"

#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QThreadPool>
#include <QToolButton>
#include <QUrl>

#include <cstdio>
#include <fstream>

namespace {

class PanesFixture : public ShellLiveFixture {
protected:
    void SetUp() override
    {
        ShellLiveFixture::SetUp();
        for (const char* name : {"one.bin", "two.bin", "three.bin"})
            kivtest::writeFile(served + "/pub/" + name, std::string(1000, name[0]));
        kivtest::writeFile(served + "/pub/notes.txt", "notes\n");
    }
    engine::Session& s() { return shell->session(); }
    workspace::MainWindow& w() { return shell->window(); }
    workspace::PaneListView& pane(int side) { return w().paneView(side); }

    void connectTo(const std::string& path)
    {
        ASSERT_TRUE(start({QString::fromStdString(address(path))}));
        ASSERT_TRUE(kivtest::waitUntil([&] { return idleConnected(); }, 15000));
    }
    bool idleConnected() { return s().g_Connected && s().g_Status == engine::gsIdle && s().g_StepQueue.empty(); }
    bool waitIdle(int ms = 15000) { return kivtest::waitUntil([&] { return idleConnected(); }, ms); }

    // Clicks the entry of that name (with modifiers), as a user would.
    void click(int side, const std::string& name, Qt::KeyboardModifiers mods = {})
    {
        const int row = pane(side).model().indexOfName(name);
        ASSERT_GE(row, 0) << name;
        const QPoint at(30, (row - pane(side).rowAt(0)) * workspace::PaneListView::RowHeight + 8);
        QTest::mouseClick(pane(side).viewport(), Qt::LeftButton, mods, at);
    }
    void doubleClick(int side, const std::string& name)
    {
        click(side, name);
        const int row = pane(side).model().indexOfName(name);
        const QPoint at(30, (row - pane(side).rowAt(0)) * workspace::PaneListView::RowHeight + 8);
        QTest::mouseDClick(pane(side).viewport(), Qt::LeftButton, {}, at);
    }
    static void typeIntoNextInputBox(const QString& text)
    {
        skins::SkinnedDialog::setNextAnswerHook([text](skins::SkinnedDialog& box) {
            auto* edit = box.findChild<QLineEdit*>("inputEdit");
            ASSERT_NE(edit, nullptr);
            edit->setText(text);
            QTest::keyClick(edit, Qt::Key_Return);
        });
    }
    // Types a folder into the local folder box and presses Enter.
    void enterLocalFolder(const std::string& folder)
    {
        auto* box = w().findChild<QLineEdit*>("localFolderEdit");
        box->setText(QString::fromStdString(folder));
        QTest::keyClick(box, Qt::Key_Return);
    }
    // What the desktop sends when something is dragged over a pane and let go.
    void dropOn(int side, QMimeData* data)
    {
        QWidget* target = pane(side).viewport();
        QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(20, 20), Qt::CopyAction, data, Qt::LeftButton, {});
        QApplication::sendEvent(target, &drop);
        delete data;
    }
};

TEST_F(PanesFixture, BrowseByDoubleClickAndGoUpByBackspace)
{
    connectTo("/");
    ASSERT_GE(s().RemotePane.indexOfName("pub"), 0);
    EXPECT_FALSE(w().findChild<QToolButton*>("upButton")->isEnabled());
    doubleClick(2, "pub");
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().RemotePane.indexOfName("one.bin") >= 0 && idleConnected(); }));
    EXPECT_EQ(s().g_RemoteDir, "/pub");
    EXPECT_GE(w().remoteFolderBox().findText("/pub"), 0);
    EXPECT_TRUE(w().findChild<QToolButton*>("upButton")->isEnabled());
    pane(2).setFocus();
    QTest::keyClick(&pane(2), Qt::Key_Backspace);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().RemotePane.indexOfName("pub") >= 0 && idleConnected(); }));
    EXPECT_EQ(s().g_RemoteDir, "/");
}

TEST_F(PanesFixture, F5DownloadsTheSelectionAndTheLocalPaneShowsIt)
{
    connectTo("/pub/");
    pane(2).setFocus();
    click(2, "one.bin");
    click(2, "two.bin", Qt::ControlModifier);
    EXPECT_EQ(s().RemotePane.selectedCount(), 2);
    EXPECT_EQ(w().activePane(), 2);
    QTest::keyClick(&pane(2), Qt::Key_F5);
    ASSERT_TRUE(kivtest::waitUntil([&] { return fs::exists(local + "/two.bin") && idleConnected(); }));
    EXPECT_EQ(kivtest::readFile(local + "/one.bin"), std::string(1000, 'o'));
    EXPECT_EQ(kivtest::readFile(local + "/two.bin"), std::string(1000, 't'));
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().LocalPane.indexOfName("two.bin") >= 0; }));
}

TEST_F(PanesFixture, UploadByDragFromTheLocalPaneAndByADropFromTheDesktop)
{
    kivtest::writeFile(local + "/up.txt", "from the local pane\n");
    const std::string elsewhere = scratch.file("desktop.bin");
    kivtest::writeFile(elsewhere, std::string(3000, 'd'));
    connectTo("/pub/");
    pane(1).setFocus();
    click(1, "up.txt");
    // Entries of one pane dropped on the other: asked first ("Confirm DragDrop").
    answerNextBoxWith("yesButton");
    dropOn(2, workspace::MakePaneDrag(1, {local + "/up.txt"}));
    ASSERT_TRUE(kivtest::waitUntil([&] { return fs::exists(served + "/pub/up.txt") && waitIdle(); }));
    EXPECT_EQ(kivtest::readFile(served + "/pub/up.txt"), "from the local pane\n");

    auto* uris = new QMimeData;
    uris->setUrls({QUrl::fromLocalFile(QString::fromStdString(elsewhere))});
    dropOn(2, uris);
    ASSERT_TRUE(kivtest::waitUntil([&] { return fs::exists(served + "/pub/desktop.bin") && waitIdle(); }));
    EXPECT_EQ(fs::file_size(served + "/pub/desktop.bin"), 3000u);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().RemotePane.indexOfName("desktop.bin") >= 0; }));

    // A folder or a web address is refused without effect.
    auto* refused = new QMimeData;
    refused->setUrls({QUrl::fromLocalFile(QString::fromStdString(scratch.path())), QUrl("https://example.org/")});
    dropOn(2, refused);
    kivtest::pumpEvents(300);
    EXPECT_TRUE(s().TransferQueue.empty());
    EXPECT_EQ(s().g_Status, engine::gsIdle);
}

TEST_F(PanesFixture, RenameDeleteAndMakeFolderThroughTheBoxes)
{
    connectTo("/pub/");
    pane(2).setFocus();
    click(2, "one.bin");
    typeIntoNextInputBox("renamed.bin");
    QTest::keyClick(&pane(2), Qt::Key_F6);
    ASSERT_TRUE(kivtest::waitUntil([&] { return fs::exists(served + "/pub/renamed.bin") && waitIdle(); }));
    EXPECT_FALSE(fs::exists(served + "/pub/one.bin"));

    ASSERT_TRUE(kivtest::waitUntil([&] { return s().RemotePane.indexOfName("two.bin") >= 0; }));
    click(2, "two.bin");
    answerNextBoxWith("yesButton");
    QTest::keyClick(&pane(2), Qt::Key_Delete);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !fs::exists(served + "/pub/two.bin") && waitIdle(); }));

    typeIntoNextInputBox("made here");
    QTest::keyClick(&pane(2), Qt::Key_F7);
    ASSERT_TRUE(kivtest::waitUntil([&] { return fs::is_directory(served + "/pub/made here") && waitIdle(); }));
}

// A folder too big to read while the window waits is read beside it: the
// pane never shows the folder before it, a folder asked for later wins, and a
// rename in the big folder still selects the renamed entry.
TEST_F(PanesFixture, ABigLocalFolderIsReadBesideTheWindowAndTheLastFolderAskedForWins)
{
    const int count = 30000;
    const std::string big = scratch.file("big"), small = scratch.file("small");
    fs::create_directories(big);
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "/f%05d.dat", i);
        std::ofstream(big + name);
    }
    fs::create_directories(small);
    kivtest::writeFile(small + "/only.txt", "x");
    connectTo("/pub/");

    enterLocalFolder(big);
    enterLocalFolder(small);
    QThreadPool::globalInstance()->waitForDone();
    kivtest::pumpEvents(200);
    EXPECT_EQ(s().g_LocalDir, small);
    ASSERT_EQ(s().LocalPane.count(), 2);
    EXPECT_EQ(s().LocalPane.PaneItemName(1), "only.txt");

    enterLocalFolder(big);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().LocalPane.count() == count + 1; }));
    EXPECT_EQ(s().LocalPane.PaneItemName(0), "..");
    EXPECT_EQ(s().LocalPane.PaneItemName(1), "f00000.dat");
    EXPECT_EQ(s().LocalPane.PaneItemName(count), "f29999.dat");

    pane(1).setFocus();
    s().LocalPane.setSelected(s().LocalPane.indexOfName("f15000.dat"), true);
    typeIntoNextInputBox("zz-renamed.dat");
    QTest::keyClick(&pane(1), Qt::Key_F6);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        const int at = s().LocalPane.indexOfName("zz-renamed.dat");
        return at >= 0 && s().LocalPane.isSelected(at) && s().LocalPane.focused() == at;
    }));
    EXPECT_TRUE(fs::exists(big + "/zz-renamed.dat"));
    EXPECT_EQ(s().LocalPane.selectedCount(), 1);
}

// A listing too big to parse while the window waits is parsed beside it and
// shown sorted; a session closed meanwhile never gets it.
TEST_F(PanesFixture, ABigRemoteFolderIsParsedBesideTheWindow)
{
    const int count = 20000;
    fs::create_directories(served + "/many");
    for (int i = count - 1; i >= 0; --i) {
        char name[16];
        std::snprintf(name, sizeof name, "/r%05d.dat", i);
        std::ofstream(served + "/many" + name);
    }
    connectTo("/many/");
    ASSERT_EQ(s().RemotePane.count(), count);  // the server lists no ".."
    EXPECT_EQ(s().RemotePane.PaneItemName(0), "r00000.dat");
    EXPECT_EQ(s().RemotePane.PaneItemName(count - 1), "r19999.dat");
    EXPECT_GT(s().RemoteNameWidth, 70);

    // Listed again, from the server, and the session closed while the
    // complete listing is parsed: the parse in flight is dropped.
    s().SetParsePatience(std::chrono::milliseconds(0));
    pane(2).setFocus();
    QTest::keyClick(&pane(2), Qt::Key_R, Qt::ControlModifier);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_Status == engine::gsList && s().ListingEnded(); }));
    s().ResetSession();  // what a dropped connection leads to
    QThreadPool::globalInstance()->waitForDone();
    kivtest::pumpEvents(200);
    EXPECT_FALSE(s().g_Connected);
    EXPECT_EQ(s().RemotePane.count(), 0);
}

TEST_F(PanesFixture, SelectByMaskAndInvert)
{
    connectTo("/pub/");
    pane(2).setFocus();
    typeIntoNextInputBox("*.bin");
    QTest::keyClick(&pane(2), Qt::Key_Plus);
    // big, one, two, three are .bin; the focused entry always stays selected.
    const int focused = s().RemotePane.focused();
    const int expected = 4 + (focused >= 0 && s().RemotePane.PaneItemName(focused).find(".bin") == std::string::npos);
    EXPECT_EQ(s().RemotePane.selectedCount(), expected);
    EXPECT_EQ(shell->prefs().LastRemoteMask, "*.bin");
    QTest::keyClick(&pane(2), Qt::Key_Asterisk);
    EXPECT_TRUE(s().RemotePane.isSelected(s().RemotePane.indexOfName("notes.txt")));
    EXPECT_FALSE(s().RemotePane.isSelected(s().RemotePane.indexOfName("one.bin")));
}

// A plain click inside a multi-selection selects the clicked entry alone (on
// release, so that the whole selection can still be dragged); F5 then takes
// that one file.
TEST_F(PanesFixture, AClickInsideTheSelectionSelectsThatEntryAlone)
{
    connectTo("/pub/");
    pane(2).setFocus();
    click(2, "one.bin");
    click(2, "two.bin", Qt::ControlModifier);
    click(2, "three.bin", Qt::ControlModifier);
    ASSERT_EQ(s().RemotePane.selectedCount(), 3);
    const int row = pane(2).model().indexOfName("two.bin");
    const QPoint at(30, (row - pane(2).rowAt(0)) * workspace::PaneListView::RowHeight + 8);
    QTest::mousePress(pane(2).viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(s().RemotePane.selectedCount(), 3) << "a press may start a drag of all three";
    QTest::mouseRelease(pane(2).viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(s().RemotePane.selectedCount(), 1);
    EXPECT_TRUE(s().RemotePane.isSelected(row));
    QTest::keyClick(&pane(2), Qt::Key_F5);
    ASSERT_TRUE(kivtest::waitUntil([&] { return fs::exists(local + "/two.bin") && idleConnected(); }));
    EXPECT_FALSE(fs::exists(local + "/one.bin"));
    EXPECT_FALSE(fs::exists(local + "/three.bin"));
}

// A folder typed into the remote folder box is entered on Enter (either
// key), whether or not the box has seen it; a refused one is said in the log
// and the box shows the folder the session is in.
TEST_F(PanesFixture, AFolderTypedIntoTheRemoteBoxIsEntered)
{
    fs::create_directories(served + "/pub/inner");
    connectTo("/");
    QLineEdit* edit = w().remoteFolderBox().lineEdit();
    ASSERT_NE(edit, nullptr);
    for (const auto& [typed, key] : {std::pair{"/pub/inner", Qt::Key_Return}, std::pair{"/pub", Qt::Key_Enter},
                                     std::pair{"/", Qt::Key_Return}}) {
        SCOPED_TRACE(typed);
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromLatin1(typed));
        QTest::keyClick(edit, key);
        ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_RemoteDir == typed && idleConnected(); }));
        EXPECT_TRUE(logHas(std::string("CWD ") + typed));
        EXPECT_EQ(edit->text().toStdString(), typed);
    }
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("/missing"));
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(kivtest::waitUntil([&] { return logHas("Error : Cannot change to the folder /missing: 550") && idleConnected(); }));
    EXPECT_EQ(s().g_RemoteDir, "/");
    EXPECT_EQ(edit->text().toStdString(), "/");
}

// Ctrl+A: a text field's own select-all; during a transfer the abort, from
// either pane; otherwise the attributes. The Menu key and Shift+F10 open the
// pane's menu.
TEST_F(PanesFixture, KeysOfTheFieldsComeFirstAndCtrlAAbortsATransfer)
{
    connectTo("/pub/");
    auto* localBox = w().findChild<QLineEdit*>("localFolderEdit");
    localBox->setFocus();
    localBox->deselect();
    QTest::keyClick(localBox, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(localBox->selectedText(), localBox->text());
    EXPECT_FALSE(localBox->text().isEmpty());

    for (const auto& [key, mods] : {std::pair{Qt::Key_Menu, Qt::KeyboardModifiers()},
                                    std::pair{Qt::Key_F10, Qt::KeyboardModifiers(Qt::ShiftModifier)}}) {
        pane(2).setFocus();
        click(2, "one.bin");
        QMenu* popup = w().findChild<QMenu*>("RemotePopUp");
        ASSERT_NE(popup, nullptr);
        QTest::keyClick(&pane(2), key, mods);
        EXPECT_TRUE(kivtest::waitUntil([&] { return popup->isVisible(); }, 2000)) << key;
        popup->hide();
        EXPECT_TRUE(s().g_Connected) << "Shift+F10 is not F10 (Disconnect)";
    }

    pane(2).setFocus();
    click(2, "big.bin");
    QTest::keyClick(&pane(2), Qt::Key_F5);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_Status == engine::gsDownload; }));
    // The local pane active: Ctrl+A stops the download.
    w().activateWindow();
    ASSERT_TRUE(kivtest::waitUntil([&] { return w().isActiveWindow(); }, 2000));
    pane(1).setFocus();
    w().setActivePane(1);
    ASSERT_EQ(w().activePane(), 1);
    bool attributesShown = false;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        attributesShown = true;
        box.done(0);
    });
    QTest::keyClick(&pane(1), Qt::Key_A, Qt::ControlModifier);
    EXPECT_TRUE(waitIdle());
    EXPECT_FALSE(attributesShown);
    skins::SkinnedDialog::setNextAnswerHook(nullptr);
    EXPECT_LT(fs::file_size(local + "/big.bin"), 4u * 1024 * 1024);
}

// An entry renamed to the end of a long listing is scrolled into view and
// selected.
TEST_F(PanesFixture, ARenamedEntryIsScrolledIntoViewAndSelected)
{
    for (int i = 0; i < 80; ++i)
        kivtest::writeFile(served + "/pub/file" + std::to_string(100 + i) + ".txt", "x");
    connectTo("/pub/");
    pane(2).setFocus();
    click(2, "big.bin");
    typeIntoNextInputBox("zzz-renamed.bin");
    QTest::keyClick(&pane(2), Qt::Key_F6);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().RemotePane.indexOfName("zzz-renamed.bin") >= 0 && waitIdle(); }));
    const int row = s().RemotePane.indexOfName("zzz-renamed.bin");
    EXPECT_EQ(row, s().RemotePane.count() - 1);
    EXPECT_EQ(s().RemotePane.selectedCount(), 1);
    EXPECT_TRUE(s().RemotePane.isSelected(row));
    const int first = pane(2).rowAt(0);
    const int rowsShown = pane(2).viewport()->height() / workspace::PaneListView::RowHeight;
    EXPECT_GE(row, first);
    EXPECT_LT(row, first + rowsShown) << "scrolled into view";
}

TEST_F(PanesFixture, TheQueueIsReorderedWhileTheHeadRuns)
{
    connectTo("/pub/");
    pane(2).setFocus();
    click(2, "big.bin");
    for (const char* name : {"one.bin", "two.bin", "three.bin"})
        click(2, name, Qt::ControlModifier);
    QTest::keyClick(&pane(2), Qt::Key_F5);
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_Status == engine::gsDownload; }));
    ASSERT_EQ(s().TransferQueue.size(), 4u);
    ASSERT_EQ(s().TransferQueue[0].remoteName, "big.bin");
    workspace::QueueListView& q = w().queueList();
    EXPECT_TRUE(q.isVisible());
    const auto nameAt = [&](int i) { return s().TransferQueue[static_cast<std::size_t>(i)].remoteName; };
    const int last = 3;
    const std::string lastName = nameAt(last);
    q.selectionModel()->select(q.model()->index(last, 0), QItemSelectionModel::ClearAndSelect);
    EXPECT_TRUE(q.run(workspace::QueueListView::QueueCommand::Top));
    EXPECT_EQ(nameAt(0), "big.bin");
    EXPECT_EQ(nameAt(1), lastName);
    // The head is never removed; Delete on the queue list drops the others.
    q.selectionModel()->select(q.model()->index(0, 0), QItemSelectionModel::ClearAndSelect);
    q.preparePopup();
    EXPECT_FALSE(q.popup().findChild<QAction*>("mnu_q_delete")->isEnabled());
    q.selectionModel()->select(q.model()->index(2, 0), QItemSelectionModel::ClearAndSelect);
    q.setFocus();
    QTest::keyClick(&q, Qt::Key_Delete);
    EXPECT_EQ(s().TransferQueue.size(), 3u);
    EXPECT_EQ(nameAt(0), "big.bin");
    s().mnu_AbortClick();
}

}  // namespace

namespace {

// The remote list painted from a listing of two lines: a folder, which sorts
// first, and the file under test in the row below it.
class HostilePainting : public ShellFixture {
protected:
    QImage paint(const std::string& name, const std::string& size)
    {
        engine::Session& s = shell->session();
        const std::vector<std::string> lines = {
            "drwxr-xr-x   1 user group 10 Jan  1  2020 a-folder",
            "-rw-r--r--   1 user group " + size + " Jan  1  2020 " + name,
        };
        kiv::FillRemotePane(s.RemotePane, lines, kiv::UnixSystem, {}, [](const std::string&) { return 0; });
        s.RemoteNameWidth = 150;  // the same columns for every picture
        shell->window().paneChanged(2);
        return shell->window().paneView(2).viewport()->grab().toImage();
    }
    // Where the name may paint in a row of the list as it is now.
    int nameEnd()
    {
        workspace::PaneListView& view = shell->window().paneView(2);
        workspace::PaneColumnsInput in;
        in.remotePane = true;
        in.nameWidth = 150;
        in.listWidth = view.viewport()->width();
        const workspace::PaneColumnsLayout c = workspace::LayOutPaneColumns(in);
        return c.size.shown ? c.size.x - 80 : in.listWidth;
    }
    static bool sameArea(const QImage& a, const QImage& b, const QRect& area)
    {
        return a.copy(area) == b.copy(area);
    }
};

// Names and sizes a hostile server may list stay in their own row and
// column: nothing they paint reaches the rows around them, the columns after
// the name or the name before the size.
TEST_F(HostilePainting, HostileFieldsStayInTheirRowAndColumn)
{
    ASSERT_TRUE(start({}));
    shell->window().resize(900, 500);
    kivtest::pumpEvents(50);
    const int row = workspace::PaneListView::RowHeight;
    struct Case {
        const char* what;
        std::string name, size;  // the hostile entry
        bool hostileName;        // else the size is
    };
    const Case cases[] = {
        {"a 300-character name", std::string(300, 'W'), "10", true},
        {"control characters", "a\tb\x1b[31mc\x7f\x01", "10", true},
        {"separators and parent steps", "../../x/../../etc/passwd\\..\\boot.ini", "10", true},
        {"bytes that are no UTF-8", "\xff\xfe\x80name\xc3", "10", true},
        {"right-to-left marks", "\xe2\x80\xaegnp.exe", "10", true},
        {"a 300-digit size", "plain", std::string(300, '9'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage hostile = paint(c.name, c.size);
        const QImage plain = paint(c.hostileName ? "plain" : c.name, c.hostileName ? c.size : "10");
        const int w = hostile.width(), end = nameEnd();
        ASSERT_GT(end, 40);
        EXPECT_TRUE(sameArea(hostile, plain, QRect(0, 0, w, row))) << "into the row before";
        EXPECT_TRUE(sameArea(hostile, plain, QRect(0, 2 * row, w, hostile.height() - 2 * row))) << "into the rows after";
        if (c.hostileName)
            EXPECT_TRUE(sameArea(hostile, plain, QRect(end, row, w - end, row))) << "into the columns";
        else
            EXPECT_TRUE(sameArea(hostile, plain, QRect(0, row, end, row))) << "into the name";
    }
}

}  // namespace
