#include "workspace/ViewerWindow.h"

#include "platform/CodePage.h"
#include "skins/widgets/SkinTheme.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace workspace {
namespace {
constexpr int TextViewer = 1005;
}

ViewerWindow::ViewerWindow(skins::SkinTheme& theme, QWidget* parent) : SkinnedWindow(8, theme, parent)
{
    setObjectName(QStringLiteral("viewerWindow"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    edit_ = new QPlainTextEdit(body());
    edit_->setObjectName(QStringLiteral("Edit"));
    edit_->setReadOnly(true);
    edit_->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(edit_);
    resize(640, 480);
    applySkin();
}

void ViewerWindow::applySkin()
{
    SkinnedWindow::applySkin();
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::Text, Qt::black);
    edit_->setPalette(pal);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    edit_->setFont(font);
}

void ViewerWindow::ShowFileInViewer(const std::string& path)
{
    setCaption(theme().text(TextViewer));
    SetHint(barField(), QString(), false);
    show();
    raise();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        if (message) {
            engine::DialogStrings d;
            d.message = "Cannot open\n\r" + path;
            d.caption = "KivFTP 1.0";
            message(d);
        }
        return;
    }
    const QByteArray bytes = file.read(MaxBytes);
    edit_->setPlainText(platform::decodeFileName(bytes.toStdString()));
    setCaption(theme().text(TextViewer) + QStringLiteral(" [") + platform::decodeFileName(path) + QStringLiteral("]"));
}

}  // namespace workspace
