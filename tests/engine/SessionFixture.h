#pragma once
// A session engine with its own application folder, a scripted screen and a
// recording FTP client.
#include "ScriptedEngineUi.h"
#include "engine/Session.h"
#include "platform/AppFolder.h"

#include "RecordingFtp.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

struct EngineSession : ::testing::Test {
    kivtest::ScratchDir dir;
    engine::ScriptedEngineUi ui;
    engine::MemoryPreferences prefs;
    RecordingFtp ftp;
    std::unique_ptr<engine::Session> s;

    EngineSession()
    {
        platform::setApplicationFolder(dir.path());
        s = std::make_unique<engine::Session>(ftp, ui, prefs);
    }
    // The session file with every line logged so far.
    std::string sessionFile() const
    {
        s->FlushLog();
        return kivtest::readFile(dir.file("session.log"));
    }
    bool fileHasLine(const std::string& line) const
    {
        return ("\n" + sessionFile()).find("\n" + line + "\n") != std::string::npos;
    }
    std::vector<std::string> queue() const { return {s->g_StepQueue.begin(), s->g_StepQueue.end()}; }
    // Brings the recording client and the engine to a logged-in, resting session.
    void pretendConnected()
    {
        ftp.connected = true;
        s->g_Connected = true;
        s->SetStatus(engine::gsIdle);
    }
};
