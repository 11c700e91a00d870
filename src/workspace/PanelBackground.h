#pragma once
// The inside of a skinned window of the workspace: one of the skin's
// background bitmaps repeated over the area, the dialogs' colour without it.
#include "skins/widgets/SkinTheme.h"

#include <QPainter>
#include <QWidget>

#include <string>

namespace workspace {

class PanelBackground : public QWidget {
public:
    PanelBackground(skins::SkinTheme& theme, std::string bitmap, QWidget* parent)
        : QWidget(parent), theme_(theme), bitmap_(std::move(bitmap))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const QImage image = theme_.bitmap(bitmap_);
        if (image.isNull()) {
            p.fillRect(rect(), skins::SkinTheme::color(theme_.values().dialogs.textBackground));
            return;
        }
        for (int y = 0; y < height(); y += image.height())
            for (int x = 0; x < width(); x += image.width())
                p.drawImage(x, y, image);
    }

private:
    skins::SkinTheme& theme_;
    std::string bitmap_;
};

// Labels, check boxes and fields on a skinned panel take the dialogs' text
// colours and the menu font.
inline void StyleOnPanel(QWidget& w, const skins::SkinTheme& theme)
{
    QPalette pal = w.palette();
    pal.setColor(QPalette::WindowText, skins::SkinTheme::color(theme.values().dialogs.text));
    pal.setColor(QPalette::Text, skins::SkinTheme::color(theme.values().dialogs.text));
    // Boxes and fields draw on the dialogs' text background, so the text
    // colour of a dark skin stays readable.
    pal.setColor(QPalette::Base, skins::SkinTheme::color(theme.values().dialogs.textBackground));
    w.setPalette(pal);
    w.setFont(theme.font(theme.values().menu.font, skins::SkinTheme::FontUnit::Pixels));
}

}  // namespace workspace
