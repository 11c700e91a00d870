#pragma once
// Names as the file lists draw them, and their widths in a list's font.
#include <QFont>
#include <QFontMetrics>
#include <QString>

#include <array>
#include <string>

namespace workspace {

// A name decoded for the screen, with control characters from a hostile
// listing turned into visible marks so that a row stays one line.
QString ShownName(const std::string& name);

// Measures names the way the lists draw them. Plain ASCII names are summed
// from a table of character advances, so a folder of a hundred thousand names
// is measured in milliseconds; the few pixels kerning might take off are
// within the column's margin. Other names are measured whole.
class NameWidthMeter {
public:
    explicit NameWidthMeter(const QFont& font);
    int operator()(const std::string& name) const;

private:
    QFontMetrics metrics_;
    std::array<int, 128> advance_{};
};

}  // namespace workspace
