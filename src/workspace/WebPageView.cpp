// Pages in QtWebEngine: local files and web addresses alike, with links
// followed inside the window. Addresses the engine has no use for (mail,
// ftp and other schemes) go back to the window, which offers them to the
// desktop.
#include "workspace/PageEngine.h"

#include <QWebEngineLoadingInfo>
#include <QWebEngineNavigationRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>
#include <QCoreApplication>
#include <QtWebEngineCore/qtwebenginecoreversion.h>

#include <unistd.h>

namespace workspace {
namespace {

// A page from the disk may be a file downloaded from anywhere: it is shown,
// but whatever it asks for beyond itself (another file of the disk, anything
// from the network) is refused, so that it can neither read the user's files
// nor send anything out. Web pages load as usual.
class LocalPageGuard : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        if (info.firstPartyUrl().isLocalFile() && info.resourceType() != QWebEngineUrlRequestInfo::ResourceTypeMainFrame)
            info.block(true);
    }
};

class WebPageView : public PageView {
public:
    explicit WebPageView(QWidget* parent) : view_(std::make_unique<QWebEngineView>(parent))
    {
        view_->setObjectName(QStringLiteral("WebBrowser"));
        QWebEnginePage* page = view_->page();
        guard_ = new LocalPageGuard(view_.get());
        page->setUrlRequestInterceptor(guard_);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
        page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
        QObject::connect(page, &QWebEnginePage::titleChanged, view_.get(), [this](const QString& title) {
            if (onTitleChanged)
                onTitleChanged(title);
        });
        QObject::connect(page, &QWebEnginePage::linkHovered, view_.get(), [this](const QString& link) {
            if (onStatusText)
                onStatusText(link);
        });
        // A link refused below still ends in a failed load of its address;
        // the page shown has not changed, so that one is not reported.
        QObject::connect(page, &QWebEnginePage::loadingChanged, view_.get(), [this](const QWebEngineLoadingInfo& info) {
            if (info.status() == QWebEngineLoadingInfo::LoadStartedStatus || !canShow(info.url()))
                return;
            if (onLoadFinished)
                onLoadFinished(info.status() == QWebEngineLoadingInfo::LoadSucceededStatus);
        });
        // The engine asks here before it follows a link or hands an address
        // it cannot show to the desktop; refused, it does neither, and the
        // window asks the user instead. The question waits until the engine
        // is out of this call: it runs an event loop of its own.
        QObject::connect(page, &QWebEnginePage::navigationRequested, view_.get(),
                         [this](QWebEngineNavigationRequest& request) {
                             if (LeavesLocalPageUnasked(request)) {
                                 request.reject();  // a local page's script or redirect, not the user
                                 return;
                             }
                             if (canShow(request.url())) {
                                 request.accept();
                                 return;
                             }
                             request.reject();
                             QMetaObject::invokeMethod(
                                 view_.get(),
                                 [this, url = request.url()] {
                                     if (onOutsideLink)
                                         onOutsideLink(url);
                                 },
                                 Qt::QueuedConnection);
                         });
        // One window: a link that asks for a new one opens here.
        QObject::connect(page, &QWebEnginePage::newWindowRequested, view_.get(),
                         [this](QWebEngineNewWindowRequest& request) { load(request.requestedUrl()); });
    }

    QWidget* widget() override { return view_.get(); }

    bool canShow(const QUrl& url) const override
    {
        static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("file"),
                                         QStringLiteral("qrc"),  QStringLiteral("data"),  QStringLiteral("about")};
        return schemes.contains(url.scheme(), Qt::CaseInsensitive);
    }

    void load(const QUrl& url) override { view_->load(url); }
    QUrl url() const override { return view_->url(); }
    QString title() const override { return view_->title(); }
    void plainText(std::function<void(const QString&)> done) const override
    {
        view_->page()->toPlainText([done = std::move(done)](const QString& text) { done(text); });
    }

private:
    bool LeavesLocalPageUnasked(const QWebEngineNavigationRequest& request) const
    {
        return view_->url().isLocalFile() && !request.url().isLocalFile() &&
               request.navigationType() != QWebEngineNavigationRequest::LinkClickedNavigation &&
               request.navigationType() != QWebEngineNavigationRequest::TypedNavigation;
    }

    // Deleted with the view, before the parent goes: the window holding the
    // view keeps it as a member.
    std::unique_ptr<QWebEngineView> view_;
    LocalPageGuard* guard_ = nullptr;  // owned by the view
};

// Chromium ends the whole process, unsaved sites and settings with it, when
// it is started as root inside its sandbox. The program never switches the
// sandbox off itself; whoever runs it as root can (QTWEBENGINE_DISABLE_SANDBOX
// or --no-sandbox), and otherwise gets the view that needs no Chromium.
bool ChromiumRefusesToStart()
{
    if (::geteuid() != 0 || qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX"))
        return false;
    const QString noSandbox = QStringLiteral("--no-sandbox");
    return !QString::fromLocal8Bit(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS")).split(QLatin1Char(' ')).contains(noSandbox) &&
           !QCoreApplication::arguments().contains(noSandbox);
}

}  // namespace

PageEngine BuildPageEngine()
{
    if (ChromiumRefusesToStart()) {
        PageEngine text = TextPageEngine();
        text.note = TextNoChromiumAsRoot;
        return text;
    }
    return {QStringLiteral("QtWebEngine " QTWEBENGINECORE_VERSION_STR " (Chromium ") +
                QLatin1String(qWebEngineChromiumVersion()) + QLatin1Char(')'),
            0, [](QWidget* parent) -> std::unique_ptr<PageView> { return std::make_unique<WebPageView>(parent); }};
}

}  // namespace workspace
