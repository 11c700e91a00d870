/*
 * Builds the raw listing lines from pieces of the data connection. OnDisplayFile adds each piece
 * to `pending_` and counts its bytes; a line end makes Finish pass the line to DeliverLine, which
 * appends it to the caller's list. Start must come first, since it empties that list and the
 * counters.
 */
#include "listings/ListingReceiver.h"

#include "listings/ListingParser.h"
#include "listings/PaneItem.h"

namespace kiv {

bool StartsUnixEntry(std::string_view line) {
    if (line.empty()) return false;
    const char type = line[0];
    if (type == '-' || type == 'd' || type == 'l') return true;
    // Other types count only with a full mode string: a type from "bcps", then nine mode
    // characters.
    if (line.size() < 10 || std::string_view("bcps").find(type) == std::string_view::npos) return false;
    for (size_t i = 1; i < 10; ++i)
        if (std::string_view("-rwxsStT").find(line[i]) == std::string_view::npos) return false;
    return true;
}

void ListingReceiver::Start(int systemType) {
    systemType_ = systemType;
    dl_.clear();
    pending_.clear();
    ListBytes_ = 0;
}

void ListingReceiver::OnDisplayFile(std::string_view piece, bool lineEnded) {
    pending_.append(piece);
    ListBytes_ += static_cast<std::int64_t>(piece.size());
    if (lineEnded) Finish();
}

void ListingReceiver::Finish() {
    // An empty line, or a second call, delivers nothing.
    if (pending_.empty()) return;
    DeliverLine(pending_);
    pending_.clear();
}

void ListingReceiver::DeliverLine(std::string_view line) {
    // Set before the "total" check, so a skipped summary line is still the last line delivered.
    LastPiece.assign(line);
    // The summary line of "ls -l" is no entry.
    if (systemType_ != WindowsSystem && line.substr(0, 5) == "total") return;
    dl_.emplace_back(line);
}

}  // namespace kiv
