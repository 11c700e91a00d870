/*
 * Stands in for the engine's FTP client without a server. Each request method appends one readable
 * line to `requests`, and each setter stores its argument in a public field that later request
 * lines quote. Query methods return fields the test fills in beforehand, so a test sets a reply,
 * runs an engine step and compares the list of requests. Only Dir hands data back: when the
 * display-file flag is on and a callback is set, it feeds `listingData` through the client's own
 * cutter. Fields keep their values between calls, so each line shows whatever was last set.
 */
#pragma once
// An EngineFtp that records the requests the engine starts, for tests of the
// queue and the handlers that need no server. Results are set by the test.
#include "engine/EngineFtp.h"
#include "ftpclient/ListingPieces.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class RecordingFtp : public engine::EngineFtp {
public:
    // One line per request, in call order; tests compare the whole vector or count lines by
    // prefix, such as those that start with "Open".
    std::vector<std::string> requests;
    std::string host, port, user, password;
    bool displayFile = false, binary = true;
    int statusCode = 0;
    std::string lastResponse;
    // Returned as is by State(); a test sets it, for example to 8, to check the number the engine
    // traces on a state change.
    int state = 1;
    bool connected = false;

    // The proxy last handed over, and how many requests had started by then.
    engine::SocksProxy socks;
    // Equal to the number of requests made before a connect when the proxy was handed over ahead
    // of its Open.
    std::size_t socksSetAfterRequests = 0;
    void SetSocksProxy(const engine::SocksProxy& p) override
    {
        socks = p;
        socksSetAfterRequests = requests.size();
    }

    // The TLS mode handed over with the last connect.
    engine::TlsClientMode tls = engine::TlsClientMode::None;
    void SetTlsMode(engine::TlsClientMode m) override { tls = m; }

    void SetHostName(const std::string& h) override { host = h; }
    void SetPort(const std::string& p) override { port = p; }
    void SetUserName(const std::string& u) override { user = u; }
    void SetPassWord(const std::string& p) override { password = p; }
    void SetDisplayFileFlag(bool on) override { displayFile = on; }
    void SetBinary(bool b) override { binary = b; }
    int StatusCode() const override { return statusCode; }
    std::string LastResponse() const override { return lastResponse; }
    int State() const override { return state; }
    bool Connected() const override { return connected; }
    // Quotes host and port as last set, so with the FTP proxy on the line carries the proxy's
    // address rather than the site's.
    void Open() override { requests.push_back("Open " + host + ":" + port); }
    void User() override { requests.push_back("User " + user); }
    void Pass() override { requests.push_back("Pass " + password); }
    void Syst() override { requests.push_back("Syst"); }
    void Quit() override { requests.push_back("Quit"); }
    // Reads `binary` at call time: "TypeSet I" when it is true, "TypeSet A" otherwise.
    void TypeSet() override { requests.push_back(binary ? "TypeSet I" : "TypeSet A"); }
    bool SynchronizeAbort() override
    {
        // Recorded as "Abort", unlike Abort() which records "AbortNow", so a test can tell the two
        // apart; it always reports success.
        requests.push_back("Abort");
        return true;
    }

    // ---- navigation and listing ----
    std::string hostDir, hostFile, localFile, dirResult;
    std::int64_t byteCount = 0;
    // What a Dir() delivers, as a server would send it: in reads of
    // `listingRead` bytes, each cut into pieces by the client's own cutter,
    // handed to `onDisplayFile`.
    std::string listingData;
    // Size of each simulated read; the last one is shorter. With 5000 bytes the reads start at 0,
    // 2048 and 4096 and carry 2048, 2048 and 904 bytes.
    std::size_t listingRead = 2048;
    std::function<void(const std::string&, bool lineEnded)> onDisplayFile;
    void SetHostDirName(const std::string& d) override { hostDir = d; }
    void SetHostFileName(const std::string& n) override { hostFile = n; }
    void SetLocalFileName(const std::string& p) override { localFile = p; }
    std::string DirResult() const override { return dirResult; }
    std::int64_t ByteCount() const override { return byteCount; }
    void Cwd() override { requests.push_back("Cwd " + hostDir); }
    void CDup() override { requests.push_back("CDup"); }
    void Pwd() override { requests.push_back("Pwd"); }
    void Dir() override
    {
        requests.push_back("Dir");
        // The request is still recorded; only the delivery of listing text is skipped.
        if (!displayFile || !onDisplayFile)
            return;
        for (std::size_t at = 0; at < listingData.size(); at += listingRead)
            kiv::CutListingPieces(std::string_view(listingData).substr(at, listingRead),
                                  [this](std::string_view piece, bool lineEnded) {
                                      onDisplayFile(std::string(piece), lineEnded);
                                  });
    }

    // ---- transfers and file operations ----
    bool passive = true;
    bool optionsCleared = false;
    // Stays -1 until SetResumeAt is called, so a -1 in a RestGet or RestPut line shows that no
    // offset was handed over.
    std::int64_t resumeAt = -1;
    void SetPassive(bool p) override { passive = p; }
    void ClearOptions() override { optionsCleared = true; }
    void SetResumeAt(std::int64_t offset) override { resumeAt = offset; }
    void Get() override { requests.push_back("Get " + hostFile + " > " + localFile); }
    void RestGet() override
    {
        requests.push_back("RestGet " + std::to_string(resumeAt) + " " + hostFile + " > " + localFile);
    }
    void Put() override { requests.push_back("Put " + localFile + " > " + hostFile); }
    void RestPut() override
    {
        requests.push_back("RestPut " + std::to_string(resumeAt) + " " + localFile + " > " + hostFile);
    }
    void Dele() override { requests.push_back("Dele " + hostFile); }
    // Quotes the local-file field as the command text, so a test sets that field through
    // SetLocalFileName.
    void Quote() override { requests.push_back("Quote " + localFile); }
    void Rename() override { requests.push_back("Rename " + hostFile + " > " + localFile); }
    void Mkd() override { requests.push_back("Mkd " + hostFile); }
    void Abort() override { requests.push_back("AbortNow"); }
    // -1 until a test sets it.
    std::int64_t announcedSize = -1;
    std::string localFileError;
    std::int64_t sizeResult = 0;
    std::int64_t AnnouncedSize() const override { return announcedSize; }
    std::string LocalFileError() const override { return localFileError; }
    void Size() override { requests.push_back("Size " + hostFile); }
    std::int64_t SizeResult() const override { return sizeResult; }
};
