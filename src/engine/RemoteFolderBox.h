#pragma once
// The remote folder box above the remote list: a drop-down of the folders
// visited in this session, the folder shown in it, and the state of the box
// and of the parent-folder button beside it. The window draws it; the engine
// keeps it up to date after every listing.
#include <string>
#include <vector>

namespace engine {

class RemoteFolderBox {
public:
    const std::vector<std::string>& items() const { return items_; }
    const std::string& text() const { return text_; }
    int selected() const { return selected_; }  // -1: none
    bool enabled() const { return enabled_; }
    bool upEnabled() const { return upEnabled_; }

    // What the user typed into the box (a double-click or Enter changes to it).
    void setText(const std::string& text) { text_ = text; }

    // After a listing: the current folder is looked up among the items (the
    // last equal one wins) and selected, or appended and shown when it is new.
    // With no current folder known the box's own text counts as current. The
    // items are never dropped. Returns the folder taken as current.
    std::string Update(const std::string& current);

    // The session ended: no items, no text, box and button disabled.
    void Clear();

private:
    std::vector<std::string> items_;
    std::string text_;
    int selected_ = -1;
    bool enabled_ = false;
    bool upEnabled_ = false;
};

}  // namespace engine
