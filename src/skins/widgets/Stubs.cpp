// Minimal bodies so that the window front can build against the widget API
// while the drawing is filled in.
#include "skins/widgets/Boxes.h"
#include "skins/widgets/SkinMenuBar.h"
#include "skins/widgets/SkinTheme.h"
#include "skins/widgets/SkinToolBar.h"
#include "skins/widgets/SkinnedDialog.h"
#include "skins/widgets/SkinnedWindow.h"
#include "skins/widgets/TMyBtn.h"

#include <QCheckBox>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>

namespace skins {

// A plain QWidget with the base class's constructors and nothing added.
class BoxBody : public QWidget {
public:
    using QWidget::QWidget;
};

// Builds only the frameless window and its body: no theme connection, cursor, object name for the
// window or minimum size.
SkinnedWindow::SkinnedWindow(int number, SkinTheme& theme, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint), number_(number), theme_(theme), body_(new QWidget(this))
{
    body_->setObjectName("body");
}
// Records and reparents the area but does not show it or lay it out.
void SkinnedWindow::setTopArea(QWidget* area) { topArea_ = area; if (area) area->setParent(this); }
void SkinnedWindow::setCaption(const QString& caption) { caption_ = caption; setWindowTitle(caption); }
// Repaints the whole window on request; no field is tied to a bar rectangle.
void SkinnedWindow::SetHint(int field, const QString& text, bool repaint) { hints_[field] = text; if (repaint) update(); }
bool SkinnedWindow::activeLook() const { return isActiveWindow(); }
// Every chrome measure is 0, so windowSizeForBody returns the body size unchanged.
int SkinnedWindow::headerHeight() const { return 0; }
int SkinnedWindow::leftBorderWidth() const { return 0; }
int SkinnedWindow::rightBorderWidth() const { return 0; }
int SkinnedWindow::bottomBarHeight() const { return 0; }
QSize SkinnedWindow::windowSizeForBody(QSize s) const { return s; }
void SkinnedWindow::applySkin() { update(); }
void SkinnedWindow::headerClose() { close(); }
void SkinnedWindow::headerMinimize() { showMinimized(); }
void SkinnedWindow::headerMaximizeOrRestore() { isMaximized() ? showNormal() : showMaximized(); }
bool SkinnedWindow::movableByHeader() const { return !isMaximized(); }
bool SkinnedWindow::sizable() const { return number_ == 0 || number_ == 8; }
// Paints nothing; no header, borders or bar are drawn.
void SkinnedWindow::paintEvent(QPaintEvent*) {}
// The body covers the whole window after each resize, since there is no chrome.
void SkinnedWindow::resizeEvent(QResizeEvent*) { body_->setGeometry(rect()); }
// Mouse and leave handlers ignore their events, so the window cannot be moved or sized through the
// mouse here.
void SkinnedWindow::mousePressEvent(QMouseEvent*) {}
void SkinnedWindow::mouseMoveEvent(QMouseEvent*) {}
void SkinnedWindow::mouseReleaseEvent(QMouseEvent*) {}
void SkinnedWindow::mouseDoubleClickEvent(QMouseEvent*) {}
void SkinnedWindow::leaveEvent(QEvent*) {}
void SkinnedWindow::changeEvent(QEvent* e) { QWidget::changeEvent(e); }
bool SkinnedWindow::event(QEvent* e) { return QWidget::event(e); }

SkinnedDialog::SkinnedDialog(int number, SkinTheme& theme, QWidget* parent) : SkinnedWindow(number, theme, parent) {}
// Neither shows the dialog nor waits; returns result_, which is 0 unless done() ran earlier.
int SkinnedDialog::execModal() { return result_; }
void SkinnedDialog::done(int result) { result_ = result; }
// The hook is dropped, so no test answer is ever delivered.
void SkinnedDialog::setNextAnswerHook(std::function<void(SkinnedDialog&)>) {}
void SkinnedDialog::reject() { done(0); }
void SkinnedDialog::headerClose() { reject(); }
// Escape gets no special meaning; keys go straight to QWidget.
void SkinnedDialog::keyPressEvent(QKeyEvent* e) { QWidget::keyPressEvent(e); }
void SkinnedDialog::closeEvent(QCloseEvent* e) { QWidget::closeEvent(e); }
void SkinnedDialog::placeCentred() {}

// The button setters store their values and the text colour setters and alignments ignore theirs;
// it paints nothing and reacts to no mouse events.
TMyBtn::TMyBtn(QWidget* parent) : QWidget(parent) {}
void TMyBtn::setImage(const QImage& image) { image_ = image; }
void TMyBtn::setBlendColor(Color c) { blendColor_ = c; }
void TMyBtn::setCaption(const QString& c) { caption_ = c; }
void TMyBtn::setTextFont(const QFont& f) { font_ = f; }
void TMyBtn::setTextColors(const QColor&, const QColor&, const QColor&, const QColor&) {}
// Returns a default-constructed QColor, which is invalid, for every state.
QColor TMyBtn::textColor(State) const { return {}; }
void TMyBtn::setHorizontalAlign(HAlign, int) {}
void TMyBtn::setVerticalAlign(VAlign, int) {}
void TMyBtn::setGrowToCaption(bool g) { grow_ = g; }
TMyBtn::State TMyBtn::state() const { return State::Normal; }
// Every button asks for the same PlainWidth by PlainHeight size, whatever its caption or image.
QSize TMyBtn::sizeHint() const { return {PlainWidth, PlainHeight}; }
void TMyBtn::paintEvent(QPaintEvent*) {}
void TMyBtn::enterEvent(QEnterEvent*) {}
void TMyBtn::leaveEvent(QEvent*) {}
void TMyBtn::mousePressEvent(QMouseEvent*) {}
void TMyBtn::mouseReleaseEvent(QMouseEvent*) {}
void TMyBtn::mouseMoveEvent(QMouseEvent*) {}
void TMyBtn::changeEvent(QEvent* e) { QWidget::changeEvent(e); }

// ask returns No at once without showing the box or reading the strings.
YesNoBox::YesNoBox(SkinTheme& t, QWidget* p) : SkinnedDialog(4, t, p), box_(nullptr), yes_(new TMyBtn(this)), no_(new TMyBtn(this)) {}
engine::DialogResult YesNoBox::ask(const engine::DialogStrings&) { return engine::DialogResult::No; }
void YesNoBox::applySkin() {}
void YesNoBox::reject() { done(0); }
void YesNoBox::keyPressEvent(QKeyEvent* e) { SkinnedDialog::keyPressEvent(e); }

InputBox::InputBox(SkinTheme& t, QWidget* p) : SkinnedDialog(3, t, p), box_(nullptr), edit_(new QLineEdit(this)), ok_(new TMyBtn(this)), cancel_(new TMyBtn(this)) {}
// ask returns Cancel and leaves the strings it was given untouched.
engine::DialogResult InputBox::ask(engine::DialogStrings&) { return engine::DialogResult::Cancel; }
void InputBox::applySkin() {}
void InputBox::reject() { done(0); }
void InputBox::keyPressEvent(QKeyEvent* e) { SkinnedDialog::keyPressEvent(e); }
void InputBox::pressOk() {}

MessageWindow::MessageWindow(SkinTheme& t, QWidget* p) : SkinnedDialog(11, t, p), box_(nullptr), ok_(new TMyBtn(this)) {}
// show does nothing; the message is neither stored nor displayed.
void MessageWindow::show(const engine::DialogStrings&) {}
void MessageWindow::applySkin() {}
void MessageWindow::reject() { done(0); }
void MessageWindow::keyPressEvent(QKeyEvent* e) { SkinnedDialog::keyPressEvent(e); }

ResumeBox::ResumeBox(SkinTheme& t, QWidget* p)
    : SkinnedDialog(2, t, p), box_(nullptr), resume_(new TMyBtn(this)), rename_(new TMyBtn(this)), overwrite_(new TMyBtn(this)),
      skip_(new TMyBtn(this)), cancel_(new TMyBtn(this)), applyToAll_(new QCheckBox(this)), nameEdit_(new QLineEdit(this)) {}
// Returns 4 at once, the same answer reject gives.
int ResumeBox::ask(engine::ResumeQuestion&) { return 4; }
void ResumeBox::applySkin() {}
void ResumeBox::reject() { done(4); }
void ResumeBox::keyPressEvent(QKeyEvent* e) { SkinnedDialog::keyPressEvent(e); }
// choose ends the dialog with the answer given; renaming does nothing.
void ResumeBox::choose(int a) { done(a); }
void ResumeBox::startRename() {}
void ResumeBox::finishRename() {}

// The menu bar keeps no menus: itemAt returns -1 for every point, itemRect and sizeHint are empty,
// and plainCaption returns its input unchanged.
SkinMenuBar::SkinMenuBar(SkinTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme) {}
void SkinMenuBar::setMenus(const QList<QMenu*>&) {}
void SkinMenuBar::setOpenerKey(int, const QKeySequence&) {}
void SkinMenuBar::openMenu(int) {}
QRect SkinMenuBar::itemRect(int) const { return {}; }
int SkinMenuBar::itemAt(QPoint) const { return -1; }
QSize SkinMenuBar::sizeHint() const { return {}; }
void SkinMenuBar::applySkin() {}
void SkinMenuBar::paintEvent(QPaintEvent*) {}
void SkinMenuBar::mouseMoveEvent(QMouseEvent*) {}
void SkinMenuBar::mousePressEvent(QMouseEvent*) {}
void SkinMenuBar::leaveEvent(QEvent*) {}
// Filters nothing of its own and passes every event on to QWidget.
bool SkinMenuBar::eventFilter(QObject* w, QEvent* e) { return QWidget::eventFilter(w, e); }
void SkinMenuBar::relayout() {}
QString SkinMenuBar::plainCaption(const QString& t) { return t; }

// Tool-button lookups give empty strings and 0 for every button and do not read the button table.
const char* ToolButtonBitmap(ToolButton) { return ""; }
int ToolButtonText(ToolButton) { return 0; }
const char* ToolButtonObjectName(ToolButton) { return ""; }
// Creates ToolButtonCount buttons so button() never returns null, but connects no clicks and
// places no buttons.
SkinToolBar::SkinToolBar(SkinTheme& theme, QWidget* parent) : QWidget(parent), theme_(theme)
{
    for (auto& b : buttons_)
        b = new TMyBtn(this);
}
// A default QSize is invalid, so layouts get no size preference from the toolbar.
QSize SkinToolBar::sizeHint() const { return {}; }
void SkinToolBar::applySkin() {}
void SkinToolBar::paintEvent(QPaintEvent*) {}

}  // namespace skins
