// The workspace's secondary windows in the running program against
// pyftpdlib: descriptions from index files, the permissions dialog in both
// guises, folder information, the viewer, saving the listing, opening a
// downloaded file, and editing a remote file and uploading it back. The
// browser window has tests of its own (BrowserTest.cpp).
#include "ShellFixture.h"

#include "skins/widgets/BoxBody.h"
#include "workspace/AttributesDialog.h"
#include "workspace/BrowserWindow.h"
#include "workspace/DirInfoWindow.h"
#include "workspace/EditWatcher.h"
#include "workspace/PaneListView.h"
#include "workspace/SaveListing.h"
#include "workspace/ViewerWindow.h"
#include "workspace/WindowUi.h"
#include "workspace/WorkspaceWindows.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>

#include <sys/stat.h>

namespace {

using workspace::Command;

// Fixture for these tests: it lays out the served tree once per test and wraps the session, main
// window and secondary windows behind short accessors, plus helpers that wait, select, read the
// log and click dialog widgets.
class ViewsFixture : public ShellLiveFixture {
protected:
    // Builds four index folders (a, b, c, big), each with one.zip and two.zip, so every kind of
    // index file has the same two names to describe. It also builds /perm with two files of
    // different modes and /edit with one file to edit.
    void SetUp() override
    {
        ShellLiveFixture::SetUp();
        for (const char* dir : {"a", "b", "c", "big"}) {
            fs::create_directories(served + "/idx/" + dir);
            kivtest::writeFile(served + "/idx/" + dir + "/one.zip", "1");
            kivtest::writeFile(served + "/idx/" + dir + "/two.zip", "22");
        }
        // Lines are name, spaces, description and end in CRLF. three.zip has no file in the
        // folder, so its line must not add a pane row.
        kivtest::writeFile(served + "/idx/a/00index.txt", "one.zip  First archive\r\ntwo.zip  Second\r\nthree.zip x\r\n");
        // files.bbs describes only one.zip, so two.zip is expected to stay blank in this folder.
        kivtest::writeFile(served + "/idx/b/files.bbs", "one.zip      From the BBS list\n");
        // The prose first line names no file. The tab-separated second line is the only one
        // expected to yield a description.
        kivtest::writeFile(served + "/idx/c/readme", "This folder holds\ntwo.zip\tFrom the readme\n");
        // The 150 × 1024 = 153600 bytes of padding make this index large enough that the big-index
        // test expects a yes/no box before any download.
        kivtest::writeFile(served + "/idx/big/00index.txt", "one.zip  Big index\n" + std::string(150 * 1024, '#'));
        fs::create_directories(served + "/perm");
        // f1 gets 0600 and f2 gets 0644 below, so a selection of both disagrees on group and
        // public read and gives partially checked boxes.
        kivtest::writeFile(served + "/perm/f1.txt", "1");
        kivtest::writeFile(served + "/perm/f2.txt", "2");
        ::chmod((served + "/perm/f1.txt").c_str(), 0600);
        ::chmod((served + "/perm/f2.txt").c_str(), 0644);
        fs::create_directories(served + "/edit");
        kivtest::writeFile(served + "/edit/doc.txt", "original\n");
    }
    engine::Session& s() { return shell->session(); }
    workspace::MainWindow& w() { return shell->window(); }
    workspace::WorkspaceWindows& views() { return shell->windows(); }

    void connectTo(const std::string& url)
    {
        ASSERT_TRUE(start({QString::fromStdString(url)}));
        ASSERT_TRUE(waitIdle());
    }
    // Idle alone is not enough: a queued step could still start more traffic, so the step queue
    // must be empty too.
    bool idleConnected() { return s().g_Connected && s().g_Status == engine::gsIdle && s().g_StepQueue.empty(); }
    // Polls until the session is connected, idle and has no queued steps, or until the default 15
    // s run out.
    bool waitIdle(int ms = 15000) { return kivtest::waitUntil([&] { return idleConnected(); }, ms); }
    std::string description(const std::string& name)
    {
        // Looks the name up in the remote pane's current listing and returns that row's
        // description.
        return s().RemotePane.PaneItemDescription(s().RemotePane.indexOfName(name));
    }
    bool descriptionColumnShown()
    {
        // Pane view 2 shows the remote listing. The description column is detected through its
        // effect on the horizontal scroll bar policy, which is forced on while the column shows.
        return w().paneView(2).horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOn;
    }
    int indexCopies()
    {
        // Counts the kept index copies (ind_*.txt) in the program's Temp folder. Each folder whose
        // index was downloaded adds one, and a reused copy adds none.
        return static_cast<int>(QDir(QString::fromStdString(app + "/Temp")).entryList({"ind_*.txt"}, QDir::Files).size());
    }
    // Edits doc.txt of the remote pane; the desktop's opener takes the
    // temporary copy and says where it is.
    std::string editDoc()
    {
        std::string opened;
        // Stands in for the desktop opener: it records the temporary path and reports success, so
        // no real application starts.
        shell->ui().openFileWithDesktop = [&opened](const std::string& path, std::function<void(bool)> done) {
            opened = path;
            done(true);
        };
        selectOnly(s().RemotePane, {"doc.txt"});
        w().setActivePane(2);
        // Returns an empty string if the command is refused or the copy never reaches the opener
        // before the wait times out.
        if (!w().runCommand(Command::Edit) ||
            !kivtest::waitUntil([&] { return !opened.empty() && idleConnected(); }))
            return {};
        // The recording hook holds a reference to the local opened, so it is swapped out before
        // this function returns and that variable goes away.
        shell->ui().openFileWithDesktop = [](const std::string&, std::function<void(bool)> done) { done(true); };
        return opened;
    }
    void selectOnly(kiv::PaneModel& pane, std::initializer_list<const char*> names)
    {
        // Clears any earlier selection first, so the command acts on exactly the given names.
        pane.clearSelection();
        for (const char* n : names) {
            // The ASSERT only leaves this helper. The caller goes on, but the test is already
            // marked failed.
            ASSERT_GE(pane.indexOfName(n), 0) << n;
            pane.setSelected(pane.indexOfName(n), true);
        }
    }
    std::vector<std::string> logLinesWith(const std::string& text)
    {
        std::vector<std::string> out;
        // Log lines may still be buffered; flushing first puts every line written so far into the
        // model this function reads.
        shell->window().logList().flushNow();
        auto& m = shell->window().logList().logModel();
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.line(i).find(text) != std::string::npos)
                out.push_back(m.line(i));
        return out;
    }
    static mode_t modeOf(const std::string& path)
    {
        // The result of stat is ignored. On failure st stays zeroed and the function returns mode
        // 0, which fails any expected mode.
        struct stat st {};
        ::stat(path.c_str(), &st);
        // The mask keeps only the permission bits. A regular file with st_mode 0100644 gives 0644.
        return st.st_mode & 0777;
    }
    // Clicks a widget of the next box by name (a check box, a button).
    static void click(skins::SkinnedDialog& box, const char* name)
    {
        auto* wdg = box.findChild<QWidget*>(name);
        ASSERT_NE(wdg, nullptr) << name;
        // Clicks 6 px from the widget's left edge, halfway down, which lands on the check box
        // indicator or the button face.
        QTest::mouseClick(wdg, Qt::LeftButton, {}, QPoint(6, wdg->height() / 2));
    }
};

TEST_F(ViewsFixture, DescriptionsComeFromEachKindOfIndexFile)
{
    connectTo(address("/idx/a/"));
    EXPECT_EQ(s().IndexName, "00index.txt");
    EXPECT_EQ(description("one.zip"), "First archive");
    EXPECT_EQ(description("two.zip"), "Second");
    EXPECT_TRUE(s().DescriptionsShown);
    EXPECT_TRUE(descriptionColumnShown());
    // Only folder a has been visited, so only one index copy exists so far.
    EXPECT_EQ(indexCopies(), 1);

    struct Row {
        const char* folder;
        const char* index;
        const char* one;
        const char* two;
    } rows[] = {{"/idx/b", "files.bbs", "From the BBS list", ""}, {"/idx/c", "readme", "", "From the readme"}};
    for (const Row& r : rows) {
        s().v_FTPCwd(r.folder);
        ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_RemoteDir == r.folder && idleConnected(); }));
        EXPECT_EQ(s().IndexName, r.index);
        EXPECT_EQ(description("one.zip"), r.one) << r.folder;
        EXPECT_EQ(description("two.zip"), r.two) << r.folder;
    }
    // Folders a, b and c each left one copy.
    EXPECT_EQ(indexCopies(), 3);

    // A revisit finds the kept copy: descriptions without a second download.
    s().v_FTPCwd("/idx/a");
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_RemoteDir == "/idx/a" && idleConnected(); }));
    EXPECT_EQ(description("one.zip"), "First archive");
    EXPECT_EQ(indexCopies(), 3);
    // One RETR across the whole test shows the revisit read the kept copy.
    EXPECT_EQ(logLinesWith("RETR 00index.txt").size(), 1u);

    // A folder without an index shows no description column.
    s().v_FTPCwd("/perm");
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_RemoteDir == "/perm" && idleConnected(); }));
    // /perm holds no index file of any kind.
    EXPECT_FALSE(s().IndexFound);
    EXPECT_FALSE(descriptionColumnShown());
}

TEST_F(ViewsFixture, ALargeIndexIsLoadedOnlyWhenTheUserSaysSo)
{
    // No: nothing is downloaded.
    answerNextBoxWith("noButton");
    // The noButton answer was queued before connecting because the question comes up during the
    // first listing.
    connectTo(address("/idx/big/"));
    EXPECT_TRUE(s().IndexFound);
    EXPECT_EQ(description("one.zip"), "");
    // Answering No downloads nothing, yet IndexFound above still reports that the index exists.
    EXPECT_EQ(indexCopies(), 0);
    EXPECT_TRUE(logLinesWith("RETR 00index.txt").empty());

    // Yes: it is.
    s().SetListingsFromServerOnly(true);
    answerNextBoxWith("yesButton");
    s().v_FTPList();
    // Waits for the copy to land, then for the session to settle.
    ASSERT_TRUE(kivtest::waitUntil([&] { return indexCopies() == 1 && idleConnected(); }));
    EXPECT_EQ(description("one.zip"), "Big index");
}

TEST_F(ViewsFixture, RemotePermissionsForAMixedSelection)
{
    connectTo(address("/perm/"));
    selectOnly(s().RemotePane, {"f1.txt", "f2.txt"});
    w().setActivePane(2);
    std::map<std::string, Qt::CheckState> shown;
    bool tristateGroupRead = false;
    // The hook first records the boxes as the dialog opened them, then changes one and confirms.
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        for (const char* name : {"box_o_read", "box_o_write", "box_o_exec", "box_g_read", "box_p_read", "box_p_exec"})
            shown[name] = box.findChild<QCheckBox*>(name)->checkState();
        tristateGroupRead = box.findChild<QCheckBox*>("box_g_read")->isTristate();
        EXPECT_FALSE(box.findChild<QWidget*>("box_ReadOnly")->isVisible());
        EXPECT_TRUE(box.findChild<QWidget*>("btnRead")->isVisible());
        // Setting owner exec on both files gives 0600 → 0700 and 0644 → 0744. Group and public
        // read, which the files disagree on, stay as each file had them.
        click(box, "box_o_exec");
        click(box, "btnOk");
    });
    ASSERT_TRUE(w().runCommand(Command::Attributes));
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(shown["box_o_read"], Qt::Checked);
    EXPECT_EQ(shown["box_o_write"], Qt::Checked);
    EXPECT_EQ(shown["box_o_exec"], Qt::Unchecked);
    // f1 has no group read and f2 has it, so the box shows the third state.
    EXPECT_EQ(shown["box_g_read"], Qt::PartiallyChecked);
    EXPECT_EQ(shown["box_p_read"], Qt::PartiallyChecked);
    EXPECT_EQ(shown["box_p_exec"], Qt::Unchecked);
    EXPECT_TRUE(tristateGroupRead);
    EXPECT_EQ(modeOf(served + "/perm/f1.txt"), 0700u);
    EXPECT_EQ(modeOf(served + "/perm/f2.txt"), 0744u);
    // One command per entry, the last entry first, then one listing.
    const auto chmods = logLinesWith("Command : SITE CHMOD");
    ASSERT_EQ(chmods.size(), 2u);
    // f2, the later entry, is changed first.
    EXPECT_NE(chmods[0].find("SITE CHMOD 744 f2.txt"), std::string::npos);
    EXPECT_NE(chmods[1].find("SITE CHMOD 700 f1.txt"), std::string::npos);
    // The pane shows the rights from the listing that follows the changes.
    EXPECT_EQ(s().RemotePane.PaneItemRights(s().RemotePane.indexOfName("f1.txt")), "-rwx------");
}

TEST_F(ViewsFixture, ARefusedChmodLeavesThePaneAsTheServerHasIt)
{
    // Anonymous sessions of the test server may only read.
    connectTo("ftp://127.0.0.1:" + std::to_string(server->port()) + "/perm/");
    selectOnly(s().RemotePane, {"f2.txt"});
    w().setActivePane(2);
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        auto* octal = box.findChild<QLineEdit*>("octalEdit");
        // The field starts from f2's 0644.
        EXPECT_EQ(octal->text(), "644");
        // The octal field sets the boxes.
        octal->selectAll();
        // 751 gives group 5 = r-x (exec on, write off) and public 1 = --x (exec on).
        QTest::keyClicks(octal, "751");
        EXPECT_EQ(box.findChild<QCheckBox*>("box_g_exec")->checkState(), Qt::Checked);
        EXPECT_EQ(box.findChild<QCheckBox*>("box_g_write")->checkState(), Qt::Unchecked);
        EXPECT_EQ(box.findChild<QCheckBox*>("box_p_exec")->checkState(), Qt::Checked);
        // And the boxes the field.
        click(box, "box_p_exec");
        // Unchecking public exec turns 751 into 750 in the field.
        EXPECT_EQ(octal->text(), "750");
        click(box, "btnOk");
    });
    ASSERT_TRUE(w().runCommand(Command::Attributes));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(logLinesWith("SITE CHMOD 750 f2.txt").size(), 1u);
    // The server answers 550. The file keeps 0644 and the pane keeps the listed rights.
    EXPECT_FALSE(logLinesWith("Status : 550").empty());
    EXPECT_EQ(modeOf(served + "/perm/f2.txt"), 0644u);
    EXPECT_EQ(s().RemotePane.PaneItemRights(s().RemotePane.indexOfName("f2.txt")), "-rw-r--r--");
}

// Local files use the other guise of the dialog: one read-only box in place of the nine permission
// boxes.
TEST_F(ViewsFixture, LocalAttributesKeepUndecidedBitsPerFile)
{
    kivtest::writeFile(local + "/ro.txt", "r");
    kivtest::writeFile(local + "/rw.txt", "w");
    ::chmod((local + "/ro.txt").c_str(), 0444);
    ::chmod((local + "/rw.txt").c_str(), 0644);
    ASSERT_TRUE(start());
    // Relists the local pane so the two new files can be selected.
    w().listLocalFolder();
    selectOnly(s().LocalPane, {"ro.txt", "rw.txt"});
    w().setActivePane(1);
    Qt::CheckState readOnly = Qt::Unchecked;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        readOnly = box.findChild<QCheckBox*>("box_ReadOnly")->checkState();
        EXPECT_FALSE(box.findChild<QWidget*>("box_o_read")->isVisible());
        click(box, "btnOk");
    });
    ASSERT_TRUE(w().runCommand(Command::Attributes));
    // ro.txt is read-only and rw.txt is not, so the box is partial. OK with the box untouched
    // leaves each file's mode as it was.
    EXPECT_EQ(readOnly, Qt::PartiallyChecked);
    EXPECT_EQ(modeOf(local + "/ro.txt"), 0444u);
    EXPECT_EQ(modeOf(local + "/rw.txt"), 0644u);

    selectOnly(s().LocalPane, {"rw.txt"});
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        // Setting read-only on 0644 removes every write bit, which gives 0444.
        click(box, "box_ReadOnly");
        click(box, "btnOk");
    });
    ASSERT_TRUE(w().runCommand(Command::Attributes));
    EXPECT_EQ(modeOf(local + "/rw.txt"), 0444u);
}

TEST_F(ViewsFixture, FolderInformationCountsBothPanes)
{
    // 2 × 600000 = 1200000 bytes, and 1200000 / 1024 = 1171.875, which is shown as 1171 KB.
    kivtest::writeFile(local + "/a.bin", std::string(600000, 'a'));
    kivtest::writeFile(local + "/b.bin", std::string(600000, 'b'));
    fs::create_directories(served + "/huge");
    std::ofstream(served + "/huge/h.iso").close();
    // A sparse 100000000-byte file: 100000000 / 1048576 ≈ 95.37, which is shown as 95 MB.
    fs::resize_file(served + "/huge/h.iso", 100000000);
    kivtest::writeFile(served + "/huge/s.txt", "");
    connectTo(address("/huge/"));
    w().listLocalFolder();
    selectOnly(s().LocalPane, {"a.bin"});
    std::map<std::string, QString> shown;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        auto& info = static_cast<workspace::DirInfoWindow&>(box);
        for (const char* name : {"txt_localtotalfolders", "txt_localtotalfiles", "txt_localselfolders",
                                 "txt_localselfiles", "txt_remotetotalfiles", "txt_remotepath", "txt_localpath"})
            shown[name] = info.labelText(name);
        // Enter closes the window (a dialog left open would hang the test).
        QTest::keyClick(&box, Qt::Key_Return);
    });
    ASSERT_TRUE(w().runCommand(Command::DirInfo));
    EXPECT_EQ(shown["txt_localtotalfolders"], "Folders: 1");
    EXPECT_EQ(shown["txt_localtotalfiles"], "Files: 2 (1171 KB)");
    EXPECT_EQ(shown["txt_localselfolders"], "Folders: 0");
    // The single selected file is shown in bytes, unlike the KB total above.
    EXPECT_EQ(shown["txt_localselfiles"], "Files: 1 (600000 bytes)");
    EXPECT_EQ(shown["txt_remotetotalfiles"], "Files: 2 (95 MB)");
    EXPECT_EQ(shown["txt_remotepath"], "Remote folder: /huge");
    EXPECT_EQ(shown["txt_localpath"], QString::fromStdString("Local folder: " + local));
}

TEST_F(ViewsFixture, ViewerCaptionAndTheCannotOpenMessage)
{
    ASSERT_TRUE(start());
    const std::string path = local + "/notes.txt";
    kivtest::writeFile(path, "line one\nline two\n");
    // Loads the file into the viewer and names its path in the caption.
    views().ShowFileInViewer(path);
    EXPECT_EQ(views().viewer().caption(), QString::fromStdString("Viewer [" + path + "]"));
    EXPECT_EQ(views().viewer().textBox().toPlainText(), "line one\nline two\n");

    QString message, caption;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        message = box.findChild<skins::WrappedText*>("messageText")->text();
        caption = box.caption();
        click(box, "okButton");
    });
    // A missing file brings up a message box. The viewer's caption goes back to plain Viewer, but
    // its text is kept.
    views().ShowFileInViewer(local + "/missing.txt");
    EXPECT_EQ(message, QString::fromStdString("Cannot open\n" + local + "/missing.txt"));
    EXPECT_EQ(caption, "KivFTP 1.0");
    EXPECT_EQ(views().viewer().caption(), "Viewer");
    EXPECT_EQ(views().viewer().textBox().toPlainText(), "line one\nline two\n") << "the old text stays";

    // A double-click on the title bar maximises and restores; Escape closes,
    // wherever the keyboard is in the window. The browser does the same.
    for (skins::SkinnedWindow* window : {static_cast<skins::SkinnedWindow*>(&views().viewer()),
                                         static_cast<skins::SkinnedWindow*>(&views().browser())}) {
        SCOPED_TRACE(window->objectName().toStdString());
        // The viewer is already showing the file. The browser has to be opened on it first.
        if (window == &views().browser())
            views().OpenBrowser(path);
        ASSERT_TRUE(window->isVisible());
        // A point inside the title bar: half the header height down, a third of the width across.
        const QPoint title(window->width() / 3, window->headerHeight() / 2);
        QTest::mouseDClick(window, Qt::LeftButton, {}, title);
        EXPECT_TRUE(kivtest::waitUntil([&] { return window->isMaximized(); }, 2000));
        QTest::mouseDClick(window, Qt::LeftButton, {}, title);
        EXPECT_TRUE(kivtest::waitUntil([&] { return !window->isMaximized(); }, 2000));
        window->activateWindow();
        // Escape goes to whatever widget has the focus, to show it closes the window from anywhere
        // inside it.
        QWidget* inside = window->focusWidget() ? window->focusWidget() : window;
        QTest::keyClick(inside, Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
    }
}

TEST_F(ViewsFixture, SaveListingWritesThePaneWithItsDescriptions)
{
    connectTo(address("/idx/a/"));
    const std::string target = local + "/list.txt";
    // Replaces the file chooser. The start folder it is offered should be the local pane's folder.
    views().chooseSaveFile = [&](const QString& start) {
        EXPECT_EQ(start, QString::fromStdString(local));
        return QString::fromStdString(target);
    };
    w().setActivePane(2);
    ASSERT_TRUE(w().runCommand(Command::SaveDirList));
    const std::string saved = kivtest::readFile(target);
    // The file must match exactly what SaveListingText builds for the remote pane with these
    // options.
    EXPECT_EQ(saved, workspace::SaveListingText(s().RemotePane, {1, true, "Folder"}));
    EXPECT_NE(saved.find(" First archive\r\n"), std::string::npos);
    EXPECT_EQ(logLinesWith("Status : 220 Listring saved to " + target).size(), 1u);
    // The local pane is relisted, so the new file shows up.
    EXPECT_GE(s().LocalPane.indexOfName("list.txt"), 0);

    // A path under a folder that does not exist makes opening fail. The command still completes
    // and logs one error.
    views().chooseSaveFile = [&](const QString&) { return QString::fromStdString(local + "/no/such/folder/x.txt"); };
    ASSERT_TRUE(w().runCommand(Command::SaveDirList));
    EXPECT_EQ(logLinesWith("Error : Cannot open " + local + "/no/such/folder/x.txt").size(), 1u);
}

TEST_F(ViewsFixture, AFileTheDesktopCannotOpenShowsInTheViewer)
{
    connectTo(address("/edit/"));
    // The opener reports failure, so the command falls back to the viewer.
    shell->ui().openFileWithDesktop = [](const std::string&, std::function<void(bool)> done) { done(false); };
    selectOnly(s().RemotePane, {"doc.txt"});
    w().setActivePane(2);
    ASSERT_TRUE(w().runCommand(Command::Edit));
    ASSERT_TRUE(kivtest::waitUntil([&] { return views().viewer().isVisible() && idleConnected(); }));
    EXPECT_EQ(views().viewer().textBox().toPlainText(), "original\n");
    // The caption names the remote file, not the temporary copy.
    EXPECT_EQ(views().viewer().caption(), QStringLiteral("Viewer [/edit/doc.txt]"));
    const auto errors = logLinesWith("Error : Could not open ");
    ASSERT_EQ(errors.size(), 1u);
    // The error names the temporary copy under Temp/tmp_, not the remote path.
    EXPECT_NE(errors[0].find(app + "/Temp/tmp_"), std::string::npos);
}

TEST_F(ViewsFixture, AnEditedCopyGoesBackWhenTheUserSaysYes)
{
    connectTo(address("/edit/"));
    const std::string opened = editDoc();
    ASSERT_FALSE(opened.empty());
    // The edited copy is now watched for changes.
    EXPECT_EQ(views().editWatcher().watchedCount(), 1);

    // An editor's save: a new file renamed over the old one.
    auto save = [&](const std::string& text) {
        kivtest::writeFile(opened + ".new", text);
        fs::rename(opened + ".new", opened);
    };
    QString question;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        question = box.findChild<skins::WrappedText*>("messageText")->text();
        // Answering No must leave the server copy alone.
        click(box, "noButton");
    });
    save("first edit, kept here\n");
    ASSERT_TRUE(kivtest::waitUntil([&] { return !question.isEmpty(); }));
    EXPECT_TRUE(question.contains("doc.txt")) << question.toStdString();
    // Gives any upload half a second to happen before checking that none did.
    kivtest::pumpEvents(500);
    EXPECT_EQ(kivtest::readFile(served + "/edit/doc.txt"), "original\n");
    EXPECT_TRUE(logLinesWith("STOR").empty());

    answerNextBoxWith("yesButton");
    // The longer text, then a shorter one, shows each upload replaces the whole server file.
    // Leftover bytes would break the equality checks.
    save("edited and longer than before\n");
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return kivtest::readFile(served + "/edit/doc.txt") == "edited and longer than before\n" && idleConnected();
    }));
    // Uploaded from another folder too: the session goes back to the file's own.
    s().v_FTPCwd("/perm");
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_RemoteDir == "/perm" && idleConnected(); }));
    answerNextBoxWith("yesButton");
    save("short\n");
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return kivtest::readFile(served + "/edit/doc.txt") == "short\n" && idleConnected();
    }));
    // The file went back to /edit, not to the session's current folder.
    EXPECT_FALSE(fs::exists(served + "/perm/doc.txt"));

    // The watch ends with the session.
    s().ResetSession();
    ASSERT_TRUE(kivtest::waitUntil([&] { return views().editWatcher().watchedCount() == 0; }));
}

TEST_F(ViewsFixture, AnUploadBackThatFailsSaysWhereTheCopyIs)
{
    // Anonymous sessions of the test server may only read: STOR is refused.
    connectTo("ftp://127.0.0.1:" + std::to_string(server->port()) + "/edit/");
    const std::string opened = editDoc();
    ASSERT_FALSE(opened.empty());
    answerNextBoxWith("yesButton");
    // Written in place rather than renamed, so a plain rewrite also counts as a change.
    kivtest::writeFile(opened, "my precious edit\n");
    ASSERT_TRUE(kivtest::waitUntil([&] { return !logLinesWith("not uploaded").empty(); }));
    // The log line names the local copy, and that copy keeps the edit, so the user can recover it.
    EXPECT_NE(logLinesWith("not uploaded")[0].find(opened), std::string::npos);
    EXPECT_EQ(kivtest::readFile(opened), "my precious edit\n");
    EXPECT_EQ(kivtest::readFile(served + "/edit/doc.txt"), "original\n");
}

}  // namespace

namespace {

// Lists every file and folder below the given folder, sorted, so two snapshots can be compared
// with ==.
std::vector<std::string> filesBelow(const std::string& folder)
{
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        out.push_back(e.path().string());
    std::sort(out.begin(), out.end());
    return out;
}

// An installed copy never writes into its own folder, not even as root: index
// copies, viewed and edited copies all go to the user's cache folder, and the
// edit-and-upload-back watch finds the edited copy there.
TEST_F(ViewsFixture, AnInstalledCopyKeepsItsTemporaryFilesOutOfItsFolder)
{
    // The marker makes the program treat this folder as an installed copy.
    kivtest::writeFile(app + "/" + platform::InstalledMarkerFile, "");
    // The snapshot is taken after the marker is written, so only what the program creates can make
    // it differ.
    const std::vector<std::string> before = filesBelow(app);

    connectTo(address("/idx/a/"));
    EXPECT_EQ(description("one.zip"), "First archive");
    s().v_FTPCwd("/edit");
    ASSERT_TRUE(kivtest::waitUntil([&] { return s().g_RemoteDir == "/edit" && idleConnected(); }));
    const std::string opened = editDoc();
    ASSERT_FALSE(opened.empty());
    // rfind with position 0 returns 0 only when the path starts with the cache Temp folder.
    EXPECT_EQ(opened.rfind(scratch.file("cache") + "/kivftp/Temp/", 0), 0u) << opened;
    EXPECT_EQ(views().editWatcher().watchedCount(), 1);

    answerNextBoxWith("yesButton");
    kivtest::writeFile(opened + ".new", "edited in an installed copy\n");
    fs::rename(opened + ".new", opened);
    ASSERT_TRUE(kivtest::waitUntil([&] {
        return kivtest::readFile(served + "/edit/doc.txt") == "edited in an installed copy\n" && idleConnected();
    }));
    // Stops the program before comparing, so anything written during shutdown is caught too.
    stop();
    EXPECT_EQ(filesBelow(app), before);
    // The index copy from /idx/a went to the cache Temp folder.
    EXPECT_FALSE(QDir(QString::fromStdString(scratch.file("cache") + "/kivftp/Temp"))
                     .entryList({"ind_*.txt"}, QDir::Files)
                     .isEmpty());
}

}  // namespace
