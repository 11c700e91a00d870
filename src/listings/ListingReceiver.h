#pragma once
// Collects the text of one remote listing, as it arrives on the data
// connection, into the raw listing lines (the engine's `dl`).
//
// Each line the server ended with a line end is a line of its own, in every
// listing style: a line is never joined to the next. Only a read that ends
// inside a line keeps the unfinished part until the rest arrives, so the
// lines, and the entries parsed from them, are the same however the data are
// cut into reads.
//
// Use: Start when the LIST request starts, OnDisplayFile for every piece the
// client cut from a read of the data connection (CutListingPieces), Finish
// when the transfer ends (also when it was stopped), then FillRemotePane on
// the lines.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv {

class ListingReceiver {
public:
    // `dl` is the list the lines go to; it belongs to the caller.
    explicit ListingReceiver(std::vector<std::string>& dl) : dl_(dl) {}

    // A listing request starts: empties `dl` and the reception state.
    void Start(int systemType);

    // One piece of text without line break characters, and whether a line
    // break followed it in its read (TFtpClient's OnDisplayFile pieces).
    void OnDisplayFile(std::string_view piece, bool lineEnded);

    // The data connection closed, or the listing was stopped: a last line that
    // arrived without a line break is delivered now. Calling it again does
    // nothing.
    void Finish();

    // Line bytes received since Start (line breaks not counted).
    std::int64_t ListBytes() const { return ListBytes_; }

    // The last line delivered; kept across listings.
    std::string LastPiece;

private:
    void DeliverLine(std::string_view line);

    std::vector<std::string>& dl_;
    std::string pending_;
    int systemType_ = 1;
    std::int64_t ListBytes_ = 0;
};

// True for the first line of a UNIX entry: a regular file, directory or link
// ('-', 'd', 'l'), or another file type (device, pipe, socket) shown with a
// full mode string, which is an entry of its own too.
bool StartsUnixEntry(std::string_view line);

}  // namespace kiv
