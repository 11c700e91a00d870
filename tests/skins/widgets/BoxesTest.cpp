// The small boxes answered through their real widgets: buttons clicked, keys
// typed and the header's close button, from inside each box's modal loop.
#include "skins/widgets/Boxes.h"

#include "skins/widgets/BoxBody.h"
#include "skins/widgets/ChromeGeometry.h"
#include "skins/widgets/TMyBtn.h"

#include "WidgetTestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QSet>
#include <QLineEdit>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>

using namespace skins;
using engine::DialogResult;

namespace {

using Answer = std::function<void(SkinnedDialog&)>;

// Finds a named child. A miss is recorded but not fatal, so callers that need the widget check for
// null themselves.
template <class T = QWidget>
T* Child(SkinnedDialog& d, const char* name)
{
    T* w = d.findChild<T*>(QLatin1String(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

Answer Click(const char* name)
{
    // The returned answer fails if the widget is missing or hidden, because clicking an invisible
    // button would prove nothing.
    return [name](SkinnedDialog& d) {
        QWidget* w = Child(d, name);
        ASSERT_TRUE(w && w->isVisible()) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    };
}

Answer Key(Qt::Key key, const char* target = nullptr)
{
    return [key, target](SkinnedDialog& d) {
        // Without a target, the key goes to the dialog itself.
        QWidget* w = target ? Child(d, target) : &d;
        QTest::keyClick(w, key);
    };
}

// A key as the keyboard sends it: to the widget of the box that has the focus.
Answer FocusKey(Qt::Key key, Qt::KeyboardModifiers mods = {})
{
    // Sends the key to the focused widget, as a real keyboard would, so Tab, Space and Alt letters
    // reach the control that handles them.
    return [key, mods](SkinnedDialog& d) {
        QWidget* f = d.focusWidget();
        QTest::keyClick(f ? f : &d, key, mods);
    };
}

Answer HeaderClose()
{
    return [](SkinnedDialog& d) {
        // The close button's rectangle is worked out from the skin's header values and the
        // dialog's current width, and the click goes to the dialog itself at its centre.
        const QRect r = HeaderButtonRect(d.theme().values().header, HeaderHit::Close, d.width());
        QTest::mouseClick(&d, Qt::LeftButton, {}, r.center());
    };
}

// Several steps inside one modal loop.
Answer Steps(std::vector<Answer> steps)
{
    // The steps are copied into the lambda, so the answer stays valid after the vector passed in
    // is gone.
    return [steps](SkinnedDialog& d) {
        for (const Answer& s : steps)
            s(d);
    };
}

Answer StillOpen()
{
    return [](SkinnedDialog& d) {
        EXPECT_TRUE(d.isVisible());
        // isRunning shows that the modal loop has not ended, not just that the window is visible.
        EXPECT_TRUE(d.isRunning());
    };
}

Answer Type(const char* name, const QString& text)
{
    return [name, text](SkinnedDialog& d) {
        auto* edit = Child<QLineEdit>(d, name);
        ASSERT_NE(edit, nullptr);
        // Clearing first makes the typed text replace the content; typing "" leaves the edit
        // empty.
        edit->clear();
        QTest::keyClicks(edit, text);
    };
}

class BoxesTest : public ::testing::Test {
protected:
    // All box tests use the Default skin.
    widgettest::LoadedSkin skin{"Default"};
    // Runs `answer` inside the next box's loop, and checks it really ran.
    void answerWith(Answer answer)
    {
        // Each call makes a new flag, so only the most recent answer is checked in TearDown. The
        // shared pointer keeps the flag alive in the hook's copy.
        hookRan_ = std::make_shared<bool>(false);
        auto ran = hookRan_;
        SkinnedDialog::setNextAnswerHook([answer, ran](SkinnedDialog& d) {
            *ran = true;
            answer(d);
        });
    }
    void TearDown() override
    {
        if (hookRan_) {
            EXPECT_TRUE(*hookRan_) << "the box was never shown";
        }
        // The hook is reset so an unused answer cannot leak into the next test.
        SkinnedDialog::setNextAnswerHook(nullptr);
    }

private:
    std::shared_ptr<bool> hookRan_;
};

// Caption and hint are fixed; input is only used by the input box.
engine::DialogStrings Strings(const std::string& message, const std::string& input = {})
{
    engine::DialogStrings d;
    d.message = message;
    d.caption = "Question";
    d.hint = "A hint in the bottom bar";
    d.input = input;
    return d;
}

TEST_F(BoxesTest, YesNoAnswers)
{
    const struct {
        const char* what;
        Answer answer;
        DialogResult expected;
    } cases[] = {
        {"Yes button", Click("yesButton"), DialogResult::Yes},
        {"Enter", Key(Qt::Key_Return), DialogResult::Yes},
        {"keypad Enter", Key(Qt::Key_Enter), DialogResult::Yes},
        {"Space on Yes, which has the focus", FocusKey(Qt::Key_Space), DialogResult::Yes},
        {"Tab to No, Enter", Steps({FocusKey(Qt::Key_Tab), FocusKey(Qt::Key_Return)}), DialogResult::No},
        {"Alt+N", FocusKey(Qt::Key_N, Qt::AltModifier), DialogResult::No},
        {"Alt+Y", FocusKey(Qt::Key_Y, Qt::AltModifier), DialogResult::Yes},
        {"No button", Click("noButton"), DialogResult::No},
        {"Escape", Key(Qt::Key_Escape), DialogResult::No},
        {"header close", HeaderClose(), DialogResult::No},
    };
    // One box is reused for every case, so each ask must start from a fresh state.
    YesNoBox box(skin.theme());
    for (const auto& c : cases) {
        answerWith(c.answer);
        // After every way of answering, ask returns and the box is hidden.
        EXPECT_EQ(box.ask(Strings("Delete the file?")), c.expected) << c.what;
        EXPECT_FALSE(box.isVisible()) << c.what;
    }
}

// Every button, Escape and the header close give their answer. The last ask only inspects the
// shown text and ends the loop with Cancel's value.
TEST_F(BoxesTest, CertificateBoxShowsTheCertificateAndAnswers)
{
    engine::CertificateQuestion q;
    q.host = "ftp.example.org";
    q.port = 21;
    q.reason = "self-signed certificate";
    q.fingerprint = "SHA256:" + std::string(64, 'a');
    q.subject = "CN=ftp.example.org";
    q.issuer = "CN=ftp.example.org";
    q.notBefore = "2026-12-12 00:00:00 UTC";
    q.notAfter = "2026-12-15 00:00:00 UTC";
    const struct {
        const char* what;
        Answer answer;
        engine::CertificateAnswer expected;
    } cases[] = {
        {"trust once", Click("trustOnceButton"), engine::CertificateAnswer::TrustOnce},
        {"trust always", Click("trustAlwaysButton"), engine::CertificateAnswer::TrustAlways},
        {"cancel", Click("cancelButton"), engine::CertificateAnswer::Cancel},
        {"Escape", Key(Qt::Key_Escape), engine::CertificateAnswer::Cancel},
        {"header close", HeaderClose(), engine::CertificateAnswer::Cancel},
    };
    CertificateBox box(skin.theme());
    for (const auto& c : cases) {
        answerWith(c.answer);
        EXPECT_EQ(box.ask(q), c.expected) << c.what;
        EXPECT_FALSE(box.isVisible()) << c.what;
    }
    answerWith([&](SkinnedDialog& d) {
        const QString text = Child<WrappedText>(d, "messageText")->text();
        // The port is shown after the host as host:21.
        for (const std::string& part : {q.host + ":21", q.reason, q.fingerprint, q.subject, q.notBefore, q.notAfter})
            EXPECT_TRUE(text.contains(QString::fromStdString(part))) << part << "\n" << text.toStdString();
        EXPECT_EQ(d.caption(), QStringLiteral("Unknown certificate"));
        EXPECT_EQ(Child<TMyBtn>(d, "trustAlwaysButton")->caption(), QStringLiteral("Trust always"));
        // done with the answer's int value ends the modal loop just as a button would.
        d.done(static_cast<int>(engine::CertificateAnswer::Cancel));
    });
    box.ask(q);
}

TEST_F(BoxesTest, YesNoShowsTheSharedStrings)
{
    YesNoBox box(skin.theme());
    answerWith([](SkinnedDialog& d) {
        EXPECT_EQ(d.caption(), QStringLiteral("Question"));
        EXPECT_EQ(d.hint(d.barField()), QStringLiteral("A hint in the bottom bar"));
        EXPECT_EQ(Child<WrappedText>(d, "messageText")->text(), QStringLiteral("First line\nsecond line"));
        EXPECT_EQ(Child<TMyBtn>(d, "yesButton")->caption(), QStringLiteral("Yes"));
        EXPECT_EQ(Child<TMyBtn>(d, "noButton")->caption(), QStringLiteral("No"));
        d.done(static_cast<int>(DialogResult::No));
    });
    // The message contains \n\r, but the shown text has only \n (see the expected text above), so
    // the \r is dropped.
    box.ask(Strings("First line\n\rsecond line"));
}

// A caption wider than the default box widens it past its text width. A 400-character caption and
// hint widen it further, but not beyond 700 pixels.
TEST_F(BoxesTest, CaptionAndHintWidenTheBoxUpToALimit)
{
    YesNoBox box(skin.theme());
    engine::DialogStrings d = Strings("Go on?");
    d.caption = "Delete the folder /home/user/projects/kivftp/releases";
    int withCaption = 0;
    answerWith([&](SkinnedDialog& dialog) {
        // The header font is measured in points here, while the menu bar test measures in pixels.
        const QFontMetrics fm(skin.theme().font(skin.values().header.font, SkinTheme::FontUnit::Points));
        EXPECT_GT(dialog.width(), fm.horizontalAdvance(dialog.caption()));
        withCaption = dialog.width();
        dialog.done(static_cast<int>(DialogResult::No));
    });
    box.ask(d);
    d.caption = std::string(400, 'W');
    d.hint = std::string(400, 'x');
    answerWith([&](SkinnedDialog& dialog) {
        EXPECT_GT(dialog.width(), withCaption);
        EXPECT_LE(dialog.width(), 700);
        dialog.done(static_cast<int>(DialogResult::No));
    });
    box.ask(d);
}

// The last field is the shared input afterwards. Cancel, Escape and the header close leave
// "initial" untouched. Enter on an empty text stores nothing, but OK on an empty text stores the
// empty string before refusing to close.
TEST_F(BoxesTest, InputBoxOkAndEnterNeedText)
{
    InputBox box(skin.theme());
    const struct {
        const char* what;
        Answer answer;
        DialogResult expected;
        std::string input;  // the shared input text afterwards
    } cases[] = {
        {"initial text confirmed with OK", Click("okButton"), DialogResult::Yes, "initial"},
        {"typed over the selection, Enter",
         Steps({[](SkinnedDialog& d) { QTest::keyClicks(Child(d, "inputEdit"), "new name"); },
                Key(Qt::Key_Return, "inputEdit")}),
         DialogResult::Yes, "new name"},
        {"edited, then Cancel", Steps({Type("inputEdit", "other"), Click("cancelButton")}), DialogResult::Cancel,
         "initial"},
        {"edited, then Escape", Steps({Type("inputEdit", "other"), Key(Qt::Key_Escape, "inputEdit")}),
         DialogResult::Cancel, "initial"},
        {"header close", HeaderClose(), DialogResult::Cancel, "initial"},
        {"Enter on an empty text keeps the box open",
         Steps({Type("inputEdit", ""), Key(Qt::Key_Return, "inputEdit"), StillOpen(), Click("cancelButton")}),
         DialogResult::Cancel, "initial"},
        // OK always stores the text; an empty one keeps the box open.
        {"OK on an empty text keeps the box open",
         Steps({Type("inputEdit", ""), Click("okButton"), StillOpen(), Click("cancelButton")}),
         DialogResult::Cancel, ""},
        {"OK on an empty text, then a name",
         Steps({Type("inputEdit", ""), Click("okButton"), StillOpen(), Type("inputEdit", "x"), Click("okButton")}),
         DialogResult::Yes, "x"},
    };
    for (const auto& c : cases) {
        // A fresh DialogStrings per case, so every case starts with "initial".
        engine::DialogStrings d = Strings("New folder name:", "initial");
        answerWith(c.answer);
        EXPECT_EQ(box.ask(d), c.expected) << c.what;
        EXPECT_EQ(d.input, c.input) << c.what;
    }
}

// The initial text must be shown, fully selected, and non-ASCII text must survive the round trip
// both in and out.
TEST_F(BoxesTest, InputBoxShowsTheInitialTextSelectedAndTakesNonAsciiText)
{
    InputBox box(skin.theme());
    engine::DialogStrings d = Strings("Rename to:", "Grüße.txt");
    answerWith([](SkinnedDialog& d) {
        auto* edit = Child<QLineEdit>(d, "inputEdit");
        EXPECT_EQ(edit->text(), QStringLiteral("Grüße.txt"));
        EXPECT_EQ(edit->selectedText(), QStringLiteral("Grüße.txt"));
        EXPECT_EQ(Child<TMyBtn>(d, "okButton")->caption(), QStringLiteral("OK"));
        EXPECT_EQ(Child<TMyBtn>(d, "cancelButton")->caption(), QStringLiteral("Cancel"));
        QTest::keyClicks(edit, QStringLiteral("Ärger"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    EXPECT_EQ(box.ask(d), DialogResult::Yes);
    EXPECT_EQ(d.input, "Ärger");
}

// Each way of closing must return from show with the window hidden.
TEST_F(BoxesTest, MessageWindowClosesByButtonEnterAndEscape)
{
    MessageWindow box(skin.theme());
    for (Answer a : {Click("okButton"), Key(Qt::Key_Return), Key(Qt::Key_Escape), HeaderClose()}) {
        answerWith(a);
        box.show(Strings("Cannot find\n\r/some/skin/Active.bmp"));
        EXPECT_FALSE(box.isVisible());
    }
}

// The message holds \n\r before the file name, as the box's text checks below expect.
engine::ResumeQuestion Question(bool resumePossible)
{
    engine::ResumeQuestion q;
    q.message = "The file already exists. What do you want to do with \n\rreport.pdf?";
    q.caption = "KivFTP";
    q.fileName = "report.pdf";
    q.resumePossible = resumePossible;
    return q;
}

// Each click toggles the check box, so two ticks leave it clear.
Answer Tick() { return Click("applyToAll"); }

// The codes are 1 resume, 3 overwrite, 5 skip and 4 cancel; rename, 2, is tested further down.
// applyToAll comes back true only when ticked and the action is not cancel.
TEST_F(BoxesTest, ResumeBoxReturnsEachActionAndTheApplyToAllChoice)
{
    ResumeBox box(skin.theme());
    const struct {
        const char* what;
        Answer answer;
        int expected;
        bool applyToAll;
    } cases[] = {
        {"resume", Click("resumeButton"), 1, false},
        {"resume for all", Steps({Tick(), Click("resumeButton")}), 1, true},
        {"overwrite", Click("overwriteButton"), 3, false},
        {"overwrite for all", Steps({Tick(), Click("overwriteButton")}), 3, true},
        {"skip", Click("skipButton"), 5, false},
        {"skip for all", Steps({Tick(), Click("skipButton")}), 5, true},
        {"ticked twice is unticked", Steps({Tick(), Tick(), Click("skipButton")}), 5, false},
        {"cancel", Click("cancelButton"), 4, false},
        {"cancel with the box ticked", Steps({Tick(), Click("cancelButton")}), 4, false},
        {"escape", Key(Qt::Key_Escape), 4, false},
        {"header close", HeaderClose(), 4, false},
        // From the keyboard: Enter takes Resume, which has the focus; Alt
        // with an underlined letter presses its button.
        {"enter", FocusKey(Qt::Key_Return), 1, false},
        {"space", FocusKey(Qt::Key_Space), 1, false},
        {"alt+o", FocusKey(Qt::Key_O, Qt::AltModifier), 3, false},
        {"alt+s", FocusKey(Qt::Key_S, Qt::AltModifier), 5, false},
        // The box's own shortcut clicks it a moment later, as a press would.
        {"alt+d ticks the box, alt+s",
         Steps({FocusKey(Qt::Key_D, Qt::AltModifier), [](SkinnedDialog&) { QTest::qWait(300); },
                FocusKey(Qt::Key_S, Qt::AltModifier)}),
         5, true},
        {"tab to overwrite, enter", Steps({FocusKey(Qt::Key_Tab), FocusKey(Qt::Key_Tab), FocusKey(Qt::Key_Return)}), 3,
         false},
    };
    // A fresh question per case, so applyToAll starts false and fileName starts as report.pdf.
    for (const auto& c : cases) {
        engine::ResumeQuestion q = Question(true);
        answerWith(c.answer);
        EXPECT_EQ(box.ask(q), c.expected) << c.what;
        EXPECT_EQ(q.applyToAll, c.applyToAll) << c.what;
        // Only a rename may change the file name.
        EXPECT_EQ(q.fileName, "report.pdf") << c.what;
    }
}

// With resume impossible, Resume is disabled and focus starts on Skip. A second ask with a new
// question must undo everything the first one left behind.
TEST_F(BoxesTest, ResumeIsOfferedOnlyWhenPossibleAndTheBoxStartsFresh)
{
    ResumeBox box(skin.theme());
    engine::ResumeQuestion q = Question(false);
    answerWith([](SkinnedDialog& d) {
        auto* resume = Child<TMyBtn>(d, "resumeButton");
        EXPECT_FALSE(resume->isEnabled());
        EXPECT_EQ(resume->caption(), QStringLiteral("Resume"));
        EXPECT_EQ(Child<QCheckBox>(d, "applyToAll")->text(), QStringLiteral("&Do this for all files"));
        // Without Resume, Enter takes the harmless Skip.
        EXPECT_EQ(d.focusWidget(), Child(d, "skipButton"));
        EXPECT_EQ(Child<WrappedText>(d, "messageText")->text(),
                  QStringLiteral("The file already exists. What do you want to do with \nreport.pdf?"));
        EXPECT_TRUE(d.hint(d.barField()).isEmpty());
        QTest::mouseClick(resume, Qt::LeftButton, {}, resume->rect().center());
        EXPECT_TRUE(d.isRunning()) << "a disabled Resume does nothing";
        Child<QCheckBox>(d, "applyToAll")->setChecked(true);
        // Rename hides the buttons and shows the name edit; Escape there ends the box with 4.
        Click("renameButton")(d);  // leaves the box in rename mode
        Key(Qt::Key_Escape, "nameEdit")(d);
    });
    EXPECT_EQ(box.ask(q), 4);

    // Asked again: buttons back, box unticked, no name edit.
    q = Question(true);
    // The second ask must show the buttons again, clear the tick and hide the name edit.
    answerWith([](SkinnedDialog& d) {
        EXPECT_TRUE(Child(d, "resumeButton")->isEnabled());
        EXPECT_TRUE(Child(d, "resumeButton")->isVisible());
        EXPECT_TRUE(Child(d, "applyToAll")->isVisible());
        EXPECT_FALSE(Child<QCheckBox>(d, "applyToAll")->isChecked());
        EXPECT_FALSE(Child(d, "nameEdit")->isVisible());
        Click("skipButton")(d);
    });
    EXPECT_EQ(box.ask(q), 5);
}

// Tab walks through every control; each button has its own underlined
// letter; both files are described; only Cancel wears the cross.
TEST_F(BoxesTest, ResumeBoxFromTheKeyboardAndWhatItShows)
{
    // Sizes and dates are given for both files so the files text can be checked.
    ResumeBox box(skin.theme());
    engine::ResumeQuestion q = Question(true);
    q.localSize = 1000;
    q.localDate = "2026-12-13 10:00";
    q.remoteSize = 4000;
    q.remoteDate = "Dec 13 11:00";
    std::vector<QString> walked;
    answerWith([&](SkinnedDialog& d) {
        // The focused widget's name is recorded before each of seven Tabs, giving the order focus
        // travels in.
        for (int i = 0; i < 7; ++i) {
            walked.push_back(d.focusWidget() ? d.focusWidget()->objectName() : QString());
            FocusKey(Qt::Key_Tab)(d);
        }
        const QString files = Child<WrappedText>(d, "filesText")->text();
        EXPECT_TRUE(files.contains(QStringLiteral("1000 bytes, 2026-12-13 10:00"))) << files.toStdString();
        EXPECT_TRUE(files.contains(QStringLiteral("4000 bytes, Dec 13 11:00"))) << files.toStdString();
        QSet<QChar> letters;
        for (const char* name : {"resumeButton", "renameButton", "overwriteButton", "skipButton", "cancelButton"}) {
            auto* b = Child<TMyBtn>(d, name);
            ASSERT_GE(b->mnemonicIndex(), 0) << name;
            // Letters are lower-cased, so an upper and a lower form of one letter count as one.
            letters.insert(b->caption().at(b->mnemonicIndex()).toLower());
        }
        EXPECT_EQ(letters.size(), 5) << "one letter per button";
        // Cancel's image is compared with every other button's; none may share it.
        const QImage cross = Child<TMyBtn>(d, "cancelButton")->image();
        for (const char* name : {"resumeButton", "renameButton", "overwriteButton", "skipButton"})
            EXPECT_NE(Child<TMyBtn>(d, name)->image(), cross) << name;
        Click("cancelButton")(d);
    });
    box.ask(q);
    ASSERT_EQ(walked.size(), 7u);
    EXPECT_EQ(walked[0], QStringLiteral("resumeButton"));
    // Only Resume's first place is pinned; the other controls only need to appear somewhere in the
    // walk.
    for (const char* name : {"renameButton", "overwriteButton", "skipButton", "cancelButton", "applyToAll"})
        EXPECT_NE(std::find(walked.begin(), walked.end(), QLatin1String(name)), walked.end()) << name;
}

// Each caption gets the index of a letter not taken by earlier captions or by taken. A later
// word's first letter is preferred over inner letters. For "Save" then "Save as", S is gone, so
// the a of "as" at index 5 is picked. In "OK" then "Ok", O is taken without regard to case, so k
// at 1 is used.
TEST(Mnemonics, OneLetterPerCaptionWordStartsFirst)
{
    const struct {
        QStringList captions;
        QString taken;
        std::vector<int> expected;
    } cases[] = {
        {{"Yes", "No"}, {}, {0, 0}},
        {{"Resume", "Rename", "Overwrite", "Skip", "Cancel"}, {}, {0, 1, 0, 0, 0}},
        // A later word's first letter before a letter inside the first word.
        {{"Save", "Save as"}, {}, {0, 5}},
        {{"OK", "Ok"}, {}, {0, 1}},
        {{"Do this for all files"}, QStringLiteral("rosc"), {0}},
        {{"aa"}, QStringLiteral("a"), {-1}},
        {{""}, {}, {-1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.captions.join('|').toStdString());
        // -1 means no free letter, as in "aa" with a taken, or an empty caption.
        EXPECT_EQ(PickMnemonics(c.captions, c.taken), c.expected);
    }
    // The existing & is doubled and & is inserted before index 7, the c of close.
    EXPECT_EQ(WithMnemonic(QStringLiteral("Save & close"), 7), QStringLiteral("Save && &close"));
}

TEST_F(BoxesTest, ResumeBoxRenameTakesANewName)
{
    ResumeBox box(skin.theme());
    engine::ResumeQuestion q = Question(true);
    answerWith([](SkinnedDialog& d) {
        // Rename mode hides every action control and the check box.
        Click("renameButton")(d);
        for (const char* gone : {"resumeButton", "renameButton", "overwriteButton", "skipButton", "cancelButton",
                                 "applyToAll"})
            EXPECT_FALSE(Child(d, gone)->isVisible()) << gone;
        auto* edit = Child<QLineEdit>(d, "nameEdit");
        EXPECT_TRUE(edit->isVisible());
        EXPECT_EQ(edit->text(), QStringLiteral("report.pdf"));
        EXPECT_EQ(Child<WrappedText>(d, "messageText")->text(),
                  QStringLiteral("Transfer \"report.pdf\" under a new name:"));
        EXPECT_EQ(d.hint(d.barField()), QStringLiteral("Type the new name and press Enter; Escape cancels."));
        edit->clear();
        QTest::keyClick(edit, Qt::Key_Return);
        // Enter on an empty name leaves the loop running.
        EXPECT_TRUE(d.isRunning()) << "an empty name is not taken";
        QTest::keyClicks(edit, QStringLiteral("report (2).pdf"));
        QTest::keyClick(edit, Qt::Key_Return);
    });
    // Rename returns 2 and writes the new name back into the question.
    EXPECT_EQ(box.ask(q), 2);
    EXPECT_EQ(q.fileName, "report (2).pdf");
    EXPECT_FALSE(q.applyToAll);
}

// Every visible piece of a box lies inside its body, and every text has the
// room it needs.
void ExpectNothingClipped(SkinnedDialog& d)
{
    // The body rectangle is in the body's own coordinates, starting at 0,0.
    const QRect body(QPoint(0, 0), d.body()->size());
    for (QWidget* w : d.body()->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        // mapTo gives each widget's position relative to the body, even when it is nested several
        // levels deep.
        const QRect r(w->mapTo(d.body(), QPoint(0, 0)), w->size());
        EXPECT_TRUE(body.contains(r)) << w->objectName().toStdString();
        if (auto* b = qobject_cast<TMyBtn*>(w)) {
            // A button must be at least as wide as its caption in its own font plus 8 pixels.
            EXPECT_GE(b->width(), QFontMetrics(b->textFont()).horizontalAdvance(b->caption()) + 8)
                << b->objectName().toStdString();
        }
        if (auto* t = qobject_cast<WrappedText*>(w)) {
            // Wrapped text must be at least as tall as its text needs at its current width.
            EXPECT_GE(t->height(), t->heightForWidth(t->width()));
        }
        if (auto* c = qobject_cast<QCheckBox*>(w)) {
            EXPECT_GE(c->width(), c->sizeHint().width());
        }
    }
    // The whole dialog must be at least as wide as its minimum size hint.
    EXPECT_GE(d.width(), d.minimumSizeHint().width());
}

class BoxLayoutTest : public ::testing::TestWithParam<std::tuple<const char*, const char*>> {
protected:
    // Each run loads one skin with one language file.
    widgettest::LoadedSkin skin{std::get<0>(GetParam()), std::get<1>(GetParam())};
};

TEST_P(BoxLayoutTest, LongMessagesAndLongerTextsAreNeverClipped)
{
    // The 120-character path segment has no spaces, so wrapping alone cannot fit it on short
    // lines.
    const std::string longPath = "/home/user/downloads/" + std::string(120, 'x') + "/archive.tar.gz";
    const std::string longMessage = "The folder listing could not be read because the server closed the data "
                                    "connection before the transfer ended. Try again? " + longPath;
    YesNoBox yesNo(skin.theme());
    int shortHeight = 0;
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& d) {
        ExpectNothingClipped(d);
        shortHeight = d.height();
        d.done(0);
    });
    yesNo.ask(Strings("Delete?"));
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& d) {
        ExpectNothingClipped(d);
        // A long message must grow the box by more than 30 pixels in height compared with
        // "Delete?", while its width stays at most 700.
        EXPECT_GT(d.height(), shortHeight + 30) << "the box grows downwards for a long message";
        EXPECT_LE(d.width(), 700) << "and wraps rather than growing without end";
        d.done(0);
    });
    yesNo.ask(Strings(longMessage));

    ResumeBox resume(skin.theme());
    engine::ResumeQuestion q = Question(true);
    q.fileName = longPath;
    // The message uses the loaded language's text, so the layout is tried with each language's
    // wording.
    q.message = skin.language().GetText(553) + " \n\r" + longPath + "?";
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& d) {
        ExpectNothingClipped(d);
        // Rename mode shows a different set of widgets, so the clipping check runs again after
        // switching to it.
        Click("renameButton")(d);
        ExpectNothingClipped(d);
        d.done(4);
    });
    resume.ask(q);

    InputBox input(skin.theme());
    engine::DialogStrings d = Strings(longMessage, "name");
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& box) {
        ExpectNothingClipped(box);
        box.done(0);
    });
    input.ask(d);

    MessageWindow message(skin.theme());
    SkinnedDialog::setNextAnswerHook([&](SkinnedDialog& box) {
        ExpectNothingClipped(box);
        box.done(0);
    });
    message.show(Strings(longMessage));
}

// Two skins times two languages gives four runs of the layout test.
INSTANTIATE_TEST_SUITE_P(SkinsAndLanguages, BoxLayoutTest,
                         ::testing::Combine(::testing::Values("Default", "Dark"),
                                            ::testing::Values("english.dll", "german.dll")));

}  // namespace
