// Pages in a QTextBrowser: local HTML and text files. It has no network
// access of its own, so web addresses are left to the desktop's browser.
#include "workspace/PageView.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QTextCursor>

namespace workspace {
namespace {

// The view announces the link under the pointer, but not the one reached
// with Tab, which only shows as the selection; this one says both.
class LinkBrowser : public QTextBrowser {
public:
    using QTextBrowser::QTextBrowser;
    std::function<void(const QString& href)> linkFocused;

protected:
    bool focusNextPrevChild(bool next) override
    {
        const bool moved = QTextBrowser::focusNextPrevChild(next);
        const QTextCursor selection = textCursor();
        if (moved && selection.hasSelection() && linkFocused) {
            // A cursor's format is that of the character before it.
            QTextCursor first(document());
            first.setPosition(selection.selectionStart() + 1);
            if (first.charFormat().isAnchor())
                linkFocused(first.charFormat().anchorHref());
        }
        return moved;
    }
};

class TextPageView : public PageView {
public:
    explicit TextPageView(QWidget* parent) : view_(std::make_unique<LinkBrowser>(parent))
    {
        view_->setObjectName(QStringLiteral("WebBrowser"));
        // Links are followed here only when this view can show them.
        view_->setOpenLinks(false);
        QObject::connect(view_.get(), &QTextBrowser::anchorClicked, view_.get(), [this](const QUrl& link) {
            const QUrl target = link.isRelative() ? view_->source().resolved(link) : link;
            if (canShow(target))
                load(target);
            else if (onOutsideLink)
                onOutsideLink(target);
        });
        QObject::connect(view_.get(), &QTextBrowser::highlighted, view_.get(), [this](const QUrl& link) {
            if (onStatusText)
                onStatusText(link.toString());
        });
        view_->linkFocused = [this](const QString& href) {
            if (onStatusText)
                onStatusText(href);
        };
    }

    QWidget* widget() override { return view_.get(); }
    bool canShow(const QUrl& url) const override { return url.isLocalFile() || url.scheme() == QLatin1String("qrc"); }

    void load(const QUrl& url) override
    {
        view_->setSource(url);
        if (onTitleChanged)
            onTitleChanged(title());
        if (onLoadFinished)
            onLoadFinished(!url.isLocalFile() || QFileInfo(url.toLocalFile()).isReadable());
    }

    QUrl url() const override { return view_->source(); }
    QString title() const override { return view_->documentTitle(); }
    void plainText(std::function<void(const QString&)> done) const override { done(view_->toPlainText()); }

private:
    // Deleted with the view, before the parent goes: the window holding the
    // view keeps it as a member.
    std::unique_ptr<LinkBrowser> view_;
};

}  // namespace

PageEngine TextPageEngine()
{
    return {QStringLiteral("QTextBrowser"), TextPagesInDesktop,
            [](QWidget* parent) -> std::unique_ptr<PageView> { return std::make_unique<TextPageView>(parent); }};
}

}  // namespace workspace
