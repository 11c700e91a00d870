#pragma once
// The window's side of the engine: every EngineUi call turned into what the
// user sees (log lines, status fields, caption, queue, panes) or is asked
// (the small boxes and the resume dialog).
#include "engine/EngineUi.h"

#include <functional>
#include <memory>
#include <string>

namespace engine {
class Session;
}
namespace skins {
class SkinTheme;
class YesNoBox;
class InputBox;
class MessageWindow;
class ResumeBox;
class CertificateBox;
}

namespace workspace {

class MainWindow;

class WindowUi : public engine::EngineUi {
public:
    WindowUi(MainWindow& window, skins::SkinTheme& theme);
    ~WindowUi() override;

    void attach(engine::Session& session) { session_ = &session; }

    // Opens documents and addresses; the desktop's handler unless replaced (tests).
    std::function<bool(const std::string& target)> openWithDesktop;
    // Opens a local file with the desktop's program and tells whether that
    // worked; xdg-open unless replaced (tests).
    std::function<void(const std::string& path, std::function<void(bool opened)> done)> openFileWithDesktop;
    // The program's own viewer; the desktop's program until one is given.
    // `shownName`: the remote file a temporary copy stands for, or empty.
    std::function<void(const std::string& path, const std::string& shownName)> viewInternally;
    // A temporary copy of a remote file was handed to the desktop's program
    // for editing: (local copy, remote folder, remote name).
    std::function<void(const std::string&, const std::string&, const std::string&)> editedCopyOpened;
    // The application's title follows the task-bar title (Part of the chrome).
    std::function<void(const std::string& title)> taskbarTitleChanged;

    engine::DialogResult YesNoDialog(const engine::DialogStrings& d) override;
    engine::DialogResult InputBox(engine::DialogStrings& d) override;
    void MessageWindow(const engine::DialogStrings& d) override;
    void LogLineAdded(const std::string& line) override;
    void StatusFieldChanged(int index, const std::string& text, bool repaint) override;
    void SetCaption(const std::string& caption) override;
    void SetTaskbarTitle(const std::string& title) override;
    void RefreshCommands() override;
    void QueueViewChanged() override;
    void ClearRemotePane() override;
    void SetLocalFolderBox(const std::string& folder) override;
    void FocusLocalAndRefresh() override;
    void PaneChanged(int pane) override;
    void ShellOpen(const std::string& target) override;
    engine::ExistingFileAction ResumeDialog(engine::ResumeQuestion& q) override;
    engine::CertificateAnswer CertificateDialog(const engine::CertificateQuestion& q) override;
    void AddRecentDocument(const std::string& path) override;
    void ViewFileInternal(const std::string& path) override;
    void ListLocalDir(std::function<void()> listed) override;
    using engine::EngineUi::ListLocalDir;
    void TransferItemEnded(const engine::TransferEnd& end) override;
    void TransfersEnded(const engine::TransferTally& tally) override;
    void ErrorReported(const std::string& text) override;
    void UserActionBegun() override;
    void RemotePaneCurrent(bool current) override;

    skins::YesNoBox& yesNoBox() { return *yesNo_; }
    skins::InputBox& inputBox() { return *input_; }
    skins::MessageWindow& messageWindow() { return *message_; }
    skins::ResumeBox& resumeBox() { return *resume_; }
    skins::CertificateBox& certificateBox() { return *certificate_; }

private:
    std::string RemoteNameOfCopy(const std::string& path) const;
    MainWindow& window_;
    engine::Session* session_ = nullptr;
    std::string lastTitle_;
    std::unique_ptr<skins::YesNoBox> yesNo_;
    std::unique_ptr<skins::InputBox> input_;
    std::unique_ptr<skins::MessageWindow> message_;
    std::unique_ptr<skins::ResumeBox> resume_;
    std::unique_ptr<skins::CertificateBox> certificate_;
    // The box that reports a batch's failures; one per user action.
    std::unique_ptr<skins::MessageWindow> report_;
    bool reportShown_ = false;
};

}  // namespace workspace
