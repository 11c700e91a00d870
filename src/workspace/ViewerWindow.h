#pragma once
// The text viewer: a file shown read-only in a sizable skinned window.
#include "engine/EngineUi.h"
#include "skins/widgets/SkinnedWindow.h"

#include <functional>
#include <string>

class QPlainTextEdit;

namespace workspace {

class ViewerWindow : public skins::SkinnedWindow {
    Q_OBJECT
public:
    explicit ViewerWindow(skins::SkinTheme& theme, QWidget* parent = nullptr);

    // Shows the window and loads the file. A file that cannot be read leaves
    // the previous text and says so in the message window.
    // `shownName` is what the caption names (the remote file of a temporary
    // copy); the path itself when empty.
    void ShowFileInViewer(const std::string& path, const std::string& shownName = {});
    QPlainTextEdit& textBox() { return *edit_; }
    // The program's message window.
    std::function<void(const engine::DialogStrings&)> message;

    // More than this of a file is not loaded: the viewer is for reading text.
    static constexpr qint64 MaxBytes = 16 * 1024 * 1024;

    void applySkin() override;

protected:
    // Escape closes the window (also when a shortcut cannot see it).
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showCaption();
    QPlainTextEdit* edit_;
    QString shownName_;  // empty while no file is shown
};

}  // namespace workspace
