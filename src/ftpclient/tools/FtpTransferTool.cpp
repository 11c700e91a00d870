// kiv-ftp-transfer: a minimal console driver of TFtpClient for benchmarks and
// manual checks. Logs in, sets binary mode, runs one download or upload and
// quits.
//
//   kiv-ftp-transfer get|put HOST PORT USER PASS REMOTE LOCAL [--passive] [--block N] [-v]
#include "ftpclient/FtpCli.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using namespace kiv;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 8) {
        std::fprintf(stderr, "usage: %s get|put HOST PORT USER PASS REMOTE LOCAL [--passive] [--block N] [-v]\n",
                     argv[0]);
        return 2;
    }
    const std::string mode = argv[1];
    TFtpClient ftp;
    ftp.HostName = argv[2];
    ftp.SetPort(argv[3]);
    ftp.UserName = argv[4];
    ftp.PassWord = argv[5];
    ftp.HostFileName = argv[6];
    ftp.LocalFileName = argv[7];
    bool verbose = false;
    for (int i = 8; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--passive"))
            ftp.SetPassive(true);
        else if (!std::strcmp(argv[i], "--block") && i + 1 < argc)
            ftp.SetBlockSize(std::atoi(argv[++i]));
        else if (!std::strcmp(argv[i], "-v"))
            verbose = true;
    }
    if (verbose)
        ftp.OnDisplay = [](TCustomFtpCli*, std::string& m) { std::fprintf(stderr, "%s\n", m.c_str()); };

    // The steps run one after another from OnRequestDone.
    std::vector<void (TCustomFtpCli::*)()> steps = {&TCustomFtpCli::Connect, &TCustomFtpCli::TypeBinary,
                                                    mode == "put" ? &TCustomFtpCli::Put : &TCustomFtpCli::Get,
                                                    &TCustomFtpCli::Quit};
    size_t next = 0;
    int exitCode = 0;
    auto runNext = [&] {
        if (next == steps.size()) {
            app.exit(exitCode);
            return;
        }
        try {
            (ftp.*steps[next++])();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "error: %s\n", e.what());
            app.exit(1);
        }
    };
    ftp.OnRequestDone = [&](TCustomFtpCli* s, TFtpRequest, int error) {
        if (error != 0) {
            std::fprintf(stderr, "failed (%d): %s\n", error, s->LastResponse().c_str());
            exitCode = 1;
            next = steps.size() - (s->Connected() ? 1 : 0);
        }
        runNext();
    };
    QTimer::singleShot(0, runNext);
    return app.exec();
}
