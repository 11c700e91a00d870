#pragma once
// A skinned window shown modally: execModal() runs until done(result).
#include "skins/widgets/SkinnedWindow.h"

#include <QPointer>

#include <functional>

class QEventLoop;

namespace skins {

class SkinnedDialog : public SkinnedWindow {
    Q_OBJECT
public:
    SkinnedDialog(int number, SkinTheme& theme, QWidget* parent = nullptr);

    // Shows the dialog application-modal and returns the result given to done().
    int execModal();
    void done(int result);
    bool isRunning() const { return loop_ != nullptr; }

    // Tests: called once, from a zero-delay timer inside the next dialog's modal
    // loop, with the shown dialog; the test then clicks or types into the real
    // widgets. Cleared after use.
    static void setNextAnswerHook(std::function<void(SkinnedDialog&)> hook);

protected:
    // Escape and the header's close button; dialogs answer their No/Cancel.
    virtual void reject();
    void headerClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Centres the dialog on its parent's window, or on the screen.
    void placeCentred();
    // The widget that has the keyboard when the dialog shows: the button Enter
    // and Space press (set before execModal).
    void setInitialFocus(QWidget* widget) { initialFocus_ = widget; }

private:
    QEventLoop* loop_ = nullptr;
    QPointer<QWidget> initialFocus_;
    int result_ = 0;
    bool finished_ = false;
};

}  // namespace skins
