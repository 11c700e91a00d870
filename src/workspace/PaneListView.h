#pragma once
// One file pane's list: draws a PaneModel (only the rows in view, 16 pixels
// each), keeps its selection and focus in the model, and turns the user's
// mouse and keys into the pane's commands. The local and the remote pane are
// two instances of this one class.
#include "listings/PaneModel.h"
#include "skins/SkinValues.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QMimeData>
#include <QString>

#include <functional>
#include <string>

namespace workspace {

class PaneListView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr int RowHeight = 16;
    // The font of the file lists, the log and the queue.
    static QFont ListFont();

    explicit PaneListView(QWidget* parent = nullptr);

    // The entries drawn; the session owns them. Without one the list is empty.
    void setModel(kiv::PaneModel* model);
    kiv::PaneModel& model() { return model_ ? *model_ : empty_; }
    const kiv::PaneModel& model() const { return model_ ? *model_ : empty_; }
    // The entries were rebuilt: scroll and repaint.
    void modelReset();
    // The selection background shows only in the active pane.
    void setActivePane(bool active);
    bool activePane() const { return active_; }
    void setColors(const skins::DirListValues& colors);
    // The entries shown are those of a session that is gone: drawn faded.
    void setStale(bool stale);
    bool stale() const { return stale_; }
    // Width of the name column (LocalNameWidth / RemoteNameWidth).
    void setNameWidth(int width);
    // Descriptions from an index file widen the remote list; it then scrolls sideways.
    void setDescriptionsShown(bool shown);
    int rowAt(int y) const;
    void setFocusedRow(int row, bool selectOnly);
    // Builds the drag of the selection; the window supplies it.
    std::function<void()> startDrag;

    // Type-to-find: letters typed within this many milliseconds form one prefix.
    static constexpr int FindPauseMs = 1000;

signals:
    void activated(int row);        // double-click or Enter on an entry
    void parentRequested();         // Backspace
    void deleteRequested();         // Delete key
    void maskKey(char key);         // '+', '-' or '*'
    void menuRequested(const QPoint& globalPos);
    void gotFocus();
    void dropped(const QMimeData* data);
    // Drag-over: the window says whether it takes the data.
    void dragQuery(const QMimeData* data, bool& accept);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool takeDrop(QDropEvent* event);
    void updateScrollBars();
    void ensureVisible(int row);
    void selectRange(int from, int to);
    void selectAlone(int row);
    void findByPrefix(const QString& text);
    void openMenuFromKeyboard();
    void paintRow(QPainter& p, int row, int top);
    int firstVisibleRow() const;
    int visibleRows() const;

    kiv::PaneModel* model_ = nullptr;
    kiv::PaneModel empty_{kiv::LocalPane};
    skins::DirListValues colors_;
    bool active_ = false;
    bool stale_ = false;
    bool descriptions_ = false;
    int nameWidth_ = 100;
    int anchor_ = -1;
    QPoint pressPos_;
    bool pressedOnSelection_ = false;
    // The selected row a plain press landed on; its release selects it alone.
    int clickPendingRow_ = -1;
    QString findPrefix_;
    QElapsedTimer findClock_;
};

}  // namespace workspace
