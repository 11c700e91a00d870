/*
 * Chooses the default TLS mode, recognises loopback hosts and keeps three tab-separated text files
 * in one folder: trusted certificate fingerprints, hosts once seen with TLS, and per-site choices.
 * Nothing is cached: each query rereads its file, and each change reads the whole file, edits the
 * list in memory and writes it all back through SavePrivateFile. Hosts compare without case, while
 * ports and users compare exactly. Lines that fail to parse are skipped on reading, so the next
 * rewrite drops them.
 */
#include "engine/TlsPolicy.h"

#include "platform/AppFolder.h"
#include "platform/AsciiCase.h"
#include "platform/PrivateFiles.h"

#include <arpa/inet.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace engine {

TlsChoice DefaultTlsChoice(bool namedUser)
{
    return namedUser ? TlsChoice::RequireExplicit : TlsChoice::ExplicitIfAvailable;
}

bool IsLoopbackHost(const std::string& host)
{
    // Names other than localhost are not resolved; only literal addresses are checked.
    if (platform::LowerCase(host) == "localhost")
        return true;
    in_addr a4{};
    if (inet_pton(AF_INET, host.c_str(), &a4) == 1)
        return (ntohl(a4.s_addr) >> 24) == 127;
    in6_addr a6{};
    // Only the exact IPv6 loopback counts; text that parses as neither address gives false.
    return inet_pton(AF_INET6, host.c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
}

TlsTrust::TlsTrust(std::string folder) : folder_(folder.empty() ? platform::writableFolder() : std::move(folder)) {}

// One entry a line: host, port and (for certificates) the fingerprint,
// separated by tabs. Host names are compared without case.
std::vector<TlsTrust::Entry> TlsTrust::Read(const char* name) const
{
    std::vector<Entry> entries;
    // A missing file yields an empty stream, so the result is an empty list rather than an error.
    std::ifstream in(folder_ + name);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Entry e;
        std::string port;
        if (!std::getline(fields, e.host, '\t') || !std::getline(fields, port, '\t') || e.host.empty())
            continue;
        // A line without a third field leaves the fingerprint empty, which is the hosts file's
        // form.
        std::getline(fields, e.fingerprint, '\t');
        try {
            // stoi reads a leading number, so "21abc" gives 21; text with no leading number throws
            // and the line is dropped.
            e.port = std::stoi(port);
        } catch (const std::exception&) {
            continue;
        }
        entries.push_back(e);
    }
    return entries;
}

bool TlsTrust::Write(const char* name, const std::vector<Entry>& entries) const
{
    std::string text;
    for (const Entry& e : entries) {
        text += e.host + "\t" + std::to_string(e.port);
        // The third column is written only when present, so a hosts entry for port 990 comes out
        // as host, tab, "990", line end.
        if (!e.fingerprint.empty())
            text += "\t" + e.fingerprint;
        text += "\n";
    }
    return platform::SavePrivateFile(folder_ + name, text);
}

namespace {

bool Same(const TlsTrust::Entry& e, const std::string& host, int port)
{
    // Ports must match exactly; only the host ignores case.
    return e.port == port && platform::LowerCase(e.host) == platform::LowerCase(host);
}

template <typename List>
bool RemoveEntry(List& entries, const std::string& host, int port)
{
    const auto before = entries.size();
    // Removes every match, duplicates included; the return value tells whether anything went.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const TlsTrust::Entry& e) { return Same(e, host, port); }),
                  entries.end());
    return entries.size() != before;
}

}  // namespace

std::string TlsTrust::TrustedFingerprint(const std::string& host, int port) const
{
    for (const Entry& e : Read(CertificatesFileName))
        if (Same(e, host, port))
            return e.fingerprint;
    return {};
}

bool TlsTrust::TrustAlways(const std::string& host, int port, const std::string& fingerprint)
{
    auto entries = Read(CertificatesFileName);
    // Any earlier entry for host and port is replaced, so each pair keeps one fingerprint, and the
    // new entry goes last.
    RemoveEntry(entries, host, port);
    entries.push_back({host, port, fingerprint});
    return Write(CertificatesFileName, entries);
}

bool TlsTrust::ForgetCertificate(const std::string& host, int port)
{
    auto entries = Read(CertificatesFileName);
    // False both when nothing matched, in which case the file is not rewritten, and when writing
    // fails.
    return RemoveEntry(entries, host, port) && Write(CertificatesFileName, entries);
}

std::vector<TlsTrust::Entry> TlsTrust::Certificates() const { return Read(CertificatesFileName); }

bool TlsTrust::KnownAsTls(const std::string& host, int port) const
{
    for (const Entry& e : Read(HostsFileName))
        if (Same(e, host, port))
            return true;
    return false;
}

bool TlsTrust::RememberTls(const std::string& host, int port)
{
    // An entry already present returns true without writing, which keeps the file free of
    // duplicates.
    if (KnownAsTls(host, port))
        return true;
    auto entries = Read(HostsFileName);
    entries.push_back({host, port, {}});
    return Write(HostsFileName, entries);
}

bool TlsTrust::ForgetTlsHost(const std::string& host, int port)
{
    auto entries = Read(HostsFileName);
    return RemoveEntry(entries, host, port) && Write(HostsFileName, entries);
}

std::vector<TlsTrust::Entry> TlsTrust::TlsHosts() const { return Read(HostsFileName); }

// Sites: host, port, user and the choice's number (the user, which may hold
// anything but a tab or a line end, goes last of the key).
namespace {

struct StoredSite {
    std::string host;
    int port = 0;
    std::string user;
    int choice = 0;
};

std::vector<StoredSite> ReadSites(const std::string& path)
{
    std::vector<StoredSite> sites;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        StoredSite s;
        std::string port, choice;
        if (!std::getline(fields, s.host, '\t') || !std::getline(fields, port, '\t') ||
            !std::getline(fields, choice, '\t') || !std::getline(fields, s.user))
            continue;
        try {
            s.port = std::stoi(port);
            s.choice = std::stoi(choice);
        } catch (const std::exception&) {
            continue;
        }
        // A choice outside 0..3, for example 4, drops the line, so the casts below always give a
        // valid TlsChoice.
        if (s.choice >= 0 && s.choice < kTlsChoiceCount)
            sites.push_back(s);
    }
    return sites;
}

}  // namespace

std::optional<TlsChoice> TlsTrust::StoredChoice(const std::string& host, int port, const std::string& user) const
{
    for (const StoredSite& s : ReadSites(folder_ + ChoicesFileName))
        if (s.port == port && s.user == user && platform::LowerCase(s.host) == platform::LowerCase(host))
            return static_cast<TlsChoice>(s.choice);
    return std::nullopt;
}

std::optional<TlsChoice> TlsTrust::StoredChoiceForHost(const std::string& host) const
{
    // Port and user are ignored; the first line of the host in file order wins, and since
    // StoreChoice appends, that is the earliest stored site.
    for (const StoredSite& s : ReadSites(folder_ + ChoicesFileName))
        if (platform::LowerCase(s.host) == platform::LowerCase(host))
            return static_cast<TlsChoice>(s.choice);
    return std::nullopt;
}

bool TlsTrust::StoreChoice(const std::string& host, int port, const std::string& user, TlsChoice choice)
{
    // Tabs and line ends would break the line format, so such input is refused without touching
    // the file.
    if (host.find_first_of("\t\r\n") != std::string::npos || user.find_first_of("\t\r\n") != std::string::npos)
        return false;
    std::string text;
    // The file is rebuilt from the parsed sites, so unreadable lines vanish and the site's old
    // line is replaced by the new one at the end.
    for (const StoredSite& s : ReadSites(folder_ + ChoicesFileName)) {
        if (s.port == port && s.user == user && platform::LowerCase(s.host) == platform::LowerCase(host))
            continue;
        text += s.host + "\t" + std::to_string(s.port) + "\t" + std::to_string(s.choice) + "\t" + s.user + "\n";
    }
    text += host + "\t" + std::to_string(port) + "\t" + std::to_string(static_cast<int>(choice)) + "\t" + user + "\n";
    return platform::SavePrivateFile(folder_ + ChoicesFileName, text);
}

}  // namespace engine
