// kivftp-cli --ls: the remote pane on stdout, against pyftpdlib, vsftpd and a
// scripted server whose listing arrives cut inside its lines.
#include "CliRunner.h"
#include "ServerProcess.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <unistd.h>

namespace {

using kivtest::CliRun;

std::vector<std::vector<std::string>> rows(const std::string& text)
{
    std::vector<std::vector<std::string>> out;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> fields;
        std::size_t from = 0;
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1)
            fields.push_back(line.substr(from, tab - from));
        fields.push_back(line.substr(from));
        out.push_back(fields);
    }
    return out;
}

std::vector<std::string> column(const std::vector<std::vector<std::string>>& table, std::size_t n)
{
    std::vector<std::string> out;
    for (const auto& r : table)
        out.push_back(r.size() > n ? r[n] : "<missing>");
    return out;
}

struct CliList : ::testing::Test {
    kivtest::ScratchDir appDir, root;

    CliList()
    {
        QDir(QString::fromStdString(root.path())).mkpath("sub/inner");
        kivtest::writeFile(root.file("a.txt"), "hello");
        kivtest::writeFile(root.file("B.zip"), "zz");
        kivtest::writeFile(root.file("with blank.pdf"), "p");
        kivtest::writeFile(root.file("sub/deep.txt"), "d");
        std::filesystem::create_directory_symlink("sub", root.file("tosub"));
    }

    CliRun run(const QStringList& args) { return kivtest::runCli(appDir.path(), args); }
};

// A scripted server: SYST answers `syst`, every LIST sends `pieces` on the
// data connection with a pause between them, so they arrive as separate reads.
std::unique_ptr<kivtest::ServerProcess> startScripted(const kivtest::ScratchDir& dir, const std::string& syst,
                                                      const std::vector<std::string>& pieces)
{
    QJsonArray list{QJsonObject{{"send", "150 Here it comes.\r\n"}}, QJsonObject{{"data_open", true}}};
    for (const std::string& piece : pieces) {
        list.append(QJsonObject{{"data_send", QString::fromStdString(piece)}});
        list.append(QJsonObject{{"sleep", 0.05}});
    }
    list.append(QJsonObject{{"data_close", true}});
    list.append(QJsonObject{{"send", "226 Done.\r\n"}});
    auto rule = [](const char* match, const std::string& reply) {
        return QJsonObject{{"match", match},
                           {"actions", QJsonArray{QJsonObject{{"send", QString::fromStdString(reply + "\r\n")}}}}};
    };
    const QJsonObject script{
        {"greeting", QJsonArray{QJsonObject{{"send", "220 Scripted.\r\n"}}}},
        {"commands", QJsonArray{rule("USER", "331 Password."), rule("PASS", "230 In."), rule("SYST", syst),
                                rule("PWD", "257 \"/\" is current."), rule("TYPE", "200 Ok."),
                                rule("PORT", "200 Ok."), QJsonObject{{"match", "LIST"}, {"actions", list}},
                                rule("QUIT", "221 Bye.")}},
    };
    const std::string file = dir.file("script.json");
    kivtest::writeFile(file, QJsonDocument(script).toJson().toStdString());
    return std::make_unique<kivtest::ServerProcess>(
        QStringLiteral("/usr/bin/python3"),
        QStringList{QString::fromStdString(kivtest::testsPath("servers/scripted_server.py")), "--script",
                    QString::fromStdString(file)});
}

}  // namespace

TEST_F(CliList, ListsTheFolderSortedWithTabSeparatedFields)
{
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const CliRun r = run({"-q", "--ls", QString("ftp://user:pass@127.0.0.1:%1/").arg(server->port())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto table = rows(r.out);
    // Folders (a link to a folder counts as one) first, then files, each by name
    // in byte order; a link shows its own name.
    EXPECT_EQ(column(table, 0), (std::vector<std::string>{"sub", "tosub", "B.zip", "a.txt", "with blank.pdf"}));
    for (const auto& fields : table)
        EXPECT_EQ(fields.size(), 5u) << "name, size, date, rights, kind";
    EXPECT_EQ(column(table, 4), (std::vector<std::string>{"0", "0", "2", "4", "10"}));
    EXPECT_EQ(table[3][1], "5");
    EXPECT_EQ(table[3][3], "-rw-r--r--");
    // pyftpdlib's MLSD reports a link to a folder as the folder itself.
    EXPECT_EQ(table[1][3], "drwxr-xr-x");
    EXPECT_FALSE(table[3][2].empty()) << "the date as listed";

    const CliRun sub = run({"-q", "--ls", QString("ftp://user:pass@127.0.0.1:%1/sub/").arg(server->port())});
    ASSERT_EQ(sub.exitCode, 0) << sub.err;
    EXPECT_EQ(column(rows(sub.out), 0), (std::vector<std::string>{"inner", "deep.txt"}));
}

TEST_F(CliList, FolderThatCannotBeEnteredFails)
{
    auto server = kivtest::startPyFtpd(root.path());
    ASSERT_TRUE(server->started());
    const CliRun r = run({"-q", "--ls", QString("ftp://user:pass@127.0.0.1:%1/missing").arg(server->port())});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "") << "the folder the server fell back to is not passed off as the one asked for";
    EXPECT_NE(r.err.find("could not enter /missing"), std::string::npos) << r.err;

    const CliRun bad = run({"--ls", "--system", "vms", "ftp://127.0.0.1/"});
    EXPECT_EQ(bad.exitCode, 2) << bad.err;
}

TEST_F(CliList, WindowsListingCutInsideItsLinesComesOutWhole)
{
    // Cut inside a name, inside a date and between CR and LF.
    const std::vector<std::string> pieces = {"01-23-01  10:15AM       <DIR>          My Do",
                                             "cs\r\n01-24-01  09:00PM                 1234 a b.txt\r",
                                             "\n01-2", "5-01  11:00AM                   17 z.exe\r\n"};
    auto server = startScripted(root, "215 Windows_NT", pieces);
    ASSERT_TRUE(server->started());
    const CliRun r = run({"-q", "--ls", QString("ftp://user:pass@127.0.0.1:%1/").arg(server->port())});
    ASSERT_EQ(r.exitCode, 0) << r.err << server->output();
    EXPECT_EQ(r.out,
              "My Docs\t<DIR>\t01-23-01 10:15AM\t\t0\n"
              "a b.txt\t1234\t01-24-01 09:00PM\t\t4\n"
              "z.exe\t17\t01-25-01 11:00AM\t\t7\n");
}

TEST_F(CliList, UnixListingCutRightAfterALineEndComesOutWhole)
{
    // The second read ends just after a line end and the third begins with a
    // fragment too short to look like an entry: it must not be glued to the
    // line before it.
    const std::vector<std::string> pieces = {"total 8\r\n-rw-r--r-- 1 u g 5 Jan  5 10:15 o",
                                             "ne.txt\r\n", "drwxr-",
                                             "xr-x 2 u g 4096 Jan  5 10:15 two words\r\n"};
    auto server = startScripted(root, "215 UNIX Type: L8", pieces);
    ASSERT_TRUE(server->started());
    const CliRun r = run({"-q", "--ls", QString("ftp://user:pass@127.0.0.1:%1/").arg(server->port())});
    ASSERT_EQ(r.exitCode, 0) << r.err << server->output();
    EXPECT_EQ(r.out,
              "two words\t4096\tJan  5 10:15\tdrwxr-xr-x\t0\n"
              "one.txt\t5\tJan  5 10:15\t-rw-r--r--\t4\n");
}

TEST_F(CliList, SystemOptionOverridesTheStyleSystReports)
{
    const std::vector<std::string> pieces = {"01-23-01  10:15AM       <DIR>          docs\r\n",
                                             "01-24-01  09:00PM                 1234 a.txt\r\n"};
    auto server = startScripted(root, "215 UNIX Type: L8", pieces);
    ASSERT_TRUE(server->started());
    const QString url = QString("ftp://user:pass@127.0.0.1:%1/").arg(server->port());
    const CliRun asWindows = run({"-q", "--ls", "--system", "windows", url});
    ASSERT_EQ(asWindows.exitCode, 0) << asWindows.err;
    EXPECT_EQ(asWindows.out, "docs\t<DIR>\t01-23-01 10:15AM\t\t0\na.txt\t1234\t01-24-01 09:00PM\t\t4\n");
    const CliRun asSyst = run({"-q", "--ls", url});
    ASSERT_EQ(asSyst.exitCode, 0) << asSyst.err;
    EXPECT_NE(asSyst.out, asWindows.out) << "without the option the lines are read as UNIX lines";
}

TEST_F(CliList, ListsAVsftpdFolder)
{
    if (geteuid() != 0 || !QFile::exists("/usr/sbin/vsftpd"))
        GTEST_SKIP() << "vsftpd needs root and /usr/sbin/vsftpd";
    std::filesystem::permissions(appDir.path(), std::filesystem::perms::all);
    kivtest::ServerProcess server(QStringLiteral("/usr/bin/python3"),
                                  {QString::fromStdString(kivtest::testsPath("servers/vsftpd_server.py")), "--root",
                                   QString::fromStdString(root.path())});
    ASSERT_TRUE(server.started()) << server.output();
    const CliRun r = run({"-q", "--ls", QString("ftp://127.0.0.1:%1/").arg(server.port())});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto table = rows(r.out);
    EXPECT_EQ(column(table, 0),
              (std::vector<std::string>{"sub", "tosub", "upload", "B.zip", "a.txt", "with blank.pdf"}));
    EXPECT_EQ(column(table, 1)[4], "5");
}
