/*
 * Carries out the site manager's tree edits on a flat SiteTable, where an entry's level and its
 * place in the array alone make the tree: an entry's contents are the deeper entries right after
 * it, up to SubtreeEnd. Adding and importing go through NewEntryPlacement and then InsertBookmark.
 * Deleting and moving take whole subtrees out with RemoveBookmarks and work out the new indexes.
 * The rest check drops, parse typed ports and addresses, and pick the edit fields for a kind.
 */
#include "sites/SiteTree.h"

#include "platform/AsciiCase.h"

#include <vector>

namespace sites {
namespace {

const TBookmark& at(const SiteTable& t, int i) { return t.Bookmarks[static_cast<std::size_t>(i)]; }
TBookmark& at(SiteTable& t, int i) { return t.Bookmarks[static_cast<std::size_t>(i)]; }

int levelOf(const SiteTable& t, int i) { return t.isUsed(i) ? at(t, i).Level : 0; }

// The next entry on the same level inside the same folder, or -1.
int nextSibling(const SiteTable& t, int i)
{
    const int end = t.SubtreeEnd(i);
    // SubtreeEnd is the first index after i's contents. If the entry there has i's level, it is
    // the next sibling; a lower level means the folder has ended. Example: a level 1 folder at 3
    // with contents 4 and 5 has end 6.
    return end < t.BookmarkCount && at(t, end).Level == at(t, i).Level ? end : -1;
}

// The previous entry on the same level inside the same folder, or -1.
int previousSibling(const SiteTable& t, int i)
{
    const int level = at(t, i).Level;
    // Deeper entries met on the way back belong to earlier siblings and are passed over; reaching
    // a lower level means the parent came first.
    for (int j = i - 1; j >= 0; --j) {
        if (at(t, j).Level == level)
            return j;
        if (at(t, j).Level < level)
            return -1;
    }
    return -1;
}

// A selection in old indexes, after `count` entries from `first` on went.
int afterRemoval(const SiteTable& t, int selection, int removedEntry, int first, int count)
{
    // The entry DeleteEntry picks can be the deleted one itself: a folder at 0 with no parent
    // falls back to index 0, and that ends here as -1, the root.
    if (selection == removedEntry || selection < 0)
        return -1;
    // Positions after the removed block move down by its size. Removing 2 entries from 4 turns a
    // selection of 7 into 5, and a next sibling at 6 into 4.
    if (selection >= first + count)
        selection -= count;
    // A position past the end falls back to the first entry, or to -1 when the table is now empty.
    if (selection >= t.BookmarkCount)
        selection = t.BookmarkCount > 0 ? 0 : -1;
    return selection;
}

TBookmark blankEntry(TBookmarkKind kind, int level)
{
    TBookmark b;
    b.Kind = kind;
    b.Level = static_cast<std::uint16_t>(level);
    return b;
}

}  // namespace

Placement NewEntryPlacement(const SiteTable& table, int selected)
{
    if (!table.isUsed(selected))
        return {0, 0};
    const TBookmark& s = at(table, selected);
    const int level = s.Level;
    // A new entry goes inside a folder when the folder's contents are shown or when it has none; a
    // collapsed folder with contents gets the new entry beside it instead.
    const bool inside = s.Kind == bkFolder && (s.expanded() || !HasContents(table, selected));
    if (!inside)
        return {selected, level};
    return {selected + 1, level + 1};
}

bool HasContents(const SiteTable& table, int index)
{
    return table.isUsed(index) && at(table, index).Kind == bkFolder && table.SubtreeEnd(index) > index + 1;
}

int AddEntry(SiteTable& table, int selected, NewEntryKind kind, const NewEntryTexts& texts)
{
    if (table.full())
        return -1;
    const Placement p = NewEntryPlacement(table, selected);
    TBookmark b;
    switch (kind) {
    case NewEntryKind::Folder:
        b = blankEntry(bkFolder, p.level);
        b.Label = texts.folderLabel;
        // Port 1 is the same value MoveEntry sets to open a folder, so a new folder starts
        // expanded.
        b.Port = 1;
        break;
    case NewEntryKind::Site:
        b = blankEntry(bkSite, p.level);
        b.Label = texts.siteLabel;
        b.User = "anonymous";
        b.Password = EncodePassword(texts.anonymousId.substr(0, 255));
        b.Port = 21;
        b.LocalDir = std::string_view(texts.lastDir).substr(0, 255);
        break;
    case NewEntryKind::Web:
        b = blankEntry(bkWeb, p.level);
        b.Label = texts.webLabel;
        b.Host = "http://";
        b.Port = 80;
        break;
    case NewEntryKind::Separator:
        b = blankEntry(bkSeparator, p.level);
        b.Label = texts.separatorLabel;
        b.Port = 21;
        break;
    }
    return table.InsertBookmark(p.index, b) ? p.index : -1;
}

int DeleteEntry(SiteTable& table, int selected)
{
    if (!table.isUsed(selected))
        return -1;
    const TBookmark& s = at(table, selected);
    const int first = selected;
    // The count takes a folder's whole contents along: a folder at 2 whose subtree ends at 6
    // removes 4 entries.
    const int count = table.SubtreeEnd(selected) - selected;
    int next;
    // After a folder goes, its parent is selected. After any other entry, the next sibling is
    // selected, else the previous one, else the parent, with 0 standing in at the top level.
    if (s.Kind == bkFolder) {
        const int parent = table.ParentOf(selected);
        next = parent >= 0 ? parent : 0;
    } else if (int sibling = nextSibling(table, selected); sibling >= 0) {
        next = sibling;
    } else if (int before = previousSibling(table, selected); before >= 0) {
        next = before;
    } else {
        const int parent = table.ParentOf(selected);
        next = parent >= 0 ? parent : 0;
    }
    table.RemoveBookmarks(first, count);
    return afterRemoval(table, next, selected, first, count);
}

DropRefusal CheckDrop(const SiteTable& table, int source, int target)
{
    if (!table.isUsed(source))
        return DropRefusal::NoSource;
    if (target == source)
        return DropRefusal::OntoItself;
    // A target inside the source's own subtree would move a folder into itself.
    if (target > source && target < table.SubtreeEnd(source))
        return DropRefusal::IntoOwnContents;
    if (target != -1 && !table.isUsed(target))
        return DropRefusal::NoSource;
    return DropRefusal::None;
}

int MoveEntry(SiteTable& table, int source, int target)
{
    if (CheckDrop(table, source, target) != DropRefusal::None)
        return -1;
    const int end = table.SubtreeEnd(source);
    const int count = end - source;
    std::vector<TBookmark> moved(table.Bookmarks.begin() + source, table.Bookmarks.begin() + end);
    const int oldLevel = moved.front().Level;

    const bool intoFolder = target == -1 || at(table, target).Kind == bkFolder;
    int newLevel;
    if (target == -1)
        newLevel = 0;
    else if (intoFolder)
        newLevel = at(table, target).Level + 1;
    else
        newLevel = at(table, target).Level;
    if (intoFolder && target >= 0)
        at(table, target).Port = 1;  // the folder opens to show what came in

    // The target's index once the moved entries are out of the table.
    const int targetAfter = target > source ? target - count : target;
    int insertAt;
    if (intoFolder)
        insertAt = targetAfter + 1;  // 0 for the root
    else if (source > target)
        insertAt = targetAfter;      // moving up: before the target
    else
        insertAt = targetAfter + 1;  // moving down: after the target

    const int shift = newLevel - oldLevel;
    for (TBookmark& b : moved)
        b.Level = static_cast<std::uint16_t>(std::max(0, b.Level + shift));
    table.RemoveBookmarks(source, count);
    for (int i = 0; i < count; ++i)
        table.InsertBookmark(insertAt + i, moved[static_cast<std::size_t>(i)]);
    return insertAt;
}

FieldStates FieldStatesFor(int kind)
{
    using F = SiteField;
    FieldStates s;
    auto on = [&s](std::initializer_list<F> fields) {
        for (F f : fields)
            s.enabled[static_cast<int>(f)] = true;
    };
    switch (kind) {
    case bkSite:
        on({F::Label, F::Host, F::User, F::Password, F::Port, F::Local, F::Remote});
        s.connect = true;
        break;
    case bkFolder:
        on({F::Label});
        break;
    case bkWeb:
        on({F::Label, F::Host, F::Port, F::Remote});
        s.connect = true;
        break;
    default:  // separator, the root
        break;
    }
    return s;
}

bool PasswordShownInClear(const std::string& user) { return platform::LowerCase(user) == "anonymous"; }

std::optional<int> ParsePort(const std::string& text)
{
    // At most five digits keeps stoi within int, and the digit check rejects signs and spaces.
    // "65536" passes the digits but fails the range, and "0" or "00000" fails the lower bound.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    const int port = std::stoi(text);
    if (port < 1 || port > 65535)
        return std::nullopt;
    return port;
}

std::optional<ImportedAddress> ParseImportAddress(const std::string& text)
{
    if (text.size() < 5)
        return std::nullopt;
    ImportedAddress a;
    std::string rest = text;
    std::string base;
    const std::size_t slashes = text.find("//");
    if (slashes != std::string::npos) {
        rest = text.substr(slashes + 2);
        if (platform::LowerCase(text.substr(0, 4)) != "ftp:") {
            // Web schemes are compared as written: "HTTP://" is not one.
            static const char* const webSchemes[] = {"http:", "https:", "gopher:", "chrome:", "news:", "file:"};
            bool known = false;
            for (const char* scheme : webSchemes)
                if (text.rfind(scheme, 0) == 0)
                    known = true;
            if (!known)
                return std::nullopt;
            a.web = true;
            if (text.rfind("file:", 0) == 0) {
                // "file:///folder/name": the base keeps all three slashes, so
                // the first folder stands where a server name would.
                const std::size_t triple = text.find("///");
                const std::size_t cut = triple == std::string::npos ? slashes + 2 : triple + 3;
                base = text.substr(0, cut);
                rest = text.substr(cut);
            } else {
                base = text.substr(0, slashes + 2);
            }
        }
    }
    // Text without "//" is read whole as an FTP site: for "host/pub" the host is "host" and the
    // path "/pub". FTP leaves the base empty, so an FTP host holds no scheme, while a web host
    // keeps its scheme part in front.
    const std::size_t slash = rest.find('/');
    std::string host = rest.substr(0, slash);
    if (slash != std::string::npos)
        a.path = rest.substr(slash);
    if (host.size() <= 1)
        return std::nullopt;
    a.host = base + host;
    return a;
}

int ImportEntry(SiteTable& table, int selected, const ImportedAddress& address, const NewEntryTexts& texts)
{
    const int index = AddEntry(table, selected, address.web ? NewEntryKind::Web : NewEntryKind::Site, texts);
    if (index < 0)
        return -1;
    TBookmark& b = at(table, index);
    b.Host = std::string_view(address.host).substr(0, 255);
    if (!address.web)
        b.User = "anonymous";
    // AddEntry filled in a new site's password and local folder; an imported entry clears both,
    // keeping only host, user and remote folder.
    b.Password = "";
    b.LocalDir = "";
    b.RemoteDir = std::string_view(address.path).substr(0, 255);
    return index;
}

}  // namespace sites
