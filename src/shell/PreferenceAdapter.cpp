/*
 * Implements the engine's preference interface over one Preferences object. Names are passed to
 * the preferences GetText, SetText, GetNumber and SetNumber functions, except the transfer-mask
 * names, which transferMask maps straight onto the TransferMasks array.
 */
#include "shell/PreferenceAdapter.h"

namespace shell {
namespace {
constexpr const char* TransferMaskPrefix = "Transfer Mask ";
}

std::string* PreferenceAdapter::transferMask(const std::string& name) const
{
    const std::string prefix = TransferMaskPrefix;
    // Exactly one character must follow the prefix: "Transfer Mask 3" gives n = 3 and index 2,
    // while "Transfer Mask 12" fails the length test and is looked up by name instead.
    if (name.size() != prefix.size() + 1 || name.compare(0, prefix.size(), prefix) != 0)
        return nullptr;
    const int n = name.back() - '0';
    if (n < 1 || n > preferences::TransferMaskListCount)
        return nullptr;
    return &p_.TransferMasks[static_cast<std::size_t>(n - 1)];
}

std::string PreferenceAdapter::Text(const std::string& name) const
{
    if (const std::string* mask = transferMask(name))
        return *mask;
    std::string out;
    preferences::GetText(p_, name, out);
    return out;
}

void PreferenceAdapter::SetText(const std::string& name, const std::string& value)
{
    if (std::string* mask = transferMask(name))
        *mask = value;
    else
        preferences::SetText(p_, name, value);
}

int PreferenceAdapter::Number(const std::string& name) const
{
    std::int32_t out = 0;
    preferences::GetNumber(p_, name, out);
    return out;
}

void PreferenceAdapter::SetNumber(const std::string& name, int value)
{
    preferences::SetNumber(p_, name, value);
}

}  // namespace shell
