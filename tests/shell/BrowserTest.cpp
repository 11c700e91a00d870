// The browser window of web-link bookmarks in the running program, with the
// page engine this build was configured with: local pages by address and by
// path, a page served over loopback HTTP, the caption following the page's
// title, the status field following the link under the pointer, links the
// engine cannot follow offered to the desktop, and the about box naming the
// engine.
#include "ProgramFixture.h"
#include "ServerProcess.h"

#include "skins/widgets/BoxBody.h"
#include "workspace/BrowserWindow.h"
#include "workspace/MainWindow.h"
#include "workspace/PageEngine.h"
#include "workspace/WindowUi.h"
#include "workspace/WorkspaceWindows.h"

#include <QAction>
#include <QTest>

#include <unistd.h>

namespace {

#ifdef KIV_HAVE_WEBENGINE
constexpr bool WebEngineBuild = true;
#else
constexpr bool WebEngineBuild = false;
#endif

// A web engine starts its own processes on the first page; give it time on a
// busy machine.
constexpr int PageTimeoutMs = 60000;

class BrowserFixture : public kivtest::ProgramFixture {
protected:
    void SetUp() override
    {
        ProgramFixture::SetUp();
        pages = workspace::BuildPageEngine();
        pagesDir = scratch.file("pages");
        std::filesystem::create_directories(pagesDir);
        ASSERT_TRUE(start());
        shell->ui().openWithDesktop = [this](const std::string& url) {
            desktop.push_back(url);
            return true;
        };
        QObject::connect(&browser(), &workspace::BrowserWindow::pageLoaded, [this](bool ok) {
            loads.push_back(ok);
        });
    }

    workspace::BrowserWindow& browser() { return shell->windows().browser(); }

    // Opens `address` and waits for the page to finish loading.
    ::testing::AssertionResult openAndWait(const std::string& address)
    {
        const size_t before = loads.size();
        shell->windows().OpenBrowser(address);
        if (!kivtest::waitUntil([&] { return loads.size() > before; }, PageTimeoutMs))
            return ::testing::AssertionFailure() << address << " never finished loading";
        if (!loads.back())
            return ::testing::AssertionFailure() << address << " failed to load";
        return ::testing::AssertionSuccess();
    }

    QString pageText()
    {
        QString text;
        bool answered = false;
        browser().page()->plainText([&](const QString& t) {
            text = t;
            answered = true;
        });
        kivtest::waitUntil([&] { return answered; }, PageTimeoutMs);
        return text;
    }

    bool waitForCaption(const QString& caption)
    {
        return kivtest::waitUntil([&] { return browser().caption() == caption; }, PageTimeoutMs);
    }

    std::string pagesDir;
    std::vector<bool> loads;
    std::vector<std::string> desktop;
};

TEST_F(BrowserFixture, ShowsLocalPagesByAddressAndByPath)
{
    const std::string page = pagesDir + "/local.html";
    kivtest::writeFile(page, "<html><head><title>Local page</title></head><body><p>Hello from disk</p></body></html>");
    for (const std::string& address : {"file://" + page, page}) {
        SCOPED_TRACE(address);
        ASSERT_TRUE(openAndWait(address));
        EXPECT_TRUE(browser().isVisible());
        EXPECT_TRUE(waitForCaption("Web browser [Local page]")) << browser().caption().toStdString();
        EXPECT_TRUE(pageText().contains("Hello from disk")) << pageText().toStdString();
        EXPECT_EQ(browser().page()->url(), QUrl::fromLocalFile(QString::fromStdString(page)));
        browser().hide();
    }
    EXPECT_TRUE(desktop.empty());
}

// The engine that can fetch web pages shows them; the one that cannot asks
// before handing the address to the desktop, and never touches the server.
TEST_F(BrowserFixture, ShowsALoopbackWebPageOrOffersItToTheDesktop)
{
    kivtest::writeFile(pagesDir + "/served.html",
                       "<html><head><title>Served page</title></head><body><p>Sent over HTTP</p></body></html>");
    auto server = kivtest::startHttpServer(pagesDir);
    ASSERT_TRUE(server && server->started());
    const std::string url = "http://127.0.0.1:" + std::to_string(server->port()) + "/served.html";

    if (WebEngineBuild) {
        ASSERT_TRUE(openAndWait(url));
        EXPECT_TRUE(waitForCaption("Web browser [Served page]")) << browser().caption().toStdString();
        EXPECT_TRUE(pageText().contains("Sent over HTTP")) << pageText().toStdString();
        EXPECT_NE(server->output().find("GET /served.html"), std::string::npos) << server->output();
        EXPECT_TRUE(desktop.empty());
        return;
    }
    bool asked = false;
    answerNextBoxWith("noButton", nullptr, &asked);
    shell->windows().OpenBrowser(url);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(desktop.empty());
    answerNextBoxWith("yesButton");
    shell->windows().OpenBrowser(url);
    ASSERT_EQ(desktop.size(), 1u);
    EXPECT_EQ(desktop[0], url);
    EXPECT_FALSE(browser().isVisible());
    kivtest::pumpEvents(200);
    EXPECT_EQ(server->output().find("GET "), std::string::npos) << server->output();
}

// A page that renames itself after loading: the caption follows every title
// the page reports, not only the first.
TEST_F(BrowserFixture, CaptionFollowsTheTitleThePageSetsItself)
{
    if (!WebEngineBuild)
        GTEST_SKIP() << "the QTextBrowser view runs no scripts";
    kivtest::writeFile(pagesDir + "/retitle.html",
                       "<html><head><title>First title</title></head><body><p>Renaming</p>"
                       "<script>setTimeout(function () { document.title = 'Second title'; }, 300);</script>"
                       "</body></html>");
    ASSERT_TRUE(openAndWait(pagesDir + "/retitle.html"));
    EXPECT_TRUE(waitForCaption("Web browser [Second title]")) << browser().caption().toStdString();
}

// Links are followed in the same window, also one that asks for a window of
// its own, and the caption follows each page.
TEST_F(BrowserFixture, FollowsLinksInTheWindowAndCaptionsEachPage)
{
    kivtest::writeFile(pagesDir + "/first.html", "<html><head><title>First page</title></head><body>"
                                                 "<p><a href=\"second.html\" target=\"_blank\">On</a></p></body></html>");
    kivtest::writeFile(pagesDir + "/second.html",
                       "<html><head><title>Second page</title></head><body><p>Arrived</p></body></html>");
    ASSERT_TRUE(openAndWait(pagesDir + "/first.html"));
    EXPECT_TRUE(waitForCaption("Web browser [First page]")) << browser().caption().toStdString();
    QWidget* view = browser().page()->widget();
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    browser().activateWindow();
    input->setFocus();
    QTest::keyClick(input, Qt::Key_Tab);
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_TRUE(waitForCaption("Web browser [Second page]")) << browser().caption().toStdString();
    EXPECT_EQ(browser().page()->url(), QUrl::fromLocalFile(QString::fromStdString(pagesDir + "/second.html")));
    EXPECT_TRUE(pageText().contains("Arrived")) << pageText().toStdString();
    EXPECT_TRUE(desktop.empty());
}

// Keyboard focus on a link names it in the status field; the links lead to
// mail addresses, which no page engine shows, so following one asks before
// the desktop gets it.
TEST_F(BrowserFixture, LinksThePageCannotShowAreOfferedToTheDesktop)
{
    const std::string page = pagesDir + "/mail.html";
    kivtest::writeFile(page, "<html><head><title>Contact</title></head><body>"
                             "<p><a href=\"mailto:someone@example.org\">Write to us</a> or "
                             "<a href=\"mailto:other@example.org\">to the others</a></p></body></html>");
    ASSERT_TRUE(openAndWait(page));
    QWidget* view = browser().page()->widget();
    QWidget* input = view->focusProxy() ? view->focusProxy() : view;
    const auto status = [&] { return browser().hint(browser().barField()); };
    // Tabs through the page's links until `href` has the focus. After an
    // activated link one engine starts again from the top, the other goes
    // on from the link; either way the status field names the link reached.
    const auto focusLink = [&](const QString& href) {
        browser().activateWindow();
        input->setFocus();
        for (int tab = 0; tab < 3; ++tab) {
            const QString before = status();
            QTest::keyClick(input, Qt::Key_Tab);
            kivtest::waitUntil([&] { return status() != before; }, 3000);
            if (status() == href)
                return true;
        }
        return false;
    };
    EXPECT_EQ(status(), "");

    ASSERT_TRUE(focusLink("mailto:someone@example.org")) << status().toStdString();
    bool asked = false;
    answerNextBoxWith("noButton", nullptr, &asked);
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(kivtest::waitUntil([&] { return asked; }, PageTimeoutMs));
    EXPECT_TRUE(desktop.empty());

    ASSERT_TRUE(focusLink("mailto:other@example.org")) << status().toStdString();
    answerNextBoxWith("yesButton");
    QTest::keyClick(input, Qt::Key_Return);
    ASSERT_TRUE(kivtest::waitUntil([&] { return !desktop.empty(); }, PageTimeoutMs));
    EXPECT_EQ(desktop, std::vector<std::string>{"mailto:other@example.org"});
    // Still the page with the link, and no load reported for the refused one.
    EXPECT_EQ(browser().caption(), "Web browser [Contact]");
    kivtest::pumpEvents(300);
    EXPECT_EQ(loads, std::vector<bool>{true});
}

// Run as root with the sandbox on, Chromium would end the program on the
// first page; the build's engine then is the view that needs no Chromium.
TEST(BrowserEngine, AsRootWithTheSandboxOnPagesStayOutOfChromium)
{
    if (!WebEngineBuild || ::geteuid() != 0)
        GTEST_SKIP() << "only a web engine build run as root has the choice";
    ASSERT_TRUE(qEnvironmentVariableIsSet("QTWEBENGINE_DISABLE_SANDBOX")) << "the tests run with the sandbox off";
    const QByteArray saved = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
    qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
    const workspace::PageEngine asRoot = workspace::BuildPageEngine();
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", saved);
    EXPECT_TRUE(asRoot.name.startsWith("QTextBrowser")) << asRoot.name.toStdString();
    EXPECT_EQ(asRoot.note, workspace::TextNoChromiumAsRoot);  // the about box says why
    QWidget parent;
    EXPECT_FALSE(asRoot.make(&parent)->canShow(QUrl("http://127.0.0.1/")));
    // With the sandbox switched off, as this test runs, the web engine it is.
    EXPECT_TRUE(workspace::BuildPageEngine().name.startsWith("QtWebEngine "));
}

TEST_F(BrowserFixture, AboutBoxNamesThePageEngineOfThisBuild)
{
    QString about;
    skins::SkinnedDialog::setNextAnswerHook([&](skins::SkinnedDialog& box) {
        about = box.findChild<skins::WrappedText*>("messageText")->text();
        box.done(0);
    });
    shell->window().action("mnu_About")->trigger();
    ASSERT_FALSE(about.isEmpty());
    const QString engine = WebEngineBuild ? "Web pages: QtWebEngine " : "Web pages: QTextBrowser";
    EXPECT_TRUE(about.contains(engine)) << about.toStdString();
}

}  // namespace

// A page from the disk may be any downloaded file: it is shown, its own
// scripts run, but it reaches no other local file and nothing on the
// network. A web page keeps its scripts and loads its resources.
TEST_F(BrowserFixture, LocalPagesReachNothingBeyondThemselvesWebPagesKeepTheirScripts)
{
    if (!WebEngineBuild)
        GTEST_SKIP() << "the QTextBrowser view loads nothing a page refers to";
    kivtest::writeFile(pagesDir + "/pic.png", "not really a picture");
    kivtest::writeFile(pagesDir + "/other.js", "document.title = 'other file read';");
    kivtest::writeFile(pagesDir + "/served.html", "<html><head><title>Served</title></head><body>"
                                                  "<img src=\"/pic.png\"><script>document.title = 'web script ran';"
                                                  "</script></body></html>");
    auto server = kivtest::startHttpServer(pagesDir);
    ASSERT_TRUE(server && server->started());
    const std::string web = "http://127.0.0.1:" + std::to_string(server->port());
    kivtest::writeFile(pagesDir + "/downloaded.html",
                       "<html><head><title>Downloaded</title><script src=\"other.js\"></script>"
                       "<script src=\"" + web + "/remote.js\"></script></head><body>"
                       "<img src=\"" + web + "/tracker.png\"><iframe src=\"file:///etc/hostname\"></iframe>"
                       "<script>setTimeout(function () { if (document.title == 'Downloaded') {"
                       " document.title = 'only itself'; } }, 500);"
                       "fetch('file:///etc/hostname').then(function () { document.title = 'file fetched'; });"
                       "</script></body></html>");
    ASSERT_TRUE(openAndWait(pagesDir + "/downloaded.html"));
    EXPECT_TRUE(waitForCaption("Web browser [only itself]")) << browser().caption().toStdString();
    kivtest::pumpEvents(500);
    EXPECT_EQ(browser().caption().toStdString(), "Web browser [only itself]");
    EXPECT_EQ(server->output().find("GET /"), std::string::npos) << server->output();

    ASSERT_TRUE(openAndWait(web + "/served.html"));
    EXPECT_TRUE(waitForCaption("Web browser [web script ran]")) << browser().caption().toStdString();
    EXPECT_TRUE(kivtest::waitUntil([&] { return server->output().find("GET /pic.png") != std::string::npos; }, 10000))
        << server->output();
}
