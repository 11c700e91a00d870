#pragma once
// The engine reads and writes preferences by their stored names; this hands it
// the program's one preference object.
#include "engine/EnginePrefs.h"
#include "preferences/Preferences.h"

namespace shell {

class PreferenceAdapter : public engine::PreferenceValues {
public:
    explicit PreferenceAdapter(preferences::Preferences& p) : p_(p) {}
    std::string Text(const std::string& name) const override;
    void SetText(const std::string& name, const std::string& value) override;
    int Number(const std::string& name) const override;
    void SetNumber(const std::string& name, int value) override;

private:
    // "Transfer Mask 1".."4": the Transfer page's lists, which are not stored.
    std::string* transferMask(const std::string& name) const;
    preferences::Preferences& p_;
};

}  // namespace shell
