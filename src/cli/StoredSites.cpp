/*
 * Flattens the site manager's bookmark table, where nesting is given by each entry's Level, into
 * sites named by their folder path, and picks one of them by name for --site.
 */
#include "cli/StoredSites.h"

namespace cli {

std::vector<StoredSite> SitesOf(const sites::SiteTable& table)
{
    std::vector<StoredSite> out;
    std::vector<std::string> folders;  // the open folders, by depth
    for (int i = 0; i < table.BookmarkCount; ++i) {
        const sites::TBookmark& b = table.Bookmarks[static_cast<std::size_t>(i)];
        // Each entry closes every folder at its depth or deeper: after "Work" at level 0 and
        // "Mirrors" at level 1, a site at level 2 becomes "Work/Mirrors/ftp1" and a following one
        // at level 0 just "ftp2".
        folders.resize(std::min<std::size_t>(folders.size(), b.Level));
        if (b.Kind == sites::bkFolder) {
            // A level that skips a depth (a damaged file) still yields a path.
            folders.resize(b.Level);
            folders.push_back(b.Label.str());
            continue;
        }
        if (b.Kind != sites::bkSite)
            continue;
        StoredSite s;
        for (const std::string& folder : folders)
            s.path += folder + "/";
        s.path += b.Label.str();
        s.label = b.Label.str();
        s.host = b.Host.str();
        s.user = b.User.str();
        s.password = sites::DecodePassword(b.Password.str());
        s.port = b.Port;
        s.localDir = b.LocalDir.str();
        s.remoteDir = b.RemoteDir.str();
        out.push_back(std::move(s));
    }
    return out;
}

SiteChoice ChooseSite(const std::vector<StoredSite>& sites, const std::string& name)
{
    // The unary + turns each lambda into a plain function pointer, so both share one type in the
    // list; paths are tried before labels.
    for (const auto& matchesName : {+[](const StoredSite& s, const std::string& n) { return s.path == n; },
                                    +[](const StoredSite& s, const std::string& n) { return s.label == n; }}) {
        SiteChoice choice;
        for (const StoredSite& s : sites)
            if (matchesName(s, name))
                choice.matches.push_back(s.path);
        // Exactly one match is taken and the list cleared; several are returned as matches with no
        // site; none moves on to labels, and then to an empty choice.
        if (choice.matches.size() == 1) {
            for (const StoredSite& s : sites)
                if (matchesName(s, name))
                    choice.site = s;
            choice.matches.clear();
        }
        if (choice.site || !choice.matches.empty())
            return choice;
    }
    return {};
}

void LoadSiteTable(sites::SiteTable& table, const std::string& folder)
{
    // Cleared first, so a reused table keeps no earlier entries.
    table.Clear();
    table.LoadBookmarks(folder);
    if (table.BookmarkCount < 1)
        table.CreateDefaultBookmarks();
}

}  // namespace cli
