#pragma once
// The engine behind the real FTP client, with its own application folder, a
// scripted screen and a folder for a loopback server to serve.
#include "ScriptedEngineUi.h"
#include "engine/Session.h"
#include "engine/TFtpClientLink.h"
#include "ftpclient/FtpCli.h"
#include "platform/AppFolder.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

struct LiveSession : ::testing::Test {
    kivtest::ScratchDir dir, root;
    engine::ScriptedEngineUi ui;
    engine::MemoryPreferences prefs;
    kiv::TFtpClient client;
    engine::TFtpClientLink link{client};
    std::unique_ptr<engine::Session> s;

    LiveSession()
    {
        platform::setApplicationFolder(dir.path());
        dir.useAsXdgHome();
        s = std::make_unique<engine::Session>(link, ui, prefs);
        link.Attach(s.get());
    }
    ~LiveSession() override { link.Attach(nullptr); }

    // No step waiting, no operation running, the client ready: the engine
    // rests until the next command.
    bool resting() const
    {
        return s->g_Status == engine::gsIdle && s->g_StepQueue.empty() && client.State() == kiv::fsReady;
    }
    bool waitResting() const
    {
        return kivtest::waitUntil([&] { return resting(); });
    }
    // The commands sent since the log line `from`, in order.
    std::vector<std::string> commandsSince(std::size_t from) const
    {
        std::vector<std::string> out;
        for (std::size_t i = from; i < ui.logLines.size(); ++i)
            if (ui.logLines[i].rfind("Command : ", 0) == 0)
                out.push_back(ui.logLines[i].substr(10));
        return out;
    }
    // Their verbs, joined by blanks: "USER PASS SYST".
    static std::string verbs(const std::vector<std::string>& commands)
    {
        std::string out;
        for (const std::string& c : commands)
            out += (out.empty() ? "" : " ") + c.substr(0, c.find(' '));
        return out;
    }
    // The session file with every line logged so far.
    std::string sessionFile() const
    {
        s->FlushLog();
        return kivtest::readFile(dir.file("session.log"));
    }
};
