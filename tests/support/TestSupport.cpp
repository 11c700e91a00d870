/*
 * Provides waiting on the Qt event loop, temporary folders that can serve as XDG homes, whole-file
 * reads and writes, and repeatable byte patterns for the tests.
 */
#include "TestSupport.h"

#include <QDir>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kivtest {

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // On timeout, done is asked once more, so a condition met by the last batch of events
        // still counts as success.
        if (timer.elapsed() >= timeoutMs)
            return done();
        // WaitForMoreEvents with a 20 ms cap sleeps until an event arrives or 20 ms pass, so the
        // loop neither spins nor overshoots the timeout by much.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

void pumpEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
}

ScratchDir::ScratchDir()
{
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

std::string ScratchDir::path() const { return dir_.path().toStdString(); }

std::string ScratchDir::file(const std::string& name) const { return path() + "/" + name; }

void ScratchDir::useAsXdgHome() const
{
    QDir(dir_.path()).mkpath("config");
    QDir(dir_.path()).mkpath("data");
    // The variables are set for the whole process, so anything that reads XDG paths afterwards
    // sees the scratch folder.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(file("config")));
    qputenv("XDG_DATA_HOME", QByteArray::fromStdString(file("data")));
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeFile(const std::string& path, const std::string& data)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string testsPath(const std::string& relative) { return std::string(KIV_TESTS_DIR) + "/" + relative; }

std::string pattern(std::size_t size, unsigned seed)
{
    std::string data(size, '\0');
    unsigned x = seed;
    for (char& c : data) {
        // Unsigned arithmetic wraps, and each byte takes the state from bit 16 upward, skipping
        // the low 16 bits; only the seed decides the sequence.
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 16);
    }
    return data;
}

}  // namespace kivtest
