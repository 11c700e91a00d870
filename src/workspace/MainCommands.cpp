// The main window's commands: its menus, the toolbar, the shortcut keys, the
// pane pop-ups, and which of them are enabled in which state.
#include "workspace/MainWindow.h"

#include "engine/Session.h"
#include "language/Language.h"
#include "platform/CodePage.h"
#include "sites/Bookmarks.h"
#include "skins/widgets/SkinMenuBar.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/SkinToolBar.h"
#include "skins/widgets/TMyBtn.h"
#include "workspace/PaneListView.h"
#include "workspace/QueueView.h"

#include <QAbstractSpinBox>
#include <QActionGroup>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>
#include <QToolButton>

namespace workspace {
namespace {

using C = Command;

// Language text numbers of the menus.
enum MenuText {
    // Each value is looked up with text() for the caption, and for top-level menus also with
    // GetKey for the opening key; the groups follow the menu they fill.
    TextFileMenu = 200, TextConnect = 201, TextDisconnect = 202, TextOpenAddress = 203, TextExit = 204,
    TextCommandMenu = 210, TextDownload = 211, TextUpload = 212, TextAbort = 213, TextRefresh = 214,
    TextViewAsText = 215, TextEdit = 216, TextDelete = 217, TextRename = 218, TextAttributes = 219,
    TextNewFolder = 220, TextUserCommands = 221, TextExecute = 222, TextDirInfo = 223, TextCopyName = 224,
    TextSaveListing = 225,
    TextBookmarksMenu = 230, TextSiteManager = 231,
    TextSettingsMenu = 240, TextPreferences = 241, TextSkins = 242, TextLanguage = 243, TextFilters = 290,
    TextHelpMenu = 250, TextAbout = 254,
    TextSort = 450, TextByName = 451, TextByExtension = 452, TextBySize = 453, TextAscending = 460,
    TextDescending = 461,
    TextSystem = 3001, TextUnix = 3002, TextWindows = 3003, TextDefine = 3004, TextParentFolder = 3005,
};

// Command values index actions_ and the enabled_ bit set directly, so each Command gets one slot
// in both.
constexpr std::size_t idx(Command c) { return static_cast<std::size_t>(c); }

// A key of the language library: a key code with the Shift (0x2000), Ctrl
// (0x4000) and Alt (0x8000) bits; letters and digits are their ASCII codes.
QKeySequence MenuKeyOf(std::uint16_t value)
{
    // Only the low byte is the key, and only upper-case letters and digits are accepted; any other
    // code, or zero, gives an empty sequence, so that menu gets no opening key. For example 0x4046
    // gives code 0x46, the letter F, with Ctrl, so the result is Ctrl+F.
    const int code = value & 0xFF;
    if (code == 0 || !((code >= 'A' && code <= 'Z') || (code >= '0' && code <= '9')))
        return {};
    // Each of the three high bits adds one modifier independently, so 0xC046 gives Ctrl+Alt+F.
    Qt::KeyboardModifiers mods;
    if (value & 0x2000)
        mods |= Qt::ShiftModifier;
    if (value & 0x4000)
        mods |= Qt::ControlModifier;
    if (value & 0x8000)
        mods |= Qt::AltModifier;
    // The cast works because Qt's key values for A–Z and 0–9 equal their ASCII codes.
    return QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(code)));
}

// The caption of a top-level menu with the letter of its opening key
// underlined, when the caption has that letter; the text itself stays as the
// language library gives it everywhere else.
QString MenuCaption(const QString& caption, std::uint16_t key)
{
    // Ampersands already in the caption are doubled so Qt shows them literally instead of taking
    // them as the accelerator mark.
    QString shown = caption;
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    const int code = key & 0xFF;
    // The letter is underlined only when the key carries the Alt bit, since only then does it open
    // the menu from the keyboard.
    if (code == 0 || !(key & 0x8000))
        return shown;
    // The first match of the letter in either case gets the mark. For example, caption "File" with
    // key 0x8046 becomes "&File". A caption without the letter is returned only escaped.
    const int at = shown.indexOf(QChar(code), 0, Qt::CaseInsensitive);
    return at < 0 ? shown : shown.insert(at, QLatin1Char('&'));
}

// "\tF5": the key of a command, shown at the right of its menu item.
QString KeyText(Command c)
{
    // F5 downloads or uploads, by the active pane.
    if (c == C::Download || c == C::Upload)
        c = C::TransferKey;
    // The first entry of CommandKeys for the command wins; a command with no key gets an empty
    // string, so nothing is appended to its menu text.
    for (const CommandKey& k : CommandKeys())
        if (k.command == c)
            return QLatin1Char('\t') + k.key.toString(QKeySequence::NativeText);
    return {};
}

// Maps n = 1..9 onto consecutive enumerators from UserCommand1, so n = 3 gives UserCommand1 + 2.
// runCommand relies on the same layout to turn the command back into its number.
Command userCommand(int n) { return static_cast<Command>(static_cast<int>(C::UserCommand1) + n - 1); }

}  // namespace

// Registers the item in three tables: actions_ by command, for enabling and for keyTextOf;
// actionsByName_, for action(name); and texts_, so retranslate can give it a caption. The item has
// no text until retranslate runs.
QAction* MainWindow::addCommand(QMenu* menu, Command c, const char* name, int textNumber)
{
    auto* a = new QAction(menu);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, [this, c] { runCommand(c); });
    menu->addAction(a);
    actions_[idx(c)] = a;
    actionsByName_[QString::fromLatin1(name)] = a;
    texts_.emplace_back(a, textNumber);
    return a;
}

// Returns null for a name that was never registered.
QAction* MainWindow::action(const QString& objectName) const
{
    auto it = actionsByName_.find(objectName);
    return it == actionsByName_.end() ? nullptr : it->second;
}

// The slot is null for a command that has no menu item, such as TransferKey. refreshCommands skips
// null slots for this reason.
QAction* MainWindow::action(Command c) const { return actions_[idx(c)]; }

// A linear search of actions_ turns the item back into its Command. Items kept only in
// actionsByName_ or texts_, such as About or the pane pop-up items, find no slot and get no key
// text.
QString MainWindow::keyTextOf(const QAction* a) const
{
    const auto it = std::find(actions_.begin(), actions_.end(), a);
    return it == actions_.end() ? QString() : KeyText(static_cast<Command>(it - actions_.begin()));
}

// Order matters here. buildPanePopups needs userCommandsMenu_ to exist already. retranslate comes
// last because it is what gives every menu and item its text and its opening key.
void MainWindow::buildMenus()
{
    // Only menus made through this helper go into topMenus_. Their order of creation is the menu
    // bar's order, and retranslate uses that list to decide which titles get an underlined letter.
    auto menu = [this](const char* name, int textNumber) {
        auto* m = new QMenu(this);
        m->setObjectName(name);
        texts_.emplace_back(m, textNumber);
        topMenus_.push_back(m);
        return m;
    };
    QMenu* file = menu("mnu_File", TextFileMenu);
    addCommand(file, C::Connect, "mnu_Connect", TextConnect);
    addCommand(file, C::Disconnect, "mnu_Disconnect", TextDisconnect);
    addCommand(file, C::Url, "mnu_url", TextOpenAddress);
    file->addSeparator();
    addCommand(file, C::Exit, "mnu_Exit", TextExit);

    QMenu* command = menu("mnu_Command", TextCommandMenu);
    addCommand(command, C::Download, "mnu_Download", TextDownload);
    addCommand(command, C::Upload, "mnu_Upload", TextUpload);
    addCommand(command, C::Abort, "mnu_Abort", TextAbort);
    addCommand(command, C::Refresh, "mnu_Refresh", TextRefresh);
    command->addSeparator();
    addCommand(command, C::ViewAsText, "mnu_View3", TextViewAsText);
    addCommand(command, C::Edit, "mnu_View", TextEdit);
    addCommand(command, C::Delete, "mnu_Delete", TextDelete);
    addCommand(command, C::Rename, "mnu_Rename", TextRename);
    addCommand(command, C::Attributes, "mnu_Attr", TextAttributes);
    addCommand(command, C::MkDir, "mnu_MkDir", TextNewFolder);
    command->addSeparator();
    // The user-command submenu is nested, so it is entered in texts_ by hand and not through the
    // top-level helper.
    userCommandsMenu_ = new QMenu(command);
    userCommandsMenu_->setObjectName("mnu_usercommands");
    texts_.emplace_back(userCommandsMenu_, TextUserCommands);
    command->addMenu(userCommandsMenu_);
    // The define item is never entered in actions_, so refreshCommands leaves it disabled.
    QAction* define = userCommandsMenu_->addAction(QString());
    define->setObjectName("mnu_define");
    texts_.emplace_back(define, TextDefine);
    actionsByName_["mnu_define"] = define;
    define->setEnabled(false);  // until the settings dialog's user-command page is there
    userCommandsMenu_->addSeparator();
    // The nine user-command items are left out of texts_. Their text comes from the preferences in
    // updateUserCommandItems. Their actions_ slots let refreshCommands enable them.
    for (int n = 1; n <= 9; ++n) {
        auto* a = new QAction(userCommandsMenu_);
        a->setObjectName(QStringLiteral("mnu_UserCommand%1").arg(n));
        connect(a, &QAction::triggered, this, [this, n] { runCommand(userCommand(n)); });
        userCommandsMenu_->addAction(a);
        actions_[idx(userCommand(n))] = a;
        actionsByName_[a->objectName()] = a;
    }
    addCommand(command, C::Execute, "mnu_Exec", TextExecute);
    addCommand(command, C::DirInfo, "mnu_dirinfo", TextDirInfo);
    addCommand(command, C::SaveDirList, "mnu_savedir", TextSaveListing);
    // The user-command items are relabelled each time the Command menu opens, because their
    // preference texts can change between openings.
    connect(command, &QMenu::aboutToShow, this, &MainWindow::updateUserCommandItems);

    // The bookmarks menu stays empty here; rebuildBookmarksMenu fills it when retranslate calls
    // it.
    bookmarksMenu_ = menu("mnu_BookmarksMenu", TextBookmarksMenu);

    QMenu* settings = menu("mnu_Settings", TextSettingsMenu);
    addCommand(settings, C::Preferences, "mnu_Prefences", TextPreferences);
    addCommand(settings, C::Skins, "mnu_Skins", TextSkins);
    addCommand(settings, C::Language, "mnu_Language", TextLanguage);
    addCommand(settings, C::Filters, "mnu_Filters", TextFilters);
    // The system-type items are not Commands. They are never enabled or disabled by
    // refreshCommands, and their check marks are set when the submenu opens.
    QMenu* system = settings->addMenu(QString());
    system->setObjectName("mnu_System");
    texts_.emplace_back(system, TextSystem);
    auto* styles = new QActionGroup(system);
    // Type 1 is UNIX and type 2 is Windows. The action group keeps exactly one of the two checked.
    for (auto [name, type, textNumber] : {std::tuple{"mnu_UNIX", 1, TextUnix}, std::tuple{"mnu_Windows", 2, TextWindows}}) {
        QAction* a = system->addAction(QString());
        a->setObjectName(name);
        a->setCheckable(true);
        a->setActionGroup(styles);
        texts_.emplace_back(a, textNumber);
        actionsByName_[QString::fromLatin1(name)] = a;
        // The init-capture copies the loop's type into the lambda, so each item keeps its own
        // value after the loop ends.
        connect(a, &QAction::triggered, this, [this, type = type] {
            if (session_)
                session_->ChooseSystemType(type);
        });
    }
    connect(system, &QMenu::aboutToShow, this, [this] {
        if (session_) {
            // Any system type other than 2 shows as UNIX.
            action("mnu_UNIX")->setChecked(session_->g_SystemType != 2);
            action("mnu_Windows")->setChecked(session_->g_SystemType == 2);
        }
    });

    // About is not a Command. refreshCommands enables it only while an about hook is set.
    QMenu* help = menu("mnu_Help", TextHelpMenu);
    QAction* about = help->addAction(QString());
    about->setObjectName("mnu_About");
    texts_.emplace_back(about, TextAbout);
    actionsByName_["mnu_About"] = about;
    connect(about, &QAction::triggered, this, [this] {
        if (hooks_.about)
            hooks_.about();
    });

    buildPanePopups();
    // The bar receives the menus before retranslate gives them titles; retranslate hands them over
    // again afterwards.
    menuBar_->setMenus(QList<QMenu*>(topMenus_.begin(), topMenus_.end()));
    retranslate();
}

// Each pop-up item carries its twin Command in the "command" property. showPanePopup reads that
// property to copy the text and enabled state from the matching actions_ item, so these items are
// never entered in texts_.
void MainWindow::buildPanePopups()
{
    // Each pane item stands for its Command-menu twin: same text, same state.
    struct Twin {
        Command command;
        const char* name;
    };
    // Only the remote list has Download, Execute and DirInfo; only the local list has Upload.
    const std::vector<Twin> remote = {{C::Download, "pop_Download"}, {C::Refresh, "pop_Refresh"},
                                      {C::ViewAsText, "pop_View3"},  {C::Edit, "pop_View"},
                                      {C::Delete, "pop_Delete"},     {C::Rename, "pop_Rename"},
                                      {C::Attributes, "pop_Attr"},   {C::MkDir, "pop_MkDir"},
                                      {C::Execute, "pop_Exec"},      {C::DirInfo, "pop_dirinfo"}};
    const std::vector<Twin> local = {{C::Upload, "pop_Upload"}, {C::Refresh, "pop_Refresh"},
                                     {C::ViewAsText, "pop_View3"}, {C::Edit, "pop_View"},
                                     {C::Delete, "pop_Delete"},  {C::Rename, "pop_Rename"},
                                     {C::Attributes, "pop_Attr"}, {C::MkDir, "pop_MkDir"}};
    // Pane 1 is local and pane 2 is remote; each popup is stored at index pane − 1.
    for (int pane : {1, 2}) {
        auto* popup = new QMenu(this);
        popup->setObjectName(pane == 1 ? "LocalPopUp" : "RemotePopUp");
        panePopups_[static_cast<std::size_t>(pane - 1)] = popup;
        for (const Twin& t : pane == 1 ? local : remote) {
            QAction* a = popup->addAction(QString());
            a->setObjectName(t.name);
            a->setProperty("command", static_cast<int>(t.command));
            connect(a, &QAction::triggered, this, [this, c = t.command] { runCommand(c); });
        }
        // The remote pop-up reuses the same user-command submenu object as the Command menu, so
        // both always show the same items.
        if (pane == 2)
            popup->addMenu(userCommandsMenu_);
        // Copy name has no twin. It gets its own text through texts_, and showPanePopup decides
        // when it is enabled.
        QAction* copy = popup->addAction(QString());
        copy->setObjectName("pop_CopyName");
        texts_.emplace_back(copy, TextCopyName);
        connect(copy, &QAction::triggered, this, [this, pane] { CopyName(pane); });
        if (pane == 2) {
            QAction* save = popup->addAction(QString());
            save->setObjectName("pop_savedir");
            // Save listing takes its enabled state from its twin. showPanePopup then replaces the
            // copied text with the plain caption, which has no key text.
            save->setProperty("command", static_cast<int>(C::SaveDirList));
            connect(save, &QAction::triggered, this, [this] { runCommand(C::SaveDirList); });
        }
        buildSortMenu(popup, pane);
    }
}

// The sort keys 1–3 and the directions 0–1 sit in two separate exclusive groups. Each click passes
// −1 for the part it leaves unchanged.
void MainWindow::buildSortMenu(QMenu* parent, int pane)
{
    QMenu* sort = parent->addMenu(QString());
    sort->setObjectName(pane == 1 ? "LocalSortMenu" : "RemoteSortMenu");
    texts_.emplace_back(sort, TextSort);
    auto* keys = new QActionGroup(sort);
    auto* directions = new QActionGroup(sort);
    for (auto [key, textNumber] : {std::pair{1, TextByName}, std::pair{2, TextByExtension}, std::pair{3, TextBySize}}) {
        QAction* a = sort->addAction(QString());
        a->setObjectName(QStringLiteral("sortKey%1").arg(key));
        a->setCheckable(true);
        a->setActionGroup(keys);
        texts_.emplace_back(a, textNumber);
        connect(a, &QAction::triggered, this, [this, pane, key = key] { chooseSort(pane, key, -1); });
    }
    sort->addSeparator();
    for (auto [dir, textNumber] : {std::pair{0, TextAscending}, std::pair{1, TextDescending}}) {
        QAction* a = sort->addAction(QString());
        a->setObjectName(QStringLiteral("sortDirection%1").arg(dir));
        a->setCheckable(true);
        a->setActionGroup(directions);
        texts_.emplace_back(a, textNumber);
        connect(a, &QAction::triggered, this, [this, pane, dir = dir] { chooseSort(pane, -1, dir); });
    }
}

// Only the chosen part is stored. The model is then rebuilt from both stored values, so the other
// part is kept. For example, Descending on the remote pane calls chooseSort(2, −1, 1): this writes
// "Remote sort direction" = 1, and the key is read back from "Remote sort".
void MainWindow::chooseSort(int pane, int key, int direction)
{
    if (!session_)
        return;
    const std::string side = pane == 1 ? "Local" : "Remote";
    engine::PreferenceValues& prefs = session_->Prefs();
    if (key > 0)
        prefs.SetNumber(side + " sort", key);
    if (direction >= 0)
        prefs.SetNumber(side + " sort direction", direction);
    kiv::PaneModel& model = pane == 1 ? session_->LocalPane : session_->RemotePane;
    model.sort = kiv::SortSettings::FromStored(prefs.Number(side + " sort"), prefs.Number(side + " sort direction"));
    model.SortPane();
    // The view is reset because sorting reorders every row.
    paneView(pane).modelReset();
}

// The remote pop-up opens only while connected. refreshCommands runs first so the twins' enabled
// states are current before they are copied, and updateUserCommandItems relabels the shared
// submenu.
void MainWindow::showPanePopup(int pane, const QPoint& globalPos)
{
    if (pane == 2 && !(session_ && session_->g_Connected))
        return;
    refreshCommands();
    updateUserCommandItems();
    QMenu* popup = panePopups_[static_cast<std::size_t>(pane - 1)];
    for (QAction* a : popup->actions()) {
        const QVariant c = a->property("command");
        if (!c.isValid())
            continue;
        QAction* twin = actions_[static_cast<std::size_t>(c.toInt())];
        a->setText(twin->text());
        a->setEnabled(twin->isEnabled());
    }
    const kiv::PaneModel& model = paneView(pane).model();
    if (QAction* copy = popup->findChild<QAction*>("pop_CopyName"))
        copy->setEnabled(!model.empty() && model.selectedCount() == 1);
    if (QAction* save = popup->findChild<QAction*>("pop_savedir"))
        save->setText(text(TextSaveListing));
    // The check marks mirror the stored preferences. Without a session they keep whatever they
    // showed last time.
    if (session_) {
        const std::string side = pane == 1 ? "Local" : "Remote";
        const int key = session_->Prefs().Number(side + " sort");
        const int dir = session_->Prefs().Number(side + " sort direction");
        QMenu* sort = popup->findChild<QMenu*>(pane == 1 ? "LocalSortMenu" : "RemoteSortMenu");
        for (int k = 1; k <= 3; ++k)
            sort->findChild<QAction*>(QStringLiteral("sortKey%1").arg(k))->setChecked(key == k);
        for (int d = 0; d <= 1; ++d)
            sort->findChild<QAction*>(QStringLiteral("sortDirection%1").arg(d))->setChecked(dir == d);
    }
    popup->popup(globalPos);
}

// Copies the focused entry's name, decoded for display. Nothing is copied unless exactly one entry
// is selected and an entry has the focus.
void MainWindow::CopyName(int pane)
{
    const kiv::PaneModel& model = paneView(pane).model();
    if (model.empty() || model.selectedCount() != 1 || model.focused() < 0)
        return;
    QApplication::clipboard()->setText(platform::decodeFileName(model.PaneItemName(model.focused())));
}

void MainWindow::rebuildBookmarksMenu()
{
    // clear() removes the old items, so the manager item is made again. Its actions_ and
    // actionsByName_ slots are pointed at the new object each time.
    bookmarksMenu_->clear();
    QAction* manager = bookmarksMenu_->addAction(text(TextSiteManager) + KeyText(C::SiteManager));
    manager->setObjectName("mnu_Bookmarks");
    connect(manager, &QAction::triggered, this, [this] { runCommand(C::SiteManager); });
    actions_[idx(C::SiteManager)] = manager;
    actionsByName_["mnu_Bookmarks"] = manager;
    // The manager item takes the last computed state straight away, because it is recreated
    // outside refreshCommands.
    manager->setEnabled(commandEnabled(C::SiteManager));
    if (!sites_)
        return;
    bookmarksMenu_->addSeparator();
    // The table is the tree in pre-order: a folder's entries follow it with a
    // greater level, so a stack of open sub-menus follows the levels.
    std::vector<QMenu*> open{bookmarksMenu_};
    for (int i = 0; i < sites_->BookmarkCount; ++i) {
        const sites::TBookmark& b = sites_->Bookmarks[static_cast<std::size_t>(i)];
        // Levels deeper than the open menus are clamped to the deepest one. For example, take the
        // levels folder A at 0, a site at 1, folder B at 1, a site at 2, then a site at 0. A opens
        // under the root; the site goes in A; B opens in A; the next site goes in B; the last site
        // closes both menus and lands in the root.
        const std::size_t depth = std::min<std::size_t>(b.Level, open.size() - 1);
        open.resize(depth + 1);
        QMenu* parent = open.back();
        // Ampersands are doubled so a bookmark label never turns a letter into an accelerator.
        const QString label = platform::decodeFileName(b.Label.str()).replace('&', QStringLiteral("&&"));
        switch (b.Kind) {
        case sites::bkFolder:
            open.push_back(parent->addMenu(label));
            break;
        case sites::bkSeparator:
            parent->addSeparator();
            break;
        default: {
            // A site connects; a web link opens in the browser window.
            QAction* a = parent->addAction(label);
            // The bookmark's table index is captured by value and handed to the hook.
            a->setObjectName(QStringLiteral("bookmark%1").arg(i));
            connect(a, &QAction::triggered, this, [this, i] {
                if (hooks_.connectToBookmark)
                    hooks_.connectToBookmark(i);
            });
            break;
        }
        }
    }
}

void MainWindow::retranslate()
{
    // Top-level menus get the underlined caption, other menus get the plain text, and items get
    // their text followed by their key text, such as "Refresh\tF5".
    for (auto& [object, number] : texts_) {
        if (auto* m = qobject_cast<QMenu*>(object)) {
            const bool top = std::find(topMenus_.begin(), topMenus_.end(), m) != topMenus_.end();
            m->setTitle(top ? MenuCaption(text(number), language::CurrentLanguage().GetKey(number)) : text(number));
        } else if (auto* a = qobject_cast<QAction*>(object)) {
            a->setText(text(number) + keyTextOf(a));
        }
    }
    menuBar_->setMenus(QList<QMenu*>(topMenus_.begin(), topMenus_.end()));
    // The keys that open the menus come with the language.
    for (std::size_t i = 0; i < topMenus_.size(); ++i) {
        // A top menu's text number is found through texts_, and the language's key for that number
        // becomes the menu's opening key. A key that MenuKeyOf rejects gives no opening key.
        const auto it = std::find_if(texts_.begin(), texts_.end(),
                                     [&](const auto& t) { return t.first == topMenus_[i]; });
        if (it != texts_.end())
            menuBar_->setOpenerKey(static_cast<int>(i), MenuKeyOf(language::CurrentLanguage().GetKey(it->second)));
    }
    upButton_->setToolTip(text(TextParentFolder));
    queueList_->setTexts([this](int n) { return text(n); });
    // Bookmarks are rebuilt because their manager caption comes from the language. refreshCommands
    // then re-applies the enabled states to the new items.
    rebuildBookmarksMenu();
    refreshCommands();
}

// ---- enabling ----

bool MainWindow::commandEnabled(Command c) const { return enabled_.test(idx(c)); }

// With no session, the active pane is 0 and no switched commands are on, so only the
// always-enabled commands remain.
void MainWindow::refreshCommands()
{
    CommandState state;
    if (session_) {
        state.activePane = activePane_;
        state.connected = session_->g_Connected;
        state.status = session_->g_Status;
        state.systemType = session_->g_SystemType;
    } else {
        state.activePane = 0;
    }
    CommandSet on = session_ ? SwitchedCommandsEnabled(state) : CommandSet();
    for (int i = 0; i < CommandCount; ++i)
        if (AlwaysEnabled(static_cast<Command>(i)))
            on.set(static_cast<std::size_t>(i));
    // Commands whose windows are not part of this program yet stay off.
    for (Command c : {C::Attributes, C::DirInfo, C::SaveDirList, C::SiteManager, C::Skins, C::Language, C::Filters,
                      C::Preferences})
        if (!hooks_.extra.count(c))
            on.reset(idx(c));
    // A user command needs a connection, status 0, and a non-empty "User Command n" preference.
    // For example, an empty "User Command 4" keeps UserCommand4 off even while the connection is
    // idle.
    const bool idleConnected = state.connected && state.status == 0;
    for (int n = 1; n <= 9; ++n)
        on.set(idx(userCommand(n)), idleConnected && session_ &&
                                        !session_->Prefs().Text("User Command " + std::to_string(n)).empty());
    // enabled_ is what commandEnabled, the pop-ups, the bookmarks menu and the shortcut filter all
    // read.
    enabled_ = on;
    for (int i = 0; i < CommandCount; ++i)
        if (QAction* a = actions_[static_cast<std::size_t>(i)])
            a->setEnabled(on.test(static_cast<std::size_t>(i)));
    // The submenu itself follows idleConnected, apart from its items.
    userCommandsMenu_->setEnabled(idleConnected);
    action("mnu_About")->setEnabled(static_cast<bool>(hooks_.about));

    using TB = skins::ToolButton;
    // The View button runs Edit and the Skin button runs Skins. A button the current skin lacks
    // returns null and is skipped.
    const std::pair<TB, Command> buttons[] = {
        {TB::Connect, C::Connect}, {TB::Disconnect, C::Disconnect}, {TB::Upload, C::Upload},
        {TB::Download, C::Download}, {TB::Abort, C::Abort}, {TB::Refresh, C::Refresh}, {TB::Delete, C::Delete},
        {TB::MkDir, C::MkDir}, {TB::View, C::Edit}, {TB::Rename, C::Rename}, {TB::Skin, C::Skins},
        {TB::Exit, C::Exit}};
    for (auto [button, c] : buttons)
        if (skins::TMyBtn* b = toolBar_->button(button))
            b->setEnabled(on.test(idx(c)));
    localList_->setActivePane(activePane_ == 1);
    remoteList_->setActivePane(activePane_ == 2);
}

// Many commands depend on the active pane, so any change of pane recomputes them; setting the same
// pane again does nothing.
void MainWindow::setActivePane(int pane)
{
    if (activePane_ == pane)
        return;
    activePane_ = pane;
    refreshCommands();
}

// Each item shows its label, or the command text when there is no label. The "&n " prefix makes
// the digit the item's accelerator. For example, n = 2 with the label "Backup" reads "&2 Backup"
// plus its key text. Items with no command text are hidden.
void MainWindow::updateUserCommandItems()
{
    if (!session_)
        return;
    for (int n = 1; n <= 9; ++n) {
        QAction* a = actions_[idx(userCommand(n))];
        const std::string cmd = session_->Prefs().Text("User Command " + std::to_string(n));
        const std::string label = session_->Prefs().Text("User Command Label " + std::to_string(n));
        a->setText(QStringLiteral("&%1 ").arg(n) + platform::decodeFileName(label.empty() ? cmd : label) +
                   KeyText(userCommand(n)));
        a->setVisible(!cmd.empty());
        a->setEnabled(commandEnabled(userCommand(n)));
    }
}

// ---- running ----

bool MainWindow::runCommand(Command c)
{
    // The states are recomputed first, so a trigger or key that arrives after the state changed
    // cannot run a command that is now off. The result is false only when the command is off or
    // there is no session.
    refreshCommands();
    if (!commandEnabled(c) || !session_)
        return false;
    engine::Session& s = *session_;
    // BeginUserAction is called once for every command that passes the check, before the command
    // is dispatched.
    s.BeginUserAction();
    switch (c) {
    case C::Connect:
        // Nothing to connect to yet: the address is typed first.
        if (s.Prefs().Text("Host Name").empty() && hooks_.showQuickConnect)
            hooks_.showQuickConnect();
        else
            s.ConnectCurrent();
        break;
    case C::Disconnect: s.ResetSession(); break;
    case C::Url: s.OpenFtpUrlCommand(); break;
    case C::Exit: if (hooks_.exit) hooks_.exit(); break;
    case C::Download: s.mnu_DownloadClick(); break;
    case C::Upload: s.mnu_UploadClick(); break;
    case C::Abort: s.mnu_AbortClick(); break;
    case C::Execute: s.ExecuteCommand(); break;
    // The transfer key follows the active pane: pane 2 downloads, and any other pane uploads.
    case C::TransferKey:
        if (activePane_ == 2)
            s.DownloadPressed(engine::Session::TransferStart::Key);
        else
            s.UploadPressed(engine::Session::TransferStart::Key);
        break;
    default:
        // The user-command number is recovered from its offset, so UserCommand3 runs user command
        // 3.
        if (c >= C::UserCommand1 && c <= C::UserCommand9) {
            s.RunUserCommand(static_cast<int>(c) - static_cast<int>(C::UserCommand1) + 1);
        } else if (auto it = hooks_.extra.find(c); it != hooks_.extra.end()) {
            it->second();
        } else {
            runPaneCommand(c);
        }
        break;
    }
    return true;
}

// Commands that act on the active pane's entries.
void MainWindow::runPaneCommand(Command c)
{
    engine::Session& s = *session_;
    const bool remote = activePane_ == 2;
    using V = engine::Session::Viewer;
    switch (c) {
    case C::Refresh:
        if (remote)
            s.v_FTPList();
        else
            listLocalFolder();
        break;
    case C::ViewAsText: remote ? s.ViewRemoteFile(V::Internal) : s.ViewLocalFile(V::Internal); break;
    case C::Edit: remote ? s.ViewRemoteFile(V::System) : s.ViewLocalFile(V::System); break;
    case C::Delete: remote ? s.DeleteRemoteEntries() : s.DeleteLocalEntries(); break;
    case C::Rename: remote ? s.RenameRemoteEntries() : s.RenameLocalEntries(); break;
    case C::MkDir: remote ? s.v_FTPMkDir() : s.MakeLocalFolder(); break;
    default: break;
    }
}

void MainWindow::onToolButton(skins::ToolButton button)
{
    using TB = skins::ToolButton;
    switch (button) {
    case TB::Connect:
        // While Connect is enabled, the button always opens the quick-connect window, even when a
        // host name is already set. Otherwise it goes through runCommand, which refuses it when
        // disabled.
        if (hooks_.showQuickConnect && commandEnabled(C::Connect))
            hooks_.showQuickConnect();
        else
            runCommand(C::Connect);
        break;
    case TB::Disconnect: runCommand(C::Disconnect); break;
    case TB::Upload: runCommand(C::Upload); break;
    case TB::Download: runCommand(C::Download); break;
    case TB::Abort: runCommand(C::Abort); break;
    case TB::Refresh: runCommand(C::Refresh); break;
    case TB::Delete: runCommand(C::Delete); break;
    case TB::MkDir: runCommand(C::MkDir); break;
    case TB::View: runCommand(C::Edit); break;
    case TB::Rename: runCommand(C::Rename); break;
    case TB::Skin: runCommand(C::Skins); break;
    case TB::Exit: runCommand(C::Exit); break;
    }
}

namespace {

bool IsTextField(const QWidget* w)
{
    // A combo box counts as a text field only when it is editable.
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           (qobject_cast<const QComboBox*>(w) && static_cast<const QComboBox*>(w)->isEditable());
}

// The keys every text field answers itself.
bool IsTextEditingKey(const QKeyEvent& key)
{
    // The standard sequences cover each platform's editing keys. The raw keys below also catch
    // plain arrows, Home, End and the delete keys.
    static constexpr QKeySequence::StandardKey Standard[] = {
        QKeySequence::SelectAll, QKeySequence::Copy, QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo,
        QKeySequence::Redo, QKeySequence::Delete, QKeySequence::Backspace,
        QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar, QKeySequence::MoveToStartOfLine,
        QKeySequence::MoveToEndOfLine, QKeySequence::SelectNextChar, QKeySequence::SelectPreviousChar,
        QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine, QKeySequence::MoveToNextWord,
        QKeySequence::MoveToPreviousWord, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord};
    for (QKeySequence::StandardKey k : Standard)
        if (key.matches(k))
            return true;
    switch (key.key()) {
    case Qt::Key_Backspace: case Qt::Key_Delete: case Qt::Key_Left: case Qt::Key_Right: case Qt::Key_Up:
    case Qt::Key_Down: case Qt::Key_Home: case Qt::Key_End:
        return true;
    default:
        return false;
    }
}

}  // namespace

// The shortcut keys work while the main window is active, whichever of its
// widgets has the focus; the first enabled command of a key runs.
bool MainWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses made while this window is active are considered. Keys for widgets of other
    // windows, such as dialogs, pass through untouched.
    if (event->type() != QEvent::KeyPress || !isActiveWindow())
        return false;
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A held key runs its command only once, except F5, which keeps repeating.
    if (key->isAutoRepeat() && key->key() != Qt::Key_F5)
        return false;
    // In a text field the field's own keys come first (Ctrl+A selects all).
    if (IsTextField(w) && IsTextEditingKey(*key))
        return false;
    // Most keys are typing: the commands are worked out only for the keys
    // that can run one.
    const QKeySequence sequence(key->keyCombination());
    // The first lookup, with every command allowed, tells whether the key is bound at all. Plain
    // typing therefore returns before the costlier refreshCommands.
    if (CommandForKey(sequence, CommandSet().set()) == C::Count)
        return false;
    refreshCommands();
    // The second lookup uses the real states and picks the first enabled command for the key.
    // Count means that none is enabled.
    const Command c = CommandForKey(sequence, enabled_);
    if (c == C::Count)
        return false;
    // The event is consumed once a command has been chosen, so the focused widget never sees the
    // key.
    runCommand(c);
    return true;
}

}  // namespace workspace
