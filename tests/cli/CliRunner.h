#pragma once
// Runs kivftp-cli as a program for the tests in this folder.
#include "TestSupport.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace kivtest {

struct CliRun {
    int exitCode = -1;  // -1 when the program did not end normally
    std::string out, err;
};

// Runs kivftp-cli with `args` and the application folder `appDir`, in
// `workDir` when one is given, and waits up to a minute for it to end.
// What else a run may need: words on standard input (closed after them),
// environment values, and a program to start it through (setpriv, script).
struct CliExtras {
    std::string input{};
    std::vector<std::pair<QString, QString>> env{};
    QStringList wrapper{};  // e.g. {"setpriv", "--reuid=65534", ..., "--"}
};

inline CliRun runCli(const std::string& appDir, const QStringList& args, const std::string& workDir = {},
                     const CliExtras& extras = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("KIVFTP_APP_DIR", QString::fromStdString(appDir));
    for (const auto& [name, value] : extras.env)
        env.insert(name, value);
    p.setProcessEnvironment(env);
    if (!workDir.empty())
        p.setWorkingDirectory(QString::fromStdString(workDir));
    const QString program = QStringLiteral(KIV_APP_DIR "/kivftp-cli");
    if (extras.wrapper.isEmpty())
        p.start(program, args);
    else
        p.start(extras.wrapper.front(), extras.wrapper.mid(1) + QStringList{program} + args);
    CliRun r;
    EXPECT_TRUE(p.waitForStarted(10000));
    if (!extras.input.empty())
        p.write(extras.input.data(), static_cast<qint64>(extras.input.size()));
    p.closeWriteChannel();
    waitUntil([&] { return p.state() == QProcess::NotRunning; }, 60000);
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput().toStdString();
    r.err = p.readAllStandardError().toStdString();
    return r;
}

}  // namespace kivtest
