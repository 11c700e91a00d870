#pragma once
// The settings dialog: pages chosen from a tree, every control showing one
// preference. Show fills the controls from the preferences; Apply writes them
// back in a fixed order and switches skin and language at once; Close writes
// nothing.
#include "preferences/Preferences.h"
#include "skins/widgets/SkinnedDialog.h"

#include <QImage>
#include <QListWidget>
#include <QStyledItemDelegate>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QButtonGroup;
class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace engine {
struct DialogStrings;
}
namespace skins {
class TMyBtn;
}

namespace preferences {

// Language texts of the dialog.
inline constexpr int TextSettingsCaption = 700;
inline constexpr int TextPageMain = 710;
inline constexpr int TextPageConfirmation = 720;
inline constexpr int TextPageFilter = 790;
inline constexpr int TextPageTransfer = 1710;
inline constexpr int TextPageUserCommands = 1700;
inline constexpr int TextPageSkins = 750;
inline constexpr int TextPageLanguage = 760;
inline constexpr int TextPageProxy = 780;
inline constexpr int TextSkinFailed = 3509;
inline constexpr int TextLanguageFailed = 3510;

// One entry of the Language page.
struct LanguageChoice {
    std::string fileName;
    std::string languageName;
    std::string info;
};

struct SettingsHooks {
    std::function<std::vector<std::string>()> listSkins;
    std::function<std::string()> currentSkin;
    std::function<QImage(const std::string& skin)> skinPreview;
    // Switches the skin (or reloads the current one for the cursor switch);
    // false when it could not be loaded and the old one stays.
    std::function<bool(const std::string& skin)> changeSkin;
    std::function<std::vector<LanguageChoice>()> listLanguages;
    std::function<std::string()> currentLanguage;
    std::function<bool(const std::string& fileName)> switchLanguage;
    std::function<void()> localMasksChanged;   // re-list the local pane
    std::function<void()> remoteMasksChanged;  // refresh the remote listing
    // The named-filter chooser: the masks of a chosen filter (nothing when
    // cancelled), and storing a list under a name.
    std::function<std::optional<std::string>()> loadMask;
    std::function<void(const std::string& masks)> saveMask;
    std::function<void(const engine::DialogStrings&)> message;
    // The keyring's state in words, and the check box's change (the hook may
    // set UseKeyring back when the user declines turning it off).
    std::function<std::string()> keyringState;
    std::function<void(bool on)> keyringSwitched;
};

// Draws a language line: the name at x = 20, the information text at x = 150.
class LanguageLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The 300 x 200 preview of the selected skin; a press opens it unscaled.
class SkinPreviewBox : public QWidget {
    Q_OBJECT
public:
    explicit SkinPreviewBox(QWidget* parent = nullptr);
    void setImage(const QImage& image);
    const QImage& image() const { return image_; }
    void setHandCursor(const QCursor& cursor) { hand_ = cursor; }

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage image_;
    QCursor hand_;
};

class SettingsDialog : public skins::SkinnedDialog {
    Q_OBJECT
public:
    enum Page { Main, Confirmation, Filter, Transfer, UserCommands, Skins, Language, Proxy, PageCount };

    SettingsDialog(skins::SkinTheme& theme, Preferences& prefs, SettingsHooks hooks, QWidget* parent = nullptr);

    // Fills every control and shows the dialog modally on `page`.
    int showSettings(Page page = Main);
    // Fills every control from the preferences (part of showing).
    void loadControls();
    void btnApplyClick();
    void btnOkClick();
    void btnCloseClick();
    void selectPage(Page page);
    Page currentPage() const;
    // Renews every caption from the language library.
    void ReloadLang();

    // Opens the selected skin's preview unscaled (what a press on the box does).
    void openPreviewWindow();

    QTreeWidget& pageTree() const { return *tree_; }
    QWidget* page(Page p) const { return pages_[static_cast<std::size_t>(p)]; }
    void applySkin() override;

protected:
    // Enter is OK, as the default button of any dialog.
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    void buildTree();
    QWidget* makePage(Page p, const char* name);
    void buildMainPage();
    void buildConfirmationPage();
    void buildFilterPage();
    void buildTransferPage();
    void buildUserCommandsPage();
    void buildSkinsPage();
    void buildLanguagePage();
    void buildProxyPage();
    void updateProxyFields();
    void skinSelected();
    QCheckBox* checkBox(QWidget* page, const char* name, int textNumber);
    QLabel* label(QWidget* page, int textNumber);
    QString text(int number) const;
    std::string bytes(const QString& s) const;
    QString screen(const std::string& s) const;
    void tell(int textNumber, const std::string& what);

    Preferences& prefs_;
    SettingsHooks hooks_;
    QTreeWidget* tree_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    std::array<QWidget*, PageCount> pages_{};
    std::array<QTreeWidgetItem*, PageCount> nodes_{};
    QList<QPair<QWidget*, int>> texts_;  // widgets whose text is a language text
    skins::TMyBtn* ok_ = nullptr;
    skins::TMyBtn* apply_ = nullptr;
    skins::TMyBtn* close_ = nullptr;

    // Main
    QCheckBox* boxMinimize_ = nullptr;
    QCheckBox* boxReconnect_ = nullptr;
    QButtonGroup* idGroup_ = nullptr;
    QLineEdit* editId4_ = nullptr;
    QLineEdit* editId5_ = nullptr;
    QCheckBox* boxCursor_ = nullptr;
    QCheckBox* boxIndex_ = nullptr;
    QSpinBox* editIndexSize_ = nullptr;
    QSpinBox* editBlockSize_ = nullptr;
    QSpinBox* editReplyTimeout_ = nullptr;
    QSpinBox* editAutoRetry_ = nullptr;
    QCheckBox* boxKeepAlive_ = nullptr;
    // Confirmation
    std::array<QCheckBox*, 4> confirm_{};
    // Filter
    std::array<QLineEdit*, 4> filterMasks_{};
    // Transfer
    QButtonGroup* typeGroup_ = nullptr;
    QCheckBox* boxPassive_ = nullptr;
    QCheckBox* boxKeyring_ = nullptr;
    QLabel* labelKeyring_ = nullptr;
    std::array<QLineEdit*, TransferMaskListCount> maskLists_{};
    // User commands
    std::array<QLineEdit*, UserCommandCount> cmdLabels_{};
    std::array<QLineEdit*, UserCommandCount> cmds_{};
    // Skins
    QListWidget* skinList_ = nullptr;
    SkinPreviewBox* preview_ = nullptr;
    QString previewShown_;
    // Language
    QListWidget* languageList_ = nullptr;
    // Proxy: one choice of how to connect, and the fields of each way.
    QComboBox* connection_ = nullptr;
    QLineEdit* proxyHost_ = nullptr;
    QSpinBox* proxyPort_ = nullptr;
    QLineEdit* socksHost_ = nullptr;
    QSpinBox* socksPort_ = nullptr;
    QLineEdit* socksUser_ = nullptr;
    QLineEdit* socksPassword_ = nullptr;
    std::vector<std::pair<QWidget*, QWidget*>> ftpProxyFields_;  // label, field
    std::vector<std::pair<QWidget*, QWidget*>> socksFields_;
    QWidget* socksPasswordLabel_ = nullptr;
};

}  // namespace preferences
