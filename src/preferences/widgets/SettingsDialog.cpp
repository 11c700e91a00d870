/*
 * Builds and runs the skinned settings dialog: a tree of eight pages on the left, a stack with one
 * page per Page value on the right, and OK, Apply and Close buttons under them. Captions are never
 * set at creation; each control is recorded with its text number in texts_, and ReloadLang applies
 * them all, rebuilds the tree and re-skins the dialog. showSettings calls ReloadLang, loadControls
 * (Preferences into controls) and selectPage, then runs the dialog modally. btnApplyClick copies
 * the controls back into the shared Preferences and leaves outside work (mask files, skins,
 * previews, languages, keyring, messages) to the SettingsHooks callbacks, each of which is checked
 * for being set before it is called.
 */
#include "preferences/widgets/SettingsDialog.h"

#include "preferences/KeyringTexts.h"

#include "engine/EngineUi.h"
#include "preferences/SettingsRules.h"
#include "skins/SkinFolder.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace preferences {
namespace {

constexpr int TreeWidth = 160;
constexpr int PageWidth = 500;
constexpr int PageHeight = 380;
constexpr int PreviewWidth = 300;
constexpr int PreviewHeight = 200;
// Item data roles of the language list: FileRole holds the language library's file name, which
// Apply passes on, and InfoRole the extra text that LanguageLineDelegate paints in its second
// column.
constexpr int FileRole = Qt::UserRole + 1;
constexpr int InfoRole = Qt::UserRole + 2;

// Texts of the pages' controls.
enum {
    // Numbers looked up through text() in the theme's language texts; ReloadLang applies them to
    // the controls registered in texts_.
    TextMinimize = 711, TextReconnect = 712, TextAnonymous = 713, TextCursors = 714, TextIndex = 715,
    TextIndexSize = 716, TextBlockSize = 717, TextRetries = 718, TextKeepAlive = 719,
    TextConfirmDelete = 721, TextConfirmDisconnect = 722, TextConfirmDrag = 723, TextConfirmF5 = 724,
    TextApply = 730, TextClose = 740, TextLanguageHint = 761, TextPreviewHint = 770,
    TextUseProxy = 781, TextProxyHost = 782, TextProxyPort = 783,
    TextLocalDirs = 791, TextLocalFiles = 792, TextRemoteDirs = 793, TextRemoteFiles = 794, TextFilterHint = 795,
    TextOk = 406, TextSave = 408, TextLoad = 409,
    TextCmdLabel = 1701, TextCmd = 1702, TextCmdHint1 = 1703, TextCmdHint2 = 1704,
    TextAutomatic = 1711, TextText = 1712, TextBinary = 1713, TextTextMasks = 1714,
    TextReplyTimeout = 4103, TextReplyTimeoutHint = 4104,
    TextConnectionType = 3101, TextConnectionFirst = 3102, TextSocksHost = 3107, TextSocksPort = 3108,
    TextSocksUser = 3109, TextSocksPassword = 3110,
    TextPassive = 3211, TextOwnId = 3504, TextCustomId = 3505, TextAdd = 3506, TextClear = 3507, TextMaskList = 3508,
    TextIndexFiles = 3511,
};

// Indexed by Page value, both here and in buildTree, so the order of the entries must follow the
// Page enum.
constexpr int PageTexts[SettingsDialog::PageCount] = {
    TextPageMain, TextPageConfirmation, TextPageFilter, TextPageTransfer,
    TextPageUserCommands, TextPageSkins, TextPageLanguage, TextPageProxy,
};

// A settings page: the skin's page background under the controls.
class PrefPage : public QWidget {
public:
    // Keeps a reference to the dialog's theme, which therefore has to outlive the page.
    PrefPage(skins::SkinTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The skin's text background is painted first, so a page still gets the skin's colour when
        // the background bitmap is missing; a bitmap that loads is stretched over the whole page.
        p.fillRect(rect(), skins::SkinTheme::color(theme_.values().prefences.textBackground));
        const QImage bg = theme_.bitmap(skins::PrefencesBackgroundFile);
        if (!bg.isNull())
            p.drawImage(rect(), bg);
    }

private:
    skins::SkinTheme& theme_;
};

// The preview at full size; a click anywhere closes it.
class PreviewWindow : public QDialog {
public:
    // Frameless and modal; it takes the image's own size, or 300x200 (the preview box's size) when
    // the image is empty.
    PreviewWindow(const QImage& image, const QCursor& hand, QWidget* parent)
        : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), image_(image)
    {
        setObjectName("skinPreviewWindow");
        setModal(true);
        setFixedSize(image.size().isEmpty() ? QSize(PreviewWidth, PreviewHeight) : image.size());
        setCursor(hand);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, image_);
    }
    // Any mouse button ends exec with the Accepted result.
    void mousePressEvent(QMouseEvent*) override { accept(); }

private:
    QImage image_;
};

}  // namespace

// ---- language lines ----

void LanguageLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Selected rows get a grey background and blue text; others white with black text.
    const bool selected = option.state & QStyle::State_Selected;
    painter->save();
    painter->fillRect(option.rect, selected ? QColor(192, 192, 192) : QColor(Qt::white));
    painter->setPen(selected ? QColor(Qt::blue) : QColor(Qt::black));
    painter->setFont(option.font);
    const QRect r = option.rect;
    // Two fixed columns: the language name from x+20 in a 128-pixel box, the info text from x+150
    // to the right edge, its width held at 0 or more for narrow rows.
    painter->drawText(QRect(r.left() + 20, r.top(), 128, r.height()), Qt::AlignVCenter | Qt::AlignLeft,
                      index.data(Qt::DisplayRole).toString());
    painter->drawText(QRect(r.left() + 150, r.top(), std::max(0, r.width() - 150), r.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, index.data(InfoRole).toString());
    painter->restore();
}

QSize LanguageLineDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    // Every row is 300 pixels wide and one font line plus 6 pixels high.
    return QSize(300, QFontMetrics(option.font).height() + 6);
}

// ---- skin preview ----

SkinPreviewBox::SkinPreviewBox(QWidget* parent) : QWidget(parent)
{
    setObjectName("SkinPreview");
    // The same 300x200 size PreviewWindow falls back to when it has no image.
    setFixedSize(PreviewWidth, PreviewHeight);
}

void SkinPreviewBox::setImage(const QImage& image)
{
    image_ = image;
    update();
}

void SkinPreviewBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (!image_.isNull())
        p.drawImage(rect(), image_.scaled(size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    p.setPen(Qt::gray);
    // Shrunk by one pixel on the right and bottom so the 1-pixel border is drawn inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void SkinPreviewBox::mousePressEvent(QMouseEvent* event)
{
    // Only the left button emits pressed, which the Skins page connects to openPreviewWindow.
    if (event->button() == Qt::LeftButton)
        emit pressed();
}

// ---- the dialog ----

SettingsDialog::SettingsDialog(skins::SkinTheme& theme, Preferences& prefs, SettingsHooks hooks, QWidget* parent)
    : skins::SkinnedDialog(5, theme, parent), prefs_(prefs), hooks_(std::move(hooks))
{
    setObjectName("settingsDialog");
    // Everything goes into the skinned dialog's body(): the tree and page stack on top, the button
    // row below.
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 6);
    outer->setSpacing(6);
    auto* top = new QHBoxLayout;
    top->setSpacing(0);
    tree_ = new QTreeWidget(body());
    tree_->setObjectName("TreeView1");
    tree_->setHeaderHidden(true);
    tree_->setFixedWidth(TreeWidth);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    stack_ = new QStackedWidget(body());
    stack_->setFixedSize(PageWidth, PageHeight);
    top->addWidget(tree_);
    top->addWidget(stack_);
    outer->addLayout(top);

    // The pages must be built in Page order: makePage inserts each at index p, and QStackedWidget
    // appends when the index lies past the end, so building out of order would break the rule that
    // stack index equals Page value.
    buildMainPage();
    buildConfirmationPage();
    buildFilterPage();
    buildTransferPage();
    buildUserCommandsPage();
    buildSkinsPage();
    buildLanguagePage();
    buildProxyPage();

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 8, 0);
    buttons->addStretch(1);
    // The buttons are made after the pages; applySkin does none of its own work while ok_ is still
    // null.
    ok_ = new skins::TMyBtn(body());
    ok_->setObjectName("btnOk1");
    apply_ = new skins::TMyBtn(body());
    apply_->setObjectName("btnApply");
    close_ = new skins::TMyBtn(body());
    close_->setObjectName("btnClose1");
    for (skins::TMyBtn* b : {ok_, apply_, close_})
        buttons->addWidget(b);
    outer->addLayout(buttons);
    connect(ok_, &skins::TMyBtn::clicked, this, &SettingsDialog::btnOkClick);
    connect(apply_, &skins::TMyBtn::clicked, this, &SettingsDialog::btnApplyClick);
    connect(close_, &skins::TMyBtn::clicked, this, &SettingsDialog::btnCloseClick);
    // Each tree item carries its Page value in Qt::UserRole, which equals the page's stack index;
    // a null item (as when the tree is cleared) changes nothing.
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (!item)
            return;
        const int p = item->data(0, Qt::UserRole).toInt();
        stack_->setCurrentIndex(p);
    });
    // Sets every caption, builds the tree and applies the skin; at this point the stack shows
    // index 0, so the Main page stays selected.
    ReloadLang();
}

// text() gives a numbered language text; bytes() and screen() convert between the screen's QString
// and the byte strings kept in Preferences, through the theme's encode and decode.
QString SettingsDialog::text(int number) const { return theme().text(number); }
std::string SettingsDialog::bytes(const QString& s) const { return theme().encode(s); }
QString SettingsDialog::screen(const std::string& s) const { return theme().decode(s); }

// Records the page in pages_ so applySkin can recolour every page.
QWidget* SettingsDialog::makePage(Page p, const char* name)
{
    auto* page = new PrefPage(theme(), stack_);
    page->setObjectName(name);
    stack_->insertWidget(static_cast<int>(p), page);
    pages_[static_cast<std::size_t>(p)] = page;
    return page;
}

// The box starts without a caption; its entry in texts_ lets ReloadLang set and later change it.
QCheckBox* SettingsDialog::checkBox(QWidget* page, const char* name, int textNumber)
{
    auto* box = new QCheckBox(page);
    box->setObjectName(name);
    texts_.append({box, textNumber});
    return box;
}

// Word-wrapped, with the text likewise filled in by ReloadLang.
QLabel* SettingsDialog::label(QWidget* page, int textNumber)
{
    auto* l = new QLabel(page);
    l->setWordWrap(true);
    texts_.append({l, textNumber});
    return l;
}

void SettingsDialog::buildMainPage()
{
    QWidget* page = makePage(Main, "Top_Main_Frame");
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setVerticalSpacing(5);
    int row = 0;
    boxMinimize_ = checkBox(page, "box_Minimize", TextMinimize);
    grid->addWidget(boxMinimize_, row++, 0, 1, 3);
    boxReconnect_ = checkBox(page, "box_Reconnect", TextReconnect);
    grid->addWidget(boxReconnect_, row++, 0, 1, 3);
    grid->addWidget(label(page, TextAnonymous), row++, 0, 1, 3);
    idGroup_ = new QButtonGroup(page);
    idGroup_->setExclusive(true);
    // The five boxes get button ids 1..5, the same numbers AnonymousIdBox returns and
    // AnonymousIdOfBox accepts, so the ids connect the group to Preferences.
    const char* idNames[5] = {"box_id1", "box_id2", "box_id3", "box_id4", "box_id5"};
    for (int i = 0; i < 5; ++i) {
        auto* box = new QCheckBox(page);
        box->setObjectName(idNames[i]);
        idGroup_->addButton(box, i + 1);
        // Boxes 1, 4 and 5 take translated captions; boxes 2 and 3 show fixed identity texts that
        // need no translation.
        if (i == 0)
            texts_.append({box, TextOwnId});
        else if (i == 1)
            box->setText(QStringLiteral("MOZILLA@"));
        else if (i == 2)
            box->setText(QStringLiteral("IEUSER@"));
        else
            texts_.append({box, TextCustomId});
        // Layout over four rows: box 1 alone spanning three columns; boxes 2 and 3 side by side on
        // the next row in columns 0 and 1; boxes 4 and 5 on the third and fourth rows, each with
        // its edit in columns 1 to 2. Hence row += 4 below.
        if (i < 3) {
            grid->addWidget(box, row + (i == 0 ? 0 : 1), i == 0 ? 0 : i - 1, 1, i == 0 ? 3 : 1);
        } else {
            auto* edit = new QLineEdit(page);
            edit->setObjectName(i == 3 ? "edit_id4" : "edit_id5");
            // The custom identity edits hold at most 255 characters.
            edit->setMaxLength(255);
            (i == 3 ? editId4_ : editId5_) = edit;
            grid->addWidget(box, row + i - 1, 0);
            grid->addWidget(edit, row + i - 1, 1, 1, 2);
        }
    }
    row += 4;
    boxCursor_ = checkBox(page, "box_cursor", TextCursors);
    grid->addWidget(boxCursor_, row++, 0, 1, 3);
    boxIndex_ = checkBox(page, "box_index", TextIndex);
    grid->addWidget(boxIndex_, row++, 0, 1, 3);
    auto spin = [page](const char* name, int min, int max) {
        auto* s = new QSpinBox(page);
        s->setObjectName(name);
        s->setRange(min, max);
        s->setFixedWidth(90);
        return s;
    };
    // Kilobytes, 0..99999 in steps of 10; 0 is the stored "no limit" value.
    editIndexSize_ = spin("edit_indexsize", 0, 99999);
    editIndexSize_->setSingleStep(10);
    grid->addWidget(label(page, TextIndexSize), row, 0, 1, 2);
    grid->addWidget(editIndexSize_, row++, 2);
    // 1..MaxBlockSize, the same range the Preferences field allows.
    editBlockSize_ = spin("edit_blocksize", 1, MaxBlockSize);
    grid->addWidget(label(page, TextBlockSize), row, 0, 1, 2);
    grid->addWidget(editBlockSize_, row++, 2);
    editAutoRetry_ = spin("edit_autoretry", 0, 999);
    grid->addWidget(label(page, TextRetries), row, 0, 1, 2);
    grid->addWidget(editAutoRetry_, row++, 2);
    // Seconds, up to one day; 0 means never give up.
    editReplyTimeout_ = spin("edit_replytimeout", 0, 86400);
    // The hint shares the row: a row of its own squeezed the longer labels
    // above it into two cut lines.
    grid->addWidget(label(page, TextReplyTimeout), row, 0);
    grid->addWidget(label(page, TextReplyTimeoutHint), row, 1);
    grid->addWidget(editReplyTimeout_, row++, 2);
    boxKeepAlive_ = checkBox(page, "box_keepalive", TextKeepAlive);
    grid->addWidget(boxKeepAlive_, row++, 0, 1, 3);
    // The empty last row takes the spare height, keeping the controls at the top; column 1 takes
    // the spare width.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
}

void SettingsDialog::buildConfirmationPage()
{
    QWidget* page = makePage(Confirmation, "Top_Confirmation_Frame");
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(14, 12, 14, 12);
    // The order of confirm_ is delete, disconnect, drag and drop, F5; loadControls and
    // btnApplyClick index it by that order.
    const char* names[4] = {"box_Delete", "box_Connect", "box_DragDrop", "box_Download"};
    const int textsOf[4] = {TextConfirmDelete, TextConfirmDisconnect, TextConfirmDrag, TextConfirmF5};
    for (int i = 0; i < 4; ++i) {
        confirm_[static_cast<std::size_t>(i)] = checkBox(page, names[i], textsOf[i]);
        v->addWidget(confirm_[static_cast<std::size_t>(i)]);
    }
    v->addStretch(1);
}

void SettingsDialog::buildFilterPage()
{
    QWidget* page = makePage(Filter, "Top_Filter_Frame");
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(14, 12, 14, 12);
    // filterMasks_ order: local folders, local files, remote folders, remote files, matching the
    // indexes in loadControls and btnApplyClick.
    const char* names[4] = {"edit_localdirs", "edit_localfiles", "edit_remotedirs", "edit_remotefiles"};
    const int textsOf[4] = {TextLocalDirs, TextLocalFiles, TextRemoteDirs, TextRemoteFiles};
    // Each filter is loaded from and saved to the named filters of filters.dat.
    const char* loadNames[4] = {"btn_localdir_load", "btn_localfile_load", "btn_remotedir_load", "btn_remotefiles_load"};
    const char* saveNames[4] = {"btn_localdir_save", "btn_localfile_save", "btn_remotedir_save", "btn_remotefiles_save"};
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(page);
        edit->setObjectName(names[i]);
        edit->setMaxLength(255);
        filterMasks_[static_cast<std::size_t>(i)] = edit;
        grid->addWidget(label(page, textsOf[i]), i, 0);
        grid->addWidget(edit, i, 1);
        // Each filter row gets a Load button in column 2 and a Save button in column 3.
        for (const auto& [name, text, column] : {std::tuple{loadNames[i], TextLoad, 2}, std::tuple{saveNames[i], TextSave, 3}}) {
            auto* button = new QPushButton(page);
            button->setObjectName(QString::fromLatin1(name));
            button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            texts_.append({button, text});
            grid->addWidget(button, i, column);
            // Which button this is gets decided from its text number and captured by value into
            // the click handler.
            const bool saving = text == TextSave;
            // Save passes the edit's current text, in stored bytes, to saveMask; Load replaces the
            // edit's text with what loadMask returns, and leaves it alone when the hook is unset
            // or returns nothing. Either way Preferences change only at Apply.
            connect(button, &QPushButton::clicked, this, [this, edit, saving] {
                if (saving) {
                    if (hooks_.saveMask)
                        hooks_.saveMask(bytes(edit->text()));
                    return;
                }
                if (const auto mask = hooks_.loadMask ? hooks_.loadMask() : std::nullopt)
                    edit->setText(screen(*mask));
            });
        }
    }
    grid->addWidget(label(page, TextFilterHint), 4, 0, 1, 4);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
}

void SettingsDialog::buildTransferPage()
{
    QWidget* page = makePage(Transfer, "Top_Transfer_Frame");
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setVerticalSpacing(4);
    // The group ids 0..2 are screen positions; TransferTypeOfBox turns them into the stored
    // Transfer Type (automatic 0, text 2, binary 1).
    typeGroup_ = new QButtonGroup(page);
    typeGroup_->setExclusive(true);
    const char* boxNames[3] = {"box_auto", "box_text", "box_binary"};
    const int boxTexts[3] = {TextAutomatic, TextText, TextBinary};
    auto* boxes = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        QCheckBox* box = checkBox(page, boxNames[i], boxTexts[i]);
        typeGroup_->addButton(box, i);
        boxes->addWidget(box);
    }
    boxes->addStretch(1);
    grid->addLayout(boxes, 0, 0, 1, 5);
    boxPassive_ = checkBox(page, "box_passive", TextPassive);
    grid->addWidget(boxPassive_, 1, 0, 1, 5);
    // Site passwords in the desktop's keyring, and why there is none.
    boxKeyring_ = checkBox(page, "box_keyring", TextUseKeyring);
    grid->addWidget(boxKeyring_, 2, 0, 1, 5);
    // Its text comes from the keyringState hook, both in loadControls and after each Apply.
    labelKeyring_ = new QLabel(page);
    labelKeyring_->setObjectName("label_keyring");
    labelKeyring_->setWordWrap(true);
    grid->addWidget(labelKeyring_, 3, 0, 1, 5);
    int row = 4;
    // List 0 is labelled with the text-mode masks caption; lists 1..3 share one caption followed
    // by their number.
    for (int list = 0; list < TransferMaskListCount; ++list) {
        QLabel* l = label(page, list == 0 ? TextTextMasks : TextMaskList);
        if (list > 0) {
            // The entry label() just added is swapped for a negative text number, which ReloadLang
            // reads as "caption + ' N:'" with N from listNumber; list index 2, for example, gets
            // listNumber 3 and the caption's text followed by " 3:".
            texts_.removeLast();
            l->setProperty("listNumber", list + 1);
            texts_.append({l, -TextMaskList});
        }
        grid->addWidget(l, row++, 0, 1, 5);
        auto* edit = new QLineEdit(page);
        edit->setObjectName(QStringLiteral("edit_mask%1").arg(list + 1));
        edit->setMaxLength(1024);
        maskLists_[static_cast<std::size_t>(list)] = edit;
        // The edit sits in column 0 and its four buttons in columns 1 to 4.
        grid->addWidget(edit, row, 0, 1, 1);
        struct Btn {
            const char* name;
            int text;
        };
        const Btn btns[4] = {{"btn_load%1", TextLoad}, {"btn_save%1", TextSave}, {"btn_add%1", TextAdd},
                             {"btn_clear%1", TextClear}};
        for (int b = 0; b < 4; ++b) {
            auto* button = new QPushButton(page);
            button->setObjectName(QString::fromLatin1(btns[b].name).arg(list + 1));
            button->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
            texts_.append({button, btns[b].text});
            grid->addWidget(button, row, b + 1);
            // b is the button's position: 0 Load replaces the text, 1 Save hands the text to
            // saveMask, 2 Add appends the loaded mask through AppendMask, 3 Clear empties the
            // edit. Example for Add: "*.txt" plus a loaded "*.htm" gives "*.txt;*.htm".
            connect(button, &QPushButton::clicked, this, [this, edit, b] {
                const std::string now = bytes(edit->text());
                if (b == 3) {
                    edit->clear();
                    return;
                }
                if (b == 1) {
                    if (hooks_.saveMask)
                        hooks_.saveMask(now);
                    return;
                }
                const auto mask = hooks_.loadMask ? hooks_.loadMask() : std::nullopt;
                if (!mask)
                    return;
                edit->setText(screen(b == 0 ? *mask : AppendMask(now, *mask)));
            });
        }
        ++row;
    }
    grid->setRowStretch(row, 1);
    // Column 0, the edit, takes three parts of the spare width.
    grid->setColumnStretch(0, 3);
}

void SettingsDialog::buildUserCommandsPage()
{
    QWidget* page = makePage(UserCommands, "Top_UserCmd_Frame");
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(14, 10, 14, 10);
    grid->setVerticalSpacing(3);
    grid->addWidget(label(page, TextCmdLabel), 0, 1);
    grid->addWidget(label(page, TextCmd), 0, 2);
    // Row 0 holds the column headings and rows 1..9 the nine commands, so the hints land on rows
    // 10 and 11 and the stretch on row 12.
    for (int i = 0; i < UserCommandCount; ++i) {
        auto* n = new QLabel(QString::number(i + 1), page);
        grid->addWidget(n, i + 1, 0);
        auto* l = new QLineEdit(page);
        l->setObjectName(QStringLiteral("edit_label%1").arg(i + 1));
        l->setMaxLength(255);
        auto* c = new QLineEdit(page);
        c->setObjectName(QStringLiteral("edit_cmd%1").arg(i + 1));
        c->setMaxLength(1024);
        cmdLabels_[static_cast<std::size_t>(i)] = l;
        cmds_[static_cast<std::size_t>(i)] = c;
        grid->addWidget(l, i + 1, 1);
        grid->addWidget(c, i + 1, 2);
    }
    grid->addWidget(label(page, TextCmdHint1), UserCommandCount + 1, 0, 1, 3);
    grid->addWidget(label(page, TextCmdHint2), UserCommandCount + 2, 0, 1, 3);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(2, 3);
    grid->setRowStretch(UserCommandCount + 3, 1);
}

void SettingsDialog::buildSkinsPage()
{
    QWidget* page = makePage(Skins, "Top_Skins_Frame");
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(14, 12, 14, 12);
    skinList_ = new QListWidget(page);
    skinList_->setObjectName("List");
    skinList_->setFixedHeight(100);
    v->addWidget(skinList_);
    preview_ = new SkinPreviewBox(page);
    v->addWidget(preview_, 0, Qt::AlignHCenter);
    v->addWidget(label(page, TextPreviewHint));
    v->addStretch(1);
    // Picking another skin updates the preview; loadControls blocks these signals while it fills
    // the list.
    connect(skinList_, &QListWidget::currentRowChanged, this, &SettingsDialog::skinSelected);
    connect(preview_, &SkinPreviewBox::pressed, this, &SettingsDialog::openPreviewWindow);
}

void SettingsDialog::buildLanguagePage()
{
    QWidget* page = makePage(Language, "Top_Language_Frame");
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(14, 12, 14, 12);
    v->addWidget(label(page, TextLanguageHint));
    languageList_ = new QListWidget(page);
    languageList_->setObjectName("LanguageList");
    // The delegate is parented to the list, so it goes away with it.
    languageList_->setItemDelegate(new LanguageLineDelegate(languageList_));
    v->addWidget(languageList_, 1);
}

void SettingsDialog::buildProxyPage()
{
    QWidget* page = makePage(Proxy, "Top_Proxy_Frame");
    auto* grid = new QGridLayout(page);
    grid->setContentsMargins(14, 12, 14, 12);
    grid->setVerticalSpacing(6);
    connection_ = new QComboBox(page);
    connection_->setObjectName("combo_Connection");
    // Five empty items; ReloadLang gives item i the text TextConnectionFirst + i. The item index
    // is the ConnectionChoice value in loadControls and btnApplyClick.
    for (int i = 0; i < 5; ++i)
        connection_->addItem(QString());
    grid->addWidget(label(page, TextConnectionType), 0, 0);
    grid->addWidget(connection_, 0, 1, Qt::AlignLeft);

    auto lineEdit = [page](const char* name) {
        auto* e = new QLineEdit(page);
        e->setObjectName(name);
        e->setMaxLength(255);
        return e;
    };
    auto portEdit = [page](const char* name) {
        auto* p = new QSpinBox(page);
        p->setObjectName(name);
        // Ports 1..65535; loadControls clamps stored ports into this range.
        p->setRange(1, 65535);
        p->setFixedWidth(90);
        return p;
    };
    proxyHost_ = lineEdit("edit_host");
    proxyPort_ = portEdit("edit_port");
    socksHost_ = lineEdit("edit_sockshost");
    socksPort_ = portEdit("edit_socksport");
    socksUser_ = lineEdit("edit_socksuser");
    socksPassword_ = lineEdit("edit_sockspassword");
    socksPassword_->setEchoMode(QLineEdit::Password);
    int row = 1;
    // Puts a label and its field on the next row (spin boxes left-aligned), records the pair in
    // group for updateProxyFields and returns the label so the SOCKS password label can be told
    // apart.
    auto add = [&](std::vector<std::pair<QWidget*, QWidget*>>& group, int textNumber, QWidget* field) {
        QLabel* l = label(page, textNumber);
        grid->addWidget(l, row, 0);
        grid->addWidget(field, row++, 1, qobject_cast<QSpinBox*>(field) ? Qt::AlignLeft : Qt::Alignment());
        group.emplace_back(l, field);
        return l;
    };
    add(ftpProxyFields_, TextProxyHost, proxyHost_);
    add(ftpProxyFields_, TextProxyPort, proxyPort_);
    // An 8-pixel empty row between the FTP proxy fields and the SOCKS fields.
    grid->setRowMinimumHeight(row++, 8);
    add(socksFields_, TextSocksHost, socksHost_);
    add(socksFields_, TextSocksPort, socksPort_);
    add(socksFields_, TextSocksUser, socksUser_);
    socksPasswordLabel_ = add(socksFields_, TextSocksPassword, socksPassword_);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);
    // The fields are enabled again whenever the connection choice changes.
    connect(connection_, &QComboBox::currentIndexChanged, this, &SettingsDialog::updateProxyFields);
}

void SettingsDialog::updateProxyFields()
{
    // A negative index, which an empty combo reports, counts as Direct.
    const auto choice = static_cast<ConnectionChoice>(std::max(0, connection_->currentIndex()));
    const bool ftpProxy = choice == ConnectionChoice::FtpProxy;
    const bool socks = choice == ConnectionChoice::Socks4 || choice == ConnectionChoice::Socks4A ||
                       choice == ConnectionChoice::Socks5;
    // With Direct both groups are disabled; the FTP proxy pair is enabled only for FtpProxy.
    for (auto& [l, f] : ftpProxyFields_) {
        l->setEnabled(ftpProxy);
        f->setEnabled(ftpProxy);
    }
    for (auto& [l, f] : socksFields_) {
        // SOCKS 4 knows a user but no password.
        const bool on = socks && (l != socksPasswordLabel_ || choice == ConnectionChoice::Socks5);
        l->setEnabled(on);
        f->setEnabled(on);
    }
}

// ---- tree and texts ----

void SettingsDialog::buildTree()
{
    // The tree is rebuilt from scratch on each language change, so nodes_ is refilled with new
    // items.
    tree_->clear();
    auto node = [this](QTreeWidgetItem* parent, Page p) {
        auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree_);
        item->setText(0, text(PageTexts[p]));
        item->setData(0, Qt::UserRole, static_cast<int>(p));
        nodes_[static_cast<std::size_t>(p)] = item;
        return item;
    };
    // Main is a top-level node with Confirmation, Filter, Transfer and User Commands under it;
    // Skins, Language and Proxy are top-level.
    QTreeWidgetItem* main = node(nullptr, Main);
    for (Page p : {Confirmation, Filter, Transfer, UserCommands})
        node(main, p);
    for (Page p : {Skins, Language, Proxy})
        node(nullptr, p);
    main->setExpanded(true);
}

void SettingsDialog::ReloadLang()
{
    setCaption(text(TextSettingsCaption));
    for (auto& [w, number] : texts_) {
        // A negative number marks a mask-list label: the text of the positive number plus the
        // label's listNumber, as in "... 2:".
        QString t = number < 0 ? text(-number) + QStringLiteral(" %1:").arg(w->property("listNumber").toInt())
                               : text(number);
        // Only check boxes, labels and push buttons take a caption here.
        if (auto* box = qobject_cast<QCheckBox*>(w))
            box->setText(t);
        else if (auto* l = qobject_cast<QLabel*>(w))
            l->setText(t);
        else if (auto* b = qobject_cast<QPushButton*>(w))
            b->setText(t);
    }
    // The connection combo's items take consecutive text numbers starting at TextConnectionFirst.
    for (int i = 0; i < connection_->count(); ++i)
        connection_->setItemText(i, text(TextConnectionFirst + i));
    // buildTree replaces every tree item, so the page on show is read first and selected again
    // afterwards.
    const Page shown = currentPage();
    buildTree();
    selectPage(shown);
    // Last, so the fixed dialog size is computed from the new captions.
    applySkin();
}

void SettingsDialog::keyPressEvent(QKeyEvent* event)
{
    // Return or Enter with no modifier acts as OK wherever the focus is; any other key goes to the
    // base dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        btnOkClick();
        return;
    }
    skins::SkinnedDialog::keyPressEvent(event);
}

void SettingsDialog::applySkin()
{
    skins::SkinnedDialog::applySkin();
    // Nothing of this dialog's own exists yet before the buttons are made.
    if (!ok_)
        return;
    const skins::SkinValues& v = theme().values();
    // The pages' text colour comes from the skin; update() repaints their backgrounds as well.
    for (QWidget* page : pages_) {
        QPalette pal = page->palette();
        pal.setColor(QPalette::WindowText, skins::SkinTheme::color(v.prefences.text));
        page->setPalette(pal);
        page->update();
    }
    // The tree and the strip under the pages take the pages' colours, so a
    // dark skin is dark throughout.
    const QColor paper = skins::SkinTheme::color(v.prefences.textBackground);
    const QColor ink = skins::SkinTheme::color(v.prefences.text);
    QPalette treePal = tree_->palette();
    treePal.setColor(QPalette::Base, paper);
    treePal.setColor(QPalette::Window, paper);
    treePal.setColor(QPalette::Text, ink);
    treePal.setColor(QPalette::WindowText, ink);
    // The tree's selection uses the skin's directory-list selection colours.
    treePal.setColor(QPalette::Highlight, skins::SkinTheme::color(v.dirList.selBackground));
    treePal.setColor(QPalette::HighlightedText, skins::SkinTheme::color(v.dirList.selText));
    tree_->setPalette(treePal);
    QPalette bodyPal = body()->palette();
    bodyPal.setColor(QPalette::Window, paper);
    body()->setPalette(bodyPal);
    // Without auto-fill the body's Window colour would not be painted.
    body()->setAutoFillBackground(true);
    const QFont font = theme().font(v.menu.font, skins::SkinTheme::FontUnit::Pixels);
    struct B {
        skins::TMyBtn* button;
        const char* bitmap;
        int text;
    };
    const QColor textColor = skins::SkinTheme::color(v.dialogs.text);
    QColor grayed = textColor;
    // A translucent copy of the text colour, passed as the fourth colour of each button.
    grayed.setAlpha(110);
    for (const B& b : {B{ok_, "SettingsYes.bmp", TextOk}, B{apply_, "SettingsApply.bmp", TextApply},
                       B{close_, "SettingsNo.bmp", TextClose}}) {
        b.button->setBlendColor(v.transparentColor);
        b.button->setImage(theme().bitmap(b.bitmap));
        b.button->setTextFont(font);
        b.button->setTextColors(textColor, textColor, textColor, grayed);
        const int h = b.button->image().isNull() ? 0 : b.button->image().height();
        // The offset follows the button image's height: a 24-pixel image gives (24 - 4) / 2 = 10,
        // no image gives 0.
        b.button->setHorizontalAlign(skins::TMyBtn::HAlign::Center, h > 0 ? (h - 4) / 2 : 0);
        b.button->setGrowToCaption(true);
        b.button->setCaption(text(b.text));
        b.button->setKeyboardReachable(true);
    }
    // Mnemonics are assigned after the captions are set, since they are made from those captions.
    skins::AssignMnemonics({ok_, apply_, close_});
    preview_->setHandCursor(theme().cursor(skins::CursorSlot::Hand));
    preview_->setCursor(theme().cursor(skins::CursorSlot::Hand));
    // The layout is activated first so its size hint reflects the new captions and fonts; the
    // dialog is then fixed to that size.
    if (QLayout* l = body()->layout())
        l->activate();
    setFixedSize(windowSizeForBody(body()->layout()->sizeHint()));
}

void SettingsDialog::selectPage(Page page)
{
    // Before buildTree has run, nodes_ holds nulls and nothing is selected. The stack is set as
    // well, since setCurrentItem on the item already current emits no change.
    if (QTreeWidgetItem* item = nodes_[static_cast<std::size_t>(page)]) {
        tree_->setCurrentItem(item);
        stack_->setCurrentIndex(static_cast<int>(page));
    }
}

SettingsDialog::Page SettingsDialog::currentPage() const
{
    const int i = stack_->currentIndex();
    // An index outside the pages, such as -1, falls back to Main.
    return i >= 0 && i < PageCount ? static_cast<Page>(i) : Main;
}

// ---- filling and writing ----

void SettingsDialog::loadControls()
{
    const Preferences& p = prefs_;
    boxMinimize_->setChecked(p.SystemTray);
    boxReconnect_->setChecked(p.Reconnect);
    editId4_->setText(screen(p.CustomID1));
    editId5_->setText(screen(p.CustomID2));
    // AnonymousIdBox returns 1..5, the group's ids; the group is exclusive, so checking one
    // unchecks the others.
    idGroup_->button(AnonymousIdBox(p))->setChecked(true);
    boxCursor_->setChecked(p.SkinCursors);
    boxIndex_->setChecked(p.AutoLoadIndex);
    editIndexSize_->setValue(p.MaxIndexSize);
    editBlockSize_->setValue(p.BlockSize);
    editAutoRetry_->setValue(p.ConnectionRetries);
    editReplyTimeout_->setValue(p.ReplyTimeout);
    boxKeepAlive_->setChecked(p.KeepAlive);

    confirm_[0]->setChecked(p.ConfirmDelete);
    confirm_[1]->setChecked(p.ConfirmDisconnect);
    confirm_[2]->setChecked(p.ConfirmDragDrop);
    confirm_[3]->setChecked(p.ConfirmF5);

    filterMasks_[0]->setText(screen(p.LocalDirsMask));
    filterMasks_[1]->setText(screen(p.LocalFilesMask));
    filterMasks_[2]->setText(screen(p.RemoteDirsMask));
    filterMasks_[3]->setText(screen(p.RemoteFilesMask));

    // The box whose stored type matches is checked; a stored value no box stands for leaves the
    // check as it was, or checks automatic when none is checked.
    for (int box = 0; box < 3; ++box)
        if (TransferTypeOfBox[box] == p.TransferType)
            typeGroup_->button(box)->setChecked(true);
    if (!typeGroup_->checkedButton())
        typeGroup_->button(0)->setChecked(true);
    boxPassive_->setChecked(p.PassiveMode);
    boxKeyring_->setChecked(p.UseKeyring);
    // Empty when there is no keyringState hook.
    labelKeyring_->setText(hooks_.keyringState ? screen(hooks_.keyringState()) : QString());
    for (int i = 0; i < TransferMaskListCount; ++i)
        maskLists_[static_cast<std::size_t>(i)]->setText(screen(p.TransferMasks[static_cast<std::size_t>(i)]));

    for (int i = 0; i < UserCommandCount; ++i) {
        cmdLabels_[static_cast<std::size_t>(i)]->setText(screen(p.UserCommandLabel[static_cast<std::size_t>(i)]));
        cmds_[static_cast<std::size_t>(i)]->setText(screen(p.UserCommand[static_cast<std::size_t>(i)]));
    }

    // The choice is derived from two settings, UseProxy and SocksType.
    connection_->setCurrentIndex(static_cast<int>(GetConnectionChoice(p)));
    proxyHost_->setText(screen(p.Proxy));
    // Clamped to the spin box's range, so a stored 0 shows as 1 and is saved as 1 on the next
    // Apply.
    proxyPort_->setValue(std::clamp(p.ProxyPort, 1, 65535));
    socksHost_->setText(screen(p.SocksHost));
    socksPort_->setValue(std::clamp(p.SocksPort, 1, 65535));
    socksUser_->setText(screen(p.SocksUser));
    socksPassword_->setText(screen(p.SocksPassword));
    // Called directly because setCurrentIndex signals nothing when the index is already the same.
    updateProxyFields();

    // Signals are blocked so clearing and filling the list don't call skinSelected once per row;
    // previewShown_ is emptied so the call below reloads the preview even for the same skin name.
    skinList_->blockSignals(true);
    skinList_->clear();
    previewShown_.clear();
    const std::string currentSkin = hooks_.currentSkin ? hooks_.currentSkin() : std::string();
    if (hooks_.listSkins)
        for (const std::string& name : hooks_.listSkins()) {
            skinList_->addItem(screen(name));
            // Skin names are compared exactly, with case; language file names below are compared
            // without regard to case.
            if (name == currentSkin)
                skinList_->setCurrentRow(skinList_->count() - 1);
        }
    skinList_->blockSignals(false);
    skinSelected();

    languageList_->clear();
    const std::string currentLanguage = hooks_.currentLanguage ? hooks_.currentLanguage() : std::string();
    if (hooks_.listLanguages)
        for (const LanguageChoice& l : hooks_.listLanguages()) {
            // The item shows the language name; FileRole keeps the file name for Apply and
            // InfoRole the extra text for the delegate.
            auto* item = new QListWidgetItem(screen(l.languageName), languageList_);
            item->setData(FileRole, screen(l.fileName));
            item->setData(InfoRole, screen(l.info));
            if (QString::fromStdString(l.fileName).compare(QString::fromStdString(currentLanguage), Qt::CaseInsensitive) == 0)
                languageList_->setCurrentItem(item);
        }
}

void SettingsDialog::skinSelected()
{
    QListWidgetItem* item = skinList_->currentItem();
    // The preview is loaded again only when the selected name differs from the one already shown.
    if (!item || item->text() == previewShown_)
        return;
    previewShown_ = item->text();
    // Without the skinPreview hook the preview gets a null image and shows an empty white box.
    preview_->setImage(hooks_.skinPreview ? hooks_.skinPreview(bytes(item->text())) : QImage());
}

void SettingsDialog::openPreviewWindow()
{
    // A modal full-size copy of the preview, closed by any click.
    PreviewWindow window(preview_->image(), theme().cursor(skins::CursorSlot::Hand), this);
    window.exec();
}

void SettingsDialog::tell(int textNumber, const std::string& what)
{
    if (!hooks_.message)
        return;
    // The message is the numbered text, a space, then what, for example a language file name that
    // failed to load.
    engine::DialogStrings d;
    d.caption = bytes(text(TextSettingsCaption));
    d.message = bytes(text(textNumber)) + " " + what;
    hooks_.message(d);
}

void SettingsDialog::btnApplyClick()
{
    // Apply copies every page into Preferences in steps; the skin switch comes last because it
    // reloads all controls from Preferences.
    Preferences& p = prefs_;
    bool reloadSkin = false;
    // 1. The Main page.
    p.SystemTray = boxMinimize_->isChecked();
    p.Reconnect = boxReconnect_->isChecked();
    // The custom identities are stored before AnonymousId is derived, so a checked custom box
    // takes the edited text: box 4 with "ME@" in its edit gives AnonymousId "ME@".
    p.CustomID1 = bytes(editId4_->text());
    p.CustomID2 = bytes(editId5_->text());
    p.AnonymousId = AnonymousIdOfBox(idGroup_->checkedId(), p.CustomID1, p.CustomID2);
    // A changed cursor setting needs the skin loaded again, which step 8 does with the current
    // skin when no other is picked.
    if (boxCursor_->isChecked() != p.SkinCursors) {
        p.SkinCursors = boxCursor_->isChecked();
        reloadSkin = true;
    }
    p.AutoLoadIndex = boxIndex_->isChecked();
    p.MaxIndexSize = editIndexSize_->value();
    p.BlockSize = editBlockSize_->value();
    // 2. Retries, keep-alive, the user commands.
    p.ConnectionRetries = editAutoRetry_->value();
    p.ReplyTimeout = editReplyTimeout_->value();
    p.KeepAlive = boxKeepAlive_->isChecked();
    for (int i = 0; i < UserCommandCount; ++i) {
        p.UserCommandLabel[static_cast<std::size_t>(i)] = bytes(cmdLabels_[static_cast<std::size_t>(i)]->text());
        p.UserCommand[static_cast<std::size_t>(i)] = bytes(cmds_[static_cast<std::size_t>(i)]->text());
    }
    // 3. Transfer type and the mask lists.
    p.TransferType = TransferTypeOfBox[std::max(0, typeGroup_->checkedId())];
    p.PassiveMode = boxPassive_->isChecked();
    // The keyringSwitched hook runs only when the setting changes.
    if (boxKeyring_->isChecked() != p.UseKeyring) {
        p.UseKeyring = boxKeyring_->isChecked();
        if (hooks_.keyringSwitched)
            hooks_.keyringSwitched(p.UseKeyring);
        boxKeyring_->setChecked(p.UseKeyring);  // turning it off may have been declined
    }
    // The keyring state text is refreshed on every Apply, changed or not.
    if (hooks_.keyringState)
        labelKeyring_->setText(screen(hooks_.keyringState()));
    for (int i = 0; i < TransferMaskListCount; ++i)
        p.TransferMasks[static_cast<std::size_t>(i)] = bytes(maskLists_[static_cast<std::size_t>(i)]->text());
    // 4. Filters; a changed one shows at once.
    const std::string localDirs = bytes(filterMasks_[0]->text()), localFiles = bytes(filterMasks_[1]->text());
    const std::string remoteDirs = bytes(filterMasks_[2]->text()), remoteFiles = bytes(filterMasks_[3]->text());
    // Changes are found before the masks are overwritten, so only the side that changed gets its
    // hook: editing only the local files mask calls localMasksChanged alone.
    const bool localChanged = localDirs != p.LocalDirsMask || localFiles != p.LocalFilesMask;
    const bool remoteChanged = remoteDirs != p.RemoteDirsMask || remoteFiles != p.RemoteFilesMask;
    p.LocalDirsMask = localDirs;
    p.LocalFilesMask = localFiles;
    p.RemoteDirsMask = remoteDirs;
    p.RemoteFilesMask = remoteFiles;
    if (localChanged && hooks_.localMasksChanged)
        hooks_.localMasksChanged();
    if (remoteChanged && hooks_.remoteMasksChanged)
        hooks_.remoteMasksChanged();
    // 5. Proxy and confirmations.
    SetConnectionChoice(p, static_cast<ConnectionChoice>(std::max(0, connection_->currentIndex())));
    p.Proxy = bytes(proxyHost_->text());
    p.ProxyPort = proxyPort_->value();
    p.SocksHost = bytes(socksHost_->text());
    p.SocksPort = socksPort_->value();
    p.SocksUser = bytes(socksUser_->text());
    p.SocksPassword = bytes(socksPassword_->text());
    p.ConfirmDelete = confirm_[0]->isChecked();
    p.ConfirmDisconnect = confirm_[1]->isChecked();
    p.ConfirmDragDrop = confirm_[2]->isChecked();
    p.ConfirmF5 = confirm_[3]->isChecked();
    // 6. Skin.
    const std::string currentSkin = hooks_.currentSkin ? hooks_.currentSkin() : std::string();
    std::string skin = currentSkin;
    // A new skin is taken only when the list has more than one entry and the selected name differs
    // from the current skin.
    if (skinList_->count() > 1 && skinList_->currentItem() && bytes(skinList_->currentItem()->text()) != currentSkin) {
        skin = bytes(skinList_->currentItem()->text());
        reloadSkin = true;
    }
    // 7. Language.
    if (languageList_->count() > 1 && languageList_->currentItem() && hooks_.switchLanguage) {
        const std::string file = bytes(languageList_->currentItem()->data(FileRole).toString());
        const std::string current = hooks_.currentLanguage ? hooks_.currentLanguage() : std::string();
        if (QString::fromStdString(file).toLower() != QString::fromStdString(current).toLower() &&
            !hooks_.switchLanguage(file))
            tell(TextLanguageFailed, file);
    }
    // 8. The skin switch, then the page again in the new look.
    if (reloadSkin && hooks_.changeSkin) {
        const Page shown = currentPage();
        if (!hooks_.changeSkin(skin))
            tell(TextSkinFailed, skin);
        loadControls();
        selectPage(shown);
    }
}

void SettingsDialog::btnOkClick()
{
    // OK is Apply followed by closing with result 1; a failed skin or language switch is reported
    // but does not keep the dialog open.
    btnApplyClick();
    done(1);
}

// Close ends with result 0 and leaves edits not yet applied out of Preferences.
void SettingsDialog::btnCloseClick() { done(0); }

// Escape and the window's close take the same path as Close.
void SettingsDialog::reject() { btnCloseClick(); }

int SettingsDialog::showSettings(Page page)
{
    // Texts first so captions match the current language, then the values, then the page; the
    // dialog then runs until done(1) from OK or done(0) from Close.
    ReloadLang();
    loadControls();
    selectPage(page);
    return execModal();
}

}  // namespace preferences
