// The window against a pyftpdlib TLS server whose certificate the trust
// store does not vouch for: the certificate box shows why, and trusting once,
// always or cancelling does what it says; a trusted certificate that changed
// is refused with both fingerprints.
#include "ShellFixture.h"

#include "skins/widgets/BoxBody.h"

#include <QProcess>

namespace {

struct WindowCertificateCase {
    const char* what;
    QStringList makeOptions;
    bool caKnown;        // the test CA is in the trust store (SSL_CERT_FILE)
    const char* button;  // the box's answer
    bool connects;
    const char* reason;
};

class TlsWindow : public ShellFixture, public ::testing::WithParamInterface<WindowCertificateCase> {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        served = scratch.file("served");
        certs = scratch.file("certs");
        fs::create_directories(served);
        kivtest::writeFile(served + "/readme.txt", "hello\n");
    }
    void TearDown() override
    {
        qunsetenv("SSL_CERT_FILE");
        ShellFixture::TearDown();
    }
    std::string makeCertificate(const QStringList& options)
    {
        QProcess p;
        p.start(QStringLiteral("/usr/bin/python3"),
                QStringList{QString::fromStdString(kivtest::testsPath("servers/make_cert.py")), "--out",
                            QString::fromStdString(certs)} +
                    options);
        p.waitForFinished(30000);
        return p.readAllStandardOutput().trimmed().toStdString();
    }
    void startServer()
    {
        server = kivtest::startPyFtpd(served, {"--tls-cert", QString::fromStdString(certs + "/cert.pem"), "--tls-key",
                                               QString::fromStdString(certs + "/key.pem")});
        ASSERT_TRUE(server && server->started());
    }
    // The box's text when it was shown, and the answer given by clicking.
    void answerCertificateBox(const char* button)
    {
        skins::SkinnedDialog::setNextAnswerHook([this, button](skins::SkinnedDialog& box) {
            boxName = box.objectName().toStdString();
            if (auto* text = box.findChild<skins::WrappedText*>("messageText"))
                boxText = text->text().toStdString();
            auto* b = box.findChild<QWidget*>(button);
            ASSERT_NE(b, nullptr) << button;
            QTest::mouseClick(b, Qt::LeftButton, {}, b->rect().center());
        });
    }
    engine::Session& s() { return shell->session(); }
    bool idle() { return s().g_Status == engine::gsIdle && s().g_StepQueue.empty(); }
    bool logHas(const std::string& text)
    {
        shell->window().logList().flushNow();
        auto& m = shell->window().logList().logModel();
        for (int i = 0; i < m.rowCount(); ++i)
            if (m.line(i).find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string url() const { return "ftp://127.0.0.1:" + std::to_string(server->port()) + "/"; }

    std::string served, certs, boxName, boxText;
    std::unique_ptr<kivtest::ServerProcess> server;
};

TEST_P(TlsWindow, CertificateBoxDecides)
{
    const WindowCertificateCase c = GetParam();
    const std::string fingerprint = makeCertificate(c.makeOptions);
    ASSERT_EQ(fingerprint.rfind("SHA256:", 0), 0u);
    if (c.caKnown)
        qputenv("SSL_CERT_FILE", QByteArray::fromStdString(certs + "/ca.pem"));
    startServer();
    answerCertificateBox(c.button);
    ASSERT_TRUE(start({QString::fromStdString(url())}));
    ASSERT_TRUE(kivtest::waitUntil([&] { return !boxName.empty() && idle(); }, 20000)) << c.what;
    EXPECT_EQ(boxName, "certificateBox");
    EXPECT_NE(boxText.find(c.reason), std::string::npos) << boxText;
    EXPECT_NE(boxText.find(fingerprint), std::string::npos) << boxText;
    EXPECT_NE(boxText.find("KivFTP tests"), std::string::npos) << "subject and issuer: " << boxText;
    EXPECT_EQ(s().g_Connected, c.connects) << c.what;
    EXPECT_EQ(logHas("Encrypted connection: TLSv1.3"), c.connects);
    if (!c.connects)
        EXPECT_FALSE(logHas("USER")) << "nothing in plain after a refused certificate";
    const bool stored = fs::exists(app + "/tls-certificates.txt") &&
                        kivtest::readFile(app + "/tls-certificates.txt").find(fingerprint) != std::string::npos;
    EXPECT_EQ(stored, std::string(c.button) == "trustAlwaysButton");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TlsWindow,
    ::testing::Values(
        WindowCertificateCase{"unknown", {}, false, "trustOnceButton", true, "unable to get local issuer"},
        WindowCertificateCase{"other_name", {"--name", "other.example"}, true, "cancelButton", false, "mismatch"},
        WindowCertificateCase{"expired", {"--expired"}, true, "trustAlwaysButton", true, "certificate has expired"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(TlsWindow, ChangedCertificateIsRefusedWithBothFingerprints)
{
    const std::string fingerprint = makeCertificate({});
    startServer();
    const std::string trusted = "SHA256:" + std::string(64, 'e');
    kivtest::writeFile(app + "/tls-certificates.txt",
                       "127.0.0.1\t" + std::to_string(server->port()) + "\t" + trusted + "\n");
    bool asked = false;
    answerNextBoxWith("okButton", nullptr, &asked);
    ASSERT_TRUE(start({QString::fromStdString(url())}));
    ASSERT_TRUE(kivtest::waitUntil([&] { return asked && idle(); }, 20000));
    EXPECT_FALSE(s().g_Connected);
    EXPECT_TRUE(logHas("CHANGED"));
    EXPECT_TRUE(logHas(trusted));
    EXPECT_TRUE(logHas(fingerprint));
    EXPECT_FALSE(logHas("USER"));
}

}  // namespace
