#pragma once
// A frameless top-level window that paints its own header, borders and bottom
// bar from the skin, and is moved and sized through them.
#include <QHash>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

namespace skins {

class SkinTheme;

class SkinnedWindow : public QWidget {
    Q_OBJECT
public:
    // `number` selects the window's chrome: 0 the main window (status bar with
    // five fields, sizing), other numbers the dialogs' simple bottom bar.
    SkinnedWindow(int number, SkinTheme& theme, QWidget* parent = nullptr);

    int windowNumber() const { return number_; }
    SkinTheme& theme() const { return theme_; }
    // The client area; it has no layout, the owner sets one.
    QWidget* body() const { return body_; }
    // Main window: the menu bar and toolbar between header and body.
    void setTopArea(QWidget* area);
    QWidget* topArea() const { return topArea_; }

    void setCaption(const QString& caption);
    QString caption() const { return caption_; }

    // Bottom-bar texts: fields 0..4 are the main status bar, field number + 4 the
    // bar of dialog window `number`.
    void SetHint(int field, const QString& text, bool repaint);
    QString hint(int field) const { return hints_.value(field); }
    // A field that tells of an error is drawn in the skin's error colour.
    void SetHintAlert(int field, bool alert);
    bool hintAlert(int field) const { return alertFields_.contains(field); }
    // The field this window's simple bottom bar shows (dialogs).
    int barField() const { return number_ + 4; }

    bool activeLook() const;

    // The chrome's measures for the current skin.
    int headerHeight() const;
    int leftBorderWidth() const;
    int rightBorderWidth() const;
    int bottomBarHeight() const;
    // The body's size needed for a window of `size`, and the other way round.
    QSize windowSizeForBody(QSize bodySize) const;
    // Measures the body's layout afresh (every nested layout and the sizes
    // they remember of their widgets, which go stale while the window is
    // hidden) and fixes the window to what the content needs now.
    void fitToContent();

    // Re-measure and repaint (also called on the theme's changed()).
    virtual void applySkin();

protected:
    virtual void headerClose();
    virtual void headerMinimize();
    virtual void headerMaximizeOrRestore();
    virtual bool movableByHeader() const;
    // Main window and viewer are sized through their borders and status bar.
    virtual bool sizable() const;

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void measure();
    void layoutChrome();
    void paintHeader(QPainter& p);
    void paintBorders(QPainter& p);
    void paintBottomBar(QPainter& p);
    QRect headerRect() const;
    QRect bottomBarRect() const;
    Qt::Edges sizingEdgesAt(QPoint pos) const;
    void updateHoverCursor(QPoint pos);
    void startMoveOrFallback(QPoint globalPos);
    void startResizeOrFallback(Qt::Edges edges, QPoint globalPos);

    int number_;
    SkinTheme& theme_;
    QWidget* body_;
    QPointer<QWidget> topArea_;
    QString caption_;
    QHash<int, QString> hints_;
    QSet<int> alertFields_;

    // Mouse state of a press on the chrome.
    enum class Press { None, Header, HeaderButton, Resize };
    Press press_ = Press::None;
    int pressedButton_ = 0;
    QPoint pressGlobal_;
    QRect pressGeometry_;
    Qt::Edges resizeEdges_;
    bool selfMoving_ = false;
    bool selfResizing_ = false;
};

}  // namespace skins
