#pragma once
// The whole program started as a user starts it, in an application folder and
// a per-user store of its own (a copy of the build's application folder), for
// tests that drive its real windows.
#include "platform/AppFolder.h"
#include "preferences/Preferences.h"
#include "shell/Shell.h"
#include "skins/widgets/SkinnedDialog.h"
#include "TestSupport.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace kivtest {

class ProgramFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        namespace fs = std::filesystem;
        scratch.useAsXdgHome();
        qputenv("XDG_CACHE_HOME", QByteArray::fromStdString(scratch.file("cache")));
        app = scratch.file("app");
        fs::create_directories(app);
        for (const char* entry : {"english.dll", "german.dll", "Skins"})
            fs::copy(fs::path(KIV_APP_DIR) / entry, fs::path(app) / entry, fs::copy_options::recursive);
        platform::setApplicationFolder(app + "/");
        preferences::Prefs() = preferences::Preferences{};
    }
    void TearDown() override
    {
        skins::SkinnedDialog::setNextAnswerHook(nullptr);
        stop();
    }

    bool start(const QStringList& args = {}, bool registerHandler = false)
    {
        shell::ShellOptions o;
        o.trayAvailable = [this] { return trayAvailable; };
        o.fatalMessage = [this](const std::string& text) { fatal = text; };
        o.registerFtpHandler = registerHandler;
        o.pages = pages;
        shell = std::make_unique<shell::Shell>(o);
        return shell->Start(args);
    }
    void stop()
    {
        if (shell)
            shell->Shutdown();
        shell.reset();
    }
    // Ends the program as closing the window does, and starts it again.
    void restart()
    {
        stop();
        preferences::Prefs() = preferences::Preferences{};
        ASSERT_TRUE(start());
    }

    // Answers the next box by clicking one of its buttons, after typing
    // `input` into its edit when given.
    static void answerNextBoxWith(const char* button, const char* input = nullptr, bool* asked = nullptr)
    {
        skins::SkinnedDialog::setNextAnswerHook([button, input, asked](skins::SkinnedDialog& box) {
            if (asked)
                *asked = true;
            if (input) {
                auto* edit = box.findChild<QLineEdit*>("inputEdit");
                ASSERT_NE(edit, nullptr);
                edit->setText(QString::fromUtf8(input));
            }
            auto* b = box.findChild<QWidget*>(button);
            ASSERT_NE(b, nullptr) << button;
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        });
    }

    static void click(QWidget* w)
    {
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }

    ScratchDir scratch;
    std::string app;
    std::string fatal;
    // Whether the desktop offers a tray to the program the test starts.
    bool trayAvailable = false;
    // What the browser window shows pages with; tests of the browser itself
    // give it the build's engine.
    workspace::PageEngine pages = workspace::TextPageEngine();
    std::unique_ptr<shell::Shell> shell;
};

}  // namespace kivtest
