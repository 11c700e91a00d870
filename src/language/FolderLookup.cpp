#include "language/FolderLookup.h"

#include <QString>
#include <algorithm>
#include <filesystem>
#include <vector>

namespace language {

namespace fs = std::filesystem;

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    if (folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
    return QString::fromUtf8(a).compare(QString::fromUtf8(b), Qt::CaseInsensitive) == 0;
}

std::string FindNameIgnoringCase(const std::string& folder, const std::string& name)
{
    std::error_code error;
    if (fs::exists(fs::path(JoinPath(folder, name)), error))
        return name;

    // Several spellings may exist side by side here; take the first in
    // byte order so the choice does not depend on the directory's order.
    std::vector<std::string> matches;
    for (fs::directory_iterator it(folder.empty() ? "." : folder, error), end; !error && it != end;
         it.increment(error)) {
        std::string candidate = it->path().filename().string();
        if (SameNameIgnoringCase(candidate, name))
            matches.push_back(std::move(candidate));
    }
    if (matches.empty())
        return {};
    return *std::min_element(matches.begin(), matches.end());
}

}  // namespace language
