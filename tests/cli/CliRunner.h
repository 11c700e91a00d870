#pragma once
// Runs kivftp-cli as a program for the tests in this folder.
#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>

namespace kivtest {

struct CliRun {
    int exitCode = -1;  // -1 when the program did not end normally
    std::string out, err;
};

// Runs kivftp-cli with `args` and the application folder `appDir`, in
// `workDir` when one is given, and waits up to a minute for it to end.
inline CliRun runCli(const std::string& appDir, const QStringList& args, const std::string& workDir = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KIVFTP_APP_DIR", QString::fromStdString(appDir));
    p.setProcessEnvironment(env);
    if (!workDir.empty())
        p.setWorkingDirectory(QString::fromStdString(workDir));
    p.start(QStringLiteral(KIV_APP_DIR "/kivftp-cli"), args);
    CliRun r;
    EXPECT_TRUE(p.waitForStarted(10000));
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, 60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}  // namespace kivtest
