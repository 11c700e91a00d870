// Times the local pane's listing of a large folder of empty files.
// Run by hand: local_listing_timing [files] [folder]
// Without a folder it makes one under /tmp, lists it five times and removes it.
#include "listings/LocalListing.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace kiv;

int main(int argc, char** argv)
{
    const int files = argc > 1 ? std::atoi(argv[1]) : 100000;
    std::string folder = argc > 2 ? argv[2] : "";
    const bool own = folder.empty();
    if (own) {
        char name[] = "/tmp/kiv-local-listing-XXXXXX";
        if (!mkdtemp(name))
            return 1;
        folder = name;
        for (int i = 0; i < files; ++i) {
            const std::string path = folder + "/file" + std::to_string(i) + (i % 3 ? ".txt" : ".zip");
            const int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
            if (fd < 0)
                return 1;
            close(fd);
        }
    }
    for (int run = 0; run < 5; ++run) {
        PaneModel pane(LocalPane);
        const std::clock_t cpu = std::clock();
        const auto start = std::chrono::steady_clock::now();
        const LocalListingResult r = ListLocalDir(folder, "*", "*", pane);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double used = double(std::clock() - cpu) / CLOCKS_PER_SEC;
        std::printf("run %d: %s, %d entries, wall %.3f s, cpu %.3f s\n", run + 1, r.ok ? "ok" : r.error.c_str(),
                    pane.count(), wall, used);
    }
    if (own)
        std::filesystem::remove_all(folder);
    return 0;
}
