#pragma once
// The site manager's edits of the site table as pure operations: where a new
// entry goes, what a delete removes and what is selected after it, how a
// dragged entry moves, which fields an entry shows, and how a typed address is
// imported. The window only maps nodes to indexes and calls these.
#include "sites/Bookmarks.h"

#include <optional>
#include <string>

namespace sites {

// ---- new entries ----

enum class NewEntryKind { Folder, Site, Web, Separator };

// Where a new entry goes when `selected` is selected (-1: the root). Its level
// is one deeper when the selection is a folder that is expanded or empty; it is
// inserted before the selection when that is on the new level, otherwise as
// the first entry inside the selection (or at the very top for the root).
struct Placement {
    int index = 0;
    int level = 0;
};
Placement NewEntryPlacement(const SiteTable& table, int selected);

// What a new entry is filled with; labels come from the language library.
struct NewEntryTexts {
    std::string folderLabel;     // "New folder"
    std::string siteLabel;       // "New site"
    std::string webLabel;        // "New web site"
    std::string separatorLabel;  // the separator's dashes
    std::string anonymousId;     // a new site's password, in plain text
    std::string lastDir;         // a new site's local folder
};

// Inserts a new entry for `selected` and returns its index; -1 (and no change)
// when the table is full.
int AddEntry(SiteTable& table, int selected, NewEntryKind kind, const NewEntryTexts& texts);

// ---- delete ----

// Removes `selected` (a folder with everything in it) and returns the entry to
// select afterwards in the new table, -1 for the root. Nothing happens and -1
// comes back for an unused index.
int DeleteEntry(SiteTable& table, int selected);

// ---- drag and drop ----

// Why a drop is refused (None: it is carried out).
enum class DropRefusal { None, NoSource, OntoItself, IntoOwnContents };
DropRefusal CheckDrop(const SiteTable& table, int source, int target);

// Moves `source` (with its contents) onto `target` (-1: the root). Onto a
// folder or the root it becomes the first content and the folder is marked
// expanded; onto anything else it takes the target's level, placed before the
// target when it moves up and after it when it moves down. Returns the moved
// entry's new index, or -1 when the drop is refused.
int MoveEntry(SiteTable& table, int source, int target);

// ---- the edit fields ----

enum class SiteField { Label, Host, User, Password, Port, Local, Remote };
inline constexpr int SiteFieldCount = 7;

// Which fields an entry of `kind` shows and edits (-1: the root), and whether
// it can be connected to.
struct FieldStates {
    bool enabled[SiteFieldCount] = {};
    bool connect = false;
    bool on(SiteField f) const { return enabled[static_cast<int>(f)]; }
};
FieldStates FieldStatesFor(int kind);

// The password shows in clear for the anonymous user, in any letter case.
bool PasswordShownInClear(const std::string& user);

// A port typed by the user: decimal 1..65535, nothing else.
std::optional<int> ParsePort(const std::string& text);

// Folder entries: whether the folder holds anything.
bool HasContents(const SiteTable& table, int index);

// ---- import of a typed address ----

struct ImportedAddress {
    bool web = false;
    std::string host;  // for a web link: scheme part up to "//" (or "///") + host
    std::string path;  // from the first "/" after the host on, or empty
};
// Reads the import box's text; nothing for a text that is too short, of an
// unknown scheme or without a host of at least two characters.
std::optional<ImportedAddress> ParseImportAddress(const std::string& text);

// Adds the imported address as a new site or web link for `selected`; returns
// its index, -1 when the table is full.
int ImportEntry(SiteTable& table, int selected, const ImportedAddress& address, const NewEntryTexts& texts);

}  // namespace sites
