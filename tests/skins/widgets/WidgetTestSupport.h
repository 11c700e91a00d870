#pragma once
// A shipped skin and a language library loaded from the built application
// folder, with the theme the skinned widgets draw with.
#include "language/Language.h"
#include "skins/Skin.h"
#include "skins/widgets/SkinTheme.h"

#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

namespace widgettest {

class LoadedSkin {
public:
    // `appFolder` empty: the build's application folder.
    explicit LoadedSkin(const std::string& skinName, const std::string& languageFile = "english.dll",
                        const std::string& appFolder = {});
    skins::SkinTheme& theme() { return *theme_; }
    const skins::SkinValues& values() const { return skin_.values(); }
    language::LanguageLibrary& language() { return language_; }
    // Switches skins as the settings dialog does, then tells the widgets.
    bool switchTo(const std::string& skinName);

private:
    skins::CurrentSkin skin_;
    language::LanguageLibrary language_;
    std::unique_ptr<skins::SkinTheme> theme_;
};

// Shows the widget offscreen, lets it lay out and paint, and grabs it.
QImage Render(QWidget& w);

// The colour of a pixel without its alpha.
inline QRgb Rgb(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFF; }

}  // namespace widgettest
