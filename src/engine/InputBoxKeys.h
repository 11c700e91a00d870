#pragma once
// The key and button rules of the input box, apart from any widget so that the
// window front and the tests share them.
#include "engine/EngineUi.h"

#include <optional>
#include <string>

namespace engine {

class InputBoxKeys {
public:
    // `shared` is the program-wide input text: it is only written by an
    // accepted OK.
    explicit InputBoxKeys(DialogStrings& shared) : shared_(shared), edit_(shared.input) {}

    // The text in the edit field (the initial text is shown selected).
    const std::string& edit() const { return edit_; }
    void setEdit(const std::string& text) { edit_ = text; }

    // OK stores the edit's text into the shared input text; the box closes with
    // Yes only when that text is not empty, otherwise it stays open.
    void pressOk();
    // Enter acts as OK only when the edit is not empty.
    void pressEnter();
    // Cancel or Escape close with Cancel and leave the shared text alone.
    void pressCancel() { result_ = DialogResult::Cancel; }
    void pressEscape() { pressCancel(); }

    // Set once the box has closed.
    std::optional<DialogResult> result() const { return result_; }

private:
    DialogStrings& shared_;
    std::string edit_;
    std::optional<DialogResult> result_;
};

}  // namespace engine
