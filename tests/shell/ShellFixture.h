#pragma once
// The program started as a user starts it, in an application folder and a
// per-user store of its own, and a real server for the live tests.
#include "engine/Session.h"
#include "platform/AppFolder.h"
#include "platform/UserStore.h"
#include "preferences/Preferences.h"
#include "ProgramFixture.h"
#include "ServerProcess.h"
#include "shell/Shell.h"
#include "skins/widgets/SkinnedDialog.h"
#include "TestSupport.h"
#include "workspace/LogView.h"
#include "workspace/MainWindow.h"

#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace fs = std::filesystem;

// A complete application folder of its own (a copy of the build's), with
// the per-user store pointed into the same scratch folder.
class ShellFixture : public kivtest::ProgramFixture {
protected:
    void TearDown() override
    {
        // A failing test shows what the session did.
        if (HasFailure() && fs::exists(app + "/session.log"))
            std::cerr << kivtest::readFile(app + "/session.log").substr(0, 20000) << std::endl;
        kivtest::ProgramFixture::TearDown();
    }
    std::string storePath() const { return platform::UserStore::defaultPath(); }
    void writeStore(const std::string& text)
    {
        fs::create_directories(fs::path(storePath()).parent_path());
        std::ofstream(storePath()) << text;
    }
};

// A served folder with a file that takes a while at the server's pace.
class ShellLiveFixture : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        served = scratch.file("served");
        local = scratch.file("local");
        fs::create_directories(served + "/pub");
        fs::create_directories(local);
        kivtest::writeFile(served + "/pub/big.bin", std::string(4 * 1024 * 1024, 'k'));
        kivtest::writeFile(served + "/readme.txt", "hello\n");
        server = kivtest::startPyFtpd(served, {"--throttle", "400000"});
        ASSERT_TRUE(server && server->started());
        // Downloads land in the local folder the program starts in.
        writeStore("REGEDIT4\n\n[HKEY_CURRENT_USER\\SOFTWARE\\KivFTP 1.0]\n\"Last Dir\"=\"" + local + "\"\n");
    }
    std::string address(const std::string& path) const
    {
        return "ftp://user:pass@127.0.0.1:" + std::to_string(server->port()) + path;
    }
    workspace::MainWindow& window() { return shell->window(); }
    // Connected or not, with nothing running and no step waiting.
    bool waitResting(bool connected, int timeoutMs = 15000)
    {
        engine::Session& s = shell->session();
        return kivtest::waitUntil(
            [&] { return s.g_Connected == connected && s.g_Status == engine::gsIdle && s.g_StepQueue.empty(); },
            timeoutMs);
    }
    bool logHas(const std::string& text)
    {
        shell->window().logList().flushNow();
        auto& m = shell->window().logList().logModel();
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.line(i).find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string served, local;
    std::unique_ptr<kivtest::ServerProcess> server;
};

