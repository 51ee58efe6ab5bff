#include "platform/shell/FolderPicker.h"

#include "platform/files/FolderListing.h"
#include "platform/files/FolderReader.h"
#include "platform/files/PathSteps.h"
#include "platform/shell/FolderPickerWindow.h"
#include "platform/window/Accessibility.h"
#include "platform/window/ScreenPlacement.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Item lists and the task allocator.
//
// An item list is a block of the allocator holding the folder's path and its terminating zero.
// The allocator keeps the blocks it handed out as item lists, so that a test can see that
// every one of them was given back.

namespace {

// An empty status line (a selection without a file-system path) is still named, so that a screen
// reader does not land on a nameless label; with a path, the path is its name.
void NameStatusLine(QLabel* pStatus) {
    pStatus->setAccessibleName(pStatus->text().isEmpty()
                                   ? QCoreApplication::translate("Picker", "No folder path")
                                   : QString());
}

// Holds addresses only and owns nothing: MakeItemList adds a block, TaskAllocator::Free takes it
// out.
std::unordered_set<const void*>& LiveItemLists() {
    static std::unordered_set<const void*> lists;
    return lists;
}

// Alloc does not record its blocks, so one that a caller allocates for itself does not count as a
// live item list. Free serves both kinds.
class TaskAllocator final : public IMalloc {
public:
    // malloc(0) may return null, which would look like running out of memory; asking for one byte
    // keeps null for real failure.
    void* Alloc(std::size_t cb) override { return std::malloc(cb == 0 ? 1 : cb); }
    void Free(void* pv) override {
        if (pv) {
            // Erased while the pointer is still valid. For a block that is no item list this does
            // nothing.
            LiveItemLists().erase(pv);
            std::free(pv);
        }
    }
    // One allocator serves the whole program; releasing it keeps it.
    ULONG Release() override { return 1; }
};

TaskAllocator& Allocator() {
    static TaskAllocator allocator;
    return allocator;
}

// The one place where item lists are made. "/tmp" takes 5 bytes: 4 for the path and 1 for the zero
// that ItemListPath relies on to find the end. Null when memory runs out.
LPITEMIDLIST MakeItemList(const CString& strPath) {
    const size_t cb = static_cast<size_t>(strPath.GetLength()) + 1;
    void* block = Allocator().Alloc(cb);
    if (!block) {
        return nullptr;
    }
    std::memcpy(block, strPath.GetString(), cb);
    LiveItemLists().insert(block);
    return static_cast<LPITEMIDLIST>(block);
}

const char* ItemListPath(LPCITEMIDLIST pidl) {
    return reinterpret_cast<const char*>(pidl);
}

// Null is fine here, as Free skips it, so the result of a failed MakeItemList can be passed on.
void FreeItemList(LPITEMIDLIST pidl) {
    Allocator().Free(pidl);
}

// Counts the terminating zero: where PATH_MAX is 4096, a path of 4095 bytes fits and one of 4096
// does not.
bool FitsPathBuffer(const CString& strPath) {
    return strPath.GetLength() + 1 <= MAX_PATH;
}

} // namespace

// Hands out the shared allocator without counting references, so a caller's Release changes
// nothing and the pointer stays usable.
HRESULT SHGetMalloc(IMalloc** ppMalloc) {
    if (!ppMalloc) {
        return -1;
    }
    *ppMalloc = &Allocator();
    return S_OK;
}

int tolvane::GetLiveItemListCount() {
    return static_cast<int>(LiveItemLists().size());
}

// Nothing checks that the path exists or is a folder; takeRoot and selectPath do that when the
// list is used.
LPITEMIDLIST ILCreateFromPathA(LPCSTR pszPath) {
    return pszPath ? MakeItemList(CString(pszPath)) : nullptr;
}

BOOL SHGetPathFromIDListA(LPCITEMIDLIST pidl, LPSTR pszPath) {
    if (!pszPath) {
        return FALSE;
    }
    // Written before the other checks, so that each failure after this point leaves an empty text
    // and not the buffer's old content.
    pszPath[0] = '\0';
    if (!pidl) {
        return FALSE;
    }
    CString strPath(ItemListPath(pidl));
    if (!FitsPathBuffer(strPath)) {
        return FALSE;
    }
    std::memcpy(pszPath, strPath.GetString(), static_cast<size_t>(strPath.GetLength()) + 1);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// Paths.

namespace {

// stat follows links, so a link to a folder passes and a broken link does not.
bool IsFolder(const CString& strPath) {
    struct stat st;
    return stat(strPath.GetString(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsHiddenName(const CString& strName) {
    return strName.GetLength() > 0 && strName[0] == '.';
}

// The top folder already ends in a slash: "/" and "srv" give "/srv", while "/srv" and "a" give
// "/srv/a".
CString JoinPath(const CString& strFolder, const CString& strName) {
    if (strFolder.Right(1) == "/") {
        return strFolder + strName;
    }
    return strFolder + "/" + strName;
}

// The parts of an absolute path as written (see PathSteps.h); false for a path that does not
// begin with "/".
bool SplitPath(const CString& strPath, std::vector<std::string>& parts) {
    // Cleared before the check, so that a caller that ignores the result, such as
    // nearestShownItem, gets no parts for a relative path and not stale ones.
    parts.clear();
    if (strPath.IsEmpty() || strPath[0] != '/') {
        return false;
    }
    parts = tolvane::PathSteps(strPath.str());
    return true;
}

CString PathOfParts(const std::vector<std::string>& parts, size_t nCount) {
    return CString(tolvane::PathOfSteps(parts, nCount));
}

// The subfolders of a folder, hidden ones only when asked for, in the order a file manager
// shows them. A link to a folder counts as a folder. Empty when the folder cannot be read.
std::vector<CString> ReadSubfolders(const CString& strFolder, bool bHidden) {
    std::vector<CString> names;
    const tolvane::Expected<tolvane::UniqueFd> fd = tolvane::OpenFolder(strFolder.GetString());
    if (!fd) {
        return names;
    }
    {
        tolvane::FolderReader reader(fd->get());
        while (const char* name = reader.Next()) {
            if (tolvane::IsDotName(name) || (!bHidden && name[0] == '.')) {
                continue;
            }
            if (reader.Attributes() & FILE_ATTRIBUTE_DIRECTORY) {
                names.emplace_back(name);
            }
        }
    }
    std::sort(names.begin(), names.end(), [](const CString& a, const CString& b) {
        return tolvane::text::NaturalCompareNoCase(a, b) < 0;
    });
    return names;
}

// Data kept with each tree item. Path and name are stored as bytes beside the shown text, because
// a name that is not valid in the text encoding would not survive the way to a QString and back.
constexpr int kPathRole = Qt::UserRole;
constexpr int kNameRole = Qt::UserRole + 1;
constexpr int kLoadedRole = Qt::UserRole + 2;

QByteArray ToBytes(const CString& s) {
    return QByteArray(s.GetString(), s.GetLength());
}

CString FromBytes(const QByteArray& bytes) {
    return CString(bytes.constData(), static_cast<int>(bytes.size()));
}

// Pickers that exist now, not owned: the constructor adds a window and the destructor removes it.
std::vector<tolvane::FolderPickerWindow*>& OpenPickers() {
    static std::vector<tolvane::FolderPickerWindow*> pickers;
    return pickers;
}

std::function<void(tolvane::FolderPickerWindow&)>& PickerHook() {
    static std::function<void(tolvane::FolderPickerWindow&)> hook;
    return hook;
}

} // namespace

namespace tolvane {

void SetFolderPickerHook(std::function<void(FolderPickerWindow& picker)> hook) {
    PickerHook() = std::move(hook);
}

// ---------------------------------------------------------------------------------------------
// The window.

FolderPickerWindow::FolderPickerWindow(BROWSEINFOA* pbi, QWidget* parent)
    : QDialog(parent), m_pbi(pbi), m_strRoot("/") {
    // Done here and not when the window is shown, because start() makes its callback before that,
    // and a message sent from the callback must already find the picker.
    OpenPickers().push_back(this);
    setWindowTitle(QStringLiteral("Select Folder"));
    setSizeGripEnabled(true);
    // Looked up once: a folder may hold many thousands of subfolders.
    m_topIcon = style()->standardIcon(QStyle::SP_DriveHDIcon);
    m_folderIcon = style()->standardIcon(QStyle::SP_DirIcon);
    // Settles m_strRoot before the top item is made from it below.
    takeRoot();

    auto* layout = new QVBoxLayout(this);
    makeLabels(layout);
    makeTree(layout);
    makeButtons(layout);

    // Connected after the widgets exist, since these handlers use them: loadChildren reads the
    // hidden box, and updateControls needs the OK button.
    connect(m_pTree, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* pItem) { loadChildren(pItem); });
    connect(m_pTree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem*, QTreeWidgetItem*) { onCurrentItemChanged(); });
    connect(m_pShowHidden, &QCheckBox::toggled, this, [this](bool) { rebuildTree(); });

    // The top item has its whole path as its name, so the edit box shows the full path when it is
    // highlighted.
    m_pRootItem = makeItem(m_strRoot, m_strRoot, true);
    m_pTree->addTopLevelItem(m_pRootItem);
    resize(380, 440);
}

void FolderPickerWindow::takeRoot() {
    if (m_pbi->pidlRoot) {
        CString strRoot(ItemListPath(m_pbi->pidlRoot));
        std::vector<std::string> parts;
        if (SplitPath(strRoot, parts) && IsFolder(strRoot)) {
            // Rebuilt from its parts, so that the paths joined below it start from one plain form.
            // If the checks fail, the "/" set by the constructor stays.
            m_strRoot = PathOfParts(parts, parts.size());
        }
    }
}

void FolderPickerWindow::makeLabels(QVBoxLayout* layout) {
    m_pTitle = new QLabel(this);
    m_pTitle->setObjectName(QStringLiteral("title"));
    m_pTitle->setTextFormat(Qt::PlainText);
    m_pTitle->setText(CString(m_pbi->lpszTitle).ToQString());
    m_pTitle->setVisible(m_pbi->lpszTitle != nullptr);
    layout->addWidget(m_pTitle);

    if (m_pbi->ulFlags & BIF_STATUSTEXT) {
        m_pStatus = new QLabel(this);
        m_pStatus->setObjectName(QStringLiteral("status"));
        m_pStatus->setTextFormat(Qt::PlainText);
        // Room for a shortened path, so that the window does not jump as the text changes.
        m_pStatus->setMinimumWidth(m_pStatus->fontMetrics().averageCharWidth() * 40);
        layout->addWidget(m_pStatus);
        NameStatusLine(m_pStatus);
    }
}

void FolderPickerWindow::makeTree(QVBoxLayout* layout) {
    m_pTree = new QTreeWidget(this);
    m_pTree->setObjectName(QStringLiteral("tree"));
    m_pTree->setHeaderHidden(true);
    m_pTree->setColumnCount(1);
    // Hidden, the heading is still read out as the tree's column: like the tree's name, it says
    // what the tree holds.
    const QString what = QStringLiteral("Folders");
    m_pTree->setHeaderLabel(what);
    m_pTree->setAccessibleName(what);
    m_pTree->setSelectionMode(QAbstractItemView::SingleSelection);
    // Rows are one line with the same kind of icon, so the view need not measure each one, which
    // counts in folders with thousands of entries.
    m_pTree->setUniformRowHeights(true);
    layout->addWidget(m_pTree, 1);

    // Without the flag m_pEdit stays null, and the code that uses the box tests for that.
    if (m_pbi->ulFlags & BIF_EDITBOX) {
        m_pEdit = new QLineEdit(this);
        m_pEdit->setObjectName(QStringLiteral("folderName"));
        layout->addWidget(m_pEdit);
    }
}

void FolderPickerWindow::makeButtons(QVBoxLayout* layout) {
    m_pShowHidden = new QCheckBox(QStringLiteral("Show hidden folders"), this);
    m_pShowHidden->setObjectName(QStringLiteral("showHidden"));
    layout->addWidget(m_pShowHidden);

    auto* buttons = new QDialogButtonBox(this);
    NameDialogParts(this, buttons);
    m_pOk = buttons->addButton(QDialogButtonBox::Ok);
    m_pCancel = buttons->addButton(QDialogButtonBox::Cancel);
    m_pOk->setDefault(true);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &FolderPickerWindow::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &FolderPickerWindow::reject);
}

// Once removed, a handle the caller still holds matches nothing in SendMessageA and gets 0.
FolderPickerWindow::~FolderPickerWindow() {
    auto& pickers = OpenPickers();
    pickers.erase(std::remove(pickers.begin(), pickers.end(), this), pickers.end());
}

// Expanding the top item reads its folder through itemExpanded, which m_bQuiet does not hold back.
// The quiet flag does stop onCurrentItemChanged, so updateControls is called by hand. The callback
// comes last: a selection or OK state the caller sets from it acts on a finished window and is not
// overwritten here.
void FolderPickerWindow::start() {
    m_bQuiet = true;
    m_pTree->setCurrentItem(m_pRootItem);
    m_pRootItem->setExpanded(true);
    m_bQuiet = false;
    updateControls();
    callback(BFFM_INITIALIZED, 0);
}

// With no callback the answer is 0, which accept() takes as leave to close after a failed name.
int FolderPickerWindow::callback(UINT uMsg, LPARAM lParam) {
    if (!m_pbi->lpfn) {
        return 0;
    }
    return m_pbi->lpfn(this, uMsg, lParam, m_pbi->lParam);
}

// The new item belongs to nobody until the caller adds it to the tree, which then deletes it.
QTreeWidgetItem* FolderPickerWindow::makeItem(const CString& strPath, const CString& strName,
                                              bool bTop) {
    auto* pItem = new QTreeWidgetItem();
    pItem->setText(0, strName.ToQString());
    pItem->setIcon(0, bTop ? m_topIcon : m_folderIcon);
    pItem->setData(0, kPathRole, ToBytes(strPath));
    pItem->setData(0, kNameRole, ToBytes(strName));
    pItem->setData(0, kLoadedRole, false);
    // Whether a folder has subfolders is only known once it is read, on expansion.
    pItem->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return pItem;
}

CString FolderPickerWindow::itemPath(const QTreeWidgetItem* pItem) {
    return pItem ? FromBytes(pItem->data(0, kPathRole).toByteArray()) : CString();
}

CString FolderPickerWindow::itemName(const QTreeWidgetItem* pItem) {
    return pItem ? FromBytes(pItem->data(0, kNameRole).toByteArray()) : CString();
}

bool FolderPickerWindow::isLoaded(const QTreeWidgetItem* pItem) {
    return pItem && pItem->data(0, kLoadedRole).toBool();
}

void FolderPickerWindow::loadChildren(QTreeWidgetItem* pItem) {
    if (!pItem || isLoaded(pItem)) {
        return;
    }
    // Marked before reading and whatever the outcome, so a folder is read once per item. Changes
    // on disk show up when rebuildTree makes new items, or when findItem adds a folder it was
    // asked for.
    pItem->setData(0, kLoadedRole, true);
    const CString strFolder = itemPath(pItem);
    QList<QTreeWidgetItem*> children;
    for (const CString& strName : ReadSubfolders(strFolder, m_pShowHidden->isChecked())) {
        children.append(makeItem(JoinPath(strFolder, strName), strName, false));
    }
    if (children.isEmpty()) {
        // Also a folder that cannot be read: it stays in the tree and can be chosen.
        pItem->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    } else {
        // Added in one call, so that the view handles a large folder as one change and not row by
        // row.
        pItem->addChildren(children);
    }
}

// Compares exact bytes, so "Docs" and "docs" are two folders here although sorting ignores case.
QTreeWidgetItem* FolderPickerWindow::childNamed(QTreeWidgetItem* pParent, const CString& strName) {
    const QByteArray name = ToBytes(strName);
    for (int i = 0; i < pParent->childCount(); ++i) {
        if (pParent->child(i)->data(0, kNameRole).toByteArray() == name) {
            return pParent->child(i);
        }
    }
    return nullptr;
}

// Puts the item before the first child that does not sort below it: with "apple" and "cherry"
// present, "banana" passes one and goes in at index 1. This counts on the children being sorted
// already.
QTreeWidgetItem* FolderPickerWindow::insertChild(QTreeWidgetItem* pParent, const CString& strName) {
    int nIndex = 0;
    while (nIndex < pParent->childCount() &&
           tolvane::text::NaturalCompareNoCase(itemName(pParent->child(nIndex)), strName) < 0) {
        ++nIndex;
    }
    QTreeWidgetItem* pItem = makeItem(JoinPath(itemPath(pParent), strName), strName, false);
    pParent->insertChild(nIndex, pItem);
    pParent->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    return pItem;
}

// Compares parts, not characters, so "/srvx" is not taken to lie under "/srv". With the top at
// "/srv", the path "/srv/a/b" skips one part and walks down through "a" and "b"; "/srv" itself
// skips the loop and gives the top item.
QTreeWidgetItem* FolderPickerWindow::findItem(const CString& strPath) {
    std::vector<std::string> parts;
    std::vector<std::string> rootParts;
    if (!SplitPath(strPath, parts) || !SplitPath(m_strRoot, rootParts) ||
        parts.size() < rootParts.size() ||
        !std::equal(rootParts.begin(), rootParts.end(), parts.begin())) {
        return nullptr;
    }
    QTreeWidgetItem* pItem = m_pRootItem;
    for (size_t i = rootParts.size(); i < parts.size(); ++i) {
        // Parts above the tree's top are not tested, so a tree whose top lies inside a hidden
        // folder still works.
        if (IsHiddenName(parts[i]) && !m_pShowHidden->isChecked()) {
            return nullptr;
        }
        loadChildren(pItem);
        QTreeWidgetItem* pChild = childNamed(pItem, parts[i]);
        if (!pChild) {
            // A folder that its parent does not list: the parent may be unreadable but
            // passable, or the folder was made after the parent was read.
            if (!IsFolder(PathOfParts(parts, i + 1))) {
                return nullptr;
            }
            pChild = insertChild(pItem, parts[i]);
        }
        pItem = pChild;
    }
    return pItem;
}

bool FolderPickerWindow::selectPath(const CString& strPath) {
    std::vector<std::string> parts;
    if (!SplitPath(strPath, parts)) {
        return false;
    }
    // A folder the caller names inside a hidden one is shown, hidden folders with it.
    const bool bHiddenOnTheWay =
        std::any_of(parts.begin(), parts.end(), [](const CString& s) { return IsHiddenName(s); });
    // The folder must exist first; a wrong path does not switch hidden folders on.
    if (bHiddenOnTheWay && !m_pShowHidden->isChecked() && IsFolder(strPath)) {
        // This runs rebuildTree before it returns, which deletes the tree's items. The item is
        // therefore looked up afterwards.
        m_pShowHidden->setChecked(true);
    }
    QTreeWidgetItem* pItem = findItem(strPath);
    if (!pItem) {
        return false;
    }
    for (QTreeWidgetItem* pParent = pItem->parent(); pParent; pParent = pParent->parent()) {
        pParent->setExpanded(true);
    }
    // If this changes the current item, onCurrentItemChanged runs at once and the caller gets
    // BFFM_SELCHANGED, even when it asked for the selection itself.
    m_pTree->setCurrentItem(pItem);
    m_pTree->scrollToItem(pItem);
    return true;
}

// Walks the tree with a stack instead of recursion. Children are pushed last to first, so that the
// first is popped next and a parent comes out before its children. Open items under a closed
// parent are listed too.
std::vector<CString> FolderPickerWindow::expandedPaths() const {
    std::vector<CString> expanded;
    std::vector<QTreeWidgetItem*> pending{m_pRootItem};
    while (!pending.empty()) {
        QTreeWidgetItem* pItem = pending.back();
        pending.pop_back();
        if (pItem->isExpanded()) {
            expanded.push_back(itemPath(pItem));
        }
        for (int i = pItem->childCount() - 1; i >= 0; --i) {
            pending.push_back(pItem->child(i));
        }
    }
    return expanded;
}

QTreeWidgetItem* FolderPickerWindow::nearestShownItem(const CString& strPath) {
    std::vector<std::string> parts;
    SplitPath(strPath, parts);
    QTreeWidgetItem* pTarget = nullptr;
    // Tries the whole path, then drops one part at a time: for "/a/b" n is 2, 1, then 0. The test
    // comes before the decrement, so the unsigned n is not used after it wraps.
    for (size_t n = parts.size() + 1; n-- > 0 && !pTarget;) {
        pTarget = findItem(PathOfParts(parts, n));
    }
    return pTarget ? pTarget : m_pRootItem;
}

void FolderPickerWindow::rebuildTree() {
    // Selection and open folders are kept as paths, since clear() deletes the items and leaves
    // m_pRootItem pointing at nothing until it is set again.
    const CString strSelected = selectedPath();
    // Keep open what was open, as far as it is still shown.
    const std::vector<CString> expanded = expandedPaths();

    m_bQuiet = true;
    m_pTree->clear();
    m_pRootItem = makeItem(m_strRoot, m_strRoot, true);
    m_pTree->addTopLevelItem(m_pRootItem);
    for (const CString& strPath : expanded) {
        if (QTreeWidgetItem* pItem = findItem(strPath)) {
            pItem->setExpanded(true);
        }
    }
    // The selection stays where it was, or moves up to the nearest folder still shown.
    QTreeWidgetItem* pTarget = nearestShownItem(strSelected);
    m_pTree->setCurrentItem(pTarget);
    m_pTree->scrollToItem(pTarget);
    m_bQuiet = false;
    // The caller hears of the rebuild only if the selection moved: with "/a/.b/c" highlighted,
    // hiding hidden folders moves it to "/a" and is reported. Otherwise the controls alone are
    // refreshed.
    if (selectedPath() != strSelected) {
        onCurrentItemChanged();
    } else {
        updateControls();
    }
}

CString FolderPickerWindow::selectedPath() const {
    return itemPath(m_pTree->currentItem());
}

CString FolderPickerWindow::statusText() const {
    return m_pStatus ? CString::FromQString(m_pStatus->text()) : CString();
}

// An empty path means no item is highlighted. The length matters only under BIF_RETURNONLYFSDIRS;
// without it a longer path may be chosen too.
bool FolderPickerWindow::okAllowedFor(const CString& strPath) const {
    if (strPath.IsEmpty()) {
        return false;
    }
    return !(m_pbi->ulFlags & BIF_RETURNONLYFSDIRS) || FitsPathBuffer(strPath);
}

void FolderPickerWindow::updateControls() {
    QTreeWidgetItem* pItem = m_pTree->currentItem();
    m_pOk->setEnabled(okAllowedFor(itemPath(pItem)));
    if (m_pEdit) {
        m_pEdit->setText(itemName(pItem).ToQString());
    }
}

void FolderPickerWindow::onCurrentItemChanged() {
    if (m_bQuiet) {
        return;
    }
    // Before the callback, because this sets OK by the picker's own rule. A BFFM_ENABLEOK sent
    // from the callback then has the last word until the next change.
    updateControls();
    // The list lives for the length of the callback only; a caller that wants the folder later
    // must copy its path.
    LPITEMIDLIST pidl = MakeItemList(selectedPath());
    callback(BFFM_SELCHANGED, reinterpret_cast<LPARAM>(pidl));
    FreeItemList(pidl);
}

void FolderPickerWindow::accept() {
    CString strPath = selectedPath();
    if (m_pEdit) {
        QTreeWidgetItem* pItem = m_pTree->currentItem();
        const CString strTyped = CString::FromQString(m_pEdit->text());
        // The name of the highlighted folder, as the box shows it, means that folder.
        if (!strTyped.IsEmpty() && strTyped != itemName(pItem)) {
            // With "/srv" highlighted, "a" means "/srv/a", while "/tmp" is taken as it stands.
            const CString strCandidate =
                strTyped[0] == '/' ? strTyped : JoinPath(strPath, strTyped);
            if (IsFolder(strCandidate) && okAllowedFor(strCandidate)) {
                strPath = strCandidate;
            } else if (m_pbi->ulFlags & BIF_VALIDATE) {
                if (callback(BFFM_VALIDATEFAILEDA,
                             reinterpret_cast<LPARAM>(strTyped.GetString()))) {
                    return;
                }
                // An answer of 0 closes the picker as if cancelled, so SHBrowseForFolderA returns
                // null.
                m_bChosen = false;
                QDialog::reject();
                return;
            }
        }
    }
    // Checked again because BFFM_ENABLEOK can enable the button for a path the rule refuses. The
    // picker then stays open.
    if (!okAllowedFor(strPath)) {
        return;
    }
    // Stored before QDialog::accept(), which ends the wait in RunPicker.
    m_strChosen = strPath;
    m_bChosen = true;
    QDialog::accept();
}

void FolderPickerWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only now has the tree its real size.
    if (QTreeWidgetItem* pItem = m_pTree->currentItem()) {
        m_pTree->scrollToItem(pItem);
    }
}

LRESULT FolderPickerWindow::handleMessage(UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
    case BFFM_SETSTATUSTEXTA:
        if (m_pStatus) {
            m_pStatus->setText(CString(reinterpret_cast<LPCSTR>(lParam)).ToQString());
            NameStatusLine(m_pStatus);
        }
        return 0;
    case BFFM_ENABLEOK:
        m_pOk->setEnabled(lParam != 0);
        return 0;
    case BFFM_SETSELECTIONA: {
        CString strPath = wParam ? CString(reinterpret_cast<LPCSTR>(lParam))
                                 : CString(ItemListPath(reinterpret_cast<LPCITEMIDLIST>(lParam)));
        return selectPath(strPath) ? TRUE : FALSE;
    }
    default:
        return 0;
    }
}

} // namespace tolvane

// ---------------------------------------------------------------------------------------------
// The entry points.

LRESULT SendMessageA(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // Look the handle up before using it: a stale one must not be touched.
    for (tolvane::FolderPickerWindow* picker : OpenPickers()) {
        if (static_cast<QWidget*>(picker) == hWnd) {
            // Returns straight away: handling the message can run callbacks, and one that opens
            // another picker changes the list this loop walks.
            return picker->handleMessage(uMsg, wParam, lParam);
        }
    }
    return 0;
}

namespace {

// Until the user closes the picker. A picker with an owner blocks that window alone; one
// without blocks no window at all: the call waits for it, but the other windows of the program
// go on working meanwhile (QDialog::exec() would block every one of them).
void RunPicker(tolvane::FolderPickerWindow& picker) {
    // Over its owner, wholly on the screen with its title bar, as the dialogs open.
    tolvane::PlaceDialogWindow(&picker, picker.parentWidget());
    if (picker.parentWidget()) {
        // Set before exec(), which would otherwise make the picker block the whole application.
        picker.setWindowModality(Qt::WindowModal);
        picker.exec();
        return;
    }
    QEventLoop loop;
    // Connected before the window is shown, so that no way of closing it can be missed and leave
    // the loop running.
    QObject::connect(&picker, &QDialog::finished, &loop, &QEventLoop::quit);
    picker.show();
    loop.exec(QEventLoop::DialogExec);
}

} // namespace

LPITEMIDLIST SHBrowseForFolderA(BROWSEINFOA* lpbi) {
    if (!lpbi) {
        return nullptr;
    }
    // The owner may be a control inside a window, so its top-level window becomes the parent.
    tolvane::FolderPickerWindow picker(lpbi, lpbi->hwndOwner ? lpbi->hwndOwner->window() : nullptr);
    picker.start();
    if (PickerHook()) {
        // Waits for the event loop that RunPicker starts, so the hook meets a running picker. With
        // the picker as context, the call is dropped if the window goes first.
        QTimer::singleShot(0, &picker, [&picker] {
            // A copy: the hook may replace itself.
            auto hook = PickerHook();
            if (hook) {
                hook(picker);
            }
        });
    }
    RunPicker(picker);
    if (!picker.wasChosen()) {
        return nullptr;
    }
    const CString& strPath = picker.chosenPath();
    if (lpbi->pszDisplayName) {
        std::vector<std::string> parts;
        // "/srv/a" gives the name "a"; the root has no parts and is named "/".
        SplitPath(strPath, parts);
        CString strName = parts.empty() ? CString("/") : CString(parts.back());
        // Cut to leave room for the zero, so at most MAX_PATH bytes are written in all.
        const size_t cb =
            std::min(static_cast<size_t>(strName.GetLength()), static_cast<size_t>(MAX_PATH - 1));
        std::memcpy(lpbi->pszDisplayName, strName.GetString(), cb);
        lpbi->pszDisplayName[cb] = '\0';
    }
    lpbi->iImage = 0;
    // Copies the path out of the picker, which is destroyed on return. The result is null here too
    // if memory runs out.
    return MakeItemList(strPath);
}
