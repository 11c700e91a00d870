/*
 * Holds one read-only, non-wrapping text box in the skinned window. ShowFileInViewer shows the
 * window, reads at most MaxBytes of the file into the box, then puts the shown name into the
 * caption. applySkin runs the base skin first, then sets its own colours and font and rebuilds the
 * caption, so a theme or language change also renews the caption text.
 */
#include "workspace/ViewerWindow.h"

#include "platform/CodePage.h"
#include "skins/widgets/SkinTheme.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QKeyEvent>
#include <QShortcut>
#include <QVBoxLayout>

namespace workspace {
namespace {
// The text number passed to theme().text for the caption.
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
    // Escape closes the viewer, wherever the keyboard is in it.
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this, nullptr, nullptr, Qt::WindowShortcut);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
    applySkin();
}

void ViewerWindow::applySkin()
{
    SkinnedWindow::applySkin();
    // This runs after the base applySkin, so these fixed colours and this font are what the box
    // ends up with.
    QPalette pal = edit_->palette();
    pal.setColor(QPalette::Base, QColor(0xC0, 0xC0, 0xC0));
    pal.setColor(QPalette::Text, Qt::black);
    edit_->setPalette(pal);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(13);
    edit_->setFont(font);
    // A language switch comes through here too.
    showCaption();
}

void ViewerWindow::showCaption()
{
    // With a name, the caption reads as the viewer text followed by " [notes.txt]"; with no name,
    // it is the viewer text alone.
    setCaption(shownName_.isEmpty() ? theme().text(TextViewer)
                                    : theme().text(TextViewer) + QStringLiteral(" [") + shownName_ + QStringLiteral("]"));
}

void ViewerWindow::ShowFileInViewer(const std::string& path, const std::string& shownName)
{
    // The name is cleared before the file is opened. A file that cannot be opened then leaves a
    // caption with no name, while the box keeps its previous text.
    shownName_.clear();
    showCaption();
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
    // Longer files are cut at MaxBytes; the rest is never read.
    const QByteArray bytes = file.read(MaxBytes);
    // The file's bytes go through the same decoding as file names before they are shown.
    edit_->setPlainText(platform::decodeFileName(bytes.toStdString()));
    shownName_ = platform::decodeFileName(shownName.empty() ? path : shownName);
    showCaption();
}

void ViewerWindow::keyPressEvent(QKeyEvent* event)
{
    // Only a plain Escape closes the window; Escape with any modifier goes on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    SkinnedWindow::keyPressEvent(event);
}

}  // namespace workspace
