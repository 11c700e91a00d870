// The settings dialog in the running program: every control shows its
// preference and writes it back on Apply, Close writes nothing, and a skin or
// language chosen there reaches every open window at once.
#include "language/Language.h"
#include "preferences/SettingsRules.h"
#include "preferences/widgets/SettingsDialog.h"
#include "ProgramFixture.h"
#include "sites/widgets/QuickConnectBar.h"
#include "sites/widgets/SiteManager.h"
#include "skins/Skin.h"
#include "skins/widgets/SkinTheme.h"
#include "workspace/MainWindow.h"
#include "workspace/WorkspaceWindows.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QListWidget>
#include <QSpinBox>
#include <QTreeWidget>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

using preferences::Preferences;
using preferences::SettingsDialog;

// One control and the preference behind it: `set` puts a value into the
// preferences, `get` reads it, `shown`/`type` read and change the control.
struct Binding {
    // The control's object name, looked up with findChild.
    std::string control;
    // Variants 1 and 2 put two different values into the member.
    std::function<void(Preferences&, int variant)> set;
    // Renders the member as text in the same form as shown() uses, so the two can be compared.
    std::function<std::string(const Preferences&)> get;
};

// Checkbox states and flag preferences both render as "1" or "0".
std::string b(bool v) { return v ? "1" : "0"; }

// Builds one binding per control. The three helpers cover bool, string and int members through
// pointers to members. User commands and transfer masks get one binding per index, with 1-based
// control names.
std::vector<Binding> bindings()
{
    std::vector<Binding> out;
    // Variant 1 sets the flag, and any other variant clears it.
    auto flag = [&out](const char* name, bool Preferences::*member) {
        out.push_back({name, [member](Preferences& p, int v) { p.*member = v == 1; },
                       [member](const Preferences& p) { return b(p.*member); }});
    };
    auto text = [&out](const char* name, std::string Preferences::*member) {
        out.push_back({name, [member](Preferences& p, int v) { p.*member = v == 1 ? "*.one" : "two*"; },
                       [member](const Preferences& p) { return p.*member; }});
    };
    auto number = [&out](const char* name, std::int32_t Preferences::*member) {
        out.push_back({name, [member](Preferences& p, int v) { p.*member = v == 1 ? 7 : 12; },
                       [member](const Preferences& p) { return std::to_string(p.*member); }});
    };
    flag("box_Minimize", &Preferences::SystemTray);
    flag("box_Reconnect", &Preferences::Reconnect);
    flag("box_index", &Preferences::AutoLoadIndex);
    flag("box_keepalive", &Preferences::KeepAlive);
    flag("box_Delete", &Preferences::ConfirmDelete);
    flag("box_Connect", &Preferences::ConfirmDisconnect);
    flag("box_DragDrop", &Preferences::ConfirmDragDrop);
    flag("box_Download", &Preferences::ConfirmF5);
    flag("box_passive", &Preferences::PassiveMode);
    flag("box_keyring", &Preferences::UseKeyring);
    text("edit_id4", &Preferences::CustomID1);
    text("edit_id5", &Preferences::CustomID2);
    text("edit_localdirs", &Preferences::LocalDirsMask);
    text("edit_localfiles", &Preferences::LocalFilesMask);
    text("edit_remotedirs", &Preferences::RemoteDirsMask);
    text("edit_remotefiles", &Preferences::RemoteFilesMask);
    text("edit_host", &Preferences::Proxy);
    text("edit_sockshost", &Preferences::SocksHost);
    text("edit_socksuser", &Preferences::SocksUser);
    text("edit_sockspassword", &Preferences::SocksPassword);
    number("edit_socksport", &Preferences::SocksPort);
    number("edit_indexsize", &Preferences::MaxIndexSize);
    number("edit_blocksize", &Preferences::BlockSize);
    number("edit_autoretry", &Preferences::ConnectionRetries);
    number("edit_port", &Preferences::ProxyPort);
    // Control names count from 1 while the arrays count from 0, so "edit_cmd1" is UserCommand[0].
    for (int i = 0; i < preferences::UserCommandCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out.push_back({"edit_label" + std::to_string(i + 1),
                       [k](Preferences& p, int v) { p.UserCommandLabel[k] = v == 1 ? "List" : "Stat"; },
                       [k](const Preferences& p) { return p.UserCommandLabel[k]; }});
        out.push_back({"edit_cmd" + std::to_string(i + 1),
                       [k](Preferences& p, int v) { p.UserCommand[k] = v == 1 ? "SITE HELP" : "STAT"; },
                       [k](const Preferences& p) { return p.UserCommand[k]; }});
    }
    for (int i = 0; i < preferences::TransferMaskListCount; ++i) {
        const std::size_t k = static_cast<std::size_t>(i);
        out.push_back({"edit_mask" + std::to_string(i + 1),
                       [k](Preferences& p, int v) { p.TransferMasks[k] = v == 1 ? "*.txt" : "*.log;*.md"; },
                       [k](const Preferences& p) { return p.TransferMasks[k]; }});
    }
    return out;
}

// What a control shows, as the preference's text.
std::string shown(QWidget* w)
{
    if (auto* box = qobject_cast<QCheckBox*>(w))
        return b(box->isChecked());
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->text().toStdString();
    if (auto* spin = qobject_cast<QSpinBox*>(w))
        return std::to_string(spin->value());
    // Any other widget type gives "?", which matches no preference text, so the comparison fails.
    return "?";
}

// Puts the other variant's value into the control as a user would.
void change(QWidget* w, const Binding& bind, int variant)
{
    // The target value comes from applying the variant to a scratch Preferences and reading it
    // with get. That way it matches what the test later expects from the same binding.
    Preferences other;
    bind.set(other, variant);
    const std::string value = bind.get(other);
    if (auto* box = qobject_cast<QCheckBox*>(w)) {
        // A click toggles the box, so it is clicked only when its state differs from the target.
        // The point is near the left edge at half height.
        if (box->isChecked() != (value == "1"))
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        // A field switched off by its box (the proxy's) still carries its value.
        edit->clear();
        if (edit->isEnabled())
            QTest::keyClicks(edit, QString::fromStdString(value));
        else
            edit->setText(QString::fromStdString(value));
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        // Number bindings render with std::to_string, so stoi turns the text back into the value.
        spin->setValue(std::stoi(value));
    }
}

class SettingsTest : public kivtest::ProgramFixture {
protected:
    // The dialog belongs to the running shell, so its state carries over between calls.
    SettingsDialog& dialog() { return shell->settings(); }
    // Shows the dialog on `page`; `act` runs inside it, then `button` closes it.
    void withDialog(SettingsDialog::Page page, const std::function<void(SettingsDialog&)>& act, const char* button)
    {
        // The dialog runs modally inside runCommand, so its checks are installed as a hook that
        // runs once the dialog is up. The Skins and Language pages have their own commands, and
        // every other page opens through Preferences, which starts on Main.
        bool ran = false;
        using C = workspace::Command;
        const C command = page == SettingsDialog::Skins      ? C::Skins
                          : page == SettingsDialog::Language ? C::Language
                                                             : C::Preferences;
        skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& d) {
            ran = true;
            auto& s = static_cast<SettingsDialog&>(d);
            // Preferences always opens on the Main page; the other two commands open on their own
            // page.
            EXPECT_EQ(s.currentPage(), command == C::Preferences ? SettingsDialog::Main : page);
            s.selectPage(page);
            act(s);
            // With no button given, or if the button did not end the dialog, done(0) ends it so
            // runCommand can return.
            if (button)
                click(s.findChild<QWidget*>(button));
            if (s.isRunning())
                s.done(0);
        });
        ASSERT_TRUE(shell->window().runCommand(command));
        // Checks that the hook ran, which means the dialog actually opened.
        ASSERT_TRUE(ran);
    }
    QWidget* control(SettingsDialog& d, const char* name)
    {
        QWidget* w = d.findChild<QWidget*>(name);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros need a void function. A missing
        // control yields nullptr, and the caller's use of it then fails too.
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};

TEST_F(SettingsTest, EveryControlShowsItsPreferenceAndApplyWritesItBack)
{
    ASSERT_TRUE(start());
    Preferences& p = shell->prefs();
    const std::vector<Binding> all = bindings();
    // Two passes so that every control is checked in both directions, each value to the other one.
    for (int variant : {1, 2}) {
        SCOPED_TRACE(variant);
        for (const Binding& bind : all)
            bind.set(p, variant);
        p.BlockSize = variant == 1 ? 700 : 1200;  // sizes the block edit accepts
        p.ProxyPort = variant == 1 ? 81 : 8080;
        // A copy is taken because Apply rewrites p while the dialog's shown values are still
        // compared against it.
        const Preferences before = p;
        const int next = variant == 1 ? 2 : 1;
        withDialog(SettingsDialog::Main, [&](SettingsDialog& d) {
            for (const Binding& bind : all) {
                EXPECT_EQ(shown(control(d, bind.control.c_str())), bind.get(before)) << bind.control;
                change(control(d, bind.control.c_str()), bind, next);
            }
            // Not a control of its own: the block size's and the proxy port's other value.
            static_cast<QSpinBox*>(control(d, "edit_blocksize"))->setValue(next == 1 ? 700 : 1200);
            static_cast<QSpinBox*>(control(d, "edit_port"))->setValue(next == 1 ? 81 : 8080);
        }, "btnApply");
        for (const Binding& bind : all) {
            // These two were given separate values after the binding loop, so their binding values
            // do not apply and they are checked after the loop instead.
            if (bind.control == "edit_blocksize" || bind.control == "edit_port")
                continue;
            Preferences expected;
            bind.set(expected, next);
            EXPECT_EQ(bind.get(p), bind.get(expected)) << bind.control;
        }
        EXPECT_EQ(p.BlockSize, next == 1 ? 700 : 1200);
        EXPECT_EQ(p.ProxyPort, next == 1 ? 81 : 8080);
    }
}

TEST_F(SettingsTest, ExclusiveChoicesAndTheProxyFieldsFollowTheirRules)
{
    ASSERT_TRUE(start());
    Preferences& p = shell->prefs();
    struct IdCase {
        const char* id;
        const char* custom1;
        const char* custom2;
        const char* checked;
    };
    const IdCase cases[] = {
        {"same@", "same@", "same@", "box_id4"},  // both custom texts: the first wins
        {"g@", "u@", "g@", "box_id5"},
        {"MOZILLA@", "u@", "g@", "box_id2"},
        {"IEUSER@", "u@", "g@", "box_id3"},
        {"someone@", "u@", "g@", "box_id1"},
    };
    // The box that is checked follows AnonymousId. A match with CustomID1 gives box_id4, then a
    // match with CustomID2 gives box_id5, "MOZILLA@" gives box_id2, "IEUSER@" gives box_id3, and
    // anything else gives box_id1.
    for (const IdCase& c : cases) {
        SCOPED_TRACE(c.id);
        p.AnonymousId = c.id;
        p.CustomID1 = c.custom1;
        p.CustomID2 = c.custom2;
        withDialog(SettingsDialog::Main, [&](SettingsDialog& d) {
            for (const char* box : {"box_id1", "box_id2", "box_id3", "box_id4", "box_id5"})
                EXPECT_EQ(static_cast<QCheckBox*>(control(d, box))->isChecked(), std::string(box) == c.checked) << box;
        }, "btnClose1");
    }
    // Choosing a box unchecks the others and gives its identity on OK.
    withDialog(SettingsDialog::Main, [&](SettingsDialog& d) {
        auto* id5 = static_cast<QCheckBox*>(control(d, "box_id5"));
        QTest::mouseClick(id5, Qt::LeftButton, {}, QPoint(6, id5->height() / 2));
        static_cast<QLineEdit*>(control(d, "edit_id5"))->setText("mine@");
        auto* id2 = static_cast<QCheckBox*>(control(d, "box_id2"));
        EXPECT_FALSE(id2->isChecked());
        // Checking box_text unchecks box_auto and, after OK, gives transfer type 2.
        auto* text = static_cast<QCheckBox*>(control(d, "box_text"));
        QTest::mouseClick(text, Qt::LeftButton, {}, QPoint(6, text->height() / 2));
        EXPECT_FALSE(static_cast<QCheckBox*>(control(d, "box_auto"))->isChecked());
    }, "btnOk1");
    EXPECT_EQ(p.AnonymousId, "mine@");
    EXPECT_EQ(p.CustomID2, "mine@");
    EXPECT_EQ(p.TransferType, 2);

    // One choice of how to connect; each way's fields are on only with it.
    using CC = preferences::ConnectionChoice;
    struct Way {
        CC choice;
        bool proxyFields, socksFields, socksPassword;
    };
    const Way ways[] = {
        {CC::Direct, false, false, false}, {CC::FtpProxy, true, false, false}, {CC::Socks4, false, true, false},
        {CC::Socks4A, false, true, false}, {CC::Socks5, false, true, true},
    };
    for (const Way& from : ways) {
        SCOPED_TRACE(static_cast<int>(from.choice));
        preferences::SetConnectionChoice(p, from.choice);
        // The target is two places further on among the five choices, wrapping round. So Direct
        // becomes Socks4 and Socks5 becomes FtpProxy, and the target always differs from the
        // start.
        const Way& to = ways[(static_cast<int>(from.choice) + 2) % 5];
        withDialog(SettingsDialog::Proxy, [&](SettingsDialog& d) {
            auto* combo = d.findChild<QComboBox*>("combo_Connection");
            ASSERT_NE(combo, nullptr);
            // The combo's index equals the choice's enum value.
            EXPECT_EQ(combo->currentIndex(), static_cast<int>(from.choice));
            EXPECT_EQ(control(d, "edit_host")->isEnabled(), from.proxyFields);
            EXPECT_EQ(control(d, "edit_port")->isEnabled(), from.proxyFields);
            EXPECT_EQ(control(d, "edit_sockshost")->isEnabled(), from.socksFields);
            EXPECT_EQ(control(d, "edit_socksuser")->isEnabled(), from.socksFields);
            EXPECT_EQ(control(d, "edit_sockspassword")->isEnabled(), from.socksPassword);
            combo->setCurrentIndex(static_cast<int>(to.choice));
            EXPECT_EQ(control(d, "edit_host")->isEnabled(), to.proxyFields);
            EXPECT_EQ(control(d, "edit_sockshost")->isEnabled(), to.socksFields);
        }, "btnOk1");
        EXPECT_EQ(preferences::GetConnectionChoice(p), to.choice);
        EXPECT_EQ(p.UseProxy, to.choice == CC::FtpProxy);
    }
}

TEST_F(SettingsTest, CloseDiscardsEveryEdit)
{
    ASSERT_TRUE(start());
    Preferences& p = shell->prefs();
    const std::vector<Binding> all = bindings();
    for (const Binding& bind : all)
        bind.set(p, 1);
    p.BlockSize = 700;
    const std::string skinBefore = shell->theme().skin().name();
    withDialog(SettingsDialog::Main, [&](SettingsDialog& d) {
        for (const Binding& bind : all)
            change(control(d, bind.control.c_str()), bind, 2);
        auto* skins = d.findChild<QListWidget*>("List");
        // A different skin row is picked, which Close must also discard.
        skins->setCurrentRow(skins->currentRow() == 0 ? 1 : 0);
    }, "btnClose1");
    for (const Binding& bind : all) {
        Preferences expected;
        bind.set(expected, 1);
        // BlockSize is skipped because p's 700 replaced the binding's value; it is checked on its
        // own below.
        if (bind.control != "edit_blocksize")
            EXPECT_EQ(bind.get(p), bind.get(expected)) << bind.control;
    }
    EXPECT_EQ(p.BlockSize, 700);
    EXPECT_EQ(shell->theme().skin().name(), skinBefore);
}

TEST_F(SettingsTest, ApplySwitchesSkinAndLanguageInEveryOpenWindow)
{
    ASSERT_TRUE(start());
    workspace::MainWindow& w = shell->window();
    w.show();
    shell->window().runCommand(workspace::Command::SiteManager);
    sites::SiteManager& m = shell->siteManager();
    ASSERT_TRUE(m.isVisible());
    // The top strip is captured now so the pixels can be compared after the skin changes.
    const QImage headerBefore = w.grab(QRect(0, 0, w.width(), 20)).toImage();
    // Menu items show their keys.
    EXPECT_EQ(w.findChild<QAction*>("mnu_Connect")->text(), QStringLiteral("Connect\tF1"));
    EXPECT_EQ(w.findChild<QMenu*>("mnu_File")->title(), QStringLiteral("&File"));
    // An open viewer follows the switch too.
    kivtest::writeFile(app + "/shown.txt", "text\n");
    shell->windows().ShowFileInViewer(app + "/shown.txt");
    QWidget* viewer = nullptr;
    // Every top-level widget named "viewerWindow" is checked, and the last one found is kept.
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->objectName() == QLatin1String("viewerWindow"))
            viewer = top;
    ASSERT_NE(viewer, nullptr);
    auto viewerCaption = [viewer] { return static_cast<skins::SkinnedWindow*>(viewer)->caption(); };
    EXPECT_TRUE(viewerCaption().startsWith(QStringLiteral("Viewer ["))) << viewerCaption().toStdString();

    withDialog(SettingsDialog::Skins, [&](SettingsDialog& d) {
        EXPECT_EQ(d.currentPage(), SettingsDialog::Skins);
        auto* skins = d.findChild<QListWidget*>("List");
        ASSERT_NE(skins, nullptr);
        ASSERT_GE(skins->count(), 2);
        auto dark = skins->findItems("Dark", Qt::MatchExactly);
        ASSERT_EQ(dark.size(), 1);
        skins->setCurrentItem(dark.front());
        auto* preview = d.findChild<preferences::SkinPreviewBox*>("SkinPreview");
        EXPECT_FALSE(preview->image().isNull());
        auto* languages = d.findChild<QListWidget*>("LanguageList");
        ASSERT_GE(languages->count(), 2);
        // Languages are matched by the file name stored at UserRole + 1, compared in lower case.
        for (int i = 0; i < languages->count(); ++i)
            if (languages->item(i)->data(Qt::UserRole + 1).toString().toLower() == "german.dll")
                languages->setCurrentRow(i);
    }, "btnOk1");

    EXPECT_EQ(shell->theme().skin().name(), "Dark");
    EXPECT_EQ(language::CurrentLanguage().FileName(), "german.dll");
    EXPECT_EQ(w.findChild<QAction*>("mnu_Connect")->text(), QStringLiteral("Verbinden\tF1"));
    EXPECT_EQ(w.findChild<QMenu*>("mnu_File")->title(), QStringLiteral("&Datei"));
    EXPECT_TRUE(viewerCaption().startsWith(QStringLiteral("Betrachter ["))) << viewerCaption().toStdString();
    // The dark skin reaches the settings tree and the strip under the pages.
    withDialog(SettingsDialog::Main, [&](SettingsDialog& d) {
        const QColor paper = skins::SkinTheme::color(shell->theme().values().prefences.textBackground);
        EXPECT_EQ(d.findChild<QTreeWidget*>("TreeView1")->palette().color(QPalette::Base), paper);
        EXPECT_EQ(d.body()->palette().color(QPalette::Window), paper);
        // The index size spin box keeps its range and step after the skin change.
        EXPECT_EQ(d.findChild<QSpinBox*>("edit_indexsize")->maximum(), 99999);
        EXPECT_EQ(d.findChild<QSpinBox*>("edit_indexsize")->singleStep(), 10);
    }, "btnClose1");
    // The site manager was open during the switch and now shows the chosen language.
    EXPECT_EQ(m.caption(), QStringLiteral("Serververwaltung"));
    EXPECT_EQ(m.findChild<QLabel*>("Host_Label")->text(), QStringLiteral("Host"));
    EXPECT_EQ(m.findChild<QLabel*>("User_Label")->text(), QStringLiteral("Benutzer"));
    EXPECT_EQ(shell->quickConnectBar().findChildren<QLabel*>().front()->text(), QStringLiteral("Host :"));
    // The pixels of the main window's header and of the site manager's tree change.
    const QImage headerAfter = w.grab(QRect(0, 0, w.width(), 20)).toImage();
    EXPECT_NE(headerAfter, headerBefore);
    EXPECT_EQ(m.tree().palette().color(QPalette::Base),
              skins::SkinTheme::color(shell->theme().values().bookmarks.listBackground));

    // Kept over a restart.
    restart();
    EXPECT_EQ(shell->theme().skin().name(), "Dark");
    EXPECT_EQ(language::CurrentLanguage().FileName(), "german.dll");
}

TEST_F(SettingsTest, ASkinThatCannotBeLoadedLeavesTheCurrentOneWithAMessage)
{
    // Listed (skin.ini, preview, version 2) but missing a required bitmap.
    const fs::path broken = fs::path(app) / "Skins" / "Broken";
    // The Default skin is copied whole and then one required bitmap is removed, so the skin is
    // still listed but cannot load.
    fs::copy(fs::path(app) / "Skins" / "Default", broken, fs::copy_options::recursive);
    fs::remove(broken / "System.bmp");
    ASSERT_TRUE(start());
    bool told = false;
    withDialog(SettingsDialog::Skins, [&](SettingsDialog& d) {
        auto* skins = d.findChild<QListWidget*>("List");
        auto found = skins->findItems("Broken", Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        skins->setCurrentItem(found.front());
        // The program's message boxes come one after another.
        skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
            told = true;
            box.done(0);
            // Each hook answers only the next dialog, so the first box sets one up for the box
            // that follows it.
            skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box2) { box2.done(0); });
        });
        // Apply is clicked inside the dialog so the load failure happens while it is open. Close
        // then ends the dialog without further changes.
        click(d.findChild<QWidget*>("btnApply"));
    }, "btnClose1");
    EXPECT_TRUE(told);
    // The failed skin leaves the Default skin in place.
    EXPECT_EQ(shell->theme().skin().name(), "Default");
}

TEST_F(SettingsTest, ALanguageThatCannotBeLoadedLeavesTheCurrentOneWithAMessage)
{
    ASSERT_TRUE(start());
    std::string told;
    withDialog(SettingsDialog::Language, [&](SettingsDialog& d) {
        auto* languages = d.findChild<QListWidget*>("LanguageList");
        ASSERT_GE(languages->count(), 2);
        for (int i = 0; i < languages->count(); ++i)
            if (languages->item(i)->data(Qt::UserRole + 1).toString().toLower() == "german.dll")
                languages->setCurrentRow(i);
        // Gone between the listing and Apply.
        fs::remove(fs::path(app) / "german.dll");
        skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
            // Records whether the message box has an OK button.
            told = box.findChild<QWidget*>("okButton") ? "shown" : "no button";
            box.done(0);
        });
        click(d.findChild<QWidget*>("btnApply"));
    }, "btnClose1");
    EXPECT_EQ(told, "shown");
    // English stays current and the menu keeps its English text.
    EXPECT_EQ(QString::fromStdString(language::CurrentLanguage().FileName()).toLower(), "english.dll");
    EXPECT_EQ(shell->window().findChild<QAction*>("mnu_Connect")->text(), QStringLiteral("Connect\tF1"));
}

TEST_F(SettingsTest, MaskListButtonsGoThroughTheFilterChooser)
{
    ASSERT_TRUE(start());
    Preferences& p = shell->prefs();
    withDialog(SettingsDialog::Transfer, [&](SettingsDialog& d) {
        auto* list = static_cast<QLineEdit*>(control(d, "edit_mask2"));
        // The text typed here is what Save stores under the name given in the chooser.
        list->setText("*.log;*.md");
        // Save: the chooser asks for a name and stores the list under it.
        skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
            auto* name = box.findChild<QLineEdit*>("nameEdit");
            ASSERT_NE(name, nullptr);
            name->setText("notes");
            click(box.findChild<QWidget*>("okButton"));
        });
        click(control(d, "btn_save2"));
        click(control(d, "btn_clear2"));
        EXPECT_EQ(list->text(), QString());
        // Each hook answers one chooser only, so it is set again before every load or add.
        auto chooseNotes = [&] {
            skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
                auto* filters = box.findChild<QListWidget*>("filterList");
                ASSERT_NE(filters, nullptr);
                const auto found = filters->findItems("notes", Qt::MatchStartsWith);
                ASSERT_FALSE(found.isEmpty());
                filters->setCurrentItem(found.front());
                click(box.findChild<QWidget*>("okButton"));
            });
        };
        chooseNotes();
        click(control(d, "btn_load2"));
        EXPECT_EQ(list->text(), QStringLiteral("*.log;*.md"));
        list->setText("*.txt");
        chooseNotes();
        click(control(d, "btn_add2"));
        // Add appends the chosen filter to the typed list, joined with ';'.
        EXPECT_EQ(list->text(), QStringLiteral("*.txt;*.log;*.md"));
    }, "btnOk1");
    EXPECT_EQ(p.TransferMasks[1], "*.txt;*.log;*.md");
    // Saved filters go to filters.dat in the app folder.
    EXPECT_TRUE(fs::exists(fs::path(app) / "filters.dat"));

    // The Filters page: every filter has its own load and save button.
    withDialog(SettingsDialog::Filter, [&](SettingsDialog& d) {
        auto* remoteFiles = static_cast<QLineEdit*>(control(d, "edit_remotefiles"));
        remoteFiles->setText("*.zip;*.gz");
        skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
            box.findChild<QLineEdit*>("nameEdit")->setText("archives");
            click(box.findChild<QWidget*>("okButton"));
        });
        // A filter saved from the remote files field can be loaded into the local files field, so
        // every field shares one set of filters.
        click(control(d, "btn_remotefiles_save"));
        auto* localFiles = static_cast<QLineEdit*>(control(d, "edit_localfiles"));
        skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
            auto* filters = box.findChild<QListWidget*>("filterList");
            const auto found = filters->findItems("archives", Qt::MatchStartsWith);
            ASSERT_FALSE(found.isEmpty());
            filters->setCurrentItem(found.front());
            click(box.findChild<QWidget*>("okButton"));
        });
        click(control(d, "btn_localfile_load"));
        EXPECT_EQ(localFiles->text(), QStringLiteral("*.zip;*.gz"));
        for (const char* name : {"btn_localdir_load", "btn_localdir_save", "btn_localfile_save", "btn_remotedir_load",
                                 "btn_remotedir_save", "btn_remotefiles_load"})
            EXPECT_TRUE(control(d, name)->isVisible()) << name;
    }, "btnOk1");
    EXPECT_EQ(p.LocalFilesMask, "*.zip;*.gz");
    // The file holds the filter as a name=value line.
    EXPECT_NE(kivtest::readFile(app + "/filters.dat").find("archives=*.zip;*.gz"), std::string::npos);
}

// An empty list gives just the mask. An existing trailing ';' or ',' is kept as the separator, and
// ';' is added when the list has none.
TEST(SettingsRules, MasksJoinAListAsTyped)
{
    EXPECT_EQ(preferences::AppendMask("", "*.log"), "*.log");
    EXPECT_EQ(preferences::AppendMask("*.txt;", "*.log"), "*.txt;*.log");
    EXPECT_EQ(preferences::AppendMask("*.txt,", "*.log"), "*.txt,*.log");
    EXPECT_EQ(preferences::AppendMask("*.txt", "*.log"), "*.txt;*.log");
}

}  // namespace
