#pragma once
// What the browser window shows pages with. The build decides which engine
// the program uses (QtWebEngine where it is installed, QTextBrowser
// otherwise); the window only sees this interface.
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QWidget;

namespace workspace {

class PageView {
public:
    virtual ~PageView() = default;

    virtual QWidget* widget() = 0;
    // Whether this view shows `url` itself; anything else is the desktop's.
    virtual bool canShow(const QUrl& url) const = 0;
    virtual void load(const QUrl& url) = 0;
    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    // The page's text as shown; the web engine answers from its own process,
    // so the answer comes later, from the event loop.
    virtual void plainText(std::function<void(const QString&)> done) const = 0;

    // Set by the window that holds the view.
    std::function<void(const QString& title)> onTitleChanged;
    std::function<void(const QString& text)> onStatusText;
    std::function<void(bool ok)> onLoadFinished;
    // A link on the page leads somewhere this view cannot show.
    std::function<void(const QUrl& url)> onOutsideLink;
};

// Texts of the about box's line on the page engine.
enum PageEngineText {
    TextWebPages = 3703,           // the line's label
    TextPagesInDesktop = 3704,     // what the text view leaves to the desktop's browser
    TextNoChromiumAsRoot = 3705,   // why a build with QtWebEngine shows the text view
};

struct PageEngine {
    // Said in the about box: the engine's name, and a text number (0: none)
    // that tells what it leaves out.
    QString name;
    int note = 0;
    std::function<std::unique_ptr<PageView>(QWidget* parent)> make;
};

// Local pages only, in a QTextBrowser; every build has it.
PageEngine TextPageEngine();

}  // namespace workspace
