/*
 * Shows web-link pages in a skinned window through a page view that the given engine builds on
 * first use. open turns an address into a URL, then either loads it in the view or asks, through
 * the owner's askYesNo, whether to hand it to openWithDesktop. The view's callbacks feed
 * titleChanged, the status bar hint, the pageLoaded signal and the same desktop offer. The caption
 * therefore reads as the window name, with the page title in brackets once one is known.
 */
#include "workspace/BrowserWindow.h"

#include "skins/widgets/SkinTheme.h"

#include <QFileInfo>
#include <QKeyEvent>
#include <QShortcut>
#include <QUrl>
#include <QVBoxLayout>

namespace workspace {
namespace {
constexpr int TextBrowser = 950;
constexpr int TextOpenOutside = 3700;
constexpr int TextTitle = 368;
}  // namespace

BrowserWindow::BrowserWindow(skins::SkinTheme& theme, PageEngine engine, QWidget* parent)
    : SkinnedWindow(10, theme, parent), engine_(std::move(engine))
{
    setObjectName(QStringLiteral("browserWindow"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    resize(720, 520);
    // Escape is taken both by a window-wide shortcut and by keyPressEvent, so the window closes
    // whichever route the key reaches.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void BrowserWindow::applySkin()
{
    SkinnedWindow::applySkin();
    // A language switch renews the caption's word for the window.
    titleChanged(page_ ? page_->title() : QString());
}

BrowserWindow::~BrowserWindow() = default;

PageView& BrowserWindow::view()
{
    // The view and its callbacks are set up only once; every later call returns that same view.
    if (!page_) {
        page_ = engine_.make(body());
        body()->layout()->addWidget(page_->widget());
        page_->onTitleChanged = [this](const QString& title) { titleChanged(title); };
        page_->onStatusText = [this](const QString& text) { SetHint(barField(), text, true); };
        // Opening the page already shown again brings no new title, yet the
        // caption went back to the bare window name when it was opened.
        page_->onLoadFinished = [this](bool ok) {
            titleChanged(page_->title());
            emit pageLoaded(ok);
        };
        page_->onOutsideLink = [this](const QUrl& url) { offerToDesktop(url); };
    }
    return *page_;
}

void BrowserWindow::open(const std::string& address)
{
    const QString text = QString::fromStdString(address);
    // An address containing "://" is used as a URL. Anything else, such as "docs/a.html", is made
    // absolute against the current directory and becomes a file URL.
    const QUrl url = text.contains(QStringLiteral("://")) ? QUrl(text) : QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    // Caption and hint are cleared before the view is asked, so a previous page's title and status
    // do not linger; onLoadFinished puts the title back.
    setCaption(theme().text(TextBrowser));
    SetHint(barField(), QString(), false);
    PageView& v = view();
    if (!v.canShow(url)) {
        offerToDesktop(url);
        return;
    }
    show();
    raise();
    v.load(url);
}

void BrowserWindow::offerToDesktop(const QUrl& url)
{
    engine::DialogStrings d;
    d.message = theme().encode(theme().text(TextOpenOutside).replace(QStringLiteral("%s"), url.toString()));
    d.caption = theme().encode(theme().text(TextTitle));
    // Without askYesNo no question is asked, and without openWithDesktop a Yes does nothing; only
    // a Yes answer opens the URL.
    if (askYesNo && askYesNo(d) == engine::DialogResult::Yes && openWithDesktop)
        openWithDesktop(url.toString().toStdString());
}

void BrowserWindow::titleChanged(const QString& title)
{
    // An empty title leaves the bare window name, while a title "Home" gives "<window name>
    // [Home]".
    setCaption(title.isEmpty() ? theme().text(TextBrowser)
                               : theme().text(TextBrowser) + QStringLiteral(" [") + title + QStringLiteral("]"));
    update();
}

void BrowserWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    SkinnedWindow::keyPressEvent(event);
}

}  // namespace workspace
