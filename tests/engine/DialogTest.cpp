// The input box's key rules and the scripted screen that plays them.
#include "engine/InputBoxKeys.h"
#include "ScriptedEngineUi.h"

#include <gtest/gtest.h>

using engine::DialogResult;
using engine::DialogStrings;
using engine::InputBoxKeys;

TEST(EngineInputBox, RefusesOkAndEnterWhileEmpty)
{
    DialogStrings d{"Name:", "Create folder", "", "New folder"};
    InputBoxKeys box(d);
    EXPECT_EQ(box.edit(), "New folder");
    box.setEdit("");
    // Enter and OK differ when the edit is empty. Enter leaves d.input alone, while OK writes the
    // empty text into it. In both cases the box stays open and result() is still empty.
    box.pressEnter();
    EXPECT_FALSE(box.result());
    EXPECT_EQ(d.input, "New folder") << "Enter on an empty edit does nothing";
    box.pressOk();
    EXPECT_FALSE(box.result()) << "the box stays open";
    EXPECT_EQ(d.input, "") << "OK stored the empty text";
    box.setEdit("docs");
    box.pressEnter();
    EXPECT_EQ(box.result(), DialogResult::Yes);
    EXPECT_EQ(d.input, "docs");
}

TEST(EngineInputBox, CancelAndEscapeKeepTheCallersText)
{
    // The same expectations hold for both ways of cancelling: the edited text is thrown away and
    // d.input keeps the caller's value.
    for (bool escape : {false, true}) {
        DialogStrings d{"Name:", "Rename", "", "old.txt"};
        InputBoxKeys box(d);
        box.setEdit("new.txt");
        escape ? box.pressEscape() : box.pressCancel();
        EXPECT_EQ(box.result(), DialogResult::Cancel);
        EXPECT_EQ(d.input, "old.txt");
    }
}

TEST(EngineScriptedUi, PlaysAnswersThroughTheKeyRules)
{
    engine::ScriptedEngineUi ui;
    // The first answer is an OK with an empty edit, which the key rules refuse. So one InputBox
    // call uses up both answers and returns the second.
    ui.inputAnswers = {{DialogResult::Yes, ""}, {DialogResult::Yes, "docs"}};
    DialogStrings d{"Name:", "Create folder", "", "New folder"};
    EXPECT_EQ(ui.InputBox(d), DialogResult::Yes);
    EXPECT_EQ(d.input, "docs");
    EXPECT_TRUE(ui.inputAnswers.empty()) << "the empty OK kept the box open for the second answer";

    DialogStrings q{"Sure?", "KivFTP", "", ""};
    // With no prepared answers, the yes/no box returns No.
    EXPECT_EQ(ui.YesNoDialog(q), DialogResult::No) << "unprepared: No, as Escape would answer";
    ui.yesNoAnswers = {DialogResult::Cancel};
    // A prepared Cancel is played through the yes/no rules and comes back as No.
    EXPECT_EQ(ui.YesNoDialog(q), DialogResult::No) << "a yes/no box has no Cancel";
}
