/*
 * Turns the engine's remote pane and session state into console output: a system-type word for
 * --ls, one escaped tab-separated line per entry, and a check that the listing shown belongs to
 * the folder the address asked for.
 */
#include "cli/RemoteListing.h"

#include "listings/ListingText.h"
#include "platform/SafeText.h"

namespace cli {

std::optional<int> ParseSystemType(const std::string& text)
{
    // Lowercased first, so "UNIX" and "Unix" match too.
    const std::string lower = kiv::LowerCase(text);
    if (lower == "unix")
        return kiv::UnixSystem;
    if (lower == "windows")
        return kiv::WindowsSystem;
    return std::nullopt;
}

std::string RemotePaneText(const kiv::PaneModel& pane)
{
    std::string out;
    out.reserve(pane.items().size() * 80);
    for (const kiv::PaneItem& item : pane.items()) {
        // The server chose these: nothing of them may reach the terminal
        // raw or shift the tab-separated columns.
        out += platform::EscapeForDisplay(kiv::PaneItemName(item, pane.pane(), pane.systemType()));
        out += '\t';
        out += platform::EscapeForDisplay(kiv::PaneItemSize(item));
        out += '\t';
        out += platform::EscapeForDisplay(kiv::PaneItemDate(item));
        out += '\t';
        out += platform::EscapeForDisplay(kiv::PaneItemRights(item));
        out += '\t';
        // The kind goes out as its number, which needs no escaping.
        out += std::to_string(item.kind);
        out += '\n';
    }
    return out;
}

namespace {
std::string WithoutTrailingSlash(std::string path)
{
    // A lone "/" is kept, so "/" stays "/" and "/pub//" becomes "/pub".
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}
}  // namespace

std::optional<std::string> ListingProblem(const engine::Session& session, const std::string& requestedPath,
                                          const std::string& lastResponse)
{
    const std::string wanted = WithoutTrailingSlash(requestedPath);
    // An empty or "/" path leaves the folder to the server, so there is nothing to compare;
    // otherwise "/pub/" and a session in "/pub" count as the same folder.
    if (!wanted.empty() && wanted != "/" && wanted != WithoutTrailingSlash(session.g_RemoteDir))
        return "could not enter " + requestedPath + " (the server is in " + session.g_RemoteDir + ")";
    if (!session.ListingEnded())
        return "listing of " + session.g_RemoteDir + " failed: " + lastResponse;
    return std::nullopt;
}

}  // namespace cli
