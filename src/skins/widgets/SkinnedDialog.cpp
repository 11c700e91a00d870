/*
 * Runs a skinned window as an application-modal dialog with its own event loop: execModal shows,
 * centres and focuses the window, then blocks in a QEventLoop until done() stores a result and
 * quits it. Escape, the header's close button and a window-manager close all go through reject,
 * which answers done(0) unless a subclass overrides it. loop_, finished_ and result_ are shared by
 * these methods; if done() has already run when the loop would start, execModal skips waiting. A
 * process-wide hook, once set, goes to the next dialog that runs and is then cleared.
 */
#include "skins/widgets/SkinnedDialog.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

namespace skins {

namespace {

std::function<void(SkinnedDialog&)>& nextAnswerHook()
{
    // A function-local static, so there is one hook slot shared by every dialog.
    static std::function<void(SkinnedDialog&)> hook;
    return hook;
}

}  // namespace

SkinnedDialog::SkinnedDialog(int number, SkinTheme& theme, QWidget* parent) : SkinnedWindow(number, theme, parent)
{
    setWindowModality(Qt::ApplicationModal);
}

void SkinnedDialog::setNextAnswerHook(std::function<void(SkinnedDialog&)> hook)
{
    nextAnswerHook() = std::move(hook);
}

int SkinnedDialog::execModal()
{
    if (loop_)
        return result_;  // already showing; a second caller gets no second loop
    finished_ = false;
    result_ = 0;
    placeCentred();
    show();
    raise();
    activateWindow();
    if (initialFocus_ && initialFocus_->isVisible())
        initialFocus_->setFocus(Qt::OtherFocusReason);
    // A moved-from std::function is not guaranteed empty, so the slot is cleared explicitly; only
    // this dialog gets the hook.
    if (auto hook = std::move(nextAnswerHook())) {
        nextAnswerHook() = nullptr;
        // A zero-delay timer fires only once the loop below is running, so the hook sees the
        // dialog shown and waiting.
        QTimer::singleShot(0, this, [this, hook = std::move(hook)] { hook(*this); });
    }
    QEventLoop loop;
    loop_ = &loop;
    if (!finished_)
        loop.exec(QEventLoop::DialogExec);
    // The loop is a local; clearing the pointer keeps a later done() from quitting a destroyed
    // loop and makes isRunning false.
    loop_ = nullptr;
    hide();
    // The window the box was asked for takes the keyboard back.
    if (QWidget* owner = parentWidget())
        owner->window()->activateWindow();
    return result_;
}

void SkinnedDialog::done(int result)
{
    result_ = result;
    finished_ = true;
    if (loop_)
        loop_->quit();
    else
        hide();  // a box shown without waiting for it
}

void SkinnedDialog::reject() { done(0); }

void SkinnedDialog::headerClose() { reject(); }

void SkinnedDialog::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        reject();
        return;
    }
    SkinnedWindow::keyPressEvent(event);
}

void SkinnedDialog::closeEvent(QCloseEvent* event)
{
    // Closed by the window manager while waiting for an answer: the same as the
    // header's close button.
    if (loop_ && !finished_) {
        // Ignoring keeps the window open; reject ends the loop and execModal then hides it.
        event->ignore();
        reject();
        return;
    }
    SkinnedWindow::closeEvent(event);
}

void SkinnedDialog::placeCentred()
{
    QRect around;
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr; owner && owner->isVisible())
        around = owner->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    // If neither owner nor screen gives a rectangle the dialog stays where it is; e.g. an owner at
    // (100,100) sized 400x200 has centre (299,199), so a 200x100 dialog moves to (199,149).
    if (around.isValid())
        move(around.center() - QPoint(width() / 2, height() / 2));
}

}  // namespace skins
