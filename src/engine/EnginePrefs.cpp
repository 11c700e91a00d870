/*
 * Holds preference values in two in-memory maps, texts and numbers, seeded by the constructor with
 * the defaults the engine relies on. Every read and write first passes the name through canonical,
 * so "Connect Retries" and "Connection Retries" always reach the same entry. Reading a name that
 * was never set gives an empty text or 0, so its Flag reads false. SocksProxyOf reads the Socks
 * values through any PreferenceValues.
 */
#include "engine/EnginePrefs.h"

namespace engine {

MemoryPreferences::MemoryPreferences()
{
    texts_ = {
        {"Anonymous Id", DefaultAnonymousId},
        {"Proxy", ""},
        {"Host Label", ""},
        {"Host Name", ""},
        {"User", ""},
        {"Passwd", ""},
        {"Local Dir", ""},
        {"Remote Dir", ""},
        {"Socks Host", ""},
        {"Socks User", ""},
        {"Socks Password", ""},
    };
    numbers_ = {
        {"Use Proxy", 0},
        {"Proxy Port", 81},
        {"Host Port", 21},
        {"TimeOut", 20000},
        {"Connection Retries", 3},
        {"Keep Alive", 0},
        {"Transfer Type", 0},
        {"Socks Type", SocksProxy::None},
        {"Socks Port", 1080},
        {"Passive Mode", 1},
        {"Reply Timeout", 60},
    };
    // ---- transfers and file operations ----
    // The Transfer page's four extension mask lists (not stored; set when the
    // preferences are read): a file matching any of them moves as text.
    texts_["Transfer Mask 1"] = "*.txt;*.text;readme";
    texts_["Transfer Mask 2"] = "*.htm;*.html;*.css;*.xml";
    texts_["Transfer Mask 3"] = "";
    texts_["Transfer Mask 4"] = "";
    // With "Confirm F5" at 0, a keyboard-started transfer begins without a question, while a
    // drag-and-drop one asks first because "Confirm DragDrop" is 1.
    numbers_["Confirm Delete"] = 1;
    numbers_["Confirm DragDrop"] = 1;
    numbers_["Confirm F5"] = 0;
}

std::string MemoryPreferences::canonical(const std::string& name)
{
    // Only this one alias is mapped; every other name passes through unchanged.
    return name == "Connect Retries" ? std::string("Connection Retries") : name;
}

std::string MemoryPreferences::Text(const std::string& name) const
{
    // find rather than operator[], so a const read never adds an entry.
    auto it = texts_.find(canonical(name));
    return it == texts_.end() ? std::string() : it->second;
}

void MemoryPreferences::SetText(const std::string& name, const std::string& value)
{
    // operator[] creates the entry when the name is new and overwrites it otherwise.
    texts_[canonical(name)] = value;
}

int MemoryPreferences::Number(const std::string& name) const
{
    auto it = numbers_.find(canonical(name));
    return it == numbers_.end() ? 0 : it->second;
}

void MemoryPreferences::SetNumber(const std::string& name, int value) { numbers_[canonical(name)] = value; }

SocksProxy SocksProxyOf(const PreferenceValues& prefs)
{
    SocksProxy proxy;
    const int type = prefs.Number("Socks Type");
    proxy.host = prefs.Text("Socks Host");
    // A type outside 1 to 3, or an empty host, gives a default proxy of type None, even when port
    // or user are set; for example, type 3 with an empty host yields None.
    if (type < SocksProxy::Socks4 || type > SocksProxy::Socks5 || proxy.host.empty())
        return SocksProxy{};
    proxy.type = type;
    // The port is stored as a number and handed on as text; the default 1080 becomes "1080".
    proxy.port = std::to_string(prefs.Number("Socks Port"));
    proxy.user = prefs.Text("Socks User");
    proxy.password = prefs.Text("Socks Password");
    return proxy;
}

}  // namespace engine
