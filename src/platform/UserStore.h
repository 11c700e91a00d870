#pragma once
// The per-user store: registry-like keys holding string and 32-bit values,
// kept in one text file in the syntax of a Windows .reg export (REGEDIT4, the
// 8-bit flavour). Key paths are relative to HKEY_CURRENT_USER and written
// like "\SOFTWARE\KivFTP 1.0\Prefences"; key and value names compare without
// regard to ASCII case, as the registry does.
//
// The file is read once (load) and written once (save) through a temporary
// file and a rename, so a crash never leaves a half-written store behind. A
// damaged file is read as far as it goes: every value whose line is whole is
// kept, anything else is skipped.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class UserStore {
public:
    enum class ValueType { String, Dword };
    struct Value {
        std::string Name;          // empty = the key's default value ("@")
        ValueType Type = ValueType::String;
        std::string Text;          // String: any bytes
        std::uint32_t Dword = 0;   // Dword
    };
    struct Key {
        std::string Path;          // without leading or trailing '\'
        std::vector<Value> Values; // in the order they were first written
    };

    // A store backed by `filePath`; nothing is read until load().
    explicit UserStore(std::string filePath = defaultPath());

    // $XDG_CONFIG_HOME/kivftp/kivftp.reg (default ~/.config/kivftp/kivftp.reg).
    static std::string defaultPath();
    const std::string& filePath() const { return filePath_; }

    // Replaces the contents with the file's. A missing file gives an empty
    // store and counts as success; false when the file exists but cannot be read.
    bool load();
    // Writes the whole store atomically, creating the folder when missing.
    bool save() const;

    // The text that save() writes, and its reverse (used by load()).
    std::string serialize() const;
    void parse(const std::string& text);

    // True when the key or any key below it exists.
    bool keyExists(const std::string& key) const;
    void createKey(const std::string& key);
    void deleteKey(const std::string& key);        // the key and everything below it
    bool deleteValue(const std::string& key, const std::string& name);
    bool valueExists(const std::string& key, const std::string& name) const;

    // nullopt when the key or value is missing or has the other type.
    std::optional<std::string> readString(const std::string& key, const std::string& name) const;
    std::optional<std::uint32_t> readDword(const std::string& key, const std::string& name) const;
    // Create the key when missing; an existing value of the same name is replaced
    // in place (its position in the file stays).
    void writeString(const std::string& key, const std::string& name, const std::string& text);
    void writeDword(const std::string& key, const std::string& name, std::uint32_t value);

    const std::vector<Key>& keys() const { return keys_; }
    void clear() { keys_.clear(); }

private:
    Key* findKey(const std::string& key);
    const Key* findKey(const std::string& key) const;
    Key& ensureKey(const std::string& key);
    Value& ensureValue(const std::string& key, const std::string& name);

    std::string filePath_;
    std::vector<Key> keys_;
};

// The program's one store, at defaultPath() as it stands on first use.
UserStore& userStore();

}  // namespace platform
