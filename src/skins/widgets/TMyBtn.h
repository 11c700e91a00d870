#pragma once
// The skinned button: a bitmap of four equal frames side by side (normal, mouse
// over, pressed, disabled) with an optional caption drawn over it.
#include "skins/SkinValues.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QString>
#include <QWidget>

class QShortcut;

namespace skins {

class TMyBtn : public QWidget {
    Q_OBJECT
public:
    enum class HAlign { Left, Center, Right };
    enum class VAlign { Top, Center, Bottom };
    enum class State { Normal, Over, Pressed, Disabled };

    explicit TMyBtn(QWidget* parent = nullptr);

    // Loading a bitmap sizes the button to one frame: a quarter of the bitmap's
    // width by its height. A null image leaves the caption on a plain plate.
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    // The colour that is not drawn (fuchsia unless told otherwise).
    void setBlendColor(Color color);
    Color blendColor() const { return blendColor_; }

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }
    // The caption's letter at `index` is underlined and Alt with that letter
    // clicks the button while its window is active; -1 for none.
    void setMnemonicIndex(int index);
    int mnemonicIndex() const { return mnemonic_; }
    // Dialog buttons are reached with Tab and pressed with Space or Enter;
    // toolbar buttons never take the keyboard from the panes.
    void setKeyboardReachable(bool reachable);
    void setTextFont(const QFont& font);
    QFont textFont() const { return font_; }
    void setTextColors(const QColor& normal, const QColor& over, const QColor& pressed, const QColor& grayed);
    QColor textColor(State state) const;

    // The caption's anchor in pixels: for Left/Top the caption's left/top edge
    // from the button's left/top edge, for Right/Bottom its right/bottom edge
    // from the button's right/bottom edge, for Center the caption's centre
    // from the button's centre.
    void setHorizontalAlign(HAlign align, int point);
    void setVerticalAlign(VAlign align, int point);

    // A caption wider than the frame stretches the button: the frame's edges are
    // kept and its middle repeated. Off by default (the bitmap sets the size).
    void setGrowToCaption(bool grow);

    State state() const;
    // The frame a plain button without bitmap is given.
    static constexpr int PlainWidth = 75, PlainHeight = 25;

    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void updateSize();
    QImage frame(int index) const;
    int captionWidthNeeded() const;

    QImage image_;      // as loaded
    QImage keyed_;      // with the blend colour made transparent
    Color blendColor_ = TransparentColor;
    QString caption_;
    QFont font_;
    QColor colors_[4];
    HAlign hAlign_ = HAlign::Center;
    int hPoint_ = 0;
    VAlign vAlign_ = VAlign::Center;
    int vPoint_ = 0;
    bool grow_ = false;
    bool over_ = false;
    bool down_ = false;
    int mnemonic_ = -1;
    QShortcut* shortcut_ = nullptr;  // a child of the button
};

}  // namespace skins
