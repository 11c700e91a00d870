#pragma once
// The folder information window: folders, files and bytes of both panes, in
// total and for the selection.
#include "skins/widgets/SkinnedDialog.h"

#include <map>
#include <string>

class QLabel;

namespace engine {
class Session;
}
namespace skins {
class TMyBtn;
}

namespace workspace {

class DirInfoWindow : public skins::SkinnedDialog {
    Q_OBJECT
public:
    DirInfoWindow(skins::SkinTheme& theme, QWidget* parent = nullptr);
    // Fills the labels from the panes and shows the window modally.
    void ShowDirInfo(const engine::Session& session);
    // Fills without showing (also used by ShowDirInfo).
    void fill(const engine::Session& session);
    // A label by its name (txt_localtotalfiles, ...).
    QString labelText(const char* name) const;
    void applySkin() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QLabel* label(const char* name);
    std::map<std::string, QLabel*> labels_;
    skins::TMyBtn* ok_;
};

}  // namespace workspace
