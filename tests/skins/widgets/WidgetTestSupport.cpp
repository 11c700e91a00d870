/*
 * Loads a skin, a language library and the theme built on them for widget tests, and turns a
 * widget into an image. The constructor throws when the skin logs any line or a different skin
 * ends up current; switchTo reloads the theme after a change. Render shows a hidden widget first,
 * then flushes events and grabs it.
 */
#include "WidgetTestSupport.h"

#include "skins/SkinFolder.h"

#include <QApplication>
#include <QTest>
#include <stdexcept>

namespace widgettest {

namespace {

struct QuietHost : skins::SkinHost {
    std::string problem;
    void logLine(const std::string& line) override { problem = line; }
};

}  // namespace

LoadedSkin::LoadedSkin(const std::string& skinName, const std::string& languageFile, const std::string& appFolder)
    : skin_(appFolder.empty() ? std::string(KIV_APP_DIR) + "/" : appFolder),
      language_(std::string(KIV_APP_DIR) + "/")
{
    QuietHost host;
    skin_.ResolveCurrentSkin(skinName, host);
    skin_.LoadSkin(true, host);
    if (!host.problem.empty() || skin_.name() != skinName)
        throw std::runtime_error("cannot load skin " + skinName + ": " + host.problem);
    if (!language_.LoadLanguage(languageFile))
        throw std::runtime_error("cannot load " + languageFile);
    theme_ = std::make_unique<skins::SkinTheme>(skin_);
    // The lambda captures this, so every text lookup the theme makes goes to this object's
    // language_.
    theme_->setTextSource([this](int n) { return language_.GetDisplayText(n); });
    theme_->reload();
}

bool LoadedSkin::switchTo(const std::string& skinName)
{
    QuietHost host;
    if (!skin_.ChangeSkin(skinName, true, host))
        return false;
    theme_->reload();
    return true;
}

QImage Render(QWidget& w)
{
    if (!w.isVisible()) {
        w.show();
        if (!QTest::qWaitForWindowExposed(&w))
            throw std::runtime_error("window not exposed");
    }
    QApplication::processEvents();
    // Converting to RGB32 gives one fixed pixel format, so Rgb can compare colours by masking off
    // the alpha byte.
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

}  // namespace widgettest
