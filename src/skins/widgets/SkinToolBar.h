#pragma once
// The main toolbar: the skin's background and the twelve buttons at the skin's
// positions.
#include "skins/SkinValues.h"

#include <QWidget>
#include <array>

namespace skins {

class SkinTheme;
class TMyBtn;

// The bitmap and the language text of each toolbar button.
const char* ToolButtonBitmap(ToolButton b);
int ToolButtonText(ToolButton b);
// Object names "toolConnect" ... "toolExit".
const char* ToolButtonObjectName(ToolButton b);

class SkinToolBar : public QWidget {
    Q_OBJECT
public:
    explicit SkinToolBar(SkinTheme& theme, QWidget* parent = nullptr);

    TMyBtn* button(ToolButton b) const { return buttons_[static_cast<int>(b)]; }
    QSize sizeHint() const override;
    // Reload the bitmaps, positions and tool tips.
    void applySkin();

signals:
    void clicked(skins::ToolButton b);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SkinTheme& theme_;
    std::array<TMyBtn*, ToolButtonCount> buttons_{};
};

}  // namespace skins
