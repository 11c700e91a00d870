#include "workspace/BrowserWindow.h"

#include "skins/widgets/SkinTheme.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace workspace {
namespace {
constexpr int TextBrowser = 950;
constexpr int TextOpenOutside = 3700;
constexpr int TextTitle = 368;
}  // namespace

const char* BrowserWindow::EngineName() { return "QTextBrowser (local pages; web pages in the desktop's browser)"; }

BrowserWindow::BrowserWindow(skins::SkinTheme& theme, QWidget* parent) : SkinnedWindow(10, theme, parent)
{
    setObjectName(QStringLiteral("browserWindow"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new QTextBrowser(body());
    view_->setObjectName(QStringLiteral("WebBrowser"));
    // Links are followed here only when this view can show them.
    view_->setOpenLinks(false);
    layout->addWidget(view_);
    connect(view_, &QTextBrowser::sourceChanged, this, [this] { titleChanged(); });
    connect(view_, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        open(url.isRelative() ? view_->source().resolved(url).toString().toStdString() : url.toString().toStdString());
    });
    connect(view_, &QTextBrowser::highlighted, this, [this](const QUrl& url) {
        SetHint(barField(), url.toString(), true);
    });
    resize(720, 520);
}

bool BrowserWindow::canShowHere(const QUrl& url) const
{
    return url.isLocalFile() || url.scheme() == QLatin1String("qrc");
}

void BrowserWindow::open(const std::string& address)
{
    const QString text = QString::fromStdString(address);
    const QUrl url = text.contains(QStringLiteral("://")) ? QUrl(text) : QUrl::fromLocalFile(QFileInfo(text).absoluteFilePath());
    setCaption(theme().text(TextBrowser));
    SetHint(barField(), QString(), false);
    if (!canShowHere(url)) {
        engine::DialogStrings d;
        d.message = theme().encode(theme().text(TextOpenOutside).replace(QStringLiteral("%s"), url.toString()));
        d.caption = theme().encode(theme().text(TextTitle));
        if (askYesNo && askYesNo(d) == engine::DialogResult::Yes && openWithDesktop)
            openWithDesktop(url.toString().toStdString());
        return;
    }
    show();
    raise();
    view_->setSource(url);
    titleChanged();
}

void BrowserWindow::titleChanged()
{
    const QString title = view_->documentTitle();
    setCaption(title.isEmpty() ? theme().text(TextBrowser)
                               : theme().text(TextBrowser) + QStringLiteral(" [") + title + QStringLiteral("]"));
    update();
}

}  // namespace workspace
