// English texts of KivFTP, by number. The program asks for every caption,
// message and menu item by number; number 1 (the program title) it answers itself.
// Texts ending in a blank are followed directly by a name; "%s" and "%d" are
// filled in by the program.
#include "languages/LanguagePack.h"

namespace languages {
namespace {

constexpr Text kTexts[] = {
    {2, "Site Manager"},

    // File menu
    {200, "File"},
    {201, "Connect"},
    {202, "Disconnect"},
    {203, "Open ftp address..."},
    {204, "Exit"},

    // Command menu and the pane pop-up menus
    {210, "Command"},
    {211, "Download"},
    {212, "Upload"},
    {213, "Abort"},
    {214, "Refresh"},
    {215, "View as text"},
    {216, "Edit"},
    {217, "Delete"},
    {218, "Rename"},
    {219, "Attributes..."},
    {220, "New folder..."},
    {221, "User commands"},
    {222, "Execute command..."},
    {223, "Folder information"},
    {224, "Copy file name"},
    {225, "Save folder listing..."},

    // Bookmarks menu
    {230, "Bookmarks"},
    {231, "Site manager..."},

    // Settings menu
    {240, "Settings"},
    {241, "Preferences..."},
    {242, "Skins..."},
    {243, "Language..."},

    // Help menu
    {250, "Help"},
    {251, "Get more skins"},
    {252, "Visit the KivFTP web site"},
    {253, "Write to the author"},
    {254, "About KivFTP"},

    // Transfer queue pop-up menu
    {280, "Move to the top"},
    {281, "Move up"},
    {282, "Move down"},
    {283, "Move to the bottom"},
    {284, "Remove from the queue"},
    {285, "Copy local name"},
    {286, "Copy remote name"},

    {290, "Filters..."},

    // Session states, status bar and log lines
    {300, "Connecting"},
    {301, "Connected"},
    {302, "Disconnected"},
    {303, "Not connected"},
    {304, "Uploading"},
    {305, "Resuming"},
    {306, "Upload interrupted, trying again"},
    {307, "Download interrupted, trying again"},
    {308, "Downloading"},
    {309, "Rename folder"},                 // rename dialog title, folder or link
    {310, "Rename file"},                   // rename dialog title, file
    {311, "New name for "},                 // + "name"
    {312, "Folder"},                        // rename status: Folder : "name"
    {313, "File"},
    {314, "Renaming"},
    {315, "New folder"},                    // also the initial name of a new folder
    {316, "Create folder"},
    {317, "Name of the new folder:"},
    {318, "Creating folder"},
    {319, "Changing folder"},
    {320, "Operation aborted, the connection was closed"},
    {321, "Listing taken from the cache (stored "},  // + date and time + ")"
    {322, "Listing received"},
    {323, "Could not log in to "},          // + host
    {324, "Disconnecting"},
    {325, "Removing folder"},
    {326, "Deleting file"},
    {327, "elapsed"},
    {328, "left"},
    {329, "Reading folder listing"},
    {330, "Sending command"},
    {331, "Create local folder"},
    {332, "Could not create the folder"},   // + "path"

    // Skins, local rename, start-up and questions
    {350, "Cannot load the skin"},           // + name + " - "
    {351, "skin.ini is missing, using the Default skin"},
    {352, "Rename local folder"},
    {353, "Rename local file"},
    {354, "Renaming local folder"},
    {355, "Renaming local file"},
    {356, "already exists. Replace it?"},    // Folder/File + name + this
    {357, "Folder"},                         // also the size column of a folder
    {358, "File"},
    {359, "Name already in use"},
    {361, "Could not rename"},
    {362, "Creating folder"},
    {363, "Deleting"},
    {364, "Running command"},
    {365, "Session started"},
    {366, "Events are also written to"},
    {367, "Network library:"},
    {368, "KivFTP"},
    {369, "You are connected. Close this connection and connect to the new site?"},
    {370, "Connecting to"},
    {371, "Could not open %s with its associated program; opening it as text instead."},
    {372, "Open ftp address"},
    {373, "Address"},
    {374, "For example ftp://user:password@host:21/folder"},

    // Common words
    {400, "as"},                             // "Connecting to host as user"
    {401, "bytes/s"},
    {402, "KB/s"},
    {403, "Connect"},
    {404, "Host"},
    {405, "Remote folder"},
    {406, "OK"},
    {407, "Port"},
    {408, "Save"},
    {409, "Load"},
    {410, "Filter name"},
    {411, "Masks"},
    {412, "Saved filters"},
    {413, "bytes"},
    {414, "KB"},
    {415, "MB"},

    // Sorting the panes
    {450, "Sort"},
    {451, "By name"},
    {452, "By extension"},
    {453, "By size"},
    {460, "Ascending"},
    {461, "Descending"},

    // Site manager
    {500, "Sites"},
    {501, "Label"},
    {502, "User"},
    {503, "Password"},
    {504, "Host"},
    {505, "Port"},
    {506, "Remote folder"},
    {507, "Local folder"},
    {508, "Close"},
    {509, "Delete"},
    {510, "Import"},
    {511, "Connect"},
    {512, "New FTP site"},
    {513, "New web site"},
    {514, "New separator"},
    {515, "New site"},
    {516, "----------------"},
    {517, "Delete the folder and everything in it"},  // + "label" ?
    {518, "Delete the entry"},
    {519, "Delete bookmark"},

    // Selecting by mask in the panes
    {520, "Select remote files"},
    {521, "Deselect remote files"},
    {522, "Select local files"},
    {523, "Deselect local files"},
    {524, "Mask"},
    {525, "Entries that match the mask are selected, for example *.zip;*.txt"},
    {526, "Entries that match the mask are deselected, for example *.zip;*.txt"},

    // The file exists: resume dialog
    {550, "Transfer"},                       // + "name" + next
    {551, "under a new name:"},
    {552, "Type the new name and press Enter; Escape cancels."},
    {553, "The file already exists. What do you want to do with"},
    {554, "Resume"},
    {555, "Overwrite"},
    {556, "Skip"},
    {557, "Cancel"},
    {558, "Do this for all files"},
    {559, "Rename"},

    // Toolbar (the Connect button is 403)
    {600, "Disconnect"},
    {601, "Upload"},
    {602, "Download"},
    {603, "Abort"},
    {604, "Refresh"},
    {605, "Delete"},
    {606, "New folder"},
    {607, "View"},
    {608, "Rename"},
    {609, "Skins"},
    {610, "Exit"},

    // Settings dialog; the page names must differ from one another
    {700, "Settings"},
    {710, "General"},
    {711, "Minimize to the system tray"},
    {712, "Reconnect when the connection drops"},
    {713, "Password for anonymous logins"},
    {714, "Use the skin's mouse cursors"},
    {715, "Load index files automatically"},
    {716, "Largest index file to load (KB, 0 = no limit)"},
    {717, "Transfer block size (bytes)"},
    {718, "Connection retries"},
    {719, "Keep the connection alive"},
    {720, "Confirmations"},
    {721, "Ask before deleting"},
    {722, "Ask before closing a connection"},
    {723, "Ask before drag-and-drop transfers"},
    {724, "Ask before transfers started with F5"},
    {730, "Apply"},
    {740, "Close"},
    {750, "Skins"},
    {760, "Language"},
    {761, "Choose the language of KivFTP:"},
    {770, "Click the preview to see it at full size"},
    {780, "Proxy"},
    {781, "Connect through a proxy"},
    {782, "Proxy host"},
    {783, "Proxy port"},
    {790, "Filters"},
    {791, "Local folders"},
    {792, "Local files"},
    {793, "Remote folders"},
    {794, "Remote files"},
    {795, "Only entries that match are shown. Separate masks with ; for example *.txt;*.zip"},
    {796, "Save filter"},
    {797, "Load filter"},

    // Permissions dialog
    {800, "Attributes"},
    {801, "Read-only"},
    {802, "Archive"},
    {803, "Hidden"},
    {804, "System"},
    {805, "Owner"},
    {806, "Group"},
    {807, "Others"},
    {808, "Read"},
    {809, "Write"},
    {810, "Execute"},
    {811, "File attributes"},
    {812, "Permissions"},
    {813, "Boxes left undecided keep each entry's own setting."},

    // Folder information
    {900, "Folder information"},
    {901, "Local"},
    {902, "Remote"},
    {903, "Local folder"},
    {904, "Remote folder"},
    {905, "Total"},
    {906, "Selected"},
    {907, "Folders"},
    {908, "Files"},

    {950, "Web browser"},

    // Questions before deleting and transferring; the viewer
    {1000, "Delete the selected local files and folders?"},
    {1001, "Delete the selected files and folders on the server?"},
    {1002, "Upload the selected files?"},
    {1003, "Download the selected files?"},
    {1004, "The index file is %d KB. Load it anyway?"},
    {1005, "Viewer"},

    // Settings: user commands and transfer pages
    {1700, "User commands"},
    {1701, "Label"},
    {1702, "Command"},
    {1703, "Commands are sent to the server exactly as typed."},
    {1704, "Run them from the Command menu or with Ctrl+1 to Ctrl+9."},
    {1710, "Transfer"},
    {1711, "Automatic"},
    {1712, "Text (ASCII)"},
    {1713, "Binary"},
    {1714, "Files transferred as text:"},
    // Texts of the window front
    {3000, "&Restore"},                        // the tray menu
    {3001, "System"},
    {3002, "UNIX"},
    {3003, "Windows"},
    {3004, "Define..."},
    {3005, "Parent folder"},
    {3006, "Copy file name"},
    {3007, "Skin"},
    {3008, "Language"},

    // Proxy choice and SOCKS proxy
    {3100, "Connecting through the SOCKS proxy"},
    {3101, "Connection type"},
    {3102, "Direct"},
    {3103, "FTP proxy"},
    {3104, "SOCKS 4"},
    {3105, "SOCKS 4A"},
    {3106, "SOCKS 5"},
    {3107, "SOCKS host"},
    {3108, "SOCKS port"},
    {3109, "SOCKS user"},
    {3110, "SOCKS password"},

    // Transfers: refused folders, text mode, incomplete and retried transfers
    {3200, "Could not enter the folder %s (%s): nothing queued for it runs elsewhere"},
    {3201, "%s moves as text, so its size here differs from the server's: it is transferred again from the start"},
    {3202, "%s cannot be resumed: the local file is larger than the remote file"},
    {3203, "%s cannot be resumed: the remote file is larger than the local file"},
    {3204, "%s is incomplete: %s of %s bytes arrived"},
    {3205, "%s: %s bytes arrived where the listing shows %s; the listing may be out of date"},
    {3206, "%s: cannot write the local file: %s"},
    {3207, "%s: cannot read the local file: %s"},
    {3208, "Trying %s again in %s s"},
    {3209, "Gave up on %s after %s attempts that moved nothing: %s"},
    {3210, "%s: the server ended the transfer with: %s"},
    {3211, "Passive mode"},
    {3212, "%s does not match the server's file: %s bytes arrived, the server has %s"},

    // ftp addresses and the listing cache
    {3300, "The address cannot be used:"},
    {3301, "it is not an ftp address"},
    {3302, "it names no host"},
    {3303, "the port is not a number from 1 to 65535"},
    {3304, "an IPv6 address is written in brackets, as in ftp://[::1]:21/"},
    {3305, "a control character in the user name, password or host"},
    {3306, "Listing too large to keep in the cache, bytes:"},

    // Answers of the yes/no box
    {3400, "Yes"},
    {3401, "No"},

    // Site manager, quick-connect bar and settings
    {3500, "Error adding folder !"},
    {3501, "Error adding site !"},
    {3502, "The port must be a number from 1 to 65535. Not accepted:"},
    {3503, "Choose the local folder"},
    {3504, "KivFTP's own (kivftp@)"},
    {3505, "Own identity"},
    {3506, "Add"},
    {3507, "Clear"},
    {3508, "Mask list"},
    {3509, "The skin could not be loaded; the current skin stays:"},
    {3510, "The language library could not be loaded; the current language stays:"},
    {3511, "Index files"},
    {3512, "Mask"},
    {3513, "Type the masks to load, for example *.txt;*.log"},
    {3514, "The site list was damaged; what could be read is loaded, the original is kept as"},

    // The local pane
    {3600, "Cannot read the local folder "},    // + folder + ": " + the system's words
    {3700, "This page cannot be shown here: %s\n\rOpen it in the desktop's web browser?"},
    {3701, "%s was saved. Upload it back to %s, replacing the file on the server?"},
    {3702, "The edited copy was not uploaded; it is kept at %s"},
    {3703, "Web pages"},
    {3704, "local pages here; web pages in the desktop's browser"},
    {3705, "QtWebEngine does not run as root with its sandbox on"},

    // Encrypted connections (FTP over TLS)
    {4000, "Encrypted connection:"},
    {4001, "%s completed TLS before, but now AUTH TLS was refused. The connection was refused: choose \"Plain FTP (insecure)\" for this site to connect without encryption"},
    {4002, "insecure"},
    {4003, "The certificate of %s has CHANGED since you trusted it. Trusted: %s Now: %s. The connection was refused"},
    {4004, "Certificate not trusted (%s): %s"},
    {4005, "Require explicit TLS"},
    {4006, "Explicit TLS if available"},
    {4007, "Implicit TLS"},
    {4008, "Plain FTP (insecure)"},
    {4009, "Unknown certificate"},
    {4010, "Encryption"},
    {4011, "Reason"},
    {4012, "SHA-256 fingerprint"},
    {4013, "Subject"},
    {4014, "Issuer"},
    {4015, "Valid"},
    {4016, "Trust once"},
    {4017, "Trust always"},
    {4018, "Cancel"},
    {4019, "Trusted certificates"},
    {4020, "Hosts remembered as TLS"},
    {4021, "Forget"},
    {4022, "TLS failed"},
    {4023, "[TLS]"},
    // Faulty and hostile servers: unfinished copies, bounds, reply time-out
    {4100, "%s here holds %s of the server's %s bytes: it is not a finished copy"},
    {4101, "The listing of %s was stopped at %s bytes in %s lines, more than a listing may hold: nothing of it is kept"},
    {4102, "The index file %s was stopped at %s bytes, more than it was listed with: it is not used"},
    {4103, "Reply time-out"},
    {4104, "seconds, 0 = never"},
    {4105, "%s did not greet and log in within %s s"},
    // Window traps and keyboard
    {4200, "Delete \"%s\" on the server?"},
    {4201, "Delete these %s entries on the server?"},
    {4202, "Delete \"%s\" on this computer?"},
    {4203, "Delete these %s entries on this computer?"},
    {4204, "... and %s more"},
    {4205, "Cannot change to the folder %s: %s"},
    {4206, "This computer: %s bytes"},
    {4207, "Server: %s bytes"},
    {4250, "Could not connect to %s: the connection was refused"},
    {4251, "Could not connect to %s: the connection timed out"},
    {4252, "Could not connect to %s: the name was not found"},
    {4253, "Could not log in to %s: the server answered %s"},
    {4254, "Could not connect to %s: %s"},
    {4255, "The connection to %s was lost"},
    {4256, "%s is incomplete: the connection was lost. F5 resumes it"},
    {4257, "Reconnecting to %s in %s s (attempt %s of %s)"},
    {4258, "Could not reconnect to %s; attempts made: %s"},
    {4259, "%s of %s transfers failed: %s"},
    {4260, "The server refused the command: %s"},
    {4261, "%s failed: %s"},
    {4262, "%s failed"},
    {4263, "Reconnected to %s; the queue goes on"},
    // Remote listings
    {4300, "Listing line not read:"},
    {4301, "more listing lines not read:"},
    {4302, "listing lines not read"},
    // ---- the keyring ----
    {4500, "Site passwords moved into the desktop's keyring:"},  // + count
    {4501, "A site password stayed in bookmarks.dat; the keyring did not take it:"},  // + site and reason
    {4502, "Keep site passwords in the desktop's keyring"},
    {4503, "The desktop's keyring holds the site passwords; bookmarks.dat keeps empty fields."},
    {4504, "No keyring is used, the passwords stay in bookmarks.dat:"},  // + reason
    {4505, "The keyring is turned off: the passwords are kept in bookmarks.dat."},
    {4506, "Asking the desktop for its keyring..."},
    {4507, "Write the site passwords from the keyring back into bookmarks.dat?"},
    {4508, "Site passwords written back into bookmarks.dat:"},  // + count
    {4509, "A site password could not be taken from the keyring:"},  // + site and reason
};
static_assert(IsStrictlyAscending(kTexts));

constexpr MenuKey kMenuKeys[] = {
    {200, Alt('F')},  // File
    {210, Alt('C')},  // Command
    {230, Alt('B')},  // Bookmarks
    {240, Alt('S')},  // Settings
    {250, Alt('H')},  // Help
};

}  // namespace

extern const LanguagePack kLanguagePack = {
    "English",
    "KivFTP English texts",
    0,  // ANSI
    kTexts, std::size(kTexts),
    kMenuKeys, std::size(kMenuKeys),
};

}  // namespace languages
