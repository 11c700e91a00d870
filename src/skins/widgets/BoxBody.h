#pragma once
// The inside of the small boxes: the skin's dialog background behind a wrapped
// message and a row of buttons, measured so that nothing is cut off.
#include "skins/SkinValues.h"

#include <QFont>
#include <QWidget>

namespace skins {

class SkinTheme;
class TMyBtn;

// A message that wraps at word boundaries and, for a word longer than a line
// (a long path), anywhere; measured and drawn by the same layout.
class WrappedText : public QWidget {
    Q_OBJECT
public:
    explicit WrappedText(QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return text_; }
    void setTextFont(const QFont& font);
    void setColor(const QColor& color);
    // Width of the longest line without wrapping.
    int naturalWidth() const;
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    QFont font_;
    QColor color_;
};

class BoxBody : public QWidget {
    Q_OBJECT
public:
    explicit BoxBody(SkinTheme& theme, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SkinTheme& theme_;
};

// Line breaks of the shared strings come as "\n\r", "\r\n" or alone.
QString NormalizeLineBreaks(QString text);

// The dialog buttons: "ButtonYes.bmp" or "ButtonNo.bmp", the box font, the
// [Dialogs] text colour, the caption clear of the mark at the plate's left, and
// wide enough for a long caption.
void StyleBoxButton(TMyBtn& button, const SkinTheme& theme, bool yesLook, const QString& caption);

// The widest a box's content grows before its message wraps.
inline constexpr int BoxTextWidth = 440;

}  // namespace skins
