/*
 * Answers the engine's UI calls for the main window. Questions go to dialog boxes owned here. Log,
 * status, caption and pane calls are decoded and passed on to MainWindow. Opening a file goes to
 * the desktop, and falls back to the internal viewer when no program takes it. Paths that need the
 * session stay inactive until attach has been called. reportShown_ links the batch failure report
 * to a user action: UserActionBegun clears it and TransfersEnded sets it.
 */
#include "workspace/WindowUi.h"

#include "engine/FailureTexts.h"
#include "engine/Session.h"
#include "platform/CodePage.h"
#include "skins/widgets/Boxes.h"
#include "workspace/LogView.h"
#include "workspace/MainWindow.h"
#include "workspace/PaneListView.h"

#include "platform/AppFolder.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

namespace workspace {

WindowUi::WindowUi(MainWindow& window, skins::SkinTheme& theme)
    : window_(window),
      yesNo_(std::make_unique<skins::YesNoBox>(theme, &window)),
      input_(std::make_unique<skins::InputBox>(theme, &window)),
      message_(std::make_unique<skins::MessageWindow>(theme, &window)),
      resume_(std::make_unique<skins::ResumeBox>(theme, &window)),
      certificate_(std::make_unique<skins::CertificateBox>(theme, &window)),
      report_(std::make_unique<skins::MessageWindow>(theme, &window))
{
    openWithDesktop = [](const std::string& target) {
        const QString t = QString::fromStdString(target);
        const QUrl url = t.contains(QStringLiteral("://")) ? QUrl(t) : QUrl::fromLocalFile(t);
        return QDesktopServices::openUrl(url);
    };
    // The toolkit's own open call reports success as soon as it has started a
    // process; only xdg-open's exit status tells whether a program took the file.
    openFileWithDesktop = [this](const std::string& path, std::function<void(bool)> done) {
        // The process is a child of the window, so it goes with the window if it never ends.
        // Otherwise whichever handler ends it calls deleteLater.
        auto* process = new QProcess(&window_);
        QObject::connect(process, &QProcess::finished, &window_, [process, done](int code, QProcess::ExitStatus how) {
            done(how == QProcess::NormalExit && code == 0);
            process->deleteLater();
        });
        // FailedToStart is the one error after which QProcess emits no finished signal, so only
        // that error calls done here. A crash still ends through finished, with CrashExit, and
        // reports false there.
        QObject::connect(process, &QProcess::errorOccurred, &window_, [process, done](QProcess::ProcessError e) {
            if (e == QProcess::FailedToStart) {
                done(false);
                process->deleteLater();
            }
        });
        process->start(QStringLiteral("xdg-open"), {QString::fromStdString(path)});
    };
}

WindowUi::~WindowUi() = default;

engine::DialogResult WindowUi::YesNoDialog(const engine::DialogStrings& d) { return yesNo_->ask(d); }

engine::CertificateAnswer WindowUi::CertificateDialog(const engine::CertificateQuestion& q)
{
    return certificate_->ask(q);
}
engine::DialogResult WindowUi::InputBox(engine::DialogStrings& d) { return input_->ask(d); }
void WindowUi::MessageWindow(const engine::DialogStrings& d) { message_->show(d); }
engine::ExistingFileAction WindowUi::ResumeDialog(engine::ResumeQuestion& q) { return resume_->ask(q); }

void WindowUi::LogLineAdded(const std::string& line) { window_.logList().appendLine(line); }

void WindowUi::StatusFieldChanged(int index, const std::string& text, bool)
{
    // Status fields 0..4 are the bar's; the engine keeps more for itself.
    if (index < 0 || index >= skins::StatusFieldCount)
        return;
    // An emptied state field goes back to telling the session's state.
    if (index == 4 && text.empty() && session_) {
        // While connected, the field goes back to the last task-bar title; otherwise it shows text
        // 303, " - " and text 1.
        const std::string state = session_->g_Connected ? lastTitle_
                                                        : session_->GetText(303) + " - " + session_->GetText(1);
        // SetTaskbarTitle also writes status field 4, so that is how the emptied field gets its
        // text.
        SetTaskbarTitle(state);
        return;
    }
    window_.setStatusField(index, platform::decodeFileName(text));
}

void WindowUi::SetCaption(const std::string& caption) { window_.setCaption(platform::decodeFileName(caption)); }

void WindowUi::SetTaskbarTitle(const std::string& title)
{
    // Kept so that an emptied field 4 can show this title again while connected.
    lastTitle_ = title;
    window_.setWindowTitle(platform::decodeFileName(title));
    window_.setStatusField(4, platform::decodeFileName(title));
    if (taskbarTitleChanged)
        taskbarTitleChanged(title);
}

void WindowUi::RefreshCommands() { window_.refreshCommands(); }
void WindowUi::QueueViewChanged() { window_.updateQueueView(); }
void WindowUi::ClearRemotePane() { window_.paneChanged(2); }

void WindowUi::SetLocalFolderBox(const std::string& folder) { window_.showLocalFolder(folder); }

void WindowUi::FocusLocalAndRefresh()
{
    ListLocalDir();
    window_.paneView(1).setFocus();
    window_.setActivePane(1);
}

void WindowUi::PaneChanged(int pane) { window_.paneChanged(pane); }

void WindowUi::ShellOpen(const std::string& target)
{
    // Addresses, or a missing file opener, go to the generic opener, and its result is ignored.
    if (target.find("://") != std::string::npos || !openFileWithDesktop) {
        if (openWithDesktop)
            openWithDesktop(target);
        return;
    }
    // A temporary copy the last download just made is a remote file opened
    // for editing.
    const std::string temp = platform::tempFolder();
    // rfind with position 0 tests for a prefix. The edit hook fires only for the session's current
    // local file when that file lies in the temp folder.
    if (session_ && editedCopyOpened && target == session_->CurrentLocalPath() && target.rfind(temp, 0) == 0)
        editedCopyOpened(target, session_->g_RemoteDir, session_->g_CurRemote);
    // target is captured by value because done runs later, after xdg-open exits. On failure the
    // error is logged and the file goes to the internal viewer.
    openFileWithDesktop(target, [this, target](bool opened) {
        if (opened || !session_)
            return;
        session_->LogLine("Error : " + session_->TextWith(371, {target}));
        ViewFileInternal(target);
    });
}

void WindowUi::AddRecentDocument(const std::string&) {}

// The copy the last download made in Temp names the remote file it came from.
std::string WindowUi::RemoteNameOfCopy(const std::string& path) const
{
    if (!session_ || path != session_->CurrentLocalPath())
        return {};
    // The prefix checked here is the cache folder's "Temp/", not platform::tempFolder().
    const std::string temp = platform::cacheFolder() + "Temp/";
    if (path.rfind(temp, 0) != 0)
        return {};
    const std::string& dir = session_->g_RemoteDir;
    // Dir "/pub" with "a.txt" gives "/pub/a.txt". Dir "/pub/" adds no second slash, and an empty
    // dir gives "/a.txt".
    return dir + (dir.empty() || dir.back() != '/' ? "/" : "") + session_->g_CurRemote;
}

void WindowUi::ViewFileInternal(const std::string& path)
{
    // With no viewer set, the file goes to the desktop's handler, with no remote name.
    if (viewInternally)
        viewInternally(path, RemoteNameOfCopy(path));
    else if (openWithDesktop)
        openWithDesktop(path);
}

void WindowUi::ListLocalDir(std::function<void()> listed) { window_.listLocalFolder(std::move(listed)); }

// ---- errors the user must see ----

void WindowUi::ErrorReported(const std::string& text) { window_.showErrorNotice(platform::decodeFileName(text)); }

void WindowUi::UserActionBegun()
{
    // Lets the next batch show its report once again.
    reportShown_ = false;
    window_.clearErrorNotice();
}

void WindowUi::RemotePaneCurrent(bool current) { window_.paneView(2).setStale(!current); }

// A file that failed within a batch shows in the message field; the batch
// itself reports once, at its end.
void WindowUi::TransferItemEnded(const engine::TransferEnd& end)
{
    // Only failed items show a notice. The no-reason text is used when the engine gave no reason.
    if (end.outcome != engine::TransferOutcome::Failed || !session_)
        return;
    namespace ft = engine::failure_text;
    const std::string text = end.reason.empty() ? session_->TextWith(ft::ItemFailedNoReason, {end.name})
                                                : session_->TextWith(ft::ItemFailed, {end.name, end.reason});
    window_.showErrorNotice(platform::decodeFileName(text));
}

void WindowUi::TransfersEnded(const engine::TransferTally& tally)
{
    const int all = tally.done + tally.skipped + tally.failed;
    // A lone failed item (all 1) gets no report, only the notice from TransferItemEnded. Done 5
    // with failed 1 gives all 6, which is reported.
    if (tally.failed == 0 || all < 2 || reportShown_ || !session_)
        return;
    constexpr std::size_t NamesShown = 3;
    std::string names;
    // At most three names are listed: a, b, c, d gives "a, b, c, ...".
    for (std::size_t i = 0; i < tally.failedNames.size() && i < NamesShown; ++i)
        names += (i ? ", " : "") + tally.failedNames[i];
    if (tally.failedNames.size() > NamesShown)
        names += ", ...";
    engine::DialogStrings d;
    d.message = session_->TextWith(engine::failure_text::BatchFailures,
                                   {std::to_string(tally.failed), std::to_string(all), names});
    d.caption = session_->GetText(368);
    // Set here so that later batches in the same user action report nothing until UserActionBegun
    // clears it.
    reportShown_ = true;
    // Shown beside the window: the engine goes on while the user reads.
    report_->report(d);
}

}  // namespace workspace
