/*
 * Lets the user save the current masks under a name, or load a named filter's masks, from a filter
 * library file. run sets the mode, reloads the list from the file, prepares the name box and runs
 * the dialog modally. pressOk then either stores and writes the filter or picks the masks to
 * return, and closes with 1; Cancel and Escape close with 0. saveFilter and loadFilter wrap run
 * and pass masks in and out through masks_. Each list row keeps its filter's index in filters_, so
 * the right entry is found even with duplicate or undecodable names.
 */
#include "workspace/FilterDialog.h"

#include "platform/AppFolder.h"
#include "skins/widgets/BoxBody.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/TMyBtn.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>

namespace workspace {
namespace {

constexpr int MarginX = 18, MarginTop = 16, MarginBottom = 14, Spacing = 8, ButtonGap = 10;
constexpr int ListWidth = 380, ListHeight = 180, RowHeight = 16;
// NameX and MasksX are the x offsets of the two columns painted in each row, so the name gets
// MasksX - NameX - 4 = 136 pixels.
constexpr int NameX = 10, MasksX = 150;
// A role one past Qt::UserRole (which holds the masks text) carries the row's position in
// filters_.
constexpr int FilterIndexRole = Qt::UserRole + 1;

// Return and keypad Enter count alike, both in the event filter and in the dialog's own key
// handler.
bool IsEnter(const QKeyEvent* e) { return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter; }

// One named filter a row: the name, underlined when selected, then its masks.
class FilterRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Selected rows are painted grey with a blue, underlined name; other rows are white with
        // black text.
        const bool selected = option.state & QStyle::State_Selected;
        p->save();
        p->fillRect(option.rect, selected ? QColor(0xC0, 0xC0, 0xC0) : QColor(Qt::white));
        p->setPen(selected ? QColor(Qt::blue) : QColor(Qt::black));
        QFont font = option.font;
        font.setUnderline(selected);
        p->setFont(font);
        const QRect r = option.rect;
        p->drawText(QRect(r.left() + NameX, r.top(), MasksX - NameX - 4, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    index.data(Qt::DisplayRole).toString());
        font.setUnderline(false);
        p->setFont(font);
        // std::max stops the masks rectangle from getting a negative width when a row is narrower
        // than 150 pixels.
        p->drawText(QRect(r.left() + MasksX, r.top(), std::max(0, r.width() - MasksX), r.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, index.data(Qt::UserRole).toString());
        p->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // Only the height is forced, which together with uniform item sizes keeps every row at 16
        // pixels.
        return {QStyledItemDelegate::sizeHint(option, index).width(), RowHeight};
    }
};

void StyleEdit(QLineEdit& edit, const skins::SkinTheme& theme)
{
    QPalette pal = edit.palette();
    pal.setColor(QPalette::Base, skins::SkinTheme::color(theme.values().dialogs.textBackground));
    pal.setColor(QPalette::Text, skins::SkinTheme::color(theme.values().dialogs.text));
    edit.setPalette(pal);
    edit.setFont(theme.font(theme.values().menu.font, skins::SkinTheme::FontUnit::Pixels));
}

}  // namespace

FilterDialog::FilterDialog(skins::SkinTheme& theme, QWidget* parent) : SkinnedDialog(7, theme, parent)
{
    setObjectName(QStringLiteral("filterDialog"));
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    box_ = new skins::BoxBody(theme, body());
    outer->addWidget(box_);
    auto* content = new QVBoxLayout(box_);
    content->setContentsMargins(MarginX, MarginTop, MarginX, MarginBottom);
    content->setSpacing(Spacing);

    list_ = new QListWidget(box_);
    list_->setObjectName(QStringLiteral("filterList"));
    list_->setItemDelegate(new FilterRowDelegate(list_));
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setUniformItemSizes(true);
    list_->setFixedSize(ListWidth, ListHeight);
    // The filters on the list and the name box catch Enter and Escape before those widgets handle
    // them.
    list_->installEventFilter(this);
    nameEdit_ = new QLineEdit(box_);
    nameEdit_->setObjectName(QStringLiteral("nameEdit"));
    nameEdit_->installEventFilter(this);
    ok_ = new skins::TMyBtn(box_);
    ok_->setObjectName(QStringLiteral("okButton"));
    cancel_ = new skins::TMyBtn(box_);
    cancel_->setObjectName(QStringLiteral("cancelButton"));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(ButtonGap);
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addStretch(1);
    content->addWidget(list_);
    content->addWidget(nameEdit_);
    content->addSpacing(Spacing);
    content->addLayout(buttons);

    // A change of current row, whether by keys or by setCurrentRow in run, copies that row's name
    // into the box. A click copies it again even when the row was already current, which undoes an
    // edit.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (QListWidgetItem* item = list_->item(row))
            nameEdit_->setText(item->text());
    });
    connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { nameEdit_->setText(item->text()); });
    connect(ok_, &skins::TMyBtn::clicked, this, &FilterDialog::pressOk);
    connect(cancel_, &skins::TMyBtn::clicked, this, [this] { reject(); });
    applySkin();
}

std::string FilterDialog::filtersPath() const
{
    // An empty path_ falls back to the file FiltersFilePath derives from the application folder.
    return path_.empty() ? kiv::FiltersFilePath(platform::applicationFolder()) : path_;
}

void FilterDialog::applySkin()
{
    SkinnedDialog::applySkin();
    StyleEdit(*nameEdit_, theme());
    list_->setFont(theme().font(theme().values().menu.font, skins::SkinTheme::FontUnit::Pixels));
    const bool saving = mode_ == Mode::Save;
    skins::StyleBoxButton(*ok_, theme(), true, theme().text(saving ? TextSaveButton : TextLoadButton));
    skins::StyleBoxButton(*cancel_, theme(), false, theme().text(TextCancelButton));
    skins::AssignMnemonics({ok_, cancel_});
    // The layout is activated so its hint reflects the new button texts; the window is then fixed
    // to that size, never below the layout's minimum.
    box_->layout()->activate();
    const QSize inside = box_->layout()->sizeHint().expandedTo(box_->layout()->minimumSize());
    setFixedSize(windowSizeForBody(inside));
}

void FilterDialog::fillList()
{
    // The library is reread on every run, so filters written by an earlier save appear, and row
    // indexes point into this fresh vector.
    filters_ = kiv::ChooserFilters(filtersPath());
    list_->clear();
    for (std::size_t i = 0; i < filters_.size(); ++i) {
        auto* item = new QListWidgetItem(theme().decode(filters_[i].name), list_);
        item->setData(Qt::UserRole, theme().decode(filters_[i].masks));
        item->setData(FilterIndexRole, static_cast<int>(i));
    }
}

bool FilterDialog::run(Mode mode)
{
    mode_ = mode;
    const bool saving = mode == Mode::Save;
    setCaption(theme().text(saving ? TextSaveFilterCaption : TextLoadFilterCaption));
    SetHint(barField(), QString(), false);
    // In Load mode the name box is disabled, so the name always comes from the current row.
    nameEdit_->setEnabled(saving);
    fillList();
    // On an empty list no row becomes current, and currentIndex then returns -1.
    list_->setCurrentRow(0);
    // Saving starts from UnnamedFilter; loading keeps the name that currentRowChanged copied in.
    if (saving)
        nameEdit_->setText(QString::fromLatin1(UnnamedFilter));
    // Styled again because the OK text depends on mode_, and the fixed size follows the new text.
    applySkin();
    if (saving) {
        nameEdit_->setFocus();
        nameEdit_->selectAll();
    } else {
        list_->setFocus();
    }
    // Only result 1, which only pressOk sets, counts as success.
    return execModal() == 1;
}

bool FilterDialog::saveFilter(const std::string& masks)
{
    masks_ = masks;
    return run(Mode::Save);
}

std::optional<std::string> FilterDialog::loadFilter()
{
    masks_ = "*";
    if (!run(Mode::Load))
        return std::nullopt;
    // When no filter matches the name, pressOk leaves masks_ empty, so this returns an empty
    // string rather than nullopt.
    return masks_;
}

int FilterDialog::currentIndex() const
{
    const QListWidgetItem* current = list_->currentItem();
    if (!current)
        return -1;
    const int index = current->data(FilterIndexRole).toInt();
    // A row without a valid index, or one past the end of filters_, gives -1 instead of a bad
    // position.
    return index >= 0 && static_cast<std::size_t>(index) < filters_.size() ? index : -1;
}

std::string FilterDialog::nameBoxBytes() const
{
    // Names are bytes in the file; the box shows them decoded. While the box
    // shows the current entry's name, that entry's own bytes are meant, even
    // when decoding and encoding again would not give them back.
    const int current = currentIndex();
    // A stored name whose bytes would not survive decoding and encoding is returned as stored
    // while the box still matches its row; any edited text is encoded afresh.
    if (current >= 0 && nameEdit_->text() == list_->currentItem()->text())
        return filters_[static_cast<std::size_t>(current)].name;
    return theme().encode(nameEdit_->text());
}

void FilterDialog::pressOk()
{
    const std::string name = nameBoxBytes();
    if (mode_ == Mode::Save) {
        // filters_ is changed in memory before it is written out; the next run rereads the file
        // either way.
        kiv::StoreNamedFilter(filters_, name, masks_);
        // A library that cannot be written stays as it was; there is nothing
        // more the chooser could do about it.
        kiv::SaveFilters(filtersPath(), filters_);
    } else {
        // The entry the user picked, even when another one has the same name.
        int chosen = currentIndex();
        // Without a usable current row, or when the box names something else, the lookup by name
        // decides, and its -1 yields empty masks.
        if (chosen < 0 || filters_[static_cast<std::size_t>(chosen)].name != name)
            chosen = kiv::FindNamedFilter(filters_, name);
        masks_ = chosen >= 0 ? filters_[static_cast<std::size_t>(chosen)].masks : std::string();
    }
    done(1);
}

// Cancel, Escape and the base dialog's rejects all end with result 0, which run reports as false.
void FilterDialog::reject() { done(0); }

bool FilterDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Enter and Escape pressed in the list or the name box are consumed here and never reach those
    // widgets; every other event passes on.
    if ((watched == list_ || watched == nameEdit_) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (IsEnter(key)) {
            pressOk();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            reject();
            return true;
        }
    }
    return SkinnedDialog::eventFilter(watched, event);
}

void FilterDialog::keyPressEvent(QKeyEvent* event)
{
    // Enter reaching the dialog itself confirms in the same way as OK.
    if (IsEnter(event)) {
        pressOk();
        return;
    }
    SkinnedDialog::keyPressEvent(event);
}

}  // namespace workspace
