// The main window's two file panes: their folder boxes, double-clicks and
// keys, selection by mask, and what is dragged out of and dropped onto them.
#include "workspace/MainWindow.h"

#include "engine/Session.h"
#include "engine/TransferQueue.h"
#include "listings/LocalListing.h"
#include "listings/MaskList.h"
#include "listings/PaneModel.h"
#include "platform/BesideWork.h"
#include "platform/CodePage.h"
#include "workspace/NameWidths.h"
#include "workspace/PaneDrag.h"
#include "workspace/PaneListView.h"

#include <QComboBox>
#include <QDir>
#include <QDrag>
#include <QLineEdit>
#include <QToolButton>

namespace workspace {
namespace {

// How long listing a local folder may hold the window before the pane is
// filled later instead.
constexpr std::chrono::milliseconds LocalListingPatience{20};

// The text numbers of the select and deselect mask dialog.
enum MaskText {
    TextSelectRemote = 520, TextDeselectRemote = 521, TextSelectLocal = 522, TextDeselectLocal = 523,
    TextMask = 524, TextSelectHint = 525, TextDeselectHint = 526,
};

// These convert between the engine's byte paths and displayed text using Qt's local file-name
// encoding, and back again with the same encoding.
QString screenPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string diskPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

void MainWindow::connectPane(PaneListView* view, int pane)
{
    connect(view, &PaneListView::activated, this, [this, pane](int row) { paneActivated(pane, row); });
    connect(view, &PaneListView::parentRequested, this, [this, pane] { paneParent(pane); });
    connect(view, &PaneListView::deleteRequested, this, [this] { runCommand(Command::Delete); });
    connect(view, &PaneListView::maskKey, this, [this, pane](char key) { selectByMask(pane, key); });
    connect(view, &PaneListView::menuRequested, this, [this, pane](const QPoint& at) { showPanePopup(pane, at); });
    connect(view, &PaneListView::gotFocus, this, [this, pane] { setActivePane(pane); });
    // A drag is accepted only when DecideDrop finds an action for this pane; missing data is
    // refused.
    connect(view, &PaneListView::dragQuery, this, [pane](const QMimeData* data, bool& accept) {
        accept = data && DecideDrop(*data, pane).action != DropAction::None;
    });
    connect(view, &PaneListView::dropped, this, [this, pane](const QMimeData* data) { paneDropped(pane, data); });
    // The view calls startDrag when the user begins dragging out of this pane.
    view->startDrag = [this, pane] { startPaneDrag(pane); };
}

// ---- listing ----

void MainWindow::paneChanged(int pane)
{
    if (!session_)
        return;
    if (pane == 2) {
        // Descriptions show only when the index has been processed, they are switched on, and the
        // remote pane has entries.
        remoteList_->setNameWidth(session_->RemoteNameWidth);
        remoteList_->setDescriptionsShown(session_->IndexProcessed && session_->DescriptionsShown &&
                                          !session_->RemotePane.empty());
        remoteList_->modelReset();
        updateRemoteFolderBox();
    } else {
        localList_->setNameWidth(localNameWidth());
        localList_->modelReset();
    }
}

void MainWindow::showLocalFolder(const std::string& folder)
{
    // The box text is set first because listLocalFolder reads the folder from that box.
    localFolder_->setText(screenPath(folder));
    listLocalFolder();
}

// The folder is read on a pool thread. A big folder shows an empty pane
// until it is read, never the entries of the folder before it: a command on
// those would join their names to the new folder.
void MainWindow::listLocalFolder(std::function<void()> listed)
{
    if (!session_)
        return;
    engine::Session& s = *session_;
    // SetLocalDir must come before the lambda is built, because the lambda copies g_LocalDir. The
    // masks are copied too, so the pool thread reads no session state.
    s.SetLocalDir(diskPath(localFolder_->text()));
    struct Reading {
        kiv::PaneModel pane{kiv::LocalPane};
        std::string error;
    };
    Reading reading;
    reading.pane.sort =
        kiv::SortSettings::FromStored(s.Prefs().Number("Local sort"), s.Prefs().Number("Local sort direction"));
    // Each call takes a new job number. A completion whose number is no longer current is dropped.
    // For example, if A takes job 5 and B takes job 6, A finishing late sees 6 and is discarded.
    const int job = ++localListingJob_;
    // Waits up to LocalListingPatience (20 ms). inTime reports whether the read finished within
    // that time.
    const bool inTime = platform::RunBeside<Reading>(
        this, LocalListingPatience,
        [reading = std::move(reading), folder = s.g_LocalDir, dirs = s.Prefs().Text("Local Dirs Mask"),
         files = s.Prefs().Text("Local Files Mask")]() mutable {
            const kiv::LocalListingResult result = kiv::ListLocalDir(folder, dirs, files, reading.pane);
            if (!result.ok)
                reading.error = result.error;
            return std::move(reading);
        },
        [this, job, listed = std::move(listed)](Reading read) {
            if (job != localListingJob_)
                return;  // a later listing has been asked for
            showLocalListing(std::move(read.pane), read.error);
            if (listed)
                listed();
        });
    // A slow read of the latest job empties the pane at once, instead of leaving the previous
    // folder's entries in it.
    if (!inTime && job == localListingJob_) {
        s.SetLocalListing(kiv::PaneModel(kiv::LocalPane));
        paneChanged(1);
    }
}

void MainWindow::showLocalListing(kiv::PaneModel listed, const std::string& error)
{
    engine::Session& s = *session_;
    s.SetLocalListing(std::move(listed));
    // A read error is logged with the folder's path; the pane is refreshed whether or not there
    // was an error.
    if (!error.empty())
        s.LogLine("Error : " + s.GetText(kiv::TextCannotReadLocalFolder) + s.g_LocalDir + ": " + error);
    paneChanged(1);
}

int MainWindow::localNameWidth() const
{
    return kiv::LocalNameWidth(localList_->model(), *nameMeter_);
}

void MainWindow::updateRemoteFolderBox()
{
    const engine::RemoteFolderBox& box = session_->FolderBox;
    // The blocker stops the box from emitting signals while it is cleared and refilled. The edit
    // text is set after the index, so it is what the box ends up showing.
    QSignalBlocker block(remoteFolder_);
    remoteFolder_->clear();
    for (const std::string& item : box.items())
        remoteFolder_->addItem(platform::decodeFileName(item));
    if (box.selected() >= 0)
        remoteFolder_->setCurrentIndex(box.selected());
    remoteFolder_->setEditText(platform::decodeFileName(box.text()));
    remoteFolder_->setEnabled(box.enabled());
    upButton_->setEnabled(box.upEnabled());
}

void MainWindow::remoteFolderChosen(const QString& folder)
{
    // A folder choice is ignored unless the session is connected and idle.
    if (!session_ || !session_->g_Connected || session_->g_Status != engine::gsIdle)
        return;
    session_->FolderBox.setText(folder.toStdString());
    session_->RemoteFolderBoxChosen();
}

// ---- double-click, Enter, Backspace ----

void MainWindow::paneActivated(int pane, int row)
{
    if (!session_)
        return;
    engine::Session& s = *session_;
    if (pane == 2) {
        s.RemoteEntryDoubleClick(row);
        return;
    }
    if (s.LocalPane.PaneItemKind(row) == kiv::fkDirectory) {
        // cleanPath removes ".." and doubled slashes. For example, "/home/a" joined with ".."
        // becomes "/home". Activating a local file uploads it instead.
        const QString folder = QDir::cleanPath(screenPath(s.g_LocalDir) + '/' +
                                               screenPath(s.LocalPane.PaneItemName(row)));
        showLocalFolder(diskPath(folder));
        return;
    }
    s.mnu_UploadClick();
}

void MainWindow::paneParent(int pane)
{
    if (!session_)
        return;
    engine::Session& s = *session_;
    if (pane == 2) {
        // Going up on the remote side needs an idle connection. Locally, cdUp fails at the root,
        // and nothing happens then.
        if (s.g_Connected && s.g_Status == engine::gsIdle)
            s.v_FTPCdUp();
        return;
    }
    QDir dir(screenPath(s.g_LocalDir));
    if (dir.cdUp())
        showLocalFolder(diskPath(dir.absolutePath()));
}

// ---- + - * ----

void MainWindow::selectByMask(int pane, char key)
{
    if (!session_)
        return;
    engine::Session& s = *session_;
    kiv::PaneModel& model = pane == 1 ? s.LocalPane : s.RemotePane;
    // The local selection stays fixed during an upload; the remote one needs an idle connection
    // and at least one entry.
    if (pane == 1 && s.g_Status == engine::gsUpload)
        return;
    if (pane == 2 && (!s.g_Connected || s.g_Status != engine::gsIdle || model.empty()))
        return;
    // '*' inverts the selection without asking; '+' selects and any other key deselects.
    if (key == '*') {
        model.invertSelection();
        paneView(pane).modelReset();
        return;
    }
    const bool select = key == '+';
    const std::string lastMask = pane == 1 ? "Last Local Mask" : "Last Remote Mask";
    engine::DialogStrings d;
    d.caption = s.GetText(pane == 1 ? (select ? TextSelectLocal : TextDeselectLocal)
                                    : (select ? TextSelectRemote : TextDeselectRemote));
    d.message = s.GetText(TextMask);
    d.hint = s.GetText(select ? TextSelectHint : TextDeselectHint);
    d.input = s.Prefs().Text(lastMask);
    // Without an askInput hook, or when the answer is not Yes, the mask is neither stored nor
    // applied.
    if (!hooks_.askInput || hooks_.askInput(d) != engine::DialogResult::Yes)
        return;
    s.Prefs().SetText(lastMask, d.input);
    // The focused entry and the scroll position stay where they were.
    model.selectByMask(d.input, select);
    paneView(pane).viewport()->update();
}

// ---- drag and drop ----

void MainWindow::startPaneDrag(int pane)
{
    if (!session_)
        return;
    engine::Session& s = *session_;
    std::vector<std::string> localPaths;
    // A local drag carries the full paths of the selected files, leaving out folders. A remote
    // drag carries no paths.
    if (pane == 1)
        for (int i : s.LocalPane.selectedIndexes())
            if (s.LocalPane.PaneItemKind(i) != kiv::fkDirectory)
                localPaths.push_back(engine::JoinLocalPath(s.g_LocalDir, s.LocalPane.PaneItemName(i)));
    auto* drag = new QDrag(this);
    drag->setMimeData(MakePaneDrag(pane, localPaths));
    // exec blocks until the drag ends, and offers only a copy action.
    drag->exec(Qt::CopyAction);
}

void MainWindow::paneDropped(int pane, const QMimeData* data)
{
    if (!session_ || !data)
        return;
    // The drop is judged by the same DecideDrop used by the drag query. Dropping a pane's
    // selection starts the transfer as a drop, and dropped files are uploaded by the paths
    // DecideDrop found.
    const DropDecision d = DecideDrop(*data, pane);
    using TS = engine::Session::TransferStart;
    switch (d.action) {
    case DropAction::DownloadSelection: session_->DownloadPressed(TS::Drop); break;
    case DropAction::UploadSelection: session_->UploadPressed(TS::Drop); break;
    case DropAction::UploadFiles: session_->UploadFiles(d.files); break;
    case DropAction::None: break;
    }
}

}  // namespace workspace
