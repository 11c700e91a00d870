#pragma once
// The small modal boxes every part of the program asks through: the yes/no
// question (window 4), the input box (3), the message window (11) and the
// resume dialog (2) of a download whose target exists.
#include "engine/EngineUi.h"

#include <functional>
#include <string>
#include "skins/widgets/SkinnedDialog.h"

class QCheckBox;
class QLabel;
class QLineEdit;

namespace engine {
class InputBoxKeys;
}

namespace skins {

class TMyBtn;

// Language texts the boxes ask for.
inline constexpr int TextOk = 406;
inline constexpr int TextCancel = 557;
inline constexpr int TextResumeTransfer = 550;
inline constexpr int TextResumeUnderNewName = 551;
inline constexpr int TextResumeRenameHint = 552;
inline constexpr int TextResumeQuestion = 553;
inline constexpr int TextResume = 554;
inline constexpr int TextOverwrite = 555;
inline constexpr int TextSkip = 556;
inline constexpr int TextApplyToAll = 558;
inline constexpr int TextRename = 559;
inline constexpr int TextYes = 3400;
inline constexpr int TextNo = 3401;
inline constexpr int TextResumeLocalFile = 4206;   // %s: size in bytes; the date follows
inline constexpr int TextResumeRemoteFile = 4207;

class BoxBody;
class WrappedText;

class YesNoBox : public SkinnedDialog {
    Q_OBJECT
public:
    explicit YesNoBox(SkinTheme& theme, QWidget* parent = nullptr);
    engine::DialogResult ask(const engine::DialogStrings& d);  // "yesButton", "noButton"
    void applySkin() override;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BoxBody* box_;
    WrappedText* message_;
    TMyBtn* yes_;
    TMyBtn* no_;
};

// An unknown certificate: why the trust store refused it, its SHA-256
// fingerprint, subject, issuer and validity; trusted once, always (for its
// host and port) or not at all.
class CertificateBox : public SkinnedDialog {
    Q_OBJECT
public:
    explicit CertificateBox(SkinTheme& theme, QWidget* parent = nullptr);
    // "trustOnceButton", "trustAlwaysButton", "cancelButton"; Escape and the
    // close button cancel, Enter does not trust anything.
    engine::CertificateAnswer ask(const engine::CertificateQuestion& q);
    void applySkin() override;
    // The lines the box shows for a question (also what the tests read).
    static std::string Describe(const engine::CertificateQuestion& q, const std::function<std::string(int)>& text);

protected:
    void reject() override;

private:
    BoxBody* box_;
    WrappedText* message_;
    TMyBtn* once_;
    TMyBtn* always_;
    TMyBtn* cancel_;
};

class InputBox : public SkinnedDialog {
    Q_OBJECT
public:
    explicit InputBox(SkinTheme& theme, QWidget* parent = nullptr);
    engine::DialogResult ask(engine::DialogStrings& d);  // "inputEdit", "okButton", "cancelButton"
    void applySkin() override;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void pressOk();
    void pressEnter();
    BoxBody* box_;
    WrappedText* message_;
    QLineEdit* edit_;
    TMyBtn* ok_;
    TMyBtn* cancel_;
    engine::InputBoxKeys* keys_ = nullptr;  // while asking
};

class MessageWindow : public SkinnedDialog {
    Q_OBJECT
public:
    explicit MessageWindow(SkinTheme& theme, QWidget* parent = nullptr);
    void show(const engine::DialogStrings& d);  // "okButton"
    // Shows the box and returns at once; OK or Escape closes it.
    void report(const engine::DialogStrings& d);
    using QWidget::show;
    void applySkin() override;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    BoxBody* box_;
    WrappedText* message_;
    TMyBtn* ok_;
};

class ResumeBox : public SkinnedDialog {
    Q_OBJECT
public:
    explicit ResumeBox(SkinTheme& theme, QWidget* parent = nullptr);
    // "resumeButton", "renameButton", "overwriteButton", "cancelButton",
    // "skipButton", "applyToAll", "nameEdit"; returns the existing-file action.
    engine::ExistingFileAction ask(engine::ResumeQuestion& q);
    void applySkin() override;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void choose(engine::ExistingFileAction action);
    void startRename();
    void finishRename();
    QList<TMyBtn*> buttons() const;
    // Size and date of the file here and on the server ("filesText").
    QString FilesText(const engine::ResumeQuestion& q) const;
    BoxBody* box_;
    WrappedText* message_;
    WrappedText* details_;
    TMyBtn* resume_;
    TMyBtn* rename_;
    TMyBtn* overwrite_;
    TMyBtn* skip_;
    TMyBtn* cancel_;
    QCheckBox* applyToAll_;
    QLineEdit* nameEdit_;
    engine::ResumeQuestion* question_ = nullptr;
    bool renaming_ = false;
};

}  // namespace skins
