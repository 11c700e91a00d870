// The filter chooser driven through its real widgets on the offscreen
// platform, against a real "filters.dat" in a scratch folder.
#include "skins/Skin.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"
#include "TestSupport.h"
#include "workspace/FilterDialog.h"

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Every test gets its own scratch folder with filters.dat inside it, and a dialog built on a theme
// of the Default skin.
class FilterDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skin is resolved and loaded before the theme is handed to the dialog.
        skin.ResolveCurrentSkin("Default", host);
        skin.LoadSkin(false, host);
        // Each text shows its number, so the test sees which one was asked for.
        theme.setTextSource([](int number) { return QStringLiteral("T%1").arg(number); });
        // setFiltersPath only names the file. Tests that need content write it before the chooser
        // is shown.
        dialog = std::make_unique<workspace::FilterDialog>(theme);
        dialog->setFiltersPath(path);
    }

    // Runs `answer` inside the next shown chooser.
    void whenShown(std::function<void(workspace::FilterDialog&)> answer)
    {
        // The hook gets the generic dialog, and the cast relies on the next shown dialog being the
        // chooser. The answer runs while the dialog is open, so its clicks close it.
        skins::SkinnedDialog::setNextAnswerHook([answer = std::move(answer)](skins::SkinnedDialog& shown) {
            answer(static_cast<workspace::FilterDialog&>(shown));
        });
    }
    // An ASSERT in a void helper only returns from the helper. The test itself goes on after a
    // missing widget.
    static void click(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
    }
    static void clickRow(workspace::FilterDialog& d, int row)
    {
        // The click lands on the viewport at the centre of the item's rectangle, as a user's click
        // would.
        QListWidget* list = d.list();
        ASSERT_LT(row, list->count());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
    }
    static void clickOk(workspace::FilterDialog& d) { click(d.findChild<QWidget*>(QStringLiteral("okButton"))); }
    static QString caption(workspace::FilterDialog& d, const char* button)
    {
        return d.findChild<skins::TMyBtn*>(QString::fromLatin1(button))->caption();
    }
    // Each entry is shown as visible name, "=", then the masks stored under Qt::UserRole.
    static QStringList rows(workspace::FilterDialog& d)
    {
        QStringList out;
        for (int i = 0; i < d.list()->count(); ++i)
            out << d.list()->item(i)->text() + "=" + d.list()->item(i)->data(Qt::UserRole).toString();
        return out;
    }

    // Members are initialised in declaration order. path needs scratch, and theme needs skin, so
    // this order must be kept.
    kivtest::ScratchDir scratch;
    std::string path = scratch.file("filters.dat");
    skins::SkinHost host;
    skins::CurrentSkin skin{KIV_APP_DIR "/"};
    skins::SkinTheme theme{skin};
    std::unique_ptr<workspace::FilterDialog> dialog;
};

TEST_F(FilterDialogTest, AFreshInstallationLoadsAllFiles)
{
    bool seen = false;
    // With no file, the load chooser offers the single default entry and selects it, so OK without
    // a click returns "*".
    whenShown([&](workspace::FilterDialog& d) {
        seen = true;
        EXPECT_EQ(d.caption(), "T797");
        EXPECT_EQ(caption(d, "okButton"), "T409");
        EXPECT_EQ(caption(d, "cancelButton"), "T557");
        EXPECT_EQ(rows(d), QStringList{"All Files=*"});
        EXPECT_FALSE(d.nameEdit()->isEnabled());
        EXPECT_EQ(d.nameEdit()->text(), "All Files");
        EXPECT_EQ(d.list()->currentRow(), 0);
        EXPECT_EQ(d.focusWidget(), d.list());
        EXPECT_TRUE(d.hint(d.barField()).isEmpty());
        clickOk(d);
    });
    EXPECT_EQ(dialog->loadFilter(), std::optional<std::string>("*"));
    EXPECT_TRUE(seen);
    // Loading writes nothing.
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(FilterDialogTest, SavingUnderAnExistingNameReplacesItAndUnderANewNameAppends)
{
    kivtest::writeFile(path, "Text=*.doc\nPics=*.png\n");
    whenShown([&](workspace::FilterDialog& d) {
        // The save mode uses different caption and OK texts from the load mode, and it opens on an
        // editable "unnamed" name.
        EXPECT_EQ(d.caption(), "T796");
        EXPECT_EQ(caption(d, "okButton"), "T408");
        EXPECT_TRUE(d.nameEdit()->isEnabled());
        EXPECT_EQ(d.nameEdit()->text(), "unnamed");
        EXPECT_EQ(d.focusWidget(), d.nameEdit());
        clickRow(d, 0);  // a click puts the entry's name into the name box
        EXPECT_EQ(d.nameEdit()->text(), "Text");
        clickOk(d);
    });
    // OK under an existing name replaces that entry's masks in place and keeps the other entries
    // in their order.
    EXPECT_TRUE(dialog->saveFilter("*.txt"));
    EXPECT_EQ(kivtest::readFile(path), "Text=*.txt\nPics=*.png\n");

    whenShown([&](workspace::FilterDialog& d) {
        d.nameEdit()->setText("Logs");
        // A new name is appended at the end. The rewritten file must have mode 0600, readable and
        // writable only by its owner.
        QTest::keyClick(d.nameEdit(), Qt::Key_Return);  // Enter is OK
    });
    EXPECT_TRUE(dialog->saveFilter("*.log;*.txt"));
    EXPECT_EQ(kivtest::readFile(path), "Text=*.txt\nPics=*.png\nLogs=*.log;*.txt\n");
    struct stat st = {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(FilterDialogTest, SavingIntoAFreshInstallationKeepsAllFiles)
{
    // When no file existed, the default "All Files" entry is written first, then the new entry
    // under the untouched name "unnamed".
    whenShown([&](workspace::FilterDialog& d) { clickOk(d); });
    EXPECT_TRUE(dialog->saveFilter("*.zip;*.gz"));
    EXPECT_EQ(kivtest::readFile(path), "All Files=*\nunnamed=*.zip;*.gz\n");
}

TEST_F(FilterDialogTest, LoadingGivesTheMasksOfTheClickedEntryEvenWhenNamesRepeat)
{
    // Two entries share the name A. The masks must come from the clicked row, not from a search by
    // name, so row 2 must give "*.second".
    kivtest::writeFile(path, "A=*.a\nB=*.b\nA=*.second\n");
    struct Case {
        int row;
        const char* masks;
        const char* name;
    };
    for (const Case c : {Case{1, "*.b", "B"}, Case{2, "*.second", "A"}, Case{0, "*.a", "A"}}) {
        SCOPED_TRACE(c.row);
        whenShown([&](workspace::FilterDialog& d) {
            clickRow(d, c.row);
            EXPECT_EQ(d.nameEdit()->text(), c.name);
            // KIV_DIALOG_SHOT=<file.png> saves the chooser as shown, to look at.
            if (const QByteArray shot = qgetenv("KIV_DIALOG_SHOT"); !shot.isEmpty())
                d.grab().save(QString::fromLocal8Bit(shot));
            clickOk(d);
        });
        EXPECT_EQ(dialog->loadFilter(), std::optional<std::string>(c.masks));
    }
}

TEST_F(FilterDialogTest, NamesThatAreNotUtf8KeepTheirBytes)
{
    // The name's byte \xe9 is not valid UTF-8. It is shown as U+00E9, and saving over that entry
    // writes the original single byte back.
    kivtest::writeFile(path, "caf\xe9=*.old\nB=*.b\n");
    whenShown([&](workspace::FilterDialog& d) {
        EXPECT_EQ(d.nameEdit()->text(), QString::fromUtf8("caf\u00e9"));
        clickOk(d);
    });
    // The first row is selected when the chooser opens, so OK alone loads "*.old".
    EXPECT_EQ(dialog->loadFilter(), std::optional<std::string>("*.old"));
    whenShown([&](workspace::FilterDialog& d) {
        clickRow(d, 0);
        clickOk(d);
    });
    EXPECT_TRUE(dialog->saveFilter("*.new"));
    EXPECT_EQ(kivtest::readFile(path), "caf\xe9=*.new\nB=*.b\n");
}

TEST_F(FilterDialogTest, CancelAndEscapeChangeNothing)
{
    kivtest::writeFile(path, "Text=*.doc\n");
    // Both Cancel and Escape make loadFilter return nullopt. In save mode, Escape discards even a
    // typed name, and the file is left unchanged.
    whenShown([&](workspace::FilterDialog& d) { click(d.findChild<QWidget*>(QStringLiteral("cancelButton"))); });
    EXPECT_EQ(dialog->loadFilter(), std::nullopt);
    whenShown([&](workspace::FilterDialog& d) { QTest::keyClick(d.list(), Qt::Key_Escape); });
    EXPECT_EQ(dialog->loadFilter(), std::nullopt);
    whenShown([&](workspace::FilterDialog& d) {
        d.nameEdit()->setText("Text");
        QTest::keyClick(d.list(), Qt::Key_Escape);
    });
    EXPECT_FALSE(dialog->saveFilter("*.txt"));
    EXPECT_EQ(kivtest::readFile(path), "Text=*.doc\n");
    // Cancel on a fresh installation creates no file.
    fs::remove(path);
    whenShown([&](workspace::FilterDialog& d) { click(d.findChild<QWidget*>(QStringLiteral("cancelButton"))); });
    // A cancelled save returns false.
    EXPECT_FALSE(dialog->saveFilter("*.txt"));
    EXPECT_FALSE(fs::exists(path));
}

TEST_F(FilterDialogTest, ALibraryThatCannotBeWrittenStaysAsItWasWithoutAMessage)
{
    // With a folder in the file's place, the library cannot be read, so only the default entry is
    // offered. Saving still returns true, and the folder is left empty.
    fs::create_directory(path);  // a folder where the file should be
    whenShown([&](workspace::FilterDialog& d) {
        EXPECT_EQ(rows(d), QStringList{"All Files=*"});
        clickOk(d);
    });
    EXPECT_TRUE(dialog->saveFilter("*.txt"));
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_TRUE(fs::is_empty(path));
}

}  // namespace
