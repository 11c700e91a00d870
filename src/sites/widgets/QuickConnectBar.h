#pragma once
// The quick-connect bar: host, user, password, port and folder typed in a bar
// that stands in for the toolbar until Connect or Cancel.
#include "engine/FtpUrl.h"

#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;

namespace engine {
struct DialogStrings;
}
namespace skins {
class SkinTheme;
class TMyBtn;
}

namespace sites {

struct QuickConnectHooks {
    std::function<engine::QuickConnectFields()> load;            // the current connection
    std::function<void(const engine::QuickConnectFields&)> connect;
    std::function<void(bool shown)> setShown;                    // bar in, toolbar out, or back
    std::function<void(const engine::DialogStrings&)> message;
};

class QuickConnectBar : public QWidget {
    Q_OBJECT
public:
    QuickConnectBar(skins::SkinTheme& theme, QuickConnectHooks hooks, QWidget* parent = nullptr);

    // Fills the fields from the current connection, shows the bar in place of
    // the toolbar and puts the focus on the host.
    void ShowQuickConnect();
    // Writes the fields back and connects; a port that cannot exist is refused
    // with a message and nothing is stored.
    void ConnectClicked();
    void CancelClicked();

    QLineEdit& hostEdit() const { return *host_; }
    QLineEdit& userEdit() const { return *user_; }
    QLineEdit& passwordEdit() const { return *password_; }
    QLineEdit& portEdit() const { return *port_; }
    QLineEdit& dirEdit() const { return *dir_; }

    QSize sizeHint() const override;
    void applySkin();
    void retranslate();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLineEdit* addField(const char* name, int textNumber, int width);
    void relayout();

    skins::SkinTheme& theme_;
    QuickConnectHooks hooks_;
    QList<QPair<QLabel*, int>> labels_;
    QList<QLineEdit*> edits_;
    QLineEdit* host_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* port_ = nullptr;
    QLineEdit* dir_ = nullptr;
    skins::TMyBtn* connect_ = nullptr;
    skins::TMyBtn* cancel_ = nullptr;
};

}  // namespace sites
