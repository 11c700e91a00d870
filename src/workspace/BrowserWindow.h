#pragma once
// The browser window of web-link bookmarks. Pages are shown by the page
// engine the window is given (see PageView.h); an address the engine cannot
// show is offered to the desktop's browser instead.
#include "engine/EngineUi.h"
#include "skins/widgets/SkinnedWindow.h"
#include "workspace/PageView.h"

#include <QUrl>

#include <functional>
#include <memory>
#include <string>

namespace workspace {

class BrowserWindow : public skins::SkinnedWindow {
    Q_OBJECT
public:
    BrowserWindow(skins::SkinTheme& theme, PageEngine engine, QWidget* parent = nullptr);
    ~BrowserWindow() override;

    // Shows the window and the page at `address` (a URL or a local path).
    void open(const std::string& address);
    // The view, made when the first page is opened: a web engine costs a
    // few processes, which a session that never browses should not pay.
    PageView* page() { return page_.get(); }
    // Whether `url` is shown here rather than offered to the desktop.
    bool showsHere(const QUrl& url) { return view().canShow(url); }

    // What the about box says about how pages are shown.
    const PageEngine& engine() const { return engine_; }
    void applySkin() override;

    // The yes/no question and the desktop's opener, given by the owner.
    std::function<engine::DialogResult(const engine::DialogStrings&)> askYesNo;
    std::function<void(const std::string&)> openWithDesktop;

protected:
    // Escape closes the window (also when a shortcut cannot see it).
    void keyPressEvent(QKeyEvent* event) override;

signals:
    // A page finished loading (`ok` false when it could not be loaded).
    void pageLoaded(bool ok);

private:
    PageView& view();
    void offerToDesktop(const QUrl& url);
    void titleChanged(const QString& title);

    PageEngine engine_;
    std::unique_ptr<PageView> page_;
};

}  // namespace workspace
