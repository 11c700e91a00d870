#pragma once
// The transfer queue list: each waiting or running transfer with its local
// path, its icon and its remote name, and the pop-up that reorders, removes
// and copies items. The head item (the running transfer) never moves.
#include "skins/SkinValues.h"

#include <QListView>

#include <functional>
#include <vector>

class QMenu;

namespace engine {
struct QueueItem;
}

namespace workspace {

class QueueListModel;

class QueueListView : public QListView {
    Q_OBJECT
public:
    explicit QueueListView(QWidget* parent = nullptr);

    void attach(std::vector<engine::QueueItem>& queue);
    // The queue changed: show it again (the selection goes with the items).
    void reload();
    void setColors(const skins::DirListValues& colors);
    // Renews the pop-up's captions from the language library.
    void setTexts(const std::function<QString(int)>& text);
    QMenu& popup() { return *popup_; }
    // Updates the pop-up's items for the current selection (as when it opens).
    void preparePopup();

    // The seven commands of the pop-up; false when the command is disabled.
    enum class QueueCommand { Top, Up, Down, Bottom, Delete, CopyLocal, CopyRemote };
    bool run(QueueCommand c);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    std::vector<bool> selection() const;
    void select(const std::vector<bool>& selection);

    std::vector<engine::QueueItem>* queue_ = nullptr;
    QueueListModel* model_ = nullptr;
    QMenu* popup_ = nullptr;
    skins::DirListValues colors_;
};

}  // namespace workspace
