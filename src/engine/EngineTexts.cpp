#include "engine/EngineTexts.h"

#include <map>

namespace engine {

std::string PlaceholderText(int number)
{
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
    };
    auto it = texts.find(number);
    return it == texts.end() ? std::string("text ") + std::to_string(number) : it->second;
}

}  // namespace engine
