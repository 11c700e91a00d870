/*
 * Builds the saved listing in two passes over the pane. The first pass finds the widest name,
 * size, date and rights strings. The second pass pads each entry into those columns and ends every
 * line with CR LF.
 */
#include "workspace/SaveListing.h"

#include <algorithm>

namespace workspace {
namespace {

// A value right-aligned in a field one wider than `width`.
std::string RightAligned(const std::string& value, std::size_t width)
{
    // A value no longer than `width` gets at least one leading blank as a separator: width 5 and
    // "12" give 4 blanks, a 6-wide field. A longer value gets no blanks at all, and runs straight
    // into the column before it.
    const std::size_t blanks = value.size() > width ? 0 : width - value.size() + 1;
    return std::string(blanks, ' ') + value;
}

}  // namespace

std::string SaveListingText(const kiv::PaneModel& pane, const SaveListingOptions& o)
{
    const bool unix = o.systemType == 1;
    // Entries of kind 0 show the folder word in place of a size, so the size column is measured on
    // the same text that is written.
    auto sizeText = [&](int i) { return pane.PaneItemKind(i) == 0 ? o.folderWord : pane.PaneItemSize(i); };
    std::size_t nameWidth = 25, sizeWidth = o.folderWord.size(), dateWidth = 1, rightsWidth = 1;
    for (int i = 0; i < pane.count(); ++i) {
        nameWidth = std::max(nameWidth, pane.PaneItemRawName(i).size());
        sizeWidth = std::max(sizeWidth, sizeText(i).size());
        dateWidth = std::max(dateWidth, pane.PaneItemDate(i).size());
        rightsWidth = std::max(rightsWidth, pane.PaneItemRights(i).size());
    }
    // The name column is at least 27 wide: the starting minimum of 25 plus two blanks before the
    // size field.
    nameWidth += 2;
    ++sizeWidth;
    ++dateWidth;
    ++rightsWidth;

    std::string out;
    for (int i = 0; i < pane.count(); ++i) {
        std::string line = pane.PaneItemRawName(i);
        line.resize(std::max(line.size(), nameWidth), ' ');
        line += RightAligned(sizeText(i), sizeWidth);
        line += RightAligned(pane.PaneItemDate(i), dateWidth);
        if (unix)
            line += RightAligned(pane.PaneItemRights(i), rightsWidth);
        if (o.descriptions)
            line += " " + pane.PaneItemDescription(i);
        out += line + "\r\n";
    }
    return out;
}

}  // namespace workspace
