/*
 * Runs a helper server as a child process, learns its listening port from the "PORT <n>" line on
 * its standard output, and stops it when the owning object goes away. The constructor starts the
 * process and pumps the event loop until either that line shows up or the process exits. output_
 * keeps every byte read so far, so later calls to output() return the whole history. The start
 * functions build python3 command lines for the test servers, and socksConnectionsCarried counts
 * relay lines in that history.
 */
#include "ServerProcess.h"

#include "TestSupport.h"

#include <QRegularExpression>

#include <signal.h>
#include <sys/prctl.h>

namespace kivtest {

ServerProcess::ServerProcess(const QString& program, const QStringList& args, int startTimeoutMs)
    : process_(std::make_unique<QProcess>())
{
    // A test that crashes never runs this object's destructor; the kernel
    // then ends the server with it instead of leaving it behind.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    process_->setProgram(program);
    process_->setArguments(args);
    process_->start();
    // A process that never starts leaves port_ at 0, so started() reports false.
    if (!process_->waitForStarted(startTimeoutMs))
        return;
    // Multiline mode lets ^ and $ match at each line of the accumulated text, so the PORT line is
    // found even behind earlier output.
    static const QRegularExpression portLine(QStringLiteral("^PORT (\\d+)\\s*$"),
                                             QRegularExpression::MultilineOption);
    waitUntil([&] {
        output_ += process_->readAllStandardOutput().toStdString();
        auto match = portLine.match(QString::fromStdString(output_));
        if (match.hasMatch())
            port_ = match.captured(1).toInt();
        // Stopping on NotRunning ends the wait early for a server that exits before it listens;
        // port_ then stays 0.
        return port_ > 0 || process_->state() == QProcess::NotRunning;
    }, startTimeoutMs);
}

ServerProcess::~ServerProcess() { stop(); }

void ServerProcess::stop()
{
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->terminate();
        // A polite SIGTERM comes first; SIGKILL follows only if the server has not exited within
        // three seconds.
        if (!process_->waitForFinished(3000)) {
            process_->kill();
            process_->waitForFinished(3000);
        }
    }
}

std::string ServerProcess::output()
{
    output_ += process_->readAllStandardOutput().toStdString();
    // Stderr is appended after stdout on each call, so the two streams are not interleaved in the
    // order they were written.
    output_ += process_->readAllStandardError().toStdString();
    return output_;
}

std::unique_ptr<ServerProcess> startPyFtpd(const std::string& root, const QStringList& extraArgs)
{
    QStringList args{QString::fromStdString(testsPath("servers/pyftpd_server.py")),
                     QStringLiteral("--root"), QString::fromStdString(root)};
    args += extraArgs;
    return std::make_unique<ServerProcess>(QStringLiteral("/usr/bin/python3"), args);
}

std::unique_ptr<ServerProcess> startHttpServer(const std::string& root)
{
    return std::make_unique<ServerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QString::fromStdString(testsPath("servers/http_server.py")), QStringLiteral("--root"),
                    QString::fromStdString(root)});
}

std::unique_ptr<ServerProcess> startSocksServer(const std::string& user, const std::string& password)
{
    QStringList args{QString::fromStdString(testsPath("servers/socks_server.py"))};
    if (!user.empty())
        args << QStringLiteral("--user") << QString::fromStdString(user) << QStringLiteral("--password")
             << QString::fromStdString(password);
    return std::make_unique<ServerProcess>(QStringLiteral("/usr/bin/python3"), args);
}

int socksConnectionsCarried(ServerProcess& socks)
{
    const std::string out = socks.output();
    int n = 0;
    for (size_t at = out.find(": connected to "); at != std::string::npos; at = out.find(": connected to ", at + 1))
        ++n;
    return n;
}

}  // namespace kivtest
