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
    };
    auto it = texts.find(number);
    return it == texts.end() ? std::string("text ") + std::to_string(number) : it->second;
}

}  // namespace engine
