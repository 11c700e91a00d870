/*
 * Counts a pane's entries into FolderCounts and formats a byte total for display. CountPane reads
 * each entry's kind, size text and selection from the pane model, and SizeText picks the unit from
 * the total.
 */
#include "workspace/FolderInfo.h"

#include <algorithm>

namespace workspace {
namespace {

std::int64_t SizeOf(const std::string& text)
{
    // At most 18 digits always fits in int64, so stoll can neither throw nor overflow; empty,
    // longer or non-digit text counts as 0 bytes.
    if (text.empty() || text.size() > 18 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    return std::stoll(text);
}

}  // namespace

FolderCounts CountPane(const kiv::PaneModel& pane)
{
    FolderCounts c;
    for (int i = 0; i < pane.count(); ++i) {
        // Kind 0, the ".." entry included, counts as a folder and adds no bytes.
        const bool folder = pane.PaneItemKind(i) == 0;
        const std::int64_t bytes = folder ? 0 : SizeOf(pane.PaneItemSize(i));
        (folder ? c.folders : c.files)++;
        c.bytes += bytes;
        if (pane.isSelected(i)) {
            (folder ? c.selFolders : c.selFiles)++;
            c.selBytes += bytes;
        }
    }
    return c;
}

std::string SizeText(std::int64_t bytes, const std::function<std::string(int)>& text)
{
    if (bytes < 1000000)
        return std::to_string(bytes) + " " + text(413);
    if (bytes < 100000000)
        return std::to_string(bytes / 1024) + " " + text(414);
    return std::to_string(bytes / 1048576) + " " + text(415);
}

}  // namespace workspace
