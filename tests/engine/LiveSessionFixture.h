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
    // The session file with every line logged so far.
    std::string sessionFile() const
    {
        s->FlushLog();
        return kivtest::readFile(dir.file("session.log"));
    }
};
