// The console's parts without a server: the option table and its --help, the
// nearest option to a slip, the progress bar's line, the stored site a name means.
#include "cli/Options.h"
#include "cli/ProgressBar.h"
#include "cli/StoredSites.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

}  // namespace

TEST(CliOptions, HelpShowsEveryOptionOnOneLineUnderItsGroup)
{
    const std::vector<std::string> lines = linesOf(cli::HelpText());
    for (const std::string& line : lines)
        EXPECT_LE(line.size(), 80u) << line;
    for (const cli::OptionRow& row : cli::OptionTable()) {
        const std::string name(row.longName);
        int shown = 0;
        std::string heading;
        for (const std::string& line : lines) {
            if (!line.empty() && line.back() == ':' && line[0] != ' ')
                heading = line;
            // The option's own line starts with its names, then its help.
            const std::size_t at = line.find(name);
            if (at != std::string::npos && at < 8 && (line.size() == at + name.size() || line[at + name.size()] == ' ')) {
                ++shown;
                EXPECT_EQ(heading, std::string(row.group) + ":") << name;
                EXPECT_NE(line.find(std::string(row.help)), std::string::npos) << line;
            }
        }
        EXPECT_EQ(shown, 1) << name;
    }
}

TEST(CliOptions, ValuesSwitchesAndTheirMistakes)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;  // empty: accepted
    };
    const Case cases[] = {
        {{"--ls", "ftp://h/"}, ""},
        {{"--timeout=5", "ftp://h/"}, ""},
        {{"--timeout", "5", "ftp://h/"}, ""},
        {{"--timeout", "five", "ftp://h/"}, "--timeout needs a whole number of seconds"},
        {{"ftp://h/", "--timeout"}, "--timeout needs S"},
        {{"--ls=yes", "ftp://h/"}, "--ls takes no value"},
        {{"--put", "ftp://h/"}, "--put needs at least one file"},
        {{"--put", "a", "b", "ftp://h/"}, ""},
        {{"--lss", "ftp://h/"}, "unknown option --lss; did you mean --ls?"},
        {{"--verison"}, "unknown option --verison; did you mean --version?"},
        {{"--quite", "ftp://h/"}, "unknown option --quite; did you mean --quiet?"},
        {{"--overwirte", "ftp://h/"}, "unknown option --overwirte; did you mean --overwrite?"},
        {{"--socks=h", "ftp://h/"}, "unknown option --socks=h; did you mean --socks5?"},
        {{"--frobnicate", "ftp://h/"}, "unknown option --frobnicate"},
        {{"-x", "ftp://h/"}, "unknown option -x"},
        {{"ftp://a/", "ftp://b/"}, "more than one address given"},
        {{}, "no address given"},
        {{"--site", "Work/ftp1", "ftp://h/"}, "--site and an address cannot be given together"},
        {{"--site", "Work/ftp1"}, ""},
        {{"--list-sites"}, ""},
        {{"--version"}, ""},
        {{"-h"}, ""},
        {{"--", "--odd-but-an-address"}, ""},
    };
    for (const Case& c : cases) {
        cli::Options o;
        const std::optional<std::string> error = cli::ParseOptions(c.args, o);
        std::string joined;
        for (const std::string& a : c.args)
            joined += a + " ";
        EXPECT_EQ(error.value_or(""), c.error) << joined;
    }
    cli::Options o;
    ASSERT_FALSE(cli::ParseOptions({"--put", "a", "b", "--timeout=7", "--active", "ftp://h/x/"}, o));
    EXPECT_EQ(o.puts, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(o.timeoutSeconds, 7);
    EXPECT_EQ(o.passive, std::optional<bool>(false));
    EXPECT_EQ(o.address, "ftp://h/x/");
}

TEST(CliProgressBar, ShowsSizePercentSpeedAndTimeLeftWithinTheWidth)
{
    cli::TransferFigures f{.name = "big.iso", .position = 5 * 1024 * 1024, .total = 20 * 1024 * 1024,
                           .moved = 4 * 1024 * 1024, .seconds = 2};
    EXPECT_EQ(cli::ProgressBarText(f, 80),
              "big.iso  [###         ]  5.0 MiB / 20.0 MiB   25%  2.0 MiB/s  0:00:07 left");
    // A narrow terminal shortens the name first, from the front, and never wraps.
    f.name = "a-rather-long-file-name-for-a-narrow-terminal.tar.gz";
    for (int columns : {120, 80, 70, 60, 40, 20}) {
        const std::string line = cli::ProgressBarText(f, columns);
        EXPECT_LT(static_cast<int>(line.size()), columns) << line;
        if (columns >= 70) {
            EXPECT_NE(line.find("0:00:07 left"), std::string::npos) << line;
        }
    }
    const std::string cut = cli::ProgressBarText(f, 120);
    EXPECT_EQ(cut.rfind("...", 0), 0u) << cut;
    EXPECT_NE(cut.find("-narrow-terminal.tar.gz  [#####               ]  5.0 MiB"), std::string::npos) << cut;
    // No size known: no percent, no time left; too early for a speed: none shown.
    EXPECT_EQ(cli::ProgressBarText({.name = "x", .position = 2048, .total = 0, .moved = 2048, .seconds = 1}, 80),
              "x  2.0 KiB  2.0 KiB/s");
    EXPECT_EQ(cli::ProgressBarText({.name = "x", .position = 10, .total = 100, .moved = 10, .seconds = 0.1}, 80),
              "x  [##                  ]  10 B / 100 B   10%");
    // A file that grew past its announced size stays at 100% with no estimate.
    EXPECT_EQ(cli::ProgressBarText({.name = "x", .position = 150, .total = 100, .moved = 150, .seconds = 1}, 80),
              "x  [####################]  150 B / 100 B  100%  150 B/s");
    EXPECT_EQ(cli::SizeText(1023), "1023 B");
    EXPECT_EQ(cli::SizeText(1024), "1.0 KiB");
    EXPECT_EQ(cli::SizeText(3LL << 30), "3.0 GiB");
}

TEST(CliStoredSites, PathsAndLabelsChooseOneSiteOrNameEveryMatch)
{
    sites::SiteTable table;
    table.Clear();
    table.AddBookmarkFolder(0, "Work");
    table.AddBookmark(1, "ftp1", "one.example", "bob", "pw1", 2121, "/tmp", "/pub", sites::bkSite);
    table.AddBookmarkFolder(1, "Mirrors");
    table.AddBookmark(2, "ftp1", "two.example", "", "", 21, "", "", sites::bkSite);
    table.AddBookmark(2, "web", "https://example.org", "", "", 0, "", "/", sites::bkWeb);
    table.AddBookmark(0, "home", "home.example", "me", "", 21, "", "", sites::bkSite);
    table.AddBookmark(0, "", "", "", "", 0, "", "", sites::bkSeparator);
    table.AddBookmark(0, "unique", "u.example", "", "", 21, "", "", sites::bkSite);
    const std::vector<cli::StoredSite> all = cli::SitesOf(table);
    std::vector<std::string> paths;
    for (const cli::StoredSite& s : all)
        paths.push_back(s.path);
    EXPECT_EQ(paths, (std::vector<std::string>{"Work/ftp1", "Work/Mirrors/ftp1", "home", "unique"}));
    EXPECT_EQ(all[0].password, "pw1") << "stored scrambled, given back plain";
    EXPECT_EQ(all[0].port, 2121);

    struct Case {
        std::string name;
        std::string host;  // chosen site's host, empty when none
        std::vector<std::string> matches;
    };
    const Case cases[] = {
        {"Work/ftp1", "one.example", {}},
        {"Work/Mirrors/ftp1", "two.example", {}},
        {"ftp1", "", {"Work/ftp1", "Work/Mirrors/ftp1"}},
        {"unique", "u.example", {}},
        {"Mirrors/ftp1", "", {}},
        {"web", "", {}},
        {"Work", "", {}},
    };
    for (const Case& c : cases) {
        const cli::SiteChoice choice = cli::ChooseSite(all, c.name);
        EXPECT_EQ(choice.site ? choice.site->host : "", c.host) << c.name;
        EXPECT_EQ(choice.matches, c.matches) << c.name;
    }
}
