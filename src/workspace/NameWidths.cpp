/*
 * Turns raw name bytes into screen text and measures their pixel width in a list font. The meter
 * adds up a precomputed advance for each printable ASCII byte. As soon as any other byte appears,
 * it measures the whole decoded name instead.
 */
#include "workspace/NameWidths.h"

#include "platform/CodePage.h"

namespace workspace {

namespace {

// Catches C0 controls and DEL only.
bool IsControl(unsigned code) { return code < 0x20 || code == 0x7f; }

}  // namespace

QString ShownName(const std::string& name)
{
    QString shown = platform::decodeFileName(name);
    for (QChar& ch : shown)
        if (IsControl(ch.unicode()))
            ch = QChar(0xfffd);
    return shown;
}

NameWidthMeter::NameWidthMeter(const QFont& font) : metrics_(font)
{
    // Only slots 0x20..0x7e are filled. The other slots stay 0 and are never read, because
    // operator() leaves the loop before using them.
    for (unsigned code = 0x20; code < 0x7f; ++code)
        advance_[code] = metrics_.horizontalAdvance(QChar(code));
}

int NameWidthMeter::operator()(const std::string& name) const
{
    int width = 0;
    for (const char c : name) {
        const auto code = static_cast<unsigned char>(c);
        // One non-ASCII or control byte anywhere throws away the partial sum and measures the
        // whole decoded name.
        if (code >= 0x80 || IsControl(code))
            return metrics_.horizontalAdvance(ShownName(name));
        width += advance_[code];
    }
    return width;
}

}  // namespace workspace
