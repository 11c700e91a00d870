#pragma once
// Helpers shared by the tests: waiting on the Qt event loop and scratch folders.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstddef>
#include <functional>
#include <string>

namespace kivtest {

// Runs the event loop until `done` returns true or `timeoutMs` passes.
// Returns the final value of `done`.
bool waitUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// Runs the event loop for `ms` milliseconds.
void pumpEvents(int ms);

// A folder that disappears with the test; XDG folders can be pointed into it.
class ScratchDir {
public:
    ScratchDir();
    std::string path() const;                 // without trailing separator
    std::string file(const std::string& name) const;  // path + "/" + name
    // Points XDG_CONFIG_HOME and XDG_DATA_HOME into this folder.
    void useAsXdgHome() const;
private:
    QTemporaryDir dir_;
};

// Bytes that show loss and reordering; the same seed gives the same bytes.
std::string pattern(std::size_t size, unsigned seed);

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);

// Path of a file under tests/ (for example "data/listings/unix.txt").
std::string testsPath(const std::string& relative);

}  // namespace kivtest
