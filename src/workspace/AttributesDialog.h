#pragma once
// The permissions dialog in its two guises: the local file attributes
// (Read-only, Archive, Hidden, System) and the nine UNIX permission boxes of
// remote entries with their column buttons and an octal field. With several
// entries, a box that differs between them starts undecided.
#include "skins/widgets/SkinnedDialog.h"

#include <array>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;

namespace skins {
class TMyBtn;
}

namespace workspace {

class AttributesDialog : public skins::SkinnedDialog {
    Q_OBJECT
public:
    AttributesDialog(skins::SkinTheme& theme, QWidget* parent = nullptr);

    // Shows the dialog for an attribute string ("rs?????????", "lm-x?-", ...).
    // OK returns 1 and rewrites the string from the boxes; anything else
    // leaves it.
    int ask(std::string& attr, const QString& caption, const QString& status);
    // Sets the boxes for a string without showing (ask does it too).
    void load(const std::string& attr);
    // The string the boxes stand for now.
    std::string current() const;

    void clickLabel(QCheckBox* box);
    void columnButton(int column);  // 0 read, 1 write, 2 execute
    void applySkin() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void octalEdited(const QString& text);
    void showOctal();
    QCheckBox* addBox(QWidget* parent, const char* name, const char* labelName);

    std::string attr_;
    std::array<QCheckBox*, 4> local_{};
    std::array<QCheckBox*, 9> remote_{};
    std::array<skins::TMyBtn*, 3> columns_{};
    std::array<QLabel*, 3> rowTitles_{};
    QLineEdit* octal_;
    QWidget* localPart_;
    QWidget* remotePart_;
    skins::TMyBtn* ok_;
    skins::TMyBtn* cancel_;
    bool syncing_ = false;
};

}  // namespace workspace
