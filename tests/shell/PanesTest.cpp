// A whole session in the window, by mouse and keys: browse, download, upload
// (also from the desktop), rename, delete, make a folder, select by mask,
// reorder the queue. Against pyftpdlib, through the real main window.
#include "ShellFixture.h"

#include "workspace/PaneDrag.h"
#include "workspace/PaneListView.h"
#include "workspace/QueueView.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QToolButton>
#include <QUrl>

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
