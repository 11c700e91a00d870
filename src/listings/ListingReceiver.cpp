#include "listings/ListingReceiver.h"

#include "listings/ListingParser.h"
#include "listings/PaneItem.h"

namespace kiv {

bool StartsUnixEntry(std::string_view line) {
    if (line.empty()) return false;
    const char type = line[0];
    if (type == '-' || type == 'd' || type == 'l') return true;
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
    // The guess made when data start is made once per listing, for the first
    // line; it cannot join anything because the list is still empty.
    join_ = systemType == WindowsSystem ? Join::None : Join::FirstLine;
}

void ListingReceiver::OnDisplayFile(std::string_view piece, bool lineEnded) {
    pending_.append(piece);
    ListBytes_ += static_cast<std::int64_t>(piece.size());
    if (lineEnded) Finish();
}

void ListingReceiver::Finish() {
    if (pending_.empty()) return;
    DeliverLine(pending_);
    pending_.clear();
}

void ListingReceiver::DeliverLine(std::string_view line) {
    if (systemType_ == WindowsSystem) {
        // MS-DOS style: everything goes into one line; the parser finds the
        // entry boundaries by their dates.
        if (dl_.empty()) dl_.emplace_back(line);
        else dl_.back().append(line);
        return;
    }
    DeliverUnixLine(line);
}

void ListingReceiver::DeliverUnixLine(std::string_view line) {
    if (join_ == Join::FirstLine) {
        join_ = Join::None;
        if (FieldStart(LastPiece, 8) == 0 || FieldStart(line, 8) == 0) join_ = Join::ToLast;
    }
    LastPiece.assign(line);
    if (join_ == Join::ToLast) {
        const bool hadLines = !dl_.empty();
        if (hadLines) dl_.back().append(line);
        join_ = Join::None;
        if (hadLines) return;
    }
    if (line.empty() || line.substr(0, 5) == "total") return;
    if (!StartsUnixEntry(line) && !dl_.empty()) {
        dl_.back().append(line);  // a continuation of the last line
        return;
    }
    // A line this short is no whole entry: the next line completes it.
    if (line.size() < 10) join_ = Join::ToLast;
    dl_.emplace_back(line);
}

}  // namespace kiv
