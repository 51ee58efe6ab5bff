// The window behind SHBrowseForFolderA. Internal to platform/: the program only sees the
// picker through FolderPicker.h; tests reach the window through SetFolderPickerHook.
#pragma once

#include "platform/shell/FolderPicker.h"
#include "platform/text/String.h"

#include <QDialog>
#include <QIcon>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;
class QTreeWidget;
class QTreeWidgetItem;
class QVBoxLayout;

namespace tolvane {

class FolderPickerWindow : public QDialog {
    Q_OBJECT
public:
    FolderPickerWindow(BROWSEINFOA* pbi, QWidget* parent);
    ~FolderPickerWindow() override;

    // Puts the tree at its default selection (its top) without a callback, then tells the
    // caller that the window is up (BFFM_INITIALIZED).
    void start();

    // What a closed picker hands back.
    bool wasChosen() const { return m_bChosen; }
    const CString& chosenPath() const { return m_strChosen; }

    // A message sent with SendMessageA.
    LRESULT handleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam);

    QTreeWidget* tree() const { return m_pTree; }
    QLabel* titleLabel() const { return m_pTitle; }
    QLabel* statusLabel() const { return m_pStatus; } // null without BIF_STATUSTEXT
    QLineEdit* editBox() const { return m_pEdit; }    // null without BIF_EDITBOX
    QCheckBox* showHiddenBox() const { return m_pShowHidden; }
    QPushButton* okButton() const { return m_pOk; }
    QPushButton* cancelButton() const { return m_pCancel; }

    CString statusText() const;
    // The highlighted folder; empty when none is.
    CString selectedPath() const;

    // The item of a folder, reading the folders on the way down. A path is taken as written,
    // with empty and "." parts skipped and ".." going up one part. Null when the path is not
    // absolute, lies outside the tree, is no folder, or passes through a hidden folder while
    // hidden folders are not shown.
    QTreeWidgetItem* findItem(const CString& strPath);
    // Highlights a folder as BFFM_SETSELECTIONA does: hidden folders are shown when the path
    // needs them, its parents are expanded and it is scrolled into view. false, with the
    // selection left as it was, when findItem finds no item for it.
    bool selectPath(const CString& strPath);

    static CString itemPath(const QTreeWidgetItem* pItem);
    static CString itemName(const QTreeWidgetItem* pItem);
    // Whether the folder of an item has been read (its children are read on expansion).
    static bool isLoaded(const QTreeWidgetItem* pItem);

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The top folder of the tree: BROWSEINFOA::pidlRoot when it names a folder, else "/".
    void takeRoot();
    // The parts of the window, made in this order from the top.
    void makeLabels(QVBoxLayout* layout);
    void makeTree(QVBoxLayout* layout);
    void makeButtons(QVBoxLayout* layout);
    int callback(UINT uMsg, LPARAM lParam);
    QTreeWidgetItem* makeItem(const CString& strPath, const CString& strName, bool bTop);
    void loadChildren(QTreeWidgetItem* pItem);
    QTreeWidgetItem* childNamed(QTreeWidgetItem* pParent, const CString& strName);
    QTreeWidgetItem* insertChild(QTreeWidgetItem* pParent, const CString& strName);
    void rebuildTree();
    // The folders whose items are open, in tree order.
    std::vector<CString> expandedPaths() const;
    // The item of the folder, or of its nearest parent that is shown, or the top.
    QTreeWidgetItem* nearestShownItem(const CString& strPath);
    void onCurrentItemChanged();
    void updateControls();
    bool okAllowedFor(const CString& strPath) const;

    BROWSEINFOA* m_pbi;
    CString m_strRoot;
    QTreeWidget* m_pTree = nullptr;
    QTreeWidgetItem* m_pRootItem = nullptr;
    QLabel* m_pTitle = nullptr;
    QLabel* m_pStatus = nullptr;
    QLineEdit* m_pEdit = nullptr;
    QCheckBox* m_pShowHidden = nullptr;
    QPushButton* m_pOk = nullptr;
    QPushButton* m_pCancel = nullptr;
    QIcon m_topIcon;
    QIcon m_folderIcon;
    // Set while the tree is changed by the picker itself, so that no callback is made for
    // the selections it passes through.
    bool m_bQuiet = false;
    bool m_bChosen = false;
    CString m_strChosen;
};

// Called with each picker once its window is up and its modal loop runs, while set; an empty
// function removes it.
void SetFolderPickerHook(std::function<void(FolderPickerWindow& picker)> hook);

} // namespace tolvane
