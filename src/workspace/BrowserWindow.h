#pragma once
// The browser window of web-link bookmarks. This build shows pages in a
// QTextBrowser: local pages and files show here; an address it cannot load
// (any web address) is offered to the desktop's browser instead.
#include "engine/EngineUi.h"
#include "skins/widgets/SkinnedWindow.h"

#include <functional>
#include <string>

class QTextBrowser;
class QUrl;

namespace workspace {

class BrowserWindow : public skins::SkinnedWindow {
    Q_OBJECT
public:
    explicit BrowserWindow(skins::SkinTheme& theme, QWidget* parent = nullptr);

    // Shows the window and the page at `address` (a URL or a local path).
    void open(const std::string& address);
    QTextBrowser& view() { return *view_; }

    // What the about box says about how pages are shown.
    static const char* EngineName();

    // The yes/no question and the desktop's opener, given by the owner.
    std::function<engine::DialogResult(const engine::DialogStrings&)> askYesNo;
    std::function<void(const std::string&)> openWithDesktop;

private:
    void titleChanged();
    bool canShowHere(const QUrl& url) const;
    QTextBrowser* view_;
};

}  // namespace workspace
