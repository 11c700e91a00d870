/*
 * Builds and drives the main window around one engine::Session. Start checks the default skin and
 * english.dll, then creates the windows, session, FTP client and link. It then reads the stored
 * preferences, restores the geometry, starts the keyring, loads the skin and builds the site
 * manager, quick connect bar and settings dialog, before showing the window and opening any URL
 * argument. The windows call back through hook lambdas that capture `this`. SetWindowState keeps
 * its own normal, minimized or maximized state, with the normal bounds in normal_ and an optional
 * tray icon. Shutdown writes the sites, window layout and preferences back, once.
 */
#include "shell/Shell.h"

#include "engine/FtpUrl.h"
#include "engine/Session.h"
#include "engine/TFtpClientLink.h"
#include "ftpclient/FtpCli.h"
#include "language/Language.h"
#include "language/LanguageList.h"
#include "platform/AppFolder.h"
#include "platform/CodePage.h"
#include "platform/UserStore.h"
#include "preferences/widgets/SettingsDialog.h"
#include "sites/widgets/QuickConnectBar.h"
#include "sites/widgets/SiteManager.h"
#include "preferences/KeyringTexts.h"
#include "shell/PreferenceAdapter.h"
#include "sites/Bookmarks.h"
#include "skins/Skin.h"
#include "skins/SkinFolder.h"
#include "skins/widgets/SkinTheme.h"
#include "transport/WSocketResolve.h"
#include "workspace/FilterDialog.h"
#include "workspace/LogView.h"
#include "workspace/MainWindow.h"
#include "workspace/BrowserWindow.h"
#include "workspace/WindowUi.h"
#include "workspace/WorkspaceWindows.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

namespace shell {
namespace {

constexpr const char* EnglishLibrary = "english.dll";
constexpr const char* EnglishMissing = "Fatal error: english.dll not found";
// Texts of the close question; they are the program's own, in English.
constexpr const char* CloseCaption = "Exit KivFTP";
constexpr const char* DownloadRunning = "Download is in progress. Break connection?";
constexpr const char* UploadRunning = "Upload is in progress. Break connection?";
constexpr int TextRestore = 3000;  // the tray menu's "&Restore"
constexpr int TextExit = 204;
// How long after the last keystroke of a site's field edit the list is written.
constexpr int SitesSaveDelayMs = 500;

std::string nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toStdString(); }

// Widget texts come from the current language's display text; this serves as the theme's text
// source and as the source of the tray menu texts.
QString screenText(int number) { return language::CurrentLanguage().GetDisplayText(number); }

// What loading a skin asks of the windows.
class ShellSkinHost : public skins::SkinHost {
public:
    ShellSkinHost(engine::Session& session, workspace::WindowUi& ui) : session_(session), ui_(ui) {}
    void logLine(const std::string& line) override { session_.LogLine(line); }
    std::string getText(int number) override { return language::GetText(number); }
    // PlainMessageBox uses a parentless Qt warning box. Any other report goes to the window's
    // message dialog, captioned with language text 1.
    void showMessage(skins::SkinReport how, const std::string& text) override
    {
        if (how == skins::SkinReport::PlainMessageBox) {
            QMessageBox::warning(nullptr, QStringLiteral("KivFTP"), QString::fromLocal8Bit(text.c_str()));
            return;
        }
        engine::DialogStrings d;
        d.message = text;
        d.caption = language::GetText(1);
        ui_.MessageWindow(d);
    }

private:
    engine::Session& session_;
    workspace::WindowUi& ui_;
};

// Filled in the order top, left, width, height, the same order restoreGeometry uses for normal_.
preferences::Bounds boundsOf(const QWidget& w)
{
    const QRect r = w.geometry();
    return {r.top(), r.left(), r.width(), r.height()};
}

}  // namespace

Shell::Shell(ShellOptions options) : options_(std::move(options))
{
    // Options left empty get defaults: tray availability is asked of Qt, and fatal messages become
    // a parentless critical box. Callers may pass their own.
    if (!options_.trayAvailable)
        options_.trayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    if (!options_.fatalMessage)
        options_.fatalMessage = [](const std::string& text) {
            QMessageBox::critical(nullptr, QStringLiteral("KivFTP"), QString::fromLocal8Bit(text.c_str()));
        };
}

Shell::~Shell()
{
    // Detaches the session from the link, so the link no longer points at the session while the
    // members are torn down.
    if (link_)
        link_->Attach(nullptr);
}

std::optional<std::string> Shell::fatalCheck(const std::string& appFolder) const
{
    const skins::DefaultSkinCheck skin = skins::CheckDefaultSkin(appFolder);
    if (!skin.ok)
        return skin.message;
    if (!skins::ExistsInFolder(appFolder, EnglishLibrary))
        return std::string(EnglishMissing);
    return std::nullopt;
}

bool Shell::Start(const QStringList& arguments)
{
    // initialising_ makes Shutdown return at once until Start reaches its end. It stays true when
    // Start returns false early.
    initialising_ = true;
    started_ = false;
    const std::string app = platform::applicationFolder();
    if (auto fatal = fatalCheck(app)) {
        options_.fatalMessage(*fatal);
        return false;
    }
    QDir().mkpath(QString::fromStdString(platform::tempFolder()));
    createWindows();  // the session empties session.log as it is made
    if (options_.registerFtpHandler)
        engine::RegisterFtpHandler(QCoreApplication::applicationFilePath().toStdString(), app + "UrlIcon.ico");

    preferences::Preferences& p = prefs();
    store_ = std::make_unique<platform::UserStore>();
    store_->load();
    // The root key may name a language file. The callback loads it into the current language
    // before writeOpeningLines reads any text.
    preferences::ReadRootKey(*store_, p, [](const std::string& file) {
        return language::CurrentLanguage().LoadLanguage(file);
    });
    writeOpeningLines(app);
    preferences::PrepareSession(p, *sites_, platform::writableFolder());
    // When PrepareSession has set DamagedCopy, that name is logged as an error line.
    if (!sites_->DamagedCopy.empty())
        session_->LogLine("Error : " + language::GetText(3514) + " " + sites_->DamagedCopy);
    window_->retranslate();
    restoreGeometry();  // reads the preferences the keyring needs
    startKeyring();
    loadSkin();
    createSiteWindows();
    window_->show();
    ui_->SetLocalFolderBox(p.LastDir);
    session_->SetLocalDir(p.LastDir);
    session_->ShowIdleStatus();
    session_->UpdateCaption();
    session_->RefreshCommands();
    if (p.Maximized)
        SetWindowState(StateMaximized);

    // started_ is set before the URL argument is opened, and initialising_ is cleared only
    // afterwards, so a Shutdown reached while opening the URL is ignored.
    started_ = true;
    // Only the first argument is used, as an FTP URL.
    if (!arguments.isEmpty())
        session_->OpenFtpUrl(arguments.front().toStdString());
    initialising_ = false;
    return true;
}

void Shell::createWindows()
{
    // Objects are made in dependency order: the theme needs the skin, the window needs the theme,
    // and the session needs the link, UI and adapter. The session is then attached to the link and
    // the UI.
    sites_ = std::make_unique<sites::SiteTable>();
    skin_ = std::make_unique<skins::CurrentSkin>(platform::applicationFolder());
    theme_ = std::make_unique<skins::SkinTheme>(*skin_);
    theme_->setTextSource(screenText);
    window_ = std::make_unique<workspace::MainWindow>(*theme_);
    ui_ = std::make_unique<workspace::WindowUi>(*window_, *theme_);
    client_ = std::make_unique<kiv::TFtpClient>();
    link_ = std::make_unique<engine::TFtpClientLink>(*client_);
    prefAdapter_ = std::make_unique<PreferenceAdapter>(prefs());
    session_ = std::make_unique<engine::Session>(*link_, *ui_, *prefAdapter_,
                                                 [](int n) { return language::GetText(n); });
    link_->Attach(session_.get());
    // The window picks a dropped session up again ("Reconnect").
    session_->SetReconnectAllowed(true);
    ui_->attach(*session_);
    workspace::MainWindowHooks hooks;
    hooks.closeQuery = [this] { return CloseQuery(); };
    hooks.setState = [this](int s) { SetWindowState(s); };
    hooks.state = [this] { return state_; };
    hooks.exit = [this] { ExitCommand(); };
    hooks.connectToBookmark = [this](int i) { connectToBookmark(i); };
    hooks.askInput = [this](engine::DialogStrings& d) { return ui_->InputBox(d); };
    hooks.about = [this] { showAbout(); };
    windows_ = std::make_unique<workspace::WorkspaceWindows>(*window_, *ui_, *theme_, *session_, options_.pages);
    windows_->addHooks(hooks);
    window_->attach(*session_, *sites_, std::move(hooks));
}

void Shell::writeOpeningLines(const std::string& appFolder)
{
    engine::Session& s = *session_;
    s.LogLine("Status : KivFTP 1.0");
    s.LogLine("Status : " + language::GetText(365) + " " + nowText());
    s.LogLine("Status : " + language::GetText(366) + " \"session.log\"");
    s.LogLine(".log ApplicationDir = " + appFolder);
    s.LogLine("Status : " + language::GetText(367) + " " + WinsockInfo().szDescription);
}

void Shell::restoreGeometry()
{
    preferences::Preferences& p = prefs();
    preferences::ReadMainWindow(*store_, p);
    preferences::ReadPrefencesKey(*store_, p);
    window_->setGeometry(p.Left, p.Top, p.Width, p.Height);
    // A first run has no stored split: the panes take all but the log's strip.
    const int statusHeight = p.MainWindowRead ? p.StatusHeight : 0;
    const int dirWidth = p.MainWindowRead ? p.DirWidth : 0;
    window_->setSplitPercents(statusHeight, dirWidth, p.QueueHeight);
    // normal_ starts as the stored bounds, which SetWindowState returns to after minimized or
    // maximized.
    normal_ = {p.Top, p.Left, p.Width, p.Height};
}

void Shell::loadSkin()
{
    preferences::Preferences& p = prefs();
    // The host lives only for this call; skin loading reports through it to the session log and
    // the message windows.
    ShellSkinHost host(*session_, *ui_);
    skin_->ResolveCurrentSkin(p.CurrentSkin, host);
    skin_->LoadSkin(p.SkinCursors, host);
    theme_->reload();
    // A skin whose folder holds every file can still have a bitmap that does
    // not read; drawing it would leave holes, so the default skin takes over.
    const std::string broken = theme_->firstUnreadableBitmap();
    // The default skin itself is never replaced. For any other skin, the message is built before
    // the fallback, because skin_->name() changes with it, and it is shown only after the default
    // skin has been reloaded.
    if (!broken.empty() && skin_->name() != preferences::DefaultSkin) {
        session_->LogLine("Fatal : " + language::GetText(350) + " " + skin_->name() + " - " + broken);
        engine::DialogStrings d;
        d.caption = language::GetText(1);
        d.message = language::GetText(350) + " " + skin_->name() + ": " + broken;
        skin_->ResolveCurrentSkin(preferences::DefaultSkin, host);
        skin_->LoadSkin(p.SkinCursors, host);
        theme_->reload();
        ui_->MessageWindow(d);
    }
    window_->applySkin();
}

void Shell::connectToBookmark(int index)
{
    // Unused indices and kinds other than web and site are ignored. Web bookmarks open in the
    // browser window without changing CurrentBookmark.
    if (!sites_->isUsed(index))
        return;
    const sites::TBookmark& b = sites_->Bookmarks[static_cast<std::size_t>(index)];
    if (b.Kind == sites::bkWeb) {
        sites_->OpenWebBookmark(index, [this](const std::string& url) { windows_->OpenBrowser(url); });
        return;
    }
    if (b.Kind != sites::bkSite)
        return;
    sites_->CurrentBookmark = index;
    // The fields are copied out of b now, since b refers into the table and the password may
    // arrive after this method returns. The callback's mutable copy then takes the password.
    engine::SiteConnection site;
    site.label = b.Label.str();
    site.host = b.Host.str();
    site.port = b.Port;
    site.user = b.User.str();
    site.localDir = b.LocalDir.str();
    site.remoteDir = b.RemoteDir.str();
    // A password kept in the keyring arrives later; the window goes on meanwhile.
    keyring_->PasswordFor(b, [this, site](std::string password) mutable {
        site.password = std::move(password);
        session_->ConnectToSite(site);
    });
}

void Shell::startKeyring()
{
    KeyringHooks hooks;
    // The hooks capture this; session_ and sites_ already exist, because createWindows runs before
    // the keyring starts.
    hooks.log = [this](const std::string& line) { session_->LogLine(line); };
    hooks.saveSites = [this] { sites_->SaveBookmarks(platform::writableFolder()); };
    hooks.text = [](int number) { return language::GetText(number); };
    keyring_ = std::make_unique<KeyringLink>(*sites_, prefs(), std::move(hooks));
    keyring_->Start();
}

// Turning the keyring off puts the passwords back into bookmarks.dat, after
// asking; declined, it stays on.
void Shell::keyringSwitched(bool on)
{
    if (on) {
        keyring_->Start();
        return;
    }
    // A keyring never in use holds no passwords to take back.
    if (!keyring_->InUse())
        return;
    engine::DialogStrings d;
    d.caption = language::GetText(1);
    d.message = language::GetText(preferences::TextWriteBackQuestion);
    // Declining turns UseKeyring back on, so the preference agrees with the keyring still being in
    // use.
    if (ui_->YesNoDialog(d) != engine::DialogResult::Yes) {
        prefs().UseKeyring = true;
        return;
    }
    keyring_->SwitchOff({});
}

void Shell::showAbout()
{
    engine::DialogStrings d;
    d.caption = language::GetText(254);
    const workspace::PageEngine& pages = windows_->browser().engine();
    // pages.note is a text number; zero means no note and no parentheses.
    const std::string pageNote = pages.note ? " (" + language::GetText(pages.note) + ")" : "";
    d.message = language::GetText(1) + "\n" + "Qt " + qVersion() + "\n" + language::GetText(workspace::TextWebPages) +
                ": " + pages.name.toStdString() + pageNote + "\n" +
                language::GetText(3007) + ": " + skin_->name() + "\n" + language::GetText(3008) + ": " +
                language::CurrentLanguage().LanguageName() + " (" + language::CurrentLanguage().FileName() + ")";
    ui_->MessageWindow(d);
}

void Shell::createSiteWindows()
{
    preferences::Preferences& p = prefs();
    workspace::WindowUi& ui = *ui_;
    auto message = [&ui](const engine::DialogStrings& d) { ui.MessageWindow(d); };

    sites::SiteManagerHooks sm;
    sm.yesNo = [&ui](const engine::DialogStrings& d) { return ui.YesNoDialog(d); };
    sm.inputBox = [&ui](engine::DialogStrings& d) { return ui.InputBox(d); };
    sm.message = message;
    // The site manager's Connect also turns the FTP proxy off (SOCKS stays).
    sm.connectToSite = [this](int index) {
        prefs().UseProxy = false;
        connectToBookmark(index);
    };
    // Web links open in the program's own browser window.
    sm.openWeb = [this](const std::string& url) { windows_->OpenBrowser(url); };
    // Any change rebuilds the bookmarks menu at once. SiteSave::Now writes immediately, while any
    // other value restarts the single-shot timer, so a run of edits is written once,
    // SitesSaveDelayMs after the last one.
    sm.tableChanged = [this](sites::SiteSave when) {
        window_->rebuildBookmarksMenu();
        if (when == sites::SiteSave::Now)
            SaveSites();
        else
            sitesSaveTimer_->start();
    };
    sm.anonymousId = [&p] { return p.AnonymousId; };
    sm.lastDir = [&p] { return p.LastDir; };
    sitesSaveTimer_ = std::make_unique<QTimer>();
    sitesSaveTimer_->setSingleShot(true);
    sitesSaveTimer_->setInterval(SitesSaveDelayMs);
    QObject::connect(sitesSaveTimer_.get(), &QTimer::timeout, [this] { SaveSites(); });
    siteManager_ = std::make_unique<sites::SiteManager>(*theme_, *sites_, std::move(sm));
    std::int32_t top = 0, left = 0;
    // A stored position is used as it is; without one, openSiteManager centres the window when it
    // first opens.
    siteManagerPlaced_ = preferences::ReadConnectWindow(*store_, top, left);
    if (siteManagerPlaced_)
        siteManager_->move(left, top);

    sites::QuickConnectHooks qc;
    qc.load = [this] { return engine::LoadQuickConnect(*prefAdapter_); };
    qc.connect = [this](const engine::QuickConnectFields& f) { session_->QuickConnect(f); };
    qc.setShown = [this](bool shown) { window_->setQuickConnectShown(shown); };
    qc.message = message;
    quickBar_ = new sites::QuickConnectBar(*theme_, std::move(qc));
    window_->setQuickConnectBar(quickBar_);

    preferences::SettingsHooks sh;
    sh.listSkins = [] { return skins::ListValidSkins(platform::applicationFolder() + "Skins"); };
    sh.currentSkin = [this] { return skin_->name(); };
    sh.skinPreview = [](const std::string& name) {
        const std::string folder = skins::SkinFolderPath(platform::applicationFolder(), name);
        return QImage(QString::fromStdString(skins::FindInFolder(folder, "SkinPreview.bmp")));
    };
    sh.changeSkin = [this](const std::string& name) { return ChangeSkin(name); };
    sh.listLanguages = [] {
        std::vector<preferences::LanguageChoice> out;
        for (const language::LanguageEntry& e : language::ListLanguages(language::CurrentLanguage()))
            out.push_back({e.fileName, e.languageName, e.info});
        return out;
    };
    sh.currentLanguage = [] { return language::CurrentLanguage().FileName(); };
    sh.switchLanguage = [this](const std::string& file) { return SwitchLanguage(file); };
    sh.localMasksChanged = [&ui] { ui.ListLocalDir(); };
    sh.remoteMasksChanged = [this] {
        // The remote list is fetched again only while connected and idle.
        if (session_->g_Connected && session_->g_Status == engine::gsIdle)
            session_->v_FTPTryList();
    };
    filterDialog_ = std::make_unique<workspace::FilterDialog>(*theme_, window_.get());
    filterDialog_->setFiltersPath(kiv::FiltersFilePath(platform::writableFolder()));
    sh.loadMask = [this] { return filterDialog_->loadFilter(); };
    sh.saveMask = [this](const std::string& masks) { filterDialog_->saveFilter(masks); };
    sh.message = message;
    sh.keyringState = [this] { return keyring_ ? keyring_->StateText() : std::string(); };
    sh.keyringSwitched = [this](bool on) { keyringSwitched(on); };
    settings_ = std::make_unique<preferences::SettingsDialog>(*theme_, p, std::move(sh), window_.get());

    workspace::MainWindowHooks& hooks = window_->hooks();
    using C = workspace::Command;
    using Page = preferences::SettingsDialog::Page;
    hooks.extra[C::SiteManager] = [this] { openSiteManager(); };
    hooks.extra[C::Preferences] = [this] { settings_->showSettings(Page::Main); };
    hooks.extra[C::Skins] = [this] { settings_->showSettings(Page::Skins); };
    hooks.extra[C::Language] = [this] { settings_->showSettings(Page::Language); };
    hooks.extra[C::Filters] = [this] { settings_->showSettings(Page::Filter); };
    // The action is looked up by object name. When the window has no such action, the
    // user-commands page gets no menu entry.
    if (QAction* define = window_->action(QStringLiteral("mnu_define"))) {
        define->setEnabled(true);
        QObject::connect(define, &QAction::triggered, [this] { settings_->showSettings(Page::UserCommands); });
    }
    hooks.showQuickConnect = [this] { quickBar_->ShowQuickConnect(); };
    window_->refreshCommands();
    window_->rebuildBookmarksMenu();
}

bool Shell::ChangeSkin(const std::string& name)
{
    preferences::Preferences& p = prefs();
    ShellSkinHost host(*session_, *ui_);
    const std::string previous = skin_->name();
    // An empty name reloads the current skin. The same name reloads it in place, while another
    // name goes through ChangeSkin, which can refuse and make this return false.
    const std::string target = name.empty() ? previous : name;
    if (target == previous) {
        skin_->LoadSkin(p.SkinCursors, host);
    } else if (!skin_->ChangeSkin(target, p.SkinCursors, host)) {
        return false;
    }
    theme_->reload();
    // Every file may be there and a bitmap still not read: the old skin stays.
    if (!theme_->firstUnreadableBitmap().empty() && target != previous) {
        // Going back reloads the previous skin and returns false without applySkin. When the same
        // skin was reloaded, an unreadable bitmap does not stop applySkin, since there is no other
        // skin to go back to.
        skin_->ChangeSkin(previous, p.SkinCursors, host);
        theme_->reload();
        return false;
    }
    window_->applySkin();
    return true;
}

bool Shell::SwitchLanguage(const std::string& fileName)
{
    const language::SwitchResult r =
        language::CurrentLanguage().SwitchLanguage(fileName, [this] { retranslateAll(); });
    // Any result other than Failed counts as success. retranslateAll runs as the switch's
    // callback.
    return r != language::SwitchResult::Failed;
}

void Shell::retranslateAll()
{
    theme_->reload();
    window_->retranslate();
    if (siteManager_)
        siteManager_->retranslate();
    if (quickBar_)
        quickBar_->retranslate();
    if (settings_)
        settings_->ReloadLang();
    session_->UpdateCaption();
    // The idle status line is rewritten only when idle, so any other status stays as it is.
    if (session_->g_Status == engine::gsIdle)
        session_->ShowIdleStatus();
}

// ---- window states ----

void Shell::rememberNormalBounds()
{
    // Only bounds taken while normal are kept, so minimizing or maximizing never overwrites the
    // place to return to.
    if (state_ == StateNormal)
        normal_ = boundsOf(*window_);
}

void Shell::SetWindowState(int state)
{
    workspace::MainWindow& w = *window_;
    switch (state) {
    case StateMinimized:
        rememberNormalBounds();
        // Hiding into the tray needs both the preference and an available tray; otherwise the
        // window is minimized as usual.
        if (prefs().SystemTray && options_.trayAvailable()) {
            // Nothing of the program stays on screen but the icon.
            if (siteManager_ && siteManager_->isVisible())
                siteManager_->close();
            if (settings_ && settings_->isVisible())
                settings_->close();
            w.hide();
            showTray();
        } else {
            w.showMinimized();
        }
        state_ = StateMinimized;
        break;
    case StateMaximized: {
        if (w.isMinimized())
            w.showNormal();
        rememberNormalBounds();
        // Maximizing sets the geometry to the screen's available area rather than asking the
        // window manager, falling back to the primary screen when the window has none.
        QScreen* screen = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
        if (screen)
            w.setGeometry(screen->availableGeometry());
        state_ = StateMaximized;
        break;
    }
    // Any state other than minimized or maximized restores the normal bounds.
    default:
        if (tray_ && tray_->isVisible() && w.isHidden()) {
            // Shown as a normal window, whatever state the window manager
            // last gave it, and brought to the front with the keyboard.
            w.setWindowState(w.windowState() & ~Qt::WindowMinimized);
            w.show();
            w.raise();
            w.activateWindow();
            hideTray();
        }
        if (w.isMinimized())
            w.showNormal();
        // normal_ holds the bounds from restoreGeometry or from the last rememberNormalBounds.
        w.setGeometry(normal_.Left, normal_.Top, normal_.Width, normal_.Height);
        state_ = StateNormal;
        break;
    }
    w.update();
}

void Shell::showTray()
{
    // The icon and the menu are built on first use only. Restore and Exit stay at indices 0 and 1,
    // which the text updates below rely on.
    if (!tray_) {
        tray_ = std::make_unique<QSystemTrayIcon>(window_->windowIcon());
        tray_->setObjectName("trayIcon");
        trayMenu_ = std::make_unique<QMenu>();
        QAction* restore = trayMenu_->addAction(screenText(TextRestore));
        restore->setObjectName("tray_Restore");
        QObject::connect(restore, &QAction::triggered, [this] { SetWindowState(StateNormal); });
        QAction* exit = trayMenu_->addAction(screenText(TextExit));
        exit->setObjectName("tray_Exit");
        QObject::connect(exit, &QAction::triggered, [this] { ExitCommand(); });
        tray_->setContextMenu(trayMenu_.get());
        QObject::connect(tray_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
            // A single click (Trigger) and a double click both restore the window.
            if (r == QSystemTrayIcon::DoubleClick || r == QSystemTrayIcon::Trigger)
                SetWindowState(StateNormal);
        });
    }
    // The menu speaks the language of the moment it is shown in.
    trayMenu_->actions().at(0)->setText(screenText(TextRestore));
    trayMenu_->actions().at(1)->setText(screenText(TextExit));
    tray_->setToolTip(window_->windowTitle());
    tray_->show();
}

void Shell::hideTray()
{
    if (tray_)
        tray_->hide();
}

// ---- closing ----

bool Shell::CloseQuery()
{
    engine::Session& s = *session_;
    const char* question = nullptr;
    // Only a running download or upload on a live connection asks the question; any other state
    // closes at once.
    if (s.g_Connected && s.g_Status == engine::gsDownload)
        question = DownloadRunning;
    else if (s.g_Connected && s.g_Status == engine::gsUpload)
        question = UploadRunning;
    if (!question)
        return true;
    engine::DialogStrings d;
    d.message = question;
    d.caption = CloseCaption;
    // No keeps the window open; Yes aborts the transfer before the close goes on.
    if (ui_->YesNoDialog(d) != engine::DialogResult::Yes)
        return false;
    s.v_FTPAbort();
    return true;
}

void Shell::ExitCommand()
{
    engine::Session& s = *session_;
    // The connection closed here is not one to pick up again.
    s.SetReconnectAllowed(false);
    // A busy connection is aborted and an idle one quit, each through the client's Synchronize,
    // before the window is closed.
    if (s.g_Connected) {
        if (s.g_Status != engine::gsIdle)
            client_->Synchronize(&kiv::TCustomFtpCli::Abort);
        else
            client_->Synchronize(&kiv::TCustomFtpCli::Quit);
    }
    window_->close();
}

// The first time, the site manager opens centred on the main window; after
// that where the user left it.
void Shell::openSiteManager()
{
    if (!siteManagerPlaced_) {
        const QRect around = window_->frameGeometry();
        // The site manager's centre is placed on the frame's centre. Example: a frame centred at
        // (600,400) and a 400×300 site manager put its corner at (400,250).
        siteManager_->move(around.center() - QPoint(siteManager_->width() / 2, siteManager_->height() / 2));
        siteManagerPlaced_ = true;
    }
    siteManager_->open();
}

void Shell::SaveSites()
{
    // Stopping the timer first keeps a pending delayed save from writing the same list again.
    if (sitesSaveTimer_)
        sitesSaveTimer_->stop();
    sites_->SaveBookmarks(platform::writableFolder());
}

void Shell::Terminate()
{
    engine::Session& s = *session_;
    s.LogLine("Status : KivFTP was asked to end");
    // Unlike ExitCommand, only a busy transfer is aborted here; Shutdown then disconnects and
    // writes everything back.
    if (s.g_Connected && s.g_Status != engine::gsIdle)
        client_->Synchronize(&kiv::TCustomFtpCli::Abort);
    Shutdown();
}

void Shell::Shutdown()
{
    // Returns at once during Start, on a second call, or when no session was made, so the
    // preferences are written at most once.
    if (initialising_ || shutDown_ || !session_)
        return;
    shutDown_ = true;
    engine::Session& s = *session_;
    preferences::Preferences& p = prefs();
    s.StopKeepAlive();
    s.SetReconnectAllowed(false);
    started_ = false;
    if (s.g_Connected)
        s.ftp_Disconnect();
    s.LogLine("Status : Current time is " + nowText());
    s.LogLine("Status : KivFTP Shutdown");
    window_->logList().flushNow();
    SaveSites();
    // Only a place the window has had is remembered.
    if (siteManager_ && siteManagerPlaced_)
        preferences::WriteConnectWindow(*store_, siteManager_->y(), siteManager_->x());
    // state_ is cast to preferences::WindowState, so the shell's state constants and that enum
    // must keep the same values.
    preferences::SetMainWindowBounds(p, static_cast<preferences::WindowState>(state_), normal_, boundsOf(*window_));
    p.QueueHeight = window_->queueHeightPercent();
    // Pane percentages are stored through ClampPanePercent, while QueueHeight is stored as the
    // window reports it.
    p.StatusHeight = preferences::ClampPanePercent(window_->statusHeightPercent());
    p.DirWidth = preferences::ClampPanePercent(window_->dirWidthPercent());
    p.CurrentSkin = skin_->nameToSave();
    p.Language = language::CurrentLanguage().FileName();
    // An empty local directory keeps the LastDir read at start.
    if (!s.g_LocalDir.empty())
        p.LastDir = s.g_LocalDir;
    // With the keyring holding it, the current password is not written to the store.
    const std::string password = p.Passwd;
    if (keyring_ && keyring_->HoldsCurrentPassword())
        p.Passwd.clear();
    preferences::WritePreferences(*store_, p);
    // Passwd is restored right after writing, so the running program keeps the password in memory.
    p.Passwd = password;
    store_->save();
    hideTray();
}

}  // namespace shell
