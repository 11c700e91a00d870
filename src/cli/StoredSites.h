#pragma once
// The sites stored by the window's site manager, as the console names them:
// the folders above a site joined by "/", then its label ("Work/Mirrors/ftp1").
#include "sites/Bookmarks.h"

#include <optional>
#include <string>
#include <vector>

namespace cli {

struct StoredSite {
    std::string path;  // folders and label joined by "/"
    std::string label, host, user, password;  // the password in plain text
    int port = 21;
    std::string localDir, remoteDir;
};

// Every FTP site of the table in the site manager's order; folders,
// separators and web links are not sites.
std::vector<StoredSite> SitesOf(const sites::SiteTable& table);

// The site `name` means: the one whose path is `name`, else the one whose
// label is, when only one has that label. `matches` lists the paths of every
// site that fits when there are several (nothing is chosen then).
struct SiteChoice {
    std::optional<StoredSite> site;
    std::vector<std::string> matches;
};
SiteChoice ChooseSite(const std::vector<StoredSite>& sites, const std::string& name);

// The site table as the window reads it: bookmarks.dat from `folder`, and the
// built-in list when the file holds no entry.
void LoadSiteTable(sites::SiteTable& table, const std::string& folder);

}  // namespace cli
