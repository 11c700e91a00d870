#pragma once
// What every skinned widget draws with: the current skin's values, its bitmaps
// (read once and kept until the skin changes), cursors, fonts and the language
// texts. One instance lives from start-up to exit.
#include "skins/Skin.h"
#include "skins/SkinValues.h"

#include <QCursor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <string>

namespace skins {

class SkinTheme : public QObject {
    Q_OBJECT
public:
    explicit SkinTheme(const CurrentSkin& skin, QObject* parent = nullptr);

    const CurrentSkin& skin() const { return skin_; }
    const SkinValues& values() const { return skin_.values(); }

    // A bitmap of the skin folder, found without regard to letter case and kept
    // until reload(); a null image when the file is missing or unreadable.
    QImage bitmap(const std::string& fileName) const;
    // The first bitmap the chrome draws that is missing or unreadable; "" if none.
    std::string firstUnreadableBitmap() const;

    // Slots 1..6 of the skin's cursor files; the system cursor where the skin has
    // none (the close slot falls back to the arrow slot).
    QCursor cursor(int slot) const;
    QCursor cursor(CursorSlot slot) const { return cursor(static_cast<int>(slot)); }

    enum class FontUnit { Points, Pixels };
    // A missing family resolves to a close system face through fontconfig.
    QFont font(const FontSpec& spec, FontUnit unit) const;
    static QColor color(Color c);

    // Language texts by number, decoded for the screen.
    void setTextSource(std::function<QString(int)> text);
    QString text(int number) const;

    // The shared strings of the boxes are 8-bit; these turn them into screen
    // text and back. Until set: UTF-8, other bytes as Windows-1252.
    void setStringCodec(std::function<QString(const std::string&)> decode,
                        std::function<std::string(const QString&)> encode);
    QString decode(const std::string& text) const;
    std::string encode(const QString& text) const;

    // After a skin or language switch: drop the caches and tell every widget.
    void reload();

signals:
    void changed();

private:
    const CurrentSkin& skin_;
    std::function<QString(int)> text_;
    std::function<QString(const std::string&)> decode_;
    std::function<std::string(const QString&)> encode_;
    mutable QHash<QString, QImage> bitmaps_;
    mutable std::array<std::optional<QCursor>, 6> cursors_;
};

}  // namespace skins
