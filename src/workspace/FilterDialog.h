#pragma once
// The filter chooser: the named filters of "filters.dat" in a list, a name box,
// OK and Cancel. Opened by the Load and Save buttons of the filters page.
#include "listings/Filters.h"
#include "skins/widgets/SkinnedDialog.h"

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace skins {
class BoxBody;
class TMyBtn;
}  // namespace skins

namespace workspace {

// Language texts of the chooser.
inline constexpr int TextSaveFilterCaption = 796;
inline constexpr int TextLoadFilterCaption = 797;
inline constexpr int TextSaveButton = 408;
inline constexpr int TextLoadButton = 409;
inline constexpr int TextCancelButton = 557;

// The name a filter is offered to be saved under.
inline constexpr const char* UnnamedFilter = "unnamed";

class FilterDialog : public skins::SkinnedDialog {
    Q_OBJECT
public:
    explicit FilterDialog(skins::SkinTheme& theme, QWidget* parent = nullptr);

    // The library file; until set, "filters.dat" in the application folder.
    void setFiltersPath(std::string path) { path_ = std::move(path); }
    std::string filtersPath() const;

    // Save mode: asks for a name and stores `masks` under it. True on OK.
    bool saveFilter(const std::string& masks);
    // Load mode: the masks of the chosen entry on OK, nothing on Cancel.
    std::optional<std::string> loadFilter();

    // Widgets by object name: "filterList", "nameEdit", "okButton", "cancelButton".
    QListWidget* list() const { return list_; }
    QLineEdit* nameEdit() const { return nameEdit_; }
    const std::vector<kiv::NamedFilter>& filters() const { return filters_; }

    void applySkin() override;

protected:
    void reject() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Save, Load };
    bool run(Mode mode);
    void fillList();
    void pressOk();
    int currentIndex() const;
    std::string nameBoxBytes() const;

    skins::BoxBody* box_;
    QListWidget* list_;
    QLineEdit* nameEdit_;
    skins::TMyBtn* ok_;
    skins::TMyBtn* cancel_;
    std::string path_;
    std::vector<kiv::NamedFilter> filters_;
    Mode mode_ = Mode::Load;
    std::string masks_;  // in: what is saved; out: what was loaded
};

}  // namespace workspace
