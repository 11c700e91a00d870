/*
 * Turns queue records into their fixed-column text, and checks, joins and splits the names a
 * transfer uses.
 */
#include "engine/TransferQueue.h"

namespace engine {

std::string QueueItemText(const QueueItem& item)
{
    std::string text = item.remoteName;
    // A resumed item pads its name to 99 and then adds 'r', so the kind still comes right after
    // column 100. A longer name is never cut, and it pushes the kind further along.
    const std::size_t width = item.resumed ? QueueColumns::ResumedNameWidth : QueueColumns::NameWidth;
    if (text.size() < width)
        text.resize(width, ' ');
    if (item.resumed)
        text += 'r';
    text += item.kind;
    text += item.localPath;
    return text;
}

bool IsSafeTransferName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // A line break would also end the FTP command the name travels in.
    return name.find_first_of(std::string_view("/\\\0\r\n", 5)) == std::string_view::npos;
}

std::string JoinLocalPath(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string LocalFileNamePart(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace engine
