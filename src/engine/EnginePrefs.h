#pragma once
// The preference values the engine reads and writes, by their stored names
// ("Host Name", "Connection Retries", ...). The preference store lives above the
// engine, so the engine sees it through this interface; the program hands in
// an adapter over the real store, the console front and the tests a
// MemoryPreferences.
#include <map>
#include <string>

#include "engine/EngineFtp.h"

namespace engine {

class PreferenceValues {
public:
    virtual ~PreferenceValues() = default;
    virtual std::string Text(const std::string& name) const = 0;
    virtual void SetText(const std::string& name, const std::string& value) = 0;
    virtual int Number(const std::string& name) const = 0;
    virtual void SetNumber(const std::string& name, int value) = 0;
    bool Flag(const std::string& name) const { return Number(name) != 0; }
    void SetFlag(const std::string& name, bool on) { SetNumber(name, on ? 1 : 0); }
};

// The program's own anonymous identity, sent as the password of anonymous
// logins unless the user picked another one.
inline constexpr const char* DefaultAnonymousId = "kivftp@";

// Preference values held in memory, starting from the stored defaults of the
// values the engine uses. "Connect Retries" and "Connection Retries" are one
// setting under two names.
class MemoryPreferences : public PreferenceValues {
public:
    MemoryPreferences();
    std::string Text(const std::string& name) const override;
    void SetText(const std::string& name, const std::string& value) override;
    int Number(const std::string& name) const override;
    void SetNumber(const std::string& name, int value) override;

private:
    static std::string canonical(const std::string& name);
    std::map<std::string, std::string> texts_;
    std::map<std::string, int> numbers_;
};

// The SOCKS proxy the preferences name ("Socks Type", "Socks Host", "Socks
// Port", "Socks User", "Socks Password"); type None when there is none or its
// host is empty.
SocksProxy SocksProxyOf(const PreferenceValues& prefs);

}  // namespace engine
