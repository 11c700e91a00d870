/*
 * Update picks the folder to show, finds or appends it in the drop-down and sets the selection and
 * button states; Clear returns every field to its starting value.
 */
#include "engine/RemoteFolderBox.h"

namespace engine {

std::string RemoteFolderBox::Update(const std::string& current)
{
    const std::string folder = current.empty() ? text_ : current;
    enabled_ = true;
    int found = -1;
    for (int i = 0; i < static_cast<int>(items_.size()); ++i)
        if (items_[static_cast<std::size_t>(i)] == folder)
            found = i;
    if (found < 0) {
        items_.push_back(folder);
        found = static_cast<int>(items_.size()) - 1;
    }
    selected_ = found;
    text_ = folder;
    // Only the root "/" disables the parent-folder button.
    upEnabled_ = folder != "/";
    return folder;
}

void RemoteFolderBox::Clear()
{
    items_.clear();
    text_.clear();
    selected_ = -1;
    enabled_ = false;
    upEnabled_ = false;
}

}  // namespace engine
