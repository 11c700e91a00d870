#include "workspace/WorkspaceWindows.h"

#include "engine/Session.h"
#include "platform/CodePage.h"
#include "skins/widgets/SkinTheme.h"
#include "workspace/AttributesDialog.h"
#include "workspace/BrowserWindow.h"
#include "workspace/DirInfoWindow.h"
#include "workspace/EditWatcher.h"
#include "workspace/Permissions.h"
#include "workspace/SaveListing.h"
#include "workspace/ViewerWindow.h"
#include "workspace/WindowUi.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

#include <sys/stat.h>

namespace workspace {
namespace {
constexpr int TextAttributes = 800;
constexpr int TextFolderWord = 357;

// The one attribute this platform can change: Read-only is a file without
// write permission. Hidden, System and Archive follow from the name and the
// kind of file and are left alone.
void SetReadOnly(const std::string& path, bool readOnly)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return;
    mode_t mode = st.st_mode & 07777;
    mode = readOnly ? mode & ~mode_t(0222) : mode | S_IWUSR;
    ::chmod(path.c_str(), mode);
}

}  // namespace

WorkspaceWindows::WorkspaceWindows(MainWindow& window, WindowUi& ui, skins::SkinTheme& theme,
                                   engine::Session& session, PageEngine pages)
    : window_(window), ui_(ui), theme_(theme), session_(session)
{
    viewer_ = std::make_unique<ViewerWindow>(theme);
    viewer_->message = [this](const engine::DialogStrings& d) { ui_.MessageWindow(d); };
    browser_ = std::make_unique<BrowserWindow>(theme, std::move(pages));
    browser_->askYesNo = [this](const engine::DialogStrings& d) { return ui_.YesNoDialog(d); };
    browser_->openWithDesktop = [this](const std::string& url) {
        if (ui_.openWithDesktop)
            ui_.openWithDesktop(url);
    };
    dirInfo_ = std::make_unique<DirInfoWindow>(theme, &window);
    attributes_ = std::make_unique<AttributesDialog>(theme, &window);
    editWatcher_ = std::make_unique<EditWatcher>(session, [this](const engine::DialogStrings& d) {
        return ui_.YesNoDialog(d);
    });
    chooseSaveFile = [this](const QString& start) {
        return QFileDialog::getSaveFileName(&window_, QString(), start,
                                            QStringLiteral("Text Files (*.txt);;All Files (*)"), nullptr);
    };
}

WorkspaceWindows::~WorkspaceWindows() = default;

void WorkspaceWindows::addHooks(MainWindowHooks& hooks)
{
    hooks.extra[Command::Attributes] = [this] { Attributes(); };
    hooks.extra[Command::DirInfo] = [this] { ShowDirInfo(); };
    hooks.extra[Command::SaveDirList] = [this] { SaveDirList(); };
    ui_.viewInternally = [this](const std::string& path, const std::string& shownName) {
        viewer_->ShowFileInViewer(path, shownName);
    };
    ui_.editedCopyOpened = [this](const std::string& local, const std::string& dir, const std::string& name) {
        editWatcher_->watch(local, dir, name);
    };
}

void WorkspaceWindows::ShowFileInViewer(const std::string& path) { viewer_->ShowFileInViewer(path); }

void WorkspaceWindows::OpenBrowser(const std::string& address) { browser_->open(address); }

void WorkspaceWindows::ShowDirInfo() { dirInfo_->ShowDirInfo(session_); }

void WorkspaceWindows::Attributes()
{
    if (window_.activePane() == kiv::RemotePane)
        remoteAttributes();
    else
        localAttributes();
}

void WorkspaceWindows::localAttributes()
{
    const kiv::PaneModel& pane = session_.LocalPane;
    const std::vector<int> selected = pane.selectedIndexes();
    if (selected.empty())
        return;
    std::vector<int> old;
    for (int i : selected)
        old.push_back(std::atoi(pane.PaneItemRights(i).c_str()));
    std::string attr = LocalAttrString(old);
    if (attributes_->ask(attr, theme_.text(TextAttributes), theme_.decode(session_.StatusField(4))) != 1)
        return;
    for (std::size_t k = 0; k < selected.size(); ++k) {
        const int now = NewLocalAttributes(attr, old[k]);
        if ((now & AttrReadOnly) != (old[k] & AttrReadOnly))
            SetReadOnly(engine::JoinLocalPath(session_.g_LocalDir, pane.PaneItemName(selected[k])), now & AttrReadOnly);
    }
    window_.listLocalFolder();
}

void WorkspaceWindows::remoteAttributes()
{
    engine::Session& s = session_;
    const kiv::PaneModel& pane = s.RemotePane;
    const std::vector<int> selected = pane.selectedIndexes();
    if (!s.g_Connected || s.g_Status != engine::gsIdle || selected.empty())
        return;
    std::vector<std::string> names, rights;
    for (int i : selected) {
        names.push_back(pane.PaneItemName(i));
        rights.push_back(pane.PaneItemRights(i));
    }
    std::string attr = RemoteAttrString(rights);
    if (attributes_->ask(attr, theme_.text(TextAttributes), theme_.decode(s.StatusField(4))) != 1)
        return;
    // Run order: the commands from the last entry to the first, then the listing.
    const std::vector<std::string> steps = ChmodSteps(attr, names, rights);
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        s.PushStep(*it);
    s.v_FTPNext();
}

void WorkspaceWindows::SaveDirList()
{
    engine::Session& s = session_;
    if (!s.g_Connected || (s.g_Status != engine::gsIdle && s.g_Status != engine::gsDownload) || s.RemotePane.empty())
        return;
    QString chosen = chooseSaveFile(platform::decodeFileName(s.g_LocalDir));
    if (chosen.isEmpty())
        return;
    if (!QFileInfo(chosen).suffix().size() && !chosen.endsWith(QLatin1Char('.')))
        chosen += QStringLiteral(".txt");
    std::string path = chosen.toStdString();
    if (path.find('/') == std::string::npos)
        path = engine::JoinLocalPath(s.g_LocalDir, path);
    SaveListingOptions o;
    o.systemType = s.g_SystemType;
    o.descriptions = s.IndexProcessed && s.DescriptionsShown;
    o.folderWord = s.GetText(TextFolderWord);
    const std::string text = SaveListingText(s.RemotePane, o);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size())) {
        s.LogLine("Error : Cannot open " + path);
        return;
    }
    file.close();
    s.LogLine("Status : 220 Listring saved to " + chosen.toStdString());
    if (s.g_Status != engine::gsDownload)
        window_.listLocalFolder();
}

}  // namespace workspace
