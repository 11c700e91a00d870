/*
 * Runs a modal dialog that edits a file's attributes held as a short text. A first character 'l'
 * selects the four local boxes; anything else selects the nine owner/group/others permission
 * boxes. A second character 'm' allows undecided boxes, and from the third character on there is
 * one 'x', '-' or '?' per box. ask loads the text, runs the dialog and copies the edited text back
 * only when OK or Enter ends it with result 1. For the permission boxes, an octal field follows
 * box clicks, and typing three digits sets the boxes in turn.
 */
#include "workspace/AttributesDialog.h"

#include "skins/widgets/BoxBody.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"
#include "workspace/PanelBackground.h"
#include "workspace/Permissions.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace workspace {
namespace {

// Numbers passed to theme().text for the dialog's labels and buttons.
enum Texts {
    TextReadOnly = 801, TextArchive = 802, TextHidden = 803, TextSystem = 804, TextOwner = 805, TextGroup = 806,
    TextOthers = 807, TextRead = 808, TextWrite = 809, TextExecute = 810, TextOk = 406, TextCancel = 557,
};

constexpr const char* LocalNames[4] = {"box_ReadOnly", "box_Archive", "box_Hidden", "box_system"};
constexpr int LocalTexts[4] = {TextReadOnly, TextArchive, TextHidden, TextSystem};
// Only write permission stands for an attribute that can be set here: hidden
// is a name starting with a dot, and there is no archive or system flag.
constexpr bool LocalSettable[4] = {true, false, false, false};
// Row-major order: owner read, write, execute, then group, then others. remote_ and the attribute
// text follow the same order.
constexpr const char* RemoteNames[9] = {"box_o_read", "box_o_write", "box_o_exec", "box_g_read", "box_g_write",
                                        "box_g_exec", "box_p_read", "box_p_write", "box_p_exec"};

// Maps a box back to its attribute character; the partly checked state becomes '?'.
char CharOf(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 'x';
    case Qt::Unchecked: return '-';
    default: return '?';
    }
}

// A box becomes three-state only when several items are shown and the character is '?'. With a
// single item, '?' shows as unchecked, and so does any character other than 'x'.
void SetFrom(QCheckBox* box, char c, bool several)
{
    box->setTristate(several && c == '?');
    box->setCheckState(c == 'x' ? Qt::Checked : c == '?' && several ? Qt::PartiallyChecked : Qt::Unchecked);
}

}  // namespace

AttributesDialog::AttributesDialog(skins::SkinTheme& theme, QWidget* parent) : SkinnedDialog(6, theme, parent)
{
    setObjectName(QStringLiteral("attributesDialog"));
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new PanelBackground(theme, "AttrBackground.bmp", body());
    outer->addWidget(panel);
    auto* content = new QVBoxLayout(panel);
    content->setContentsMargins(18, 14, 18, 14);
    content->setSpacing(10);

    localPart_ = new QWidget(panel);
    auto* localGrid = new QGridLayout(localPart_);
    localGrid->setContentsMargins(0, 0, 0, 0);
    // Boxes fill a two-column grid: indexes 0 to 3 go to rows 0, 0, 1, 1 and columns 0, 1, 0, 1.
    for (int i = 0; i < 4; ++i) {
        local_[static_cast<std::size_t>(i)] = addBox(localPart_, LocalNames[i], nullptr);
        localGrid->addWidget(local_[static_cast<std::size_t>(i)], i / 2, i % 2);
    }
    content->addWidget(localPart_);

    remotePart_ = new QWidget(panel);
    auto* grid = new QGridLayout(remotePart_);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    const char* columnNames[3] = {"btnRead", "btnWrite", "btnExec"};
    for (int c = 0; c < 3; ++c) {
        auto* b = new skins::TMyBtn(remotePart_);
        b->setObjectName(QString::fromLatin1(columnNames[c]));
        connect(b, &skins::TMyBtn::clicked, this, [this, c] { columnButton(c); });
        columns_[static_cast<std::size_t>(c)] = b;
        grid->addWidget(b, 0, c + 1, Qt::AlignHCenter);
    }
    const char* rowNames[3] = {"txt_owner", "txt_group", "txt_public"};
    for (int r = 0; r < 3; ++r) {
        auto* title = new QLabel(remotePart_);
        title->setObjectName(QString::fromLatin1(rowNames[r]));
        rowTitles_[static_cast<std::size_t>(r)] = title;
        grid->addWidget(title, r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            // With k = r*3 + c, group write (r=1, c=1) is remote_[4], matching RemoteNames and the
            // attribute text.
            const int k = r * 3 + c;
            auto* box = addBox(remotePart_, RemoteNames[k], nullptr);
            remote_[static_cast<std::size_t>(k)] = box;
            grid->addWidget(box, r + 1, c + 1, Qt::AlignHCenter);
        }
    }
    octal_ = new QLineEdit(remotePart_);
    octal_->setObjectName(QStringLiteral("octalEdit"));
    octal_->setMaxLength(3);
    octal_->setFixedWidth(60);
    // The validator and the length cap together allow at most three octal digits. textEdited fires
    // only on user edits, so the setText in showOctal does not call octalEdited again.
    octal_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-7]{0,3}")), octal_));
    connect(octal_, &QLineEdit::textEdited, this, &AttributesDialog::octalEdited);
    grid->addWidget(octal_, 4, 1, 1, 3, Qt::AlignLeft);
    content->addWidget(remotePart_);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    ok_ = new skins::TMyBtn(panel);
    ok_->setObjectName(QStringLiteral("btnOk"));
    cancel_ = new skins::TMyBtn(panel);
    cancel_->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    content->addLayout(buttons);
    // OK stores the boxes' text before done(1); ask copies attr_ back only for that result.
    connect(ok_, &skins::TMyBtn::clicked, this, [this] {
        attr_ = current();
        done(1);
    });
    connect(cancel_, &skins::TMyBtn::clicked, this, [this] { reject(); });
    applySkin();
}

QCheckBox* AttributesDialog::addBox(QWidget* parent, const char* name, const char*)
{
    auto* box = new QCheckBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    // The box's text is its label: a click on it goes round the box's states.
    box->setFocusPolicy(Qt::StrongFocus);
    // Only clicks by the user emit clicked, so a state set from code refreshes the octal field
    // only where the caller calls showOctal itself.
    connect(box, &QCheckBox::clicked, this, [this, box] {
        // QCheckBox already moved on; the label rule is the same cycle.
        Q_UNUSED(box);
        showOctal();
    });
    return box;
}

void AttributesDialog::applySkin()
{
    SkinnedDialog::applySkin();
    const auto t = [this](int n) { return theme().text(n); };
    for (int i = 0; i < 4; ++i) {
        local_[static_cast<std::size_t>(i)]->setText(t(LocalTexts[i]));
        StyleOnPanel(*local_[static_cast<std::size_t>(i)], theme());
    }
    for (QCheckBox* b : remote_)
        StyleOnPanel(*b, theme());
    const int rowTexts[3] = {TextOwner, TextGroup, TextOthers};
    for (int r = 0; r < 3; ++r) {
        rowTitles_[static_cast<std::size_t>(r)]->setText(t(rowTexts[r]));
        StyleOnPanel(*rowTitles_[static_cast<std::size_t>(r)], theme());
    }
    const int columnTexts[3] = {TextRead, TextWrite, TextExecute};
    for (int c = 0; c < 3; ++c)
        skins::StyleBoxButton(*columns_[static_cast<std::size_t>(c)], theme(), true, t(columnTexts[c]));
    skins::StyleBoxButton(*ok_, theme(), true, t(TextOk));
    skins::StyleBoxButton(*cancel_, theme(), false, t(TextCancel));
    skins::AssignMnemonics({columns_[0], columns_[1], columns_[2], ok_, cancel_});
    StyleOnPanel(*octal_, theme());
    // Sizes are measured after all texts and styles are set, because those change the widgets'
    // sizes.
    fitToContent();
}

void AttributesDialog::load(const std::string& attr)
{
    attr_ = attr;
    const bool local = !attr.empty() && attr[0] == 'l';
    const bool several = attr.size() > 1 && attr[1] == 'm';
    localPart_->setVisible(local);
    remotePart_->setVisible(!local);
    // Characters missing from the end of a short text read as '-', so a text of just "r" loads
    // every permission box unchecked.
    auto at = [&attr](std::size_t k) { return k + 2 < attr.size() ? attr[k + 2] : '-'; };
    if (local)
        for (std::size_t k = 0; k < local_.size(); ++k)
            SetFrom(local_[k], at(k), several);
    else
        for (std::size_t k = 0; k < remote_.size(); ++k)
            SetFrom(remote_[k], at(k), several);
    // Local boxes other than read-only are hidden whatever the text holds, yet their characters
    // are still loaded and written back by current().
    for (std::size_t k = 0; k < local_.size(); ++k)
        local_[k]->setVisible(LocalSettable[k]);
    showOctal();
    // The same window shows either part: it is measured for the one shown.
    fitToContent();
}

std::string AttributesDialog::current() const
{
    // The two leading mode characters are kept as loaded; only the box characters after them are
    // rebuilt.
    std::string out = attr_.substr(0, 2);
    const bool local = !attr_.empty() && attr_[0] == 'l';
    if (local)
        for (const QCheckBox* b : local_)
            out += CharOf(b);
    else
        for (const QCheckBox* b : remote_)
            out += CharOf(b);
    return out;
}

int AttributesDialog::ask(std::string& attr, const QString& caption, const QString& status)
{
    load(attr);
    setCaption(caption);
    SetHint(barField(), status, false);
    placeCentred();
    setFocus();
    // attr is left as given on Cancel or on any result other than 1.
    const int result = execModal();
    if (result == 1)
        attr = attr_;
    return result;
}

void AttributesDialog::clickLabel(QCheckBox* box)
{
    // Plain: toggles. Three-state: checked → clear → undecided → checked.
    if (!box->isTristate())
        box->setChecked(!box->isChecked());
    else if (box->checkState() == Qt::Checked)
        box->setCheckState(Qt::Unchecked);
    else if (box->checkState() == Qt::Unchecked)
        box->setCheckState(Qt::PartiallyChecked);
    else
        box->setCheckState(Qt::Checked);
    showOctal();
}

void AttributesDialog::columnButton(int column)
{
    // Example: with owner and group read checked but others read clear, the column is not all
    // checked, so all three become checked; a second click then clears them.
    bool all = true;
    for (int r = 0; r < 3; ++r)
        all = all && remote_[static_cast<std::size_t>(r * 3 + column)]->checkState() == Qt::Checked;
    for (int r = 0; r < 3; ++r) {
        QCheckBox* b = remote_[static_cast<std::size_t>(r * 3 + column)];
        b->setCheckState(all ? Qt::Unchecked : Qt::Checked);
    }
    showOctal();
}

void AttributesDialog::showOctal()
{
    // syncing_ is set while octalEdited writes the boxes, so a call during that leaves the typed
    // digits alone.
    if (syncing_)
        return;
    // A full permission text has length 11 (two mode characters plus nine boxes), while a local
    // text has 6, so the field is cleared for local items. The number comes from
    // NewOctalPermissions, and its round trip through letters gives the three-digit text.
    const std::string now = current();
    // Undecided boxes have no single number.
    octal_->setText(now.find('?') == std::string::npos && now.size() == 11
                        ? QString::fromStdString(OctalOfLetters(LettersOfOctal(NewOctalPermissions(now, ""))))
                        : QString());
}

void AttributesDialog::octalEdited(const QString& text)
{
    // Partial input such as "7" or "75" leaves the boxes alone until the third digit is typed.
    if (text.size() != 3)
        return;
    const std::string letters = LettersOfOctal(text.toStdString());
    syncing_ = true;
    // Each letter other than '-' checks its box; this never produces the undecided state.
    for (std::size_t k = 0; k < remote_.size(); ++k)
        remote_[k]->setCheckState(letters[k] != '-' ? Qt::Checked : Qt::Unchecked);
    syncing_ = false;
}

void AttributesDialog::keyPressEvent(QKeyEvent* event)
{
    // Return or Enter accepts like OK from any focused child, including the octal field. All other
    // keys go to the base dialog.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        attr_ = current();
        done(1);
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

}  // namespace workspace
