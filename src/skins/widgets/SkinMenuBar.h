#pragma once
// The main window's painted menu bar: the skin's background and the top-level
// captions, each opening its QMenu below it.
#include <QKeySequence>
#include <QList>
#include <QPointer>
#include <QWidget>

class QMenu;
class QShortcut;

namespace skins {

class SkinTheme;

class SkinMenuBar : public QWidget {
    Q_OBJECT
public:
    explicit SkinMenuBar(SkinTheme& theme, QWidget* parent = nullptr);

    // Captions come from QMenu::title(), '&' marking the accelerator letter.
    void setMenus(const QList<QMenu*>& menus);
    // The shortcut that opens menu `index` (from the language library); an
    // empty sequence removes it. Works while the bar's window is active.
    void setOpenerKey(int index, const QKeySequence& key);
    void openMenu(int index);

    // Slot of item `index` in bar coordinates (x from 10, caption + 20 wide,
    // 2 pixels apart); an empty rectangle for an unknown index.
    QRect itemRect(int index) const;
    int itemAt(QPoint p) const;
    int openIndex() const { return openIndex_; }
    int hoverIndex() const { return hoverIndex_; }

    QSize sizeHint() const override;
    // Lay the items out again after a skin or language switch.
    void applySkin();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void relayout();
    static QString plainCaption(const QString& title);

    SkinTheme& theme_;
    QList<QPointer<QMenu>> menus_;
    QList<QRect> slots_;
    QList<QShortcut*> openers_;
    int hoverIndex_ = -1;
    int openIndex_ = -1;
    int switchTo_ = -1;
};

}  // namespace skins
