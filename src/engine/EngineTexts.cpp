/*
 * Gives plain English wordings for the text numbers the engine asks for, taken from a fixed map. A
 * number missing from the map yields "text " followed by the number, so 999 gives "text 999" and
 * the screen still shows which text was asked for. Entries with %s are templates with places for
 * values. For example, 3204 takes the name, the bytes that arrived and the expected size, in the
 * order the download code passes them. Number 1 is the program title constant.
 */
#include "engine/EngineTexts.h"

#include <map>

namespace engine {

std::string PlaceholderText(int number)
{
    // Built once on the first call and shared by every later call. The map sorts its keys, so
    // entries such as 323 listed after 321 need no particular order in this list.
    static const std::map<int, std::string> texts = {
        {1, ProgramTitle},
        {300, "Connecting"},
        {301, "Connected"},
        {302, "Disconnected"},
        {303, "Not connected"},
        {304, "Uploading"},
        {308, "Downloading"},
        {314, "Renaming"},
        {319, "Changing folder"},
        {321, "Listing taken from the cache (stored "},
        {327, "elapsed"},
        {328, "left"},
        {329, "Reading folder listing"},
        {323, "Could not log in to "},
        {324, "Disconnecting"},
        {362, "Creating folder"},
        {363, "Deleting"},
        {364, "Running command"},
        {368, "KivFTP"},
        {369, "You are connected. Close this connection and connect to the new site?"},
        {370, "Connecting to"},
        {372, "Open ftp address"},
        {373, "Address"},
        {374, "For example ftp://host/folder"},
        {400, "as"},
        {401, "bytes/s"},
        {402, "KB/s"},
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
        {3212, "%s does not match the server's file: %s bytes arrived, the server has %s"},
        {4200, "Delete \"%s\" on the server?"},
        {4201, "Delete these %s entries on the server?"},
        {4202, "Delete \"%s\" on this computer?"},
        {4203, "Delete these %s entries on this computer?"},
        {4204, "... and %s more"},
        {4205, "Cannot change to the folder %s: %s"},
    };
    auto it = texts.find(number);
    // The fallback is built fresh on each call for an unknown number; it is never stored in the
    // map.
    return it == texts.end() ? std::string("text ") + std::to_string(number) : it->second;
}

}  // namespace engine
