#include "listings/Filters.h"

#include "platform/PrivateFiles.h"

#include <QFile>

namespace kiv {
namespace {

std::string WithoutAny(std::string_view text, std::string_view drop)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (drop.find(c) == std::string_view::npos)
            out += c;
    return out;
}

}  // namespace

std::string FiltersFilePath(const std::string& folder)
{
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    return path + std::string(FiltersFileName);
}

std::vector<NamedFilter> ParseFilters(std::string_view text)
{
    std::vector<NamedFilter> filters;
    while (!text.empty()) {
        // CR LF, LF and a lone CR all end a line.
        const size_t end = text.find_first_of("\r\n");
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos || line.find('\0') != std::string_view::npos)
            continue;
        filters.push_back({std::string(line.substr(0, equals)), std::string(line.substr(equals + 1))});
    }
    return filters;
}

std::string SerializeFilters(const std::vector<NamedFilter>& filters)
{
    std::string text;
    for (const NamedFilter& f : filters) {
        text += WithoutAny(f.name, std::string_view("=\r\n\0", 4));
        text += '=';
        text += WithoutAny(f.masks, std::string_view("\r\n\0", 3));
        text += '\n';
    }
    return text;
}

std::vector<NamedFilter> LoadFilters(const std::string& path)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // The library is a handful of lines; anything far larger is not one.
    constexpr qint64 MaxFiltersFile = 4 * 1024 * 1024;
    const QByteArray data = file.read(MaxFiltersFile);
    return ParseFilters(std::string_view(data.constData(), static_cast<size_t>(data.size())));
}

bool SaveFilters(const std::string& path, const std::vector<NamedFilter>& filters)
{
    return platform::SavePrivateFile(path, SerializeFilters(filters));
}

std::vector<NamedFilter> ChooserFilters(const std::string& path)
{
    std::vector<NamedFilter> filters = LoadFilters(path);
    if (filters.empty())
        filters.push_back(AllFilesFilter);
    return filters;
}

int FindNamedFilter(const std::vector<NamedFilter>& filters, std::string_view name)
{
    for (size_t i = 0; i < filters.size(); ++i)
        if (filters[i].name == name)
            return static_cast<int>(i);
    return -1;
}

void StoreNamedFilter(std::vector<NamedFilter>& filters, std::string_view name, std::string_view masks)
{
    NamedFilter entry{WithoutAny(name, std::string_view("=\r\n\0", 4)),
                      WithoutAny(masks, std::string_view("\r\n\0", 3))};
    for (size_t i = filters.size(); i-- > 0;)
        if (filters[i].name == entry.name) {
            filters[i].masks = std::move(entry.masks);
            return;
        }
    filters.push_back(std::move(entry));
}

}  // namespace kiv
