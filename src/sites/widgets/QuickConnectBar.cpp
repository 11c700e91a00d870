/*
 * Shows a two-row bar of host, user, password, port and folder fields with Connect and Cancel
 * buttons, and hands every outside action to the QuickConnectHooks it was given. ShowQuickConnect
 * fills the fields through the load hook and asks setShown to put the bar in. ConnectClicked
 * checks the port, packs the fields into engine::QuickConnectFields, hides the bar and calls the
 * connect hook. Label texts, fonts, colours and the background all come from the shared SkinTheme,
 * and they are applied again whenever the theme signals a change.
 */
#include "sites/widgets/QuickConnectBar.h"

#include "engine/EngineUi.h"
#include "sites/SiteTree.h"
#include "sites/widgets/SiteManager.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/ChromeGeometry.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QPainter>

namespace sites {
namespace {

constexpr int TextHost = 404;
constexpr int TextUser = 502;
constexpr int TextPassword = 503;
constexpr int TextPort = 505;
constexpr int TextDir = 405;
constexpr int TextConnect = 511;
constexpr int TextCancel = 557;
constexpr int TextTitle = 1;

}  // namespace

QuickConnectBar::QuickConnectBar(skins::SkinTheme& theme, QuickConnectHooks hooks, QWidget* parent)
    : QWidget(parent), theme_(theme), hooks_(std::move(hooks))
{
    setObjectName("quickConnectBar");
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(10, 5, 10, 5);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);

    // Each label is stored with its text number so that retranslate can set its text again after
    // the theme changes.
    auto label = [this](int textNumber) {
        auto* l = new QLabel(this);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        labels_.append({l, textNumber});
        return l;
    };
    // Each field goes into edits_ so that applySkin can set its font and the constructor can wire
    // its Return key.
    auto edit = [this](const char* name, int maxLength) {
        auto* e = new QLineEdit(this);
        e->setObjectName(name);
        e->setMaxLength(maxLength);
        edits_.append(e);
        return e;
    };
    host_ = edit("edit_host", 255);
    user_ = edit("edit_user", 255);
    password_ = edit("edit_password", 255);
    password_->setEchoMode(QLineEdit::Password);
    port_ = edit("edit_port", 5);
    port_->setFixedWidth(60);
    // Digits only; the range is checked on Connect, with a message.
    port_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), port_));
    dir_ = edit("edit_dir", 255);

    // Row 0 holds host, user and password in columns 0 to 5. Row 1 holds the port, and the folder
    // field spans columns 3 to 5. The buttons take column 6 of both rows.
    grid->addWidget(label(TextHost), 0, 0);
    grid->addWidget(host_, 0, 1);
    grid->addWidget(label(TextUser), 0, 2);
    grid->addWidget(user_, 0, 3);
    grid->addWidget(label(TextPassword), 0, 4);
    grid->addWidget(password_, 0, 5);
    grid->addWidget(label(TextPort), 1, 0);
    grid->addWidget(port_, 1, 1, Qt::AlignLeft);
    grid->addWidget(label(TextDir), 1, 2);
    grid->addWidget(dir_, 1, 3, 1, 3);
    // Extra width is shared 3:2:2 among the host, the user/folder column and the password.
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    grid->setColumnStretch(5, 2);

    connect_ = new skins::TMyBtn(this);
    connect_->setObjectName("btnConnect1");
    cancel_ = new skins::TMyBtn(this);
    cancel_->setObjectName("btnCancel1");
    grid->addWidget(connect_, 0, 6);
    grid->addWidget(cancel_, 1, 6);
    connect(connect_, &skins::TMyBtn::clicked, this, &QuickConnectBar::ConnectClicked);
    connect(cancel_, &skins::TMyBtn::clicked, this, &QuickConnectBar::CancelClicked);
    // Pressing Return in any of the five fields works the same as clicking Connect.
    for (QLineEdit* e : edits_)
        connect(e, &QLineEdit::returnPressed, this, &QuickConnectBar::ConnectClicked);

    retranslate();
    connect(&theme_, &skins::SkinTheme::changed, this, [this] {
        retranslate();
    });
}

// The labels get a " :" suffix. applySkin runs afterwards because the button captions are theme
// texts too.
void QuickConnectBar::retranslate()
{
    for (auto& [l, number] : labels_)
        l->setText(theme_.text(number) + QStringLiteral(" :"));
    applySkin();
}

void QuickConnectBar::applySkin()
{
    const skins::SkinValues& v = theme_.values();
    const QFont font = theme_.font(v.menu.font, skins::SkinTheme::FontUnit::Pixels);
    for (auto& [l, number] : labels_) {
        l->setFont(font);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, skins::SkinTheme::color(v.menu.color));
        l->setPalette(pal);
    }
    for (QLineEdit* e : edits_)
        e->setFont(font);
    skins::StyleBoxButton(*connect_, theme_, true, theme_.text(TextConnect));
    skins::StyleBoxButton(*cancel_, theme_, false, theme_.text(TextCancel));
    // updateGeometry makes the parent layout ask sizeHint again, which depends on the skin's
    // toolbar height.
    updateGeometry();
    update();
}

QSize QuickConnectBar::sizeHint() const
{
    // The bar is at least 30 pixels high, at least the toolbar's height, and never shorter than
    // its own layout. For example, a toolbar of 24 with a layout needing 58 gives 58.
    const int tool = std::max(30, theme_.values().toolBar.height);
    return QSize(QWidget::sizeHint().width(), std::max(tool, layout()->minimumSize().height()));
}

void QuickConnectBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const skins::ToolBarValues& t = theme_.values().toolBar;
    QImage background = theme_.bitmap(t.quickBackground);
    // With no background picture in the skin, the bar is filled with the dialogs' text background
    // colour.
    if (background.isNull()) {
        p.fillRect(rect(), skins::SkinTheme::color(theme_.values().dialogs.textBackground));
        return;
    }
    // A background drawn for a lower bar is stretched to the bar's height.
    if (background.height() != height())
        background = background.scaled(background.width(), height(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // Only the height is rescaled. The width is left to PaintThreeSlice, which spreads the picture
    // over rect() using the skin's slice values.
    skins::PaintThreeSlice(p, background, t.quickBackgroundSlices, rect());
}

void QuickConnectBar::ShowQuickConnect()
{
    // Without a load hook the fields keep whatever they last held.
    if (hooks_.load) {
        const engine::QuickConnectFields f = hooks_.load();
        host_->setText(theme_.decode(f.host));
        user_->setText(theme_.decode(f.user));
        password_->setText(theme_.decode(f.password));
        port_->setText(QString::number(f.port));
        dir_->setText(theme_.decode(f.dir));
    }
    if (hooks_.setShown)
        hooks_.setShown(true);
    // Selecting all of the host text lets the first keystroke replace it.
    host_->setFocus();
    host_->selectAll();
}

void QuickConnectBar::ConnectClicked()
{
    // Surrounding spaces are trimmed before parsing, so " 21 " counts as 21.
    const auto port = ParsePort(port_->text().trimmed().toStdString());
    if (!port) {
        if (hooks_.message) {
            engine::DialogStrings d;
            d.caption = theme_.encode(theme_.text(TextTitle));
            // The message quotes the port text exactly as typed, untrimmed, after the theme's
            // bad-port text.
            d.message = theme_.encode(theme_.text(TextBadPort)) + " \"" + theme_.encode(port_->text()) + "\"";
            hooks_.message(d);
        }
        // A refused port leaves the bar shown and nothing is passed on. The port text is selected
        // so it can be retyped at once.
        port_->setFocus();
        port_->selectAll();
        return;
    }
    engine::QuickConnectFields f;
    // Only the host is trimmed. User, password and folder are sent exactly as typed.
    f.host = theme_.encode(host_->text().trimmed());
    f.user = theme_.encode(user_->text());
    f.password = theme_.encode(password_->text());
    f.port = *port;
    f.dir = theme_.encode(dir_->text());
    // The bar is hidden before the connect hook runs.
    if (hooks_.setShown)
        hooks_.setShown(false);
    if (hooks_.connect)
        hooks_.connect(f);
}

void QuickConnectBar::CancelClicked()
{
    if (hooks_.setShown)
        hooks_.setShown(false);
}

void QuickConnectBar::keyPressEvent(QKeyEvent* event)
{
    // Escape anywhere that reaches the bar works like Cancel. All other keys go to QWidget's
    // default handling.
    if (event->key() == Qt::Key_Escape) {
        CancelClicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

}  // namespace sites
