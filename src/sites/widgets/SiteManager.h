#pragma once
// The site manager: the site table as a tree beside the selected entry's
// fields. Every edit goes straight into the table; there is no Cancel, and the
// table reaches the disk at each change (see SiteManagerHooks::tableChanged).
#include "sites/SiteTree.h"
#include "skins/widgets/SkinnedWindow.h"

#include <QTreeWidget>

#include <array>
#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;

namespace engine {
struct DialogStrings;
enum class DialogResult;
}

namespace skins {
class TMyBtn;
}

namespace sites {

// Language texts of the window.
inline constexpr int TextSitesRoot = 500;
inline constexpr int TextErrorAddingFolder = 3500;
inline constexpr int TextErrorAddingSite = 3501;
inline constexpr int TextBadPort = 3502;
inline constexpr int TextBrowseFolder = 3503;

// The tree: drops of its own entries only, handed to the window as
// "source entry onto target entry".
class SiteTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit SiteTreeView(QWidget* parent = nullptr);
    // The mime type that carries a dragged entry (with this process's id).
    static QString mimeType();
    // A label is being renamed in place.
    bool editing() const { return state() == QAbstractItemView::EditingState; }

signals:
    void entryDropped(QTreeWidgetItem* target);

protected:
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QList<QTreeWidgetItem*>& items) const override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    bool ours(const QMimeData* mime) const;
};

enum class SiteSave { Now, Soon };

// What the window cannot do alone.
struct SiteManagerHooks {
    std::function<engine::DialogResult(const engine::DialogStrings&)> yesNo;
    std::function<engine::DialogResult(engine::DialogStrings&)> inputBox;
    std::function<void(const engine::DialogStrings&)> message;
    std::function<void(int index)> connectToSite;   // the entry is an FTP site
    std::function<void(const std::string& url)> openWeb;
    // The table changed: the Bookmarks menu follows and the file is written,
    // at once for a new, deleted or moved entry, a moment after the last
    // keystroke of a field's edit.
    std::function<void(SiteSave when)> tableChanged;
    // Contents of new sites: the anonymous identity and "Last Dir".
    std::function<std::string()> anonymousId;
    std::function<std::string()> lastDir;
};

class SiteManager : public skins::SkinnedWindow {
    Q_OBJECT
public:
    SiteManager(skins::SkinTheme& theme, SiteTable& table, SiteManagerHooks hooks, QWidget* parent = nullptr);

    // Shows the window with the tree rebuilt from the table.
    void open();

    void ReloadTree();
    void LoadBookmark(int index);
    void SelectBookmark(int index);
    void EnableButtons();
    // New entries (folder, site, web link, separator) for the selection.
    void AddSite(NewEntryKind kind);
    void DeleteSelected();
    void Import();
    void Connect();
    // Moves the selected entry onto `target` (-1: the root) as a drop does.
    void DropOn(int target);

    SiteTreeView& tree() { return *tree_; }
    int selectedEntry() const;
    QTreeWidgetItem* itemOf(int index) const;  // the root for -1
    QLineEdit& field(SiteField f) const { return *edits_[static_cast<int>(f)]; }

    void applySkin() override;
    void retranslate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void headerClose() override;

private:
    void buildPanel();
    void fillFields(int index);
    void writeField(SiteField f, const QString& text);
    void portEdited();
    void updatePasswordMask();
    void itemRenamed(QTreeWidgetItem* item);
    void itemExpandedOrCollapsed(QTreeWidgetItem* item, bool expanded);
    void selectionChanged();
    void addChildren(QTreeWidgetItem* parent, int& index, int depth);
    void setItemLook(QTreeWidgetItem* item, int kind);
    void changed(SiteSave when = SiteSave::Now);
    void browseLocal();
    NewEntryTexts newEntryTexts() const;
    TBookmark* entry(int index);
    QString decode(const std::string& s) const;
    std::string encode(const QString& s) const;
    QString text(int number) const;

    SiteTable& table_;
    SiteManagerHooks hooks_;
    SiteTreeView* tree_ = nullptr;
    QWidget* panel_ = nullptr;
    QTreeWidgetItem* root_ = nullptr;
    std::array<QLineEdit*, SiteFieldCount> edits_{};
    std::array<QLabel*, SiteFieldCount> labels_{};
    QToolButton* browse_ = nullptr;
    std::array<skins::TMyBtn*, 8> buttons_{};  // in the order of skins::BookmarkButton
    QMenu* menu_ = nullptr;
    bool building_ = false;  // programmatic changes of the tree and fields
    int portBefore_ = 21;    // the entry's port before the edit now running
};

}  // namespace sites
