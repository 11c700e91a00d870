/*
 * Serves the current skin's resources to widgets through lazy caches. bitmap and cursor read their
 * files on first request and keep the result, failed reads included, until reload clears both
 * caches and emits changed so widgets re-apply the skin. Fonts and colours are built from skin
 * values on each call. Language texts and string conversion go through callbacks, with fallbacks
 * to the number as text, the platform file-name decoder, or toStdString.
 */
#include "skins/widgets/SkinTheme.h"

#include "platform/CodePage.h"

#include <QFile>
#include <QFontDatabase>
#include <QImageReader>
#include <QPixmap>

namespace skins {

SkinTheme::SkinTheme(const CurrentSkin& skin, QObject* parent) : QObject(parent), skin_(skin)
{
}

QImage SkinTheme::bitmap(const std::string& fileName) const
{
    if (fileName.empty())
        return {};
    // The key is lowercased, so names differing only in letter case share one entry. Null images
    // are cached too, so a missing file is not read again before reload.
    const QString key = QString::fromStdString(fileName).toLower();
    auto it = bitmaps_.constFind(key);
    if (it != bitmaps_.constEnd())
        return *it;
    QImageReader reader(QString::fromStdString(skin_.filePath(fileName)));
    QImage image = reader.read();
    if (!image.isNull())
        image = image.convertToFormat(QImage::Format_ARGB32);
    bitmaps_.insert(key, image);
    return image;
}

std::string SkinTheme::firstUnreadableBitmap() const
{
    const SkinValues& v = values();
    // The list order decides which name is reported when several bitmaps are unreadable.
    const std::string drawn[] = {
        v.header.activeBitmap, v.header.passiveBitmap, v.header.systemBitmap, "Border.bmp", "StatusBar.bmp",
        "SimpleStatusBar.bmp", "MenuBackground.bmp", v.toolBar.background, v.toolBar.quickBackground,
        "ToolsConnect.bmp", "ToolsDisconnect.bmp", "ToolsUpload.bmp", "ToolsDownload.bmp", "ToolsAbort.bmp",
        "ToolsRefresh.bmp", "ToolsDelete.bmp", "ToolsMkDir.bmp", "ToolsView.bmp", "ToolsRename.bmp",
        "ToolsSkin.bmp", "ToolsExit.bmp", "ButtonYes.bmp", "ButtonNo.bmp", "YesNoBackground.bmp"};
    for (const std::string& name : drawn)
        if (bitmap(name).isNull())
            return name;
    return {};
}

QCursor SkinTheme::cursor(int slot) const
{
    static const Qt::CursorShape systemShapes[6] = {Qt::ArrowCursor,   Qt::SizeVerCursor, Qt::SizeHorCursor,
                                                    Qt::SizeAllCursor, Qt::PointingHandCursor,
                                                    Qt::ArrowCursor};
    // Slots outside 1..6 get a plain arrow and are not cached; slot n uses entry n - 1 of both
    // arrays.
    if (slot < 1 || slot > 6)
        return QCursor(Qt::ArrowCursor);
    auto& cached = cursors_[slot - 1];
    if (cached)
        return *cached;
    const auto& files = skin_.cursorFiles();
    std::optional<std::string> file = files[slot - 1];
    // A Close slot without a file borrows the Arrow slot's file; if neither slot has a file, the
    // system shape stays.
    if (!file && slot == static_cast<int>(CursorSlot::Close))
        file = files[static_cast<int>(CursorSlot::Arrow) - 1];
    QCursor result(systemShapes[slot - 1]);
    if (file) {
        // A .cur file is an icon file with a hot spot; Qt reads it as an image.
        // The hot spot sits in the directory entry (bytes 10..13 of the file).
        QImageReader reader(QString::fromStdString(*file), "cur");
        QImage image = reader.read();
        if (image.isNull())
            image = QImage(QString::fromStdString(*file));
        if (!image.isNull()) {
            int hotX = -1, hotY = -1;
            QFile f(QString::fromStdString(*file));
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray head = f.read(14);
                // In the ICO/CUR header, the type field at byte 2 is 2 for cursor files. Hot-spot
                // coordinates are little-endian 16-bit values, so bytes 05 00 give 5.
                if (head.size() == 14 && head[2] == 2) {
                    hotX = static_cast<quint8>(head[10]) | (static_cast<quint8>(head[11]) << 8);
                    hotY = static_cast<quint8>(head[12]) | (static_cast<quint8>(head[13]) << 8);
                }
            }
            // -1 makes QCursor use the pixmap's centre instead of a hot spot that lies outside the
            // image.
            if (hotX >= image.width() || hotY >= image.height())
                hotX = hotY = -1;
            result = QCursor(QPixmap::fromImage(image), hotX, hotY);
        }
    }
    // The system-shape fallback is cached as well, so a failed file is not retried before reload.
    cached = result;
    return result;
}

QFont SkinTheme::font(const FontSpec& spec, FontUnit unit) const
{
    QFont f;
    if (!spec.name.empty())
        f.setFamily(QString::fromStdString(spec.name));
    // fontconfig picks the closest installed face when the family is missing.
    f.setStyleHint(QFont::SansSerif);
    f.setBold(spec.bold);
    f.setItalic(spec.italic);
    f.setUnderline(spec.underline);
    f.setStrikeOut(spec.strikeout);
    // A size of zero or less keeps QFont's default size.
    if (spec.size > 0) {
        if (unit == FontUnit::Points)
            f.setPointSize(spec.size);
        else
            f.setPixelSize(spec.size);
    }
    return f;
}

QColor SkinTheme::color(Color c)
{
    return QColor(ColorRed(c), ColorGreen(c), ColorBlue(c));
}

void SkinTheme::setTextSource(std::function<QString(int)> text)
{
    text_ = std::move(text);
}

QString SkinTheme::text(int number) const
{
    // Without a source, the number itself is shown: 406 becomes "406".
    return text_ ? text_(number) : QString::number(number);
}

void SkinTheme::setStringCodec(std::function<QString(const std::string&)> decode,
                               std::function<std::string(const QString&)> encode)
{
    decode_ = std::move(decode);
    encode_ = std::move(encode);
}

QString SkinTheme::decode(const std::string& text) const
{
    return decode_ ? decode_(text) : platform::decodeFileName(text);
}

std::string SkinTheme::encode(const QString& text) const
{
    return encode_ ? encode_(text) : text.toStdString();
}

void SkinTheme::reload()
{
    bitmaps_.clear();
    for (auto& c : cursors_)
        c.reset();
    emit changed();
}

}  // namespace skins
