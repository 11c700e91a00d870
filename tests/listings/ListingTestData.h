#pragma once
// Reading the listing data files and their expected entries.
#include "TestSupport.h"
#include "ftpclient/ListingPieces.h"
#include "listings/ListingReceiver.h"
#include "listings/PaneItem.h"

#include <sstream>
#include <string>
#include <vector>

namespace kivtest {

// One expected entry per line: kind, name, size, date, rights separated by tabs.
inline std::vector<kiv::PaneItem> readExpectedEntries(const std::string& path) {
    std::vector<kiv::PaneItem> items;
    std::istringstream in(readFile(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        std::vector<std::string> f;
        size_t start = 0;
        for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
            f.push_back(line.substr(start, tab - start));
        f.push_back(line.substr(start));
        f.resize(5);
        kiv::PaneItem item;
        item.kind = std::stoi(f[0]);
        item.name = f[1];
        item.size = f[2];
        item.date = f[3];
        item.rights = f[4];
        items.push_back(item);
    }
    return items;
}

inline std::string describe(const kiv::PaneItem& i) {
    return std::to_string(i.kind) + " [" + i.name + "] [" + i.size + "] [" + i.date + "] [" + i.rights + "]";
}

inline std::vector<std::string> describeAll(const std::vector<kiv::PaneItem>& items) {
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(describe(i));
    return out;
}

// One read of the data connection, cut into pieces by the client's own
// cutter and handed to the receiver as the engine hands them on.
inline void receiveRead(kiv::ListingReceiver& receiver, std::string_view read) {
    kiv::CutListingPieces(read, [&](std::string_view piece, bool lineEnded) { receiver.OnDisplayFile(piece, lineEnded); });
}

// Lines of a listing delivered in one read.
inline std::vector<std::string> receiveWhole(const std::string& data, int systemType) {
    std::vector<std::string> dl;
    kiv::ListingReceiver receiver(dl);
    receiver.Start(systemType);
    receiveRead(receiver, data);
    receiver.Finish();
    return dl;
}

}  // namespace kivtest
