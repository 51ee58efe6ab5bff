#include "ui/PlanDialog.h"

#include "platform/MessageBox.h"
#include "platform/files/FolderListing.h"
#include "platform/shell/HelpPlacement.h"
#include "platform/window/Accessibility.h"
#include "platform/window/WaitCursor.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <numeric>

namespace tolvane {

namespace {

// The texts of the details.
constexpr const char* kHeadings[PlanModel::ColumnCount] = {"Current name", "New name", "Note"};
constexpr const char* kIntro =
    "Every file the run will rename, in the order it renames them, with the name it will get. "
    "Click a column heading to sort by it; type the start of a name to find it.";
constexpr const char* kUnreadIntro =
    "The folder could not be read just now, so the names cannot be shown.";
constexpr const char* kCopyButton = "Copy All";
// What the window is, before the program's name, and what a screen reader calls the table.
constexpr const char* kTitle = "Files to rename";
constexpr const char* kTableName = "Files to rename and their new names";

// A name as the screen shows it: a byte that is not part of UTF-8 (held as a lone surrogate, so
// that the name survives a widget) is the replacement character there, and so it is on the
// clipboard, where a lone surrogate would turn into a question mark.
QString AsShown(const CString& strName) {
    QString text = strName.ToQString();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const bool bPairStart =
            c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        if (bPairStart) {
            ++i;
        } else if (c.isSurrogate()) {
            text[i] = QChar::ReplacementCharacter;
        }
    }
    return text;
}

// A note cut to its column keeps its start, which says what happens to the file.
class NoteDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* pOption, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(pOption, index);
        pOption->textElideMode = Qt::ElideRight;
    }
};

} // namespace

PlanModel::PlanModel(const RenamePlan& plan, QObject* pParent)
    : QAbstractTableModel(pParent), m_pPlan(&plan), m_order(plan.rows.size()) {
    std::iota(m_order.begin(), m_order.end(), 0);
}

void PlanModel::setPlan(const RenamePlan& plan) {
    beginResetModel();
    m_pPlan = &plan;
    m_order.resize(plan.rows.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    sortRows(m_nSortColumn, m_sortOrder);
    endResetModel();
}

int PlanModel::viewRowOf(const CString& strFrom) const {
    for (size_t i = 0; i < m_order.size(); ++i) {
        if (rowAt(static_cast<int>(i)).strFrom == strFrom) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

int PlanModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_order.size());
}

int PlanModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

const PlanRow& PlanModel::rowAt(int viewRow) const {
    return m_pPlan->rows[static_cast<size_t>(m_order[static_cast<size_t>(viewRow)])];
}

QVariant PlanModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    // A note cut to its column's width shows whole as the cell's tip.
    if (role == Qt::ToolTipRole && index.column() == Note) {
        return QString::fromUtf8(PlanMarkText(rowAt(index.row()).mark));
    }
    if (role != Qt::DisplayRole) {
        return {};
    }
    const PlanRow& row = rowAt(index.row());
    switch (index.column()) {
    case CurrentName:
        return row.strFrom.ToQString();
    case NewName:
        return row.strTo.ToQString();
    case Note:
        return QString::fromUtf8(PlanMarkText(row.mark));
    default:
        return {};
    }
}

QVariant PlanModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < ColumnCount) {
        return QString::fromUtf8(kHeadings[section]);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

void PlanModel::sortRows(int column, Qt::SortOrder order) {
    m_nSortColumn = column;
    m_sortOrder = order;
    const std::vector<PlanRow>& rows = m_pPlan->rows;
    auto key = [&](int planRow) -> const CString& {
        const PlanRow& row = rows[static_cast<size_t>(planRow)];
        return column == NewName ? row.strTo : row.strFrom;
    };
    auto less = [&](int a, int b) {
        int nCompare = 0;
        if (column == Note) {
            nCompare = std::strcmp(PlanMarkText(rows[static_cast<size_t>(a)].mark),
                                   PlanMarkText(rows[static_cast<size_t>(b)].mark));
        } else {
            nCompare = text::NaturalCompareNoCase(key(a), key(b));
        }
        return order == Qt::AscendingOrder ? nCompare < 0 : nCompare > 0;
    };
    // The renaming order first, so that equal rows keep it; no column: the renaming order.
    std::sort(m_order.begin(), m_order.end());
    if (column >= 0 && column < ColumnCount) {
        std::stable_sort(m_order.begin(), m_order.end(), less);
    }
}

void PlanModel::sort(int column, Qt::SortOrder order) {
    CWaitCursor wait; // many thousand rows take a moment
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    QModelIndexList before = persistentIndexList();
    std::vector<int> planRows;
    for (const QModelIndex& index : before) {
        planRows.push_back(m_order[static_cast<size_t>(index.row())]);
    }
    sortRows(column, order);
    std::vector<int> viewRowOf(m_order.size());
    for (size_t i = 0; i < m_order.size(); ++i) {
        viewRowOf[static_cast<size_t>(m_order[i])] = static_cast<int>(i);
    }
    QModelIndexList after;
    for (size_t i = 0; i < planRows.size(); ++i) {
        after.push_back(index(viewRowOf[static_cast<size_t>(planRows[i])],
                              before[static_cast<qsizetype>(i)].column()));
    }
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QString PlanModel::copyText(const std::vector<int>& viewRows) const {
    QString text;
    for (int viewRow : viewRows) {
        const PlanRow& row = rowAt(viewRow);
        text += AsShown(row.strFrom);
        text += QLatin1Char('\t');
        text += AsShown(row.strTo);
        text += QLatin1Char('\t');
        text += QString::fromUtf8(PlanMarkText(row.mark));
        text += QLatin1Char('\n');
    }
    return text;
}

QString PlanModel::copyTextOfAll() const {
    std::vector<int> all(m_order.size());
    std::iota(all.begin(), all.end(), 0);
    return copyText(all);
}

PlanDialog::PlanDialog(const RenamePlan& plan, QWidget* pParent)
    : QDialog(pParent), m_pModel(new PlanModel(plan, this)), m_pView(new QTableView(this)) {
    setWindowTitle(QString::fromUtf8(kTitle) + QStringLiteral(" - ") + AfxGetAppName().ToQString());
    setSizeGripEnabled(true);

    auto* pIntro = new QLabel(QString::fromUtf8(plan.bRead ? kIntro : kUnreadIntro), this);
    pIntro->setTextFormat(Qt::PlainText);
    pIntro->setWordWrap(true);

    SetUpPlanView(m_pView, m_pModel);
    const int nCharWidth = fontMetrics().averageCharWidth();
    // Typing finds a name from the first row on; nothing is selected until the user does so.
    if (m_pModel->rowCount() > 0) {
        m_pView->selectionModel()->setCurrentIndex(m_pModel->index(0, PlanModel::CurrentName),
                                                   QItemSelectionModel::NoUpdate);
    }

    // The view would copy only the current cell; the list copies whole rows.
    m_pView->installEventFilter(this);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    NameDialogParts(this, pButtons);
    QPushButton* pCopy =
        pButtons->addButton(QString::fromUtf8(kCopyButton), QDialogButtonBox::ActionRole);
    pCopy->setAutoDefault(false);
    connect(pCopy, &QPushButton::clicked, this, &PlanDialog::copyAll);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->addWidget(pIntro);
    pLayout->addWidget(m_pView, 1);
    pLayout->addWidget(pButtons);
    resize(nCharWidth * 100, fontMetrics().height() * 30);
    m_pView->setFocus();
}

int PlanDialog::narrowestWidth() const {
    const QMargins margins = layout()->contentsMargins();
    return PlanViewNarrowest(m_pView) + margins.left() + margins.right();
}

void SetUpPlanView(QTableView* pView, PlanModel* pModel) {
    pView->setModel(pModel);
    pView->setAccessibleName(QString::fromUtf8(kTableName));
    // The arrow keys move from cell to cell; Tab goes on to the buttons.
    pView->setTabKeyNavigation(false);
    pView->setSelectionBehavior(QAbstractItemView::SelectRows);
    pView->setSelectionMode(QAbstractItemView::ExtendedSelection);
    pView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    pView->setWordWrap(false);
    pView->setTextElideMode(Qt::ElideMiddle);
    // No sort until the user asks for one: the rows come in renaming order.
    pView->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    pView->setSortingEnabled(true);
    pView->horizontalHeader()->setSortIndicatorShown(false);
    QObject::connect(pView->horizontalHeader(), &QHeaderView::sortIndicatorChanged, pView,
                     [pView] { pView->horizontalHeader()->setSortIndicatorShown(true); });
    // Every row one line high, and the widths set once: nothing is measured over all rows.
    QHeaderView* pRows = pView->verticalHeader();
    pRows->setVisible(false);
    pRows->setSectionResizeMode(QHeaderView::Fixed);
    pRows->setDefaultSectionSize(pView->fontMetrics().height() + 6);
    // The two names share what the note leaves, and the note keeps the width of its longest
    // words, so that a narrow window still shows why a file gets the name it gets.
    QHeaderView* pColumns = pView->horizontalHeader();
    pColumns->setSectionResizeMode(PlanModel::CurrentName, QHeaderView::Stretch);
    pColumns->setSectionResizeMode(PlanModel::NewName, QHeaderView::Stretch);
    pColumns->setSectionResizeMode(PlanModel::Note, QHeaderView::Fixed);
    pColumns->setStretchLastSection(false);
    pView->setColumnWidth(PlanModel::Note, NoteColumnWidth(pView));
    pView->setItemDelegateForColumn(PlanModel::Note, new NoteDelegate(pView));
}

int NoteColumnWidth(const QTableView* pView) {
    const QFontMetrics fm = pView->fontMetrics();
    // The words of every mark, not of every row: the width is known before any row is.
    int nWidest = QFontMetrics(pView->horizontalHeader()->font())
                      .horizontalAdvance(QString::fromUtf8(kHeadings[PlanModel::Note]));
    for (int m = static_cast<int>(PlanMark::None); m <= static_cast<int>(PlanMark::AllTaken); ++m) {
        nWidest = std::max(nWidest, fm.horizontalAdvance(
                                        QString::fromUtf8(PlanMarkText(static_cast<PlanMark>(m)))));
    }
    // The longest words, of a file that cannot be renamed, would leave the names no room beside
    // the form on a small screen: the column holds the shorter ones whole, and a longer note
    // shows its start (and whole as the cell's tip).
    constexpr int kWidestNoteChars = 26;
    nWidest = std::min(nWidest, kWidestNoteChars * fm.averageCharWidth());
    // The cell's own margins and the heading's sort mark.
    return nWidest + 4 * fm.averageCharWidth();
}

int PlanViewNarrowest(const QTableView* pView) {
    // Each name ten characters at the least (longer ones are cut in their middle), the note
    // column, the scroll bar and the frame around them.
    constexpr int kNameChars = 10;
    const int nCharWidth = pView->fontMetrics().averageCharWidth();
    return 2 * kNameChars * nCharWidth + NoteColumnWidth(pView) +
           pView->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * pView->frameWidth();
}

bool PlanDialog::eventFilter(QObject* pWatched, QEvent* pEvent) {
    if (pWatched == m_pView && pEvent->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(pEvent)->matches(QKeySequence::Copy)) {
        copySelection();
        return true;
    }
    return QDialog::eventFilter(pWatched, pEvent);
}

void PlanDialog::copyAll() {
    QApplication::clipboard()->setText(m_pModel->copyTextOfAll());
}

void PlanDialog::copySelection() {
    std::vector<int> rows;
    for (const QModelIndex& index : m_pView->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    QApplication::clipboard()->setText(rows.empty() ? m_pModel->copyTextOfAll()
                                                    : m_pModel->copyText(rows));
}

void ShowPlanDialog(const RenamePlan& plan, QWidget* pParent) {
    PlanDialog dialog(plan, pParent);
    // Beside the question it belongs to, which stays to be answered: moved aside where the
    // screen has no room for both.
    PlaceBeside(&dialog, pParent, dialog.narrowestWidth(), AnchorMove::AsideForRoom);
    // The wait cursor of the run must not hide the pointer over the list.
    bool bRestoreCursor = QApplication::overrideCursor() != nullptr;
    if (bRestoreCursor) {
        QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    dialog.exec();
    if (bRestoreCursor) {
        QApplication::restoreOverrideCursor();
    }
}

void ViewPlan(const std::function<const RenamePlan&()>& makePlan, QWidget* pParent) {
    const RenamePlan* pPlan = nullptr;
    {
        CWaitCursor wait; // a large folder takes a moment to list and play out
        pPlan = &makePlan();
    }
    ShowPlanDialog(*pPlan, pParent);
}

} // namespace tolvane
