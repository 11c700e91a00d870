/*
 * Shows the counts of folders, files and bytes for the local and remote panes, in total and for
 * the selection, in a modal skinned dialog. The constructor creates eight labels per side, lays
 * them out in a grid and keeps them in a map keyed by object name. applySkin restyles the labels
 * and the OK button, fill writes their texts from a Session, and ShowDirInfo fills, centres and
 * runs the dialog. The names in Side serve both as the grid order and as the keys that labelText
 * accepts.
 */
#include "workspace/DirInfoWindow.h"

#include "engine/Session.h"
#include "platform/CodePage.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"
#include "workspace/FolderInfo.h"
#include "workspace/PanelBackground.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace workspace {
namespace {

// Numbers passed to theme().text for the dialog's words.
enum Texts {
    TextCaption = 900, TextLocal = 901, TextRemote = 902, TextLocalPath = 903, TextRemotePath = 904,
    TextTotal = 905, TextSelection = 906, TextFolders = 907, TextFiles = 908, TextOk = 406,
};

// Label names in the order of the grid: section title, path, then the two
// rows of folders and files.
constexpr const char* Side[2][8] = {
    {"txt_LocalDir", "txt_localpath", "txt_localtotal", "txt_localtotalfolders", "txt_localtotalfiles", "txt_localsel",
     "txt_localselfolders", "txt_localselfiles"},
    {"txt_RemoteDir", "txt_remotepath", "txt_remotetotal", "txt_remotetotalfolders", "txt_remotetotalfiles",
     "txt_remotesel", "txt_remoteselfolders", "txt_remoteselfiles"},
};

}  // namespace

DirInfoWindow::DirInfoWindow(skins::SkinTheme& theme, QWidget* parent) : SkinnedDialog(9, theme, parent)
{
    setObjectName(QStringLiteral("dirInfoWindow"));
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new PanelBackground(theme, "DirInfoBackground.bmp", body());
    outer->addWidget(panel);
    auto* grid = new QGridLayout(panel);
    grid->setContentsMargins(18, 14, 18, 14);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(4);
    int row = 0;
    // Each side takes five grid rows. Title and path each span all three columns; a totals row and
    // a selection row follow, with heading, folders and files in columns 0 to 2; a 10-pixel spacer
    // ends the side. The local side uses rows 0–4, the remote side rows 5–9, and OK lands in row
    // 10.
    for (const auto& names : Side) {
        for (int k = 0; k < 8; ++k) {
            auto* l = new QLabel(panel);
            l->setObjectName(QString::fromLatin1(names[k]));
            labels_[names[k]] = l;
        }
        grid->addWidget(labels_[names[0]], row++, 0, 1, 3);
        grid->addWidget(labels_[names[1]], row++, 0, 1, 3);
        grid->addWidget(labels_[names[2]], row, 0);
        grid->addWidget(labels_[names[3]], row, 1);
        grid->addWidget(labels_[names[4]], row++, 2);
        grid->addWidget(labels_[names[5]], row, 0);
        grid->addWidget(labels_[names[6]], row, 1);
        grid->addWidget(labels_[names[7]], row++, 2);
        grid->setRowMinimumHeight(row++, 10);
    }
    ok_ = new skins::TMyBtn(panel);
    ok_->setObjectName(QStringLiteral("btnOk"));
    grid->addWidget(ok_, row, 0, 1, 3, Qt::AlignHCenter);
    connect(ok_, &skins::TMyBtn::clicked, this, [this] { done(1); });
    // Styling once here gives the labels and the button their look and the OK text before the
    // first fill.
    applySkin();
}

void DirInfoWindow::applySkin()
{
    SkinnedDialog::applySkin();
    // Every label gets the panel style, and only the two section titles, matched by name, are then
    // made bold.
    for (auto& [name, l] : labels_) {
        StyleOnPanel(*l, theme());
        if (name == "txt_LocalDir" || name == "txt_RemoteDir") {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
    }
    skins::StyleBoxButton(*ok_, theme(), true, theme().text(TextOk));
    skins::AssignMnemonics({ok_});
    setCaption(theme().text(TextCaption));
}

// at() throws std::out_of_range for a name that is not in Side, whereas labelText returns an empty
// string for it.
QLabel* DirInfoWindow::label(const char* name) { return labels_.at(name); }

QString DirInfoWindow::labelText(const char* name) const
{
    auto it = labels_.find(name);
    return it == labels_.end() ? QString() : it->second->text();
}

void DirInfoWindow::fill(const engine::Session& session)
{
    // text yields display strings. unitText encodes them into the theme's byte form for SizeText,
    // and that result is decoded back before display.
    const auto text = [this](int n) { return theme().text(n); };
    const auto unitText = [this](int n) { return theme().encode(theme().text(n)); };
    setCaption(text(TextCaption));
    for (int side = 0; side < 2; ++side) {
        const auto& names = Side[side];
        // Titles and headings are rewritten on both sides every time, so a new language shows even
        // where the remote values are kept.
        label(names[0])->setText(text(side == 0 ? TextLocal : TextRemote));
        label(names[2])->setText(text(TextTotal));
        label(names[5])->setText(text(TextSelection));
        if (side == 1 && !session.g_Connected)
            continue;  // the remote lines keep what they showed
        // The path and the four counts come from the side's own pane and directory; CountPane
        // gives totals and selection in one pass of its result.
        const kiv::PaneModel& pane = side == 0 ? session.LocalPane : session.RemotePane;
        const std::string& dir = side == 0 ? session.g_LocalDir : session.g_RemoteDir;
        label(names[1])->setText(text(side == 0 ? TextLocalPath : TextRemotePath) + QStringLiteral(": ") +
                                 platform::decodeFileName(dir));
        const FolderCounts c = CountPane(pane);
        // Builds a files line such as "<Files>: 3 (<size text>)", with the size wording taken from
        // SizeText for the byte count.
        auto files = [&](int count, std::int64_t bytes) {
            return text(TextFiles) + QStringLiteral(": %1 (").arg(count) +
                   theme().decode(SizeText(bytes, unitText)) + QStringLiteral(")");
        };
        label(names[3])->setText(text(TextFolders) + QStringLiteral(": %1").arg(c.folders));
        label(names[4])->setText(files(c.files, c.bytes));
        label(names[6])->setText(text(TextFolders) + QStringLiteral(": %1").arg(c.selFolders));
        label(names[7])->setText(files(c.selFiles, c.selBytes));
    }
    // The layout is activated first so its size hint reflects the new texts; the window is then
    // sized to fit, with a body at least 420 pixels wide.
    body()->layout()->activate();
    resize(windowSizeForBody(body()->layout()->sizeHint().expandedTo(QSize(420, 0))));
}

void DirInfoWindow::ShowDirInfo(const engine::Session& session)
{
    fill(session);
    placeCentred();
    setInitialFocus(ok_);
    execModal();
}

// Enter closes the window, wherever the keyboard is in it.
void DirInfoWindow::keyPressEvent(QKeyEvent* event)
{
    // Return and keypad Enter both end the dialog with result 1, the same as OK; every other key
    // goes to the base dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        done(1);
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}


}  // namespace workspace
