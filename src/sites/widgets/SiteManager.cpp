/*
 * Edits a SiteTable of bookmarks in a skinned window, with a tree on the left and skin-positioned
 * fields and buttons on the right. The tree is always rebuilt from the table, which stores the
 * tree in pre-order with a Level per entry, and each item keeps its table index under EntryRole.
 * Field edits write into the current entry straight away through writeField. Add, delete, drop and
 * import change the table through the SiteTable helpers, then call ReloadTree and LoadBookmark.
 * Each path ends with the tableChanged hook. building_ silences the tree's signal handlers while
 * items are changed from code, and table_.CurrentBookmark holds the selected entry, or -1 for the
 * root.
 */
#include "sites/widgets/SiteManager.h"

#include "engine/EngineUi.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QStyle>
#include <QToolButton>

namespace sites {
namespace {

constexpr int EntryRole = Qt::UserRole + 1;  // table index; -1 for the root
// The tree's fixed width, added to the panel's width when applySkin sizes the window.
constexpr int TreeWidth = 230;

// Texts of the buttons and of the same commands in the context menu.
constexpr int TextNewFolder = 315;
constexpr int TextNewSite = 512;
constexpr int TextNewWeb = 513;
constexpr int TextNewSeparator = 514;
constexpr int TextNewSiteLabel = 515;
constexpr int TextSeparatorLabel = 516;
constexpr int TextDeleteFolder = 517;
constexpr int TextDeleteEntry = 518;
constexpr int TextDeleteCaption = 519;
constexpr int TextDelete = 509;
constexpr int TextImport = 510;
constexpr int TextConnect = 511;
constexpr int TextClose = 508;
constexpr int TextImportCaption = 372;
constexpr int TextImportPrompt = 373;
constexpr int TextImportHint = 374;

// Caption numbers of the fields' labels, in SiteField order.
constexpr int FieldTexts[SiteFieldCount] = {501, 504, 502, 503, 505, 507, 506};
// Object names of the fields and labels, indexed by SiteField's integer value like FieldTexts.
constexpr const char* FieldNames[SiteFieldCount] = {"Label_Edit", "Host_Edit", "User_Edit", "Password_Edit",
                                                    "Port_Edit", "Local_Edit", "Remote_Edit"};
constexpr const char* LabelNames[SiteFieldCount] = {"Label_Label", "Host_Label", "User_Label", "Password_Label",
                                                    "Port_Label", "Local_Label", "Remote_Label"};
// The skin's order of fields (Label, Host, User, Password, Port, Local, Remote)
// matches SiteField's.
skins::BookmarkField skinField(SiteField f) { return static_cast<skins::BookmarkField>(static_cast<int>(f)); }

// One entry per button: its slot in the skin, its object name and its text number. The position in
// Buttons is also its index in buttons_, so buttons_[3] is Delete and buttons_[4] is Connect.
struct ButtonSpec {
    skins::BookmarkButton skin;
    const char* name;
    int text;
};
constexpr ButtonSpec Buttons[8] = {
    {skins::BookmarkButton::Folder, "btnFolder", TextNewFolder},
    {skins::BookmarkButton::Site, "btnSite", TextNewSite},
    {skins::BookmarkButton::URL, "btnImport", TextImport},
    {skins::BookmarkButton::Delete, "btnDelete", TextDelete},
    {skins::BookmarkButton::Connect, "btnConnect", TextConnect},
    {skins::BookmarkButton::Close, "btnClose", TextClose},
    {skins::BookmarkButton::Separator, "btnSeparator", TextNewSeparator},
    {skins::BookmarkButton::WebSite, "btnWeb", TextNewWeb},
};

// Field widths of the table, in SiteField order (the port is a number).
constexpr int FieldCapacity[SiteFieldCount] = {118, 128, 60, 60, 5, 190, 190};

// The panel right of the tree: the skin's background picture.
class BookmarksPanel : public QWidget {
public:
    BookmarksPanel(skins::SkinTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
    {
        setObjectName("bookmarksPanel");
    }
    // Uses the skin's background size when it is set. A width or height of zero or less falls back
    // to the picture's size, or to 310 by 340 when there is no picture. For example, a width of 0
    // with a 400-pixel-wide picture gives 400.
    QSize sizeHint() const override
    {
        const skins::BookmarksValues& b = theme_.values().bookmarks;
        QSize s(b.backgroundWidth, b.backgroundHeight);
        const QImage img = theme_.bitmap(b.background);
        if (s.width() <= 0)
            s.setWidth(img.isNull() ? 310 : img.width());
        if (s.height() <= 0)
            s.setHeight(img.isNull() ? 340 : img.height());
        return s;
    }

protected:
    // The picture is drawn unscaled at the top left, and the fill shows around it if it is smaller
    // than the panel.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), skins::SkinTheme::color(theme_.values().dialogs.textBackground));
        const QImage img = theme_.bitmap(theme_.values().bookmarks.background);
        if (!img.isNull())
            p.drawImage(0, 0, img);
    }

private:
    skins::SkinTheme& theme_;
};

}  // namespace

// ---- the tree ----

SiteTreeView::SiteTreeView(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName("SiteTree");
    setHeaderHidden(true);
    setColumnCount(1);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // InternalMove enables dragging items, but dropEvent below stops Qt from moving them itself.
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
}

QString SiteTreeView::mimeType() { return QStringLiteral("application/x-kivftp-site-entry"); }

QStringList SiteTreeView::mimeTypes() const { return {mimeType()}; }

// The payload is the process id and the dragged entry's table index, separated by a space, for
// example "4321 7". An empty selection or the root gives -1.
QMimeData* SiteTreeView::mimeData(const QList<QTreeWidgetItem*>& items) const
{
    auto* mime = new QMimeData;
    const int index = items.isEmpty() ? -1 : items.front()->data(0, EntryRole).toInt();
    mime->setData(mimeType(), QByteArray::number(QCoreApplication::applicationPid()) + " " + QByteArray::number(index));
    return mime;
}

// Entries move only inside this tree of this process.
bool SiteTreeView::ours(const QMimeData* mime) const
{
    if (!mime || !mime->hasFormat(mimeType()))
        return false;
    const QList<QByteArray> parts = mime->data(mimeType()).split(' ');
    // Only the first token is checked. A drag started by another process, even of the same
    // program, never matches its pid.
    return !parts.isEmpty() && parts.front().toLongLong() == QCoreApplication::applicationPid();
}

void SiteTreeView::dragEnterEvent(QDragEnterEvent* event)
{
    if (ours(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SiteTreeView::dragMoveEvent(QDragMoveEvent* event)
{
    // The drop must land on an item, so a drop on empty space below the tree is refused.
    if (ours(event->mimeData()) && itemAt(event->position().toPoint()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void SiteTreeView::dropEvent(QDropEvent* event)
{
    QTreeWidgetItem* target = itemAt(event->position().toPoint());
    if (!ours(event->mimeData()) || !target) {
        event->ignore();
        return;
    }
    // The table moves and the tree is rebuilt from it; Qt's own move stays out.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    emit entryDropped(target);
}

// ---- the window ----

SiteManager::SiteManager(skins::SkinTheme& theme, SiteTable& table, SiteManagerHooks hooks, QWidget* parent)
    : skins::SkinnedWindow(1, theme, parent), table_(table), hooks_(std::move(hooks))
{
    setObjectName("siteManager");
    auto* layout = new QHBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    tree_ = new SiteTreeView(body());
    tree_->setFixedWidth(TreeWidth);
    layout->addWidget(tree_);
    panel_ = new BookmarksPanel(theme, body());
    layout->addWidget(panel_);
    // buildPanel must run before applySkin and retranslate, since both use the panel's labels,
    // fields and buttons.
    buildPanel();

    connect(tree_, &QTreeWidget::itemSelectionChanged, this, &SiteManager::selectionChanged);
    connect(tree_, &QTreeWidget::itemChanged, this, &SiteManager::itemRenamed);
    connect(tree_, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* i) { itemExpandedOrCollapsed(i, true); });
    connect(tree_, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* i) { itemExpandedOrCollapsed(i, false); });
    connect(tree_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // A double-click only connects on a table entry, not the root, and only when Connect is
        // enabled for its kind.
        if (item && item->data(0, EntryRole).toInt() >= 0 && buttons_[4]->isEnabled())
            Connect();
    });
    connect(tree_, &SiteTreeView::entryDropped, this,
            [this](QTreeWidgetItem* target) { DropOn(target->data(0, EntryRole).toInt()); });

    menu_ = new QMenu(this);
    auto addMenu = [this](const char* name, int textNumber, std::function<void()> run) {
        QAction* a = menu_->addAction(QString());
        a->setObjectName(name);
        // The text number is kept on the action so that retranslate can set its text again.
        a->setProperty("textNumber", textNumber);
        connect(a, &QAction::triggered, this, [run = std::move(run)] { run(); });
    };
    addMenu("mnu_Folder", TextNewFolder, [this] { AddSite(NewEntryKind::Folder); });
    addMenu("mnu_Site", TextNewSite, [this] { AddSite(NewEntryKind::Site); });
    addMenu("mnu_Web", TextNewWeb, [this] { AddSite(NewEntryKind::Web); });
    addMenu("mnu_Separator", TextNewSeparator, [this] { AddSite(NewEntryKind::Separator); });
    // Delete must stay the last action, because the context-menu handler enables actions().back()
    // as the Delete command.
    addMenu("mnu_Delete", TextDelete, [this] { DeleteSelected(); });
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Right-clicking an item selects it first, so the menu's commands act on it. On empty
        // space the selection stays as it was.
        if (QTreeWidgetItem* item = tree_->itemAt(at))
            tree_->setCurrentItem(item);
        menu_->actions().back()->setEnabled(selectedEntry() >= 0);
        menu_->popup(tree_->viewport()->mapToGlobal(at));
    });

    // With an empty table the current entry is reset to the root.
    if (table_.BookmarkCount <= 0)
        table_.CurrentBookmark = -1;
    // root_ is still null here, so retranslate skips the root's text. ReloadTree creates the root,
    // and LoadBookmark then fills the fields for the current entry.
    retranslate();
    applySkin();
    ReloadTree();
    LoadBookmark(table_.CurrentBookmark);
}

QString SiteManager::text(int number) const { return theme().text(number); }
QString SiteManager::decode(const std::string& s) const { return theme().decode(s); }
std::string SiteManager::encode(const QString& s) const { return theme().encode(s); }

TBookmark* SiteManager::entry(int index)
{
    // Gives null for any index isUsed rejects, including -1 for the root, so callers treat the
    // root like a missing entry.
    return table_.isUsed(index) ? &table_.Bookmarks[static_cast<std::size_t>(index)] : nullptr;
}

void SiteManager::buildPanel()
{
    for (int f = 0; f < SiteFieldCount; ++f) {
        auto* label = new QLabel(panel_);
        label->setObjectName(LabelNames[f]);
        labels_[static_cast<std::size_t>(f)] = label;
        auto* edit = new QLineEdit(panel_);
        edit->setObjectName(FieldNames[f]);
        edit->setMaxLength(FieldCapacity[f]);
        edits_[static_cast<std::size_t>(f)] = edit;
        const SiteField field = static_cast<SiteField>(f);
        if (field == SiteField::Port) {
            // Port text is stored only while it parses, so a half-typed invalid value never
            // reaches the table. portEdited sorts out the final text when editing finishes.
            connect(edit, &QLineEdit::textEdited, this, [this](const QString& t) {
                if (auto port = ParsePort(t.toStdString()))
                    writeField(SiteField::Port, t);
            });
            connect(edit, &QLineEdit::editingFinished, this, &SiteManager::portEdited);
        } else {
            // textEdited fires only for user typing, not for setText, so fillFields can fill the
            // fields without writing back.
            connect(edit, &QLineEdit::textEdited, this, [this, field](const QString& t) { writeField(field, t); });
        }
    }
    browse_ = new QToolButton(panel_);
    browse_->setObjectName("Local_Browse");
    browse_->setText(QStringLiteral("..."));
    connect(browse_, &QToolButton::clicked, this, &SiteManager::browseLocal);

    // Buttons are created in Buttons order, so buttons_[i] matches Buttons[i] in applySkin.
    for (int i = 0; i < 8; ++i) {
        auto* b = new skins::TMyBtn(panel_);
        b->setObjectName(Buttons[i].name);
        buttons_[static_cast<std::size_t>(i)] = b;
    }
    connect(buttons_[0], &skins::TMyBtn::clicked, this, [this] { AddSite(NewEntryKind::Folder); });
    connect(buttons_[1], &skins::TMyBtn::clicked, this, [this] { AddSite(NewEntryKind::Site); });
    connect(buttons_[2], &skins::TMyBtn::clicked, this, &SiteManager::Import);
    connect(buttons_[3], &skins::TMyBtn::clicked, this, &SiteManager::DeleteSelected);
    connect(buttons_[4], &skins::TMyBtn::clicked, this, &SiteManager::Connect);
    connect(buttons_[5], &skins::TMyBtn::clicked, this, &SiteManager::close);
    connect(buttons_[6], &skins::TMyBtn::clicked, this, [this] { AddSite(NewEntryKind::Separator); });
    connect(buttons_[7], &skins::TMyBtn::clicked, this, [this] { AddSite(NewEntryKind::Web); });
}

void SiteManager::retranslate()
{
    // The window caption uses text number 2, the same caption used for this window's messages.
    setCaption(text(2));
    for (int f = 0; f < SiteFieldCount; ++f)
        labels_[static_cast<std::size_t>(f)]->setText(text(FieldTexts[f]));
    browse_->setToolTip(text(TextBrowseFolder));
    for (QAction* a : menu_->actions())
        a->setText(text(a->property("textNumber").toInt()));
    applySkin();
    if (root_) {
        // Renaming the root from code would fire itemChanged. building_ makes itemRenamed ignore
        // it.
        building_ = true;
        root_->setText(0, text(TextSitesRoot));
        building_ = false;
        // When the root is selected, fillFields(-1) refreshes the root name shown in the Label
        // field.
        if (selectedEntry() < 0)
            fillFields(-1);
    }
}

void SiteManager::applySkin()
{
    skins::SkinnedWindow::applySkin();
    // Returns early while the panel is not built yet, because everything below uses its widgets.
    if (!panel_)
        return;
    const skins::SkinValues& v = theme().values();
    const skins::BookmarksValues& bv = v.bookmarks;

    QPalette treePalette = tree_->palette();
    treePalette.setColor(QPalette::Base, skins::SkinTheme::color(bv.listBackground));
    treePalette.setColor(QPalette::Text, skins::SkinTheme::color(bv.listText));
    tree_->setPalette(treePalette);

    const QFont font = theme().font(v.menu.font, skins::SkinTheme::FontUnit::Pixels);
    // Every field and label is one font line plus 8 pixels high. For example, a 14-pixel line
    // gives 22.
    const int editHeight = QFontMetrics(font).height() + 8;
    for (int f = 0; f < SiteFieldCount; ++f) {
        const SiteField field = static_cast<SiteField>(f);
        const skins::BookmarkEditValues& e = bv.edit(skinField(field));
        QLineEdit* edit = edits_[static_cast<std::size_t>(f)];
        edit->setFont(font);
        int width = e.width;
        if (field == SiteField::Local)
            width -= editHeight + 2;  // room for the browse button
        edit->setGeometry(e.x, e.y, std::max(width, 20), editHeight);
        if (field == SiteField::Local)
            browse_->setGeometry(e.x + width + 2, e.y, editHeight, editHeight);

        const skins::BookmarkLabelValues& l = bv.label(skinField(field));
        QLabel* label = labels_[static_cast<std::size_t>(f)];
        label->setFont(font);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, skins::SkinTheme::color(l.color));
        label->setPalette(pal);
        // The label is as wide as its text plus 4. Its left edge comes from
        // skins::BookmarkLabelLeft, given the label's skin values and this width.
        const int width2 = QFontMetrics(font).horizontalAdvance(label->text()) + 4;
        label->setAlignment((l.align == skins::Alignment::Left    ? Qt::AlignLeft
                             : l.align == skins::Alignment::Right ? Qt::AlignRight
                                                                  : Qt::AlignHCenter) |
                            Qt::AlignVCenter);
        label->setGeometry(skins::BookmarkLabelLeft(l, width2), l.y, width2, editHeight);
    }

    const QColor textColor = skins::SkinTheme::color(v.dialogs.text);
    QColor grayed = textColor;
    // A translucent copy of the text colour is used as the button's fourth text colour.
    grayed.setAlpha(110);
    for (int i = 0; i < 8; ++i) {
        skins::TMyBtn* b = buttons_[static_cast<std::size_t>(i)];
        const skins::BookmarkButtonValues& bb = bv.button(Buttons[i].skin);
        b->setBlendColor(v.transparentColor);
        b->setImage(theme().bitmap(bb.bitmap));
        b->setTextFont(font);
        b->setTextColors(textColor, textColor, textColor, grayed);
        const int h = b->image().isNull() ? 0 : b->image().height();
        // The plates carry a mark in a square at their left.
        b->setHorizontalAlign(skins::TMyBtn::HAlign::Center, h > 0 ? (h - 4) / 2 : 0);
        b->setVerticalAlign(skins::TMyBtn::VAlign::Center, 0);
        b->setCaption(text(Buttons[i].text));
        b->setToolTip(text(Buttons[i].text));
        b->setKeyboardReachable(true);
        b->move(bb.x, bb.y);
        // A button at 0,0 with no picture is hidden, because the skin does not place it.
        b->setVisible(!(bb.x == 0 && bb.y == 0 && b->image().isNull()));
    }
    skins::AssignMnemonics(QList<skins::TMyBtn*>(buttons_.begin(), buttons_.end()));
    const QSize panelSize = panel_->sizeHint();
    // The panel keeps its hinted size. The tree matches its height, and the window is fixed to fit
    // both side by side.
    panel_->setFixedSize(panelSize);
    tree_->setFixedHeight(panelSize.height());
    setFixedSize(windowSizeForBody(QSize(TreeWidth + panelSize.width(), panelSize.height())));
    update();
}

// ---- the tree ----

void SiteManager::setItemLook(QTreeWidgetItem* item, int kind)
{
    QStyle* s = style();
    QIcon icon;
    switch (kind) {
    case -1: icon = s->standardIcon(QStyle::SP_ComputerIcon); break;
    case bkFolder: {
        icon.addPixmap(s->standardPixmap(QStyle::SP_DirClosedIcon), QIcon::Normal, QIcon::Off);
        icon.addPixmap(s->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Normal, QIcon::On);
        icon.addPixmap(s->standardPixmap(QStyle::SP_DirOpenIcon), QIcon::Selected, QIcon::Off);
        break;
    }
    case bkSite: icon = s->standardIcon(QStyle::SP_DriveNetIcon); break;
    case bkWeb: icon = s->standardIcon(QStyle::SP_FileLinkIcon); break;
    default: break;  // separators draw only their line of dashes
    }
    item->setIcon(0, icon);
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // Separators cannot be renamed, and the root (kind -1) cannot be dragged. Every item accepts
    // drops.
    if (kind != bkSeparator)
        flags |= Qt::ItemIsEditable;
    if (kind >= 0)
        flags |= Qt::ItemIsDragEnabled;
    flags |= Qt::ItemIsDropEnabled;  // a drop on a site places the entry beside it
    item->setFlags(flags);
}

// index is shared by reference, so each recursive call resumes where the inner level stopped. For
// example, the levels 0 folder, 1, 1, 0 give a folder with two children and then a sibling of the
// folder.
void SiteManager::addChildren(QTreeWidgetItem* parent, int& index, int depth)
{
    // The table is the tree in pre-order; a level deeper than the folder
    // allows (a damaged file) is shown at the deepest level it can take.
    while (index < table_.BookmarkCount) {
        const TBookmark& b = table_.Bookmarks[static_cast<std::size_t>(index)];
        if (b.Level < depth)
            return;
        auto* item = new QTreeWidgetItem(parent);
        item->setData(0, EntryRole, index);
        item->setText(0, b.Kind == bkSeparator ? text(TextSeparatorLabel) : decode(b.Label.str()));
        setItemLook(item, b.Kind);
        const bool folder = b.Kind == bkFolder;
        const bool expandedFlag = b.expanded();
        ++index;
        if (folder)
            addChildren(item, index, depth + 1);
        // Expansion is set after the children exist, since an empty item would have nothing to
        // show.
        if (folder && expandedFlag)
            item->setExpanded(true);
    }
}

void SiteManager::ReloadTree()
{
    // building_ stays on through clear and rebuild, so the selection, rename and expand handlers
    // do not write into the table.
    building_ = true;
    tree_->clear();
    root_ = new QTreeWidgetItem(tree_);
    root_->setText(0, text(TextSitesRoot));
    root_->setData(0, EntryRole, -1);
    setItemLook(root_, -1);
    int index = 0;
    addChildren(root_, index, 0);
    root_->setExpanded(true);
    building_ = false;
    // The current entry is selected again, which means the root when the index is no longer used.
    SelectBookmark(table_.CurrentBookmark);
}

QTreeWidgetItem* SiteManager::itemOf(int index) const
{
    if (index < 0 || !root_)
        return root_;
    // A linear search over every item in the tree. An index not found gives the root.
    for (QTreeWidgetItemIterator it(tree_); *it; ++it)
        if ((*it)->data(0, EntryRole).toInt() == index)
            return *it;
    return root_;
}

int SiteManager::selectedEntry() const
{
    const QList<QTreeWidgetItem*> items = tree_->selectedItems();
    // Returns -1 both when nothing is selected and when the root is selected.
    return items.isEmpty() ? -1 : items.front()->data(0, EntryRole).toInt();
}

// Selects without reloading the fields, since building_ blocks selectionChanged. Callers pair it
// with LoadBookmark.
void SiteManager::SelectBookmark(int index)
{
    QTreeWidgetItem* item = itemOf(table_.isUsed(index) ? index : -1);
    if (!item)
        return;
    building_ = true;
    tree_->setCurrentItem(item);
    item->setSelected(true);
    tree_->scrollToItem(item);
    building_ = false;
}

void SiteManager::selectionChanged()
{
    // Selection changes while an item is being renamed are ignored.
    if (building_ || tree_->editing())
        return;
    const int index = selectedEntry();
    // A folder that is selected keeps the state its node shows.
    if (TBookmark* b = entry(index); b && b->Kind == bkFolder)
        if (QTreeWidgetItem* item = itemOf(index))
            b->Port = item->isExpanded() ? 1 : 0;
    LoadBookmark(index);
}

void SiteManager::itemExpandedOrCollapsed(QTreeWidgetItem* item, bool expanded)
{
    if (building_)
        return;
    if (TBookmark* b = entry(item->data(0, EntryRole).toInt()); b && b->Kind == bkFolder)
        b->Port = expanded ? 1 : 0;
}

// Handles edits of item text from the tree. The text set back inside building_ would fire
// itemChanged again.
void SiteManager::itemRenamed(QTreeWidgetItem* item)
{
    if (building_)
        return;
    const int index = item->data(0, EntryRole).toInt();
    building_ = true;
    if (index < 0) {
        // The root's name cannot be changed, so its text is put back.
        item->setText(0, text(TextSitesRoot));
    } else if (TBookmark* b = entry(index)) {
        if (b->Kind == bkSeparator) {
            b->Label = encode(text(TextSeparatorLabel));
            item->setText(0, text(TextSeparatorLabel));
        } else {
            // The label is cut to 255 bytes once encoded. The tree then shows the stored label, so
            // a name that was too long appears shortened.
            b->Label = encode(item->text(0)).substr(0, 255);
            item->setText(0, decode(b->Label.str()));
            if (index == selectedEntry())
                field(SiteField::Label).setText(decode(b->Label.str()));
        }
    }
    building_ = false;
    changed();
}

// ---- the fields ----

void SiteManager::LoadBookmark(int index)
{
    // Any unused index falls back to -1, so CurrentBookmark is always a used entry or the root.
    table_.CurrentBookmark = table_.isUsed(index) ? index : -1;
    fillFields(table_.CurrentBookmark);
    EnableButtons();
}

void SiteManager::fillFields(int index)
{
    const TBookmark* b = table_.isUsed(index) ? &table_.Bookmarks[static_cast<std::size_t>(index)] : nullptr;
    // FieldStatesFor decides which fields this kind uses. A disabled field is also emptied, so
    // values kept in the entry are not shown.
    const FieldStates states = FieldStatesFor(b ? b->Kind : -1);
    auto set = [&](SiteField f, const QString& value) {
        QLineEdit& e = field(f);
        const bool on = states.on(f);
        e.setEnabled(on);
        labels_[static_cast<std::size_t>(f)]->setEnabled(on);
        e.setText(on ? value : QString());
    };
    set(SiteField::Label, b ? decode(b->Label.str()) : QString());
    set(SiteField::Host, b ? decode(b->Host.str()) : QString());
    set(SiteField::User, b ? decode(b->User.str()) : QString());
    set(SiteField::Password, b ? decode(DecodePassword(b->Password.str())) : QString());
    set(SiteField::Port, b ? QString::number(b->Port) : QString());
    set(SiteField::Local, b ? decode(b->LocalDir.str()) : QString());
    set(SiteField::Remote, b ? decode(b->RemoteDir.str()) : QString());
    // With the root selected, the disabled Label field shows the root's name.
    if (!states.on(SiteField::Label) && !b)
        field(SiteField::Label).setText(text(TextSitesRoot));
    if (!states.on(SiteField::Port))
        field(SiteField::Port).setText(QStringLiteral("21"));
    browse_->setEnabled(states.on(SiteField::Local));
    // The port the entry had on loading is the value portEdited falls back to.
    portBefore_ = b ? b->Port : 21;
    updatePasswordMask();
}

void SiteManager::updatePasswordMask()
{
    // Whether the password is shown in clear depends on the user name, and writeField calls this
    // again whenever the user changes.
    const bool clear = PasswordShownInClear(encode(field(SiteField::User).text()));
    field(SiteField::Password).setEchoMode(clear ? QLineEdit::Normal : QLineEdit::Password);
}

void SiteManager::writeField(SiteField f, const QString& value)
{
    // With the root or nothing current, edits are not stored anywhere.
    TBookmark* b = entry(table_.CurrentBookmark);
    if (!b)
        return;
    // Every field is cut to 255 encoded bytes. The password is cut further to 60 before
    // EncodePassword.
    const std::string bytes = encode(value).substr(0, 255);
    switch (f) {
    case SiteField::Label:
        b->Label = bytes;
        // A new label is shown in the tree at once, inside building_ so itemRenamed does not
        // handle it again.
        if (QTreeWidgetItem* item = itemOf(table_.CurrentBookmark)) {
            building_ = true;
            item->setText(0, decode(b->Label.str()));
            building_ = false;
        }
        break;
    case SiteField::Host: b->Host = bytes; break;
    case SiteField::User:
        b->User = bytes;
        updatePasswordMask();
        break;
    case SiteField::Password: b->Password = EncodePassword(std::string_view(bytes).substr(0, 60)); break;
    case SiteField::Port:
        if (auto port = ParsePort(bytes))
            b->Port = *port;
        break;
    case SiteField::Local: b->LocalDir = bytes; break;
    case SiteField::Remote: b->RemoteDir = bytes; break;
    }
    // Field edits pass SiteSave::Soon, while the tree and command paths call changed() with its
    // default.
    changed(SiteSave::Soon);
}

// Runs on editingFinished. For example, with the port at 21, typing "7000" and then "70000" stores
// 7000 if ParsePort accepts it. If ParsePort then refuses "70000", the entry goes back to 21.
void SiteManager::portEdited()
{
    TBookmark* b = entry(table_.CurrentBookmark);
    QLineEdit& edit = field(SiteField::Port);
    if (!b || !edit.isEnabled())
        return;
    // An accepted port becomes the new value to fall back to on the next refusal.
    if (ParsePort(edit.text().toStdString())) {
        portBefore_ = b->Port;
        return;
    }
    // A port that cannot exist is not stored: the entry keeps the port it had
    // before this edit, whatever was typed on the way.
    const QString refused = edit.text();
    b->Port = portBefore_;
    edit.setText(QString::number(b->Port));
    changed();
    if (hooks_.message) {
        engine::DialogStrings d;
        d.caption = encode(text(2));
        d.message = encode(text(TextBadPort)) + " \"" + encode(refused) + "\"";
        hooks_.message(d);
    }
}

void SiteManager::browseLocal()
{
    // Starts at the current Local text. A cancelled dialog returns an empty string, and nothing
    // changes.
    const QString folder = QFileDialog::getExistingDirectory(this, text(TextBrowseFolder), field(SiteField::Local).text());
    if (folder.isEmpty())
        return;
    field(SiteField::Local).setText(folder);
    // setText does not emit textEdited, so the value is written into the entry directly.
    writeField(SiteField::Local, folder);
}

void SiteManager::EnableButtons()
{
    const int index = table_.CurrentBookmark;
    const FieldStates states = FieldStatesFor(table_.isUsed(index) ? table_.Bookmarks[static_cast<std::size_t>(index)].Kind : -1);
    // Delete is enabled for any table entry but not for the root. Connect follows the kind's
    // FieldStates.
    buttons_[3]->setEnabled(table_.isUsed(index));
    buttons_[4]->setEnabled(states.connect);
}

void SiteManager::changed(SiteSave when)
{
    if (hooks_.tableChanged)
        hooks_.tableChanged(when);
}

// ---- commands ----

NewEntryTexts SiteManager::newEntryTexts() const
{
    NewEntryTexts t;
    t.folderLabel = encode(text(TextNewFolder));
    t.siteLabel = encode(text(TextNewSiteLabel));
    t.webLabel = encode(text(TextNewWeb));
    t.separatorLabel = encode(text(TextSeparatorLabel));
    // A missing hook leaves that value empty.
    t.anonymousId = hooks_.anonymousId ? hooks_.anonymousId() : std::string();
    t.lastDir = hooks_.lastDir ? hooks_.lastDir() : std::string();
    return t;
}

void SiteManager::AddSite(NewEntryKind kind)
{
    // The new entry is placed relative to the selected entry. A negative result means nothing was
    // added.
    const int index = AddEntry(table_, selectedEntry(), kind, newEntryTexts());
    if (index < 0) {
        if (hooks_.message) {
            engine::DialogStrings d;
            d.caption = encode(text(2));
            d.message = encode(text(kind == NewEntryKind::Folder ? TextErrorAddingFolder : TextErrorAddingSite));
            hooks_.message(d);
        }
        return;
    }
    table_.CurrentBookmark = index;
    ReloadTree();
    LoadBookmark(index);
    changed();
    // Focus goes to the Label field so the new entry can be named at once. A separator's label is
    // disabled and gets no focus.
    if (field(SiteField::Label).isEnabled()) {
        field(SiteField::Label).setFocus();
        field(SiteField::Label).selectAll();
    }
}

void SiteManager::DeleteSelected()
{
    const int index = selectedEntry();
    const TBookmark* b = entry(index);
    if (!b)
        return;
    // Without a yesNo hook the entry is deleted without asking. The label in the question is the
    // stored bytes, not decoded.
    if (hooks_.yesNo) {
        engine::DialogStrings d;
        d.caption = encode(text(TextDeleteCaption));
        d.message = encode(text(b->Kind == bkFolder ? TextDeleteFolder : TextDeleteEntry)) + " \"" +
                    b->Label.str() + "\" ?";
        if (hooks_.yesNo(d) == engine::DialogResult::No)
            return;
    }
    // DeleteEntry returns the index to select afterwards, and it becomes the current entry.
    const int next = DeleteEntry(table_, index);
    table_.CurrentBookmark = next;
    ReloadTree();
    LoadBookmark(next);
    tree_->setFocus();
    changed();
}

void SiteManager::DropOn(int target)
{
    // Moves the selected entry relative to the drop target. A negative result means the move was
    // refused, and the tree is left as it is.
    const int moved = MoveEntry(table_, selectedEntry(), target);
    if (moved < 0)
        return;
    table_.CurrentBookmark = moved;
    ReloadTree();
    LoadBookmark(moved);
    changed();
}

void SiteManager::Import()
{
    if (!hooks_.inputBox)
        return;
    engine::DialogStrings d;
    d.caption = encode(text(TextImportCaption));
    d.message = encode(text(TextImportPrompt)) + ":";
    d.hint = encode(text(TextImportHint));
    d.input = "ftp://";
    if (hooks_.inputBox(d) != engine::DialogResult::Yes)
        return;
    const auto address = ParseImportAddress(d.input);
    if (!address)
        return;
    const int index = ImportEntry(table_, selectedEntry(), *address, newEntryTexts());
    if (index < 0)
        return;
    table_.CurrentBookmark = index;
    ReloadTree();
    LoadBookmark(index);
    changed();
    field(SiteField::Label).setFocus();
}

void SiteManager::Connect()
{
    const int index = selectedEntry();
    const TBookmark* b = entry(index);
    // Does nothing for the root or for a kind that cannot connect.
    if (!b || !FieldStatesFor(b->Kind).connect)
        return;
    // The window closes before either hook runs.
    close();
    if (b->Kind == bkWeb) {
        if (hooks_.openWeb)
            hooks_.openWeb(table_.WebBookmarkUrl(index));
        return;
    }
    // While connected the session asks before it leaves its server.
    if (hooks_.connectToSite)
        hooks_.connectToSite(index);
}

void SiteManager::open()
{
    // The tree is rebuilt on every open, so changes made to the table while the window was hidden
    // are shown.
    ReloadTree();
    LoadBookmark(table_.CurrentBookmark);
    show();
    raise();
    activateWindow();
    tree_->setFocus();
}

void SiteManager::headerClose() { close(); }

void SiteManager::keyPressEvent(QKeyEvent* event)
{
    // While an item is being renamed, every key, Escape included, goes to normal handling.
    if (tree_->editing()) {
        skins::SkinnedWindow::keyPressEvent(event);
        return;
    }
    const bool inField = qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr;
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return;
    case Qt::Key_Insert:
        // Insert adds a site, and Shift+Insert adds a folder.
        AddSite(event->modifiers() & Qt::ShiftModifier ? NewEntryKind::Folder : NewEntryKind::Site);
        return;
    case Qt::Key_Delete:
        // Delete removes the selected entry only when the focus is not in a text field, so the key
        // still edits text there.
        if (!inField) {
            DeleteSelected();
            return;
        }
        break;
    default:
        break;
    }
    skins::SkinnedWindow::keyPressEvent(event);
}

}  // namespace sites
