#pragma once
// The inside of the small boxes: the skin's dialog background behind a wrapped
// message and a row of buttons, measured so that nothing is cut off.
#include "skins/SkinValues.h"

#include <QFont>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <vector>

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
// The looks of a dialog button: the tick of "yes", the cross of "cancel", or
// the same plate without a mark for the choices in between.
enum class BoxButtonLook { Yes, No, Plain };
void StyleBoxButton(TMyBtn& button, const SkinTheme& theme, BoxButtonLook look, const QString& caption);

// Underlines one letter of each caption, the first letter of a word where it
// is free, so that Alt with it presses the button; a letter already taken in
// `taken` (lower case) is not used again. Returns the index chosen for each
// caption (-1 when none is left).
std::vector<int> PickMnemonics(const QStringList& captions, QString taken = {});
// The same for a row of buttons, set on the buttons.
void AssignMnemonics(const QList<TMyBtn*>& buttons);
// A caption with "&" before the letter at `index`, for Qt's own widgets.
QString WithMnemonic(const QString& caption, int index);

// The widest a box's content grows before its message wraps.
inline constexpr int BoxTextWidth = 440;

}  // namespace skins
