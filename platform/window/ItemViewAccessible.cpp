#include "platform/window/ItemViewAccessible.h"

#include "platform/window/DevicePixels.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCoreApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QTableView>
#include <QTreeView>

#include <algorithm>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace tolvane {

namespace {

// What a child of a view's account stands for.
enum class Element { Corner, ColumnHeading, RowHeading, Item };

class ItemViewAccessible;

// One child of a view's account: a heading, the corner, or an item of the model. It holds no
// widget of its own: everything it says it reads from the view when it is asked.
class ViewElementAccessible : public QAccessibleInterface,
                              public QAccessibleTableCellInterface,
                              public QAccessibleActionInterface {
public:
    ViewElementAccessible(const ItemViewAccessible* pOwner, Element element, int nSection,
                          const QModelIndex& index)
        : m_pOwner(pOwner), m_element(element), m_nSection(nSection), m_index(index) {}

    Element element() const { return m_element; }
    int section() const { return m_nSection; }
    QModelIndex index() const { return m_index; }

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface* /*child*/) const override { return -1; }
    QAccessibleInterface* childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text /*t*/, const QString& /*text*/) override {}
    QRect rect() const override;
    QAccessible::Role role() const override;
    QAccessible::State state() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    bool isSelected() const override;
    QList<QAccessibleInterface*> columnHeaderCells() const override;
    QList<QAccessibleInterface*> rowHeaderCells() const override;
    int columnIndex() const override { return m_index.column(); }
    int rowIndex() const override;
    int columnExtent() const override { return 1; }
    int rowExtent() const override { return 1; }
    QAccessibleInterface* table() const override;

    QStringList actionNames() const override;
    void doAction(const QString& action) override;
    QStringList keyBindingsForAction(const QString& /*action*/) const override { return {}; }

private:
    QAbstractItemView* view() const;
    QRect logicalRect() const;
    QAccessible::State itemState() const;

    const ItemViewAccessible* m_pOwner;
    Element m_element;
    int m_nSection; // the heading's column or row; -1 for the corner and the items
    QPersistentModelIndex m_index;
};

// The account of a view, shared by the tree and the table: its children are numbered row by
// row, the headings' row first, each row of a table led by its row heading (the corner leads
// the headings' row), as the toolkit numbers them when it tells of the focus.
class ItemViewAccessible : public QAccessibleWidget, public QAccessibleTableInterface {
public:
    ItemViewAccessible(QAbstractItemView* pView, QAccessible::Role role)
        : QAccessibleWidget(pView, role) {}
    ~ItemViewAccessible() override { forgetElements(); }

    QAbstractItemView* view() const { return static_cast<QAbstractItemView*>(widget()); }
    bool isTree() const { return role() == QAccessible::Tree; }

    // The model's index of a row of the account (a shown row of a tree) and column; invalid
    // past the last.
    QModelIndex indexAt(int nRow, int nColumn) const;
    // The account's row of an item; -1 when it is not shown.
    int rowOf(const QModelIndex& index) const;
    // The number of a child, as the view counts it when it tells of the focus.
    int slotOf(Element element, int nSection, const QModelIndex& index) const;
    QAccessibleInterface* elementAt(Element element, int nSection, const QModelIndex& index) const;
    QHeaderView* columnHeadings() const;
    QHeaderView* rowHeadings() const;
    QAbstractButton* corner() const;

    QRect rect() const override { return ToDevicePixels(view(), QAccessibleWidget::rect()); }
    int childCount() const override;
    QAccessibleInterface* child(int nIndex) const override;
    int indexOfChild(const QAccessibleInterface* pChild) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    void* interface_cast(QAccessible::InterfaceType t) override;

    QAccessibleInterface* caption() const override { return nullptr; }
    QAccessibleInterface* summary() const override { return nullptr; }
    QAccessibleInterface* cellAt(int nRow, int nColumn) const override;
    int selectedCellCount() const override;
    QList<QAccessibleInterface*> selectedCells() const override;
    QString columnDescription(int nColumn) const override;
    QString rowDescription(int nRow) const override;
    int selectedColumnCount() const override { return static_cast<int>(selectedColumns().size()); }
    int selectedRowCount() const override { return static_cast<int>(selectedRows().size()); }
    int columnCount() const override;
    int rowCount() const override;
    QList<int> selectedColumns() const override;
    QList<int> selectedRows() const override;
    bool isColumnSelected(int nColumn) const override;
    bool isRowSelected(int nRow) const override;
    bool selectRow(int nRow) override { return selectLine(indexAt(nRow, 0), Line::Row); }
    bool selectColumn(int nColumn) override {
        return !isTree() && selectLine(indexAt(0, nColumn), Line::Column);
    }
    bool unselectRow(int nRow) override { return unselectLine(indexAt(nRow, 0), Line::Row); }
    bool unselectColumn(int nColumn) override {
        return !isTree() && unselectLine(indexAt(0, nColumn), Line::Column);
    }
    void modelChange(QAccessibleTableModelChangeEvent* /*event*/) override { forgetElements(); }

private:
    enum class Line { Row, Column };
    bool selectLine(const QModelIndex& index, Line line);
    bool unselectLine(const QModelIndex& index, Line line);
    QAbstractItemModel* model() const;
    // The children before the first column of items in each row: a table's row heading.
    int lead() const { return isTree() ? 0 : 1; }
    int slotsPerRow() const { return columnCount() + lead(); }
    // The shown rows of a tree, in the order the view shows them, made when first needed after
    // a change.
    const std::vector<QModelIndex>& shownRows() const;
    void addShownRows(const QModelIndex& parent) const;
    // Every change of the model can move items, and a tree's rows move when a folder opens or
    // closes: the children told before are let go, and made anew when asked for.
    void watch(QAbstractItemModel* pModel) const;
    void forgetElements() const;

    mutable QAbstractItemModel* m_pWatched = nullptr;
    mutable std::unique_ptr<QObject> m_pWatch;
    mutable std::map<std::pair<Element, int>, QAccessible::Id> m_headings;
    mutable QHash<QModelIndex, QAccessible::Id> m_items;
    mutable std::vector<QModelIndex> m_rows;
    mutable QHash<QModelIndex, int> m_rowOf;
    mutable bool m_bRowsKnown = false;
};

// ---------------------------------------------------------------------------------------------
// The view.

QAbstractItemModel* ItemViewAccessible::model() const {
    QAbstractItemModel* pModel = view()->model();
    if (pModel != m_pWatched) {
        watch(pModel);
    }
    return pModel;
}

void ItemViewAccessible::watch(QAbstractItemModel* pModel) const {
    forgetElements();
    m_pWatch = std::make_unique<QObject>();
    m_pWatched = pModel;
    auto forget = [this] { forgetElements(); };
    if (pModel) {
        QObject* pWatch = m_pWatch.get();
        QObject::connect(pModel, &QAbstractItemModel::rowsAboutToBeInserted, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::rowsInserted, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::rowsAboutToBeRemoved, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::rowsRemoved, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::rowsMoved, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::columnsInserted, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::columnsRemoved, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::columnsMoved, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::modelAboutToBeReset, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::modelReset, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::layoutAboutToBeChanged, pWatch, forget);
        QObject::connect(pModel, &QAbstractItemModel::layoutChanged, pWatch, forget);
    }
    if (auto* pTree = qobject_cast<QTreeView*>(view())) {
        // Opening or closing a folder moves the rows below it, not the model's items.
        auto moved = [this] { m_bRowsKnown = false; };
        QObject::connect(pTree, &QTreeView::expanded, m_pWatch.get(), moved);
        QObject::connect(pTree, &QTreeView::collapsed, m_pWatch.get(), moved);
    }
}

void ItemViewAccessible::forgetElements() const {
    for (const auto& heading : m_headings) {
        QAccessible::deleteAccessibleInterface(heading.second);
    }
    for (QAccessible::Id id : std::as_const(m_items)) {
        QAccessible::deleteAccessibleInterface(id);
    }
    m_headings.clear();
    m_items.clear();
    m_rows.clear();
    m_rowOf.clear();
    m_bRowsKnown = false;
}

void ItemViewAccessible::addShownRows(const QModelIndex& parent) const {
    const auto* pTree = static_cast<const QTreeView*>(view());
    QAbstractItemModel* pModel = view()->model();
    const int nRows = pModel->rowCount(parent);
    for (int nRow = 0; nRow < nRows; ++nRow) {
        if (pTree->isRowHidden(nRow, parent)) {
            continue;
        }
        const QModelIndex index = pModel->index(nRow, 0, parent);
        m_rowOf.insert(index, static_cast<int>(m_rows.size()));
        m_rows.push_back(index);
        if (pTree->isExpanded(index)) {
            addShownRows(index);
        }
    }
}

const std::vector<QModelIndex>& ItemViewAccessible::shownRows() const {
    if (model() && !m_bRowsKnown) {
        m_rows.clear();
        m_rowOf.clear();
        addShownRows(view()->rootIndex());
        m_bRowsKnown = true;
    }
    return m_rows;
}

QModelIndex ItemViewAccessible::indexAt(int nRow, int nColumn) const {
    QAbstractItemModel* pModel = model();
    if (!pModel || nRow < 0 || nColumn < 0 || nRow >= rowCount() || nColumn >= columnCount()) {
        return {};
    }
    if (!isTree()) {
        return pModel->index(nRow, nColumn, view()->rootIndex());
    }
    const QModelIndex& first = shownRows()[static_cast<size_t>(nRow)];
    return nColumn == 0 ? first : pModel->index(first.row(), nColumn, first.parent());
}

int ItemViewAccessible::rowOf(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model()) {
        return -1;
    }
    if (!isTree()) {
        return index.parent() == view()->rootIndex() ? index.row() : -1;
    }
    shownRows();
    return m_rowOf.value(index.siblingAtColumn(0), -1);
}

int ItemViewAccessible::columnCount() const {
    QAbstractItemModel* pModel = model();
    return pModel ? pModel->columnCount(view()->rootIndex()) : 0;
}

int ItemViewAccessible::rowCount() const {
    QAbstractItemModel* pModel = model();
    if (!pModel) {
        return 0;
    }
    return isTree() ? static_cast<int>(shownRows().size()) : pModel->rowCount(view()->rootIndex());
}

QHeaderView* ItemViewAccessible::columnHeadings() const {
    if (auto* pTree = qobject_cast<QTreeView*>(view())) {
        return pTree->header();
    }
    auto* pTable = qobject_cast<QTableView*>(view());
    return pTable ? pTable->horizontalHeader() : nullptr;
}

QHeaderView* ItemViewAccessible::rowHeadings() const {
    auto* pTable = qobject_cast<QTableView*>(view());
    return pTable ? pTable->verticalHeader() : nullptr;
}

QAbstractButton* ItemViewAccessible::corner() const {
    // The table's own button in the corner, the one button among the view's children.
    return view()->findChild<QAbstractButton*>(QString(), Qt::FindDirectChildrenOnly);
}

int ItemViewAccessible::slotOf(Element element, int nSection, const QModelIndex& index) const {
    switch (element) {
    case Element::Corner:
        return isTree() ? -1 : 0;
    case Element::ColumnHeading:
        return lead() + nSection;
    case Element::RowHeading:
        return isTree() ? -1 : (nSection + 1) * slotsPerRow();
    case Element::Item: {
        const int nRow = rowOf(index);
        return nRow < 0 ? -1 : (nRow + 1) * slotsPerRow() + lead() + index.column();
    }
    }
    return -1;
}

QAccessibleInterface* ItemViewAccessible::elementAt(Element element, int nSection,
                                                    const QModelIndex& index) const {
    QAccessible::Id id = 0;
    if (element == Element::Item) {
        id = m_items.value(index, 0);
    } else {
        const auto found = m_headings.find({element, nSection});
        id = found == m_headings.end() ? 0 : found->second;
    }
    if (id) {
        return QAccessible::accessibleInterface(id);
    }
    auto* pElement = new ViewElementAccessible(this, element, nSection, index);
    id = QAccessible::registerAccessibleInterface(pElement);
    if (element == Element::Item) {
        m_items.insert(index, id);
    } else {
        m_headings[{element, nSection}] = id;
    }
    return pElement;
}

int ItemViewAccessible::childCount() const {
    return model() ? (rowCount() + 1) * slotsPerRow() : 0;
}

QAccessibleInterface* ItemViewAccessible::child(int nIndex) const {
    const int nSlots = slotsPerRow();
    if (nIndex < 0 || nSlots == 0 || nIndex >= childCount()) {
        return nullptr;
    }
    const int nRow = nIndex / nSlots - 1;
    const int nColumn = nIndex % nSlots - lead();
    if (nRow < 0) {
        return nColumn < 0 ? elementAt(Element::Corner, -1, {})
                           : elementAt(Element::ColumnHeading, nColumn, {});
    }
    if (nColumn < 0) {
        return elementAt(Element::RowHeading, nRow, {});
    }
    const QModelIndex index = indexAt(nRow, nColumn);
    return index.isValid() ? elementAt(Element::Item, -1, index) : nullptr;
}

int ItemViewAccessible::indexOfChild(const QAccessibleInterface* pChild) const {
    const auto* pElement = dynamic_cast<const ViewElementAccessible*>(pChild);
    if (!pElement || pElement->parent() != this) {
        return -1;
    }
    return slotOf(pElement->element(), pElement->section(), pElement->index());
}

QAccessibleInterface* ItemViewAccessible::childAt(int x, int y) const {
    const QPoint at = view()->viewport()->mapFromGlobal(FromDevicePixels(view(), QPoint(x, y)));
    const QModelIndex index = view()->indexAt(at);
    return index.isValid() ? child(slotOf(Element::Item, -1, index)) : nullptr;
}

QAccessibleInterface* ItemViewAccessible::focusChild() const {
    const QModelIndex current = view()->currentIndex();
    return current.isValid() ? child(slotOf(Element::Item, -1, current)) : nullptr;
}

void* ItemViewAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableInterface) {
        return static_cast<QAccessibleTableInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(t);
}

QAccessibleInterface* ItemViewAccessible::cellAt(int nRow, int nColumn) const {
    const QModelIndex index = indexAt(nRow, nColumn);
    return index.isValid() ? elementAt(Element::Item, -1, index) : nullptr;
}

int ItemViewAccessible::selectedCellCount() const {
    return static_cast<int>(selectedCells().size());
}

QList<QAccessibleInterface*> ItemViewAccessible::selectedCells() const {
    QList<QAccessibleInterface*> cells;
    if (QItemSelectionModel* pSelection = view()->selectionModel()) {
        for (const QModelIndex& index : pSelection->selectedIndexes()) {
            if (rowOf(index) >= 0) {
                cells.push_back(elementAt(Element::Item, -1, index));
            }
        }
    }
    return cells;
}

QString ItemViewAccessible::columnDescription(int nColumn) const {
    QAbstractItemModel* pModel = model();
    return pModel ? pModel->headerData(nColumn, Qt::Horizontal).toString() : QString();
}

QString ItemViewAccessible::rowDescription(int nRow) const {
    QAbstractItemModel* pModel = model();
    return pModel && !isTree() ? pModel->headerData(nRow, Qt::Vertical).toString() : QString();
}

QList<int> ItemViewAccessible::selectedColumns() const {
    QList<int> columns;
    QItemSelectionModel* pSelection = view()->selectionModel();
    if (pSelection && !isTree()) {
        for (const QModelIndex& index : pSelection->selectedColumns()) {
            columns.push_back(index.column());
        }
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

QList<int> ItemViewAccessible::selectedRows() const {
    QList<int> rows;
    if (QItemSelectionModel* pSelection = view()->selectionModel()) {
        for (const QModelIndex& index : pSelection->selectedRows()) {
            const int nRow = rowOf(index);
            if (nRow >= 0) {
                rows.push_back(nRow);
            }
        }
    }
    // In the order the rows are shown, not the order they were selected in.
    std::sort(rows.begin(), rows.end());
    return rows;
}

bool ItemViewAccessible::isColumnSelected(int nColumn) const {
    QItemSelectionModel* pSelection = view()->selectionModel();
    return pSelection && !isTree() && pSelection->isColumnSelected(nColumn, view()->rootIndex());
}

bool ItemViewAccessible::isRowSelected(int nRow) const {
    QItemSelectionModel* pSelection = view()->selectionModel();
    const QModelIndex index = indexAt(nRow, 0);
    return pSelection && index.isValid() && pSelection->isRowSelected(index.row(), index.parent());
}

bool ItemViewAccessible::selectLine(const QModelIndex& index, Line line) {
    QItemSelectionModel* pSelection = view()->selectionModel();
    const QAbstractItemView::SelectionMode mode = view()->selectionMode();
    if (!pSelection || !index.isValid() || mode == QAbstractItemView::NoSelection) {
        return false;
    }
    // Where one item at a time is selected, the line replaces what was.
    const bool bOnly = mode == QAbstractItemView::SingleSelection;
    pSelection->select(
        index, (bOnly ? QItemSelectionModel::ClearAndSelect : QItemSelectionModel::Select) |
                   (line == Line::Row ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
    return true;
}

bool ItemViewAccessible::unselectLine(const QModelIndex& index, Line line) {
    QItemSelectionModel* pSelection = view()->selectionModel();
    if (!pSelection || !index.isValid()) {
        return false;
    }
    pSelection->select(
        index, QItemSelectionModel::Deselect |
                   (line == Line::Row ? QItemSelectionModel::Rows : QItemSelectionModel::Columns));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Its elements.

QAbstractItemView* ViewElementAccessible::view() const {
    return m_pOwner->view();
}

bool ViewElementAccessible::isValid() const {
    return m_pOwner->isValid() && (m_element != Element::Item || m_index.isValid());
}

QAccessibleInterface* ViewElementAccessible::parent() const {
    return const_cast<ItemViewAccessible*>(m_pOwner);
}

QAccessibleInterface* ViewElementAccessible::table() const {
    return parent();
}

QAccessible::Role ViewElementAccessible::role() const {
    switch (m_element) {
    case Element::Corner:
        return QAccessible::Button;
    case Element::ColumnHeading:
        return QAccessible::ColumnHeader;
    case Element::RowHeading:
        return QAccessible::RowHeader;
    case Element::Item:
        return m_pOwner->isTree() ? QAccessible::TreeItem : QAccessible::Cell;
    }
    return QAccessible::NoRole;
}

QString ViewElementAccessible::text(QAccessible::Text t) const {
    const QAbstractItemModel* pModel = view()->model();
    if (!pModel || !isValid()) {
        return {};
    }
    const bool bName = t == QAccessible::Name;
    const int nRole = bName ? Qt::AccessibleTextRole : Qt::AccessibleDescriptionRole;
    if (!bName && t != QAccessible::Description) {
        return {};
    }
    QString words;
    switch (m_element) {
    case Element::Corner:
        // What a click on it does.
        return bName ? QCoreApplication::translate("Table", "Select all") : QString();
    case Element::ColumnHeading:
    case Element::RowHeading: {
        const Qt::Orientation side =
            m_element == Element::ColumnHeading ? Qt::Horizontal : Qt::Vertical;
        words = pModel->headerData(m_nSection, side, nRole).toString();
        if (words.isEmpty() && bName) {
            words = pModel->headerData(m_nSection, side, Qt::DisplayRole).toString();
        }
        return words;
    }
    case Element::Item:
        words = pModel->data(m_index, nRole).toString();
        if (words.isEmpty() && bName) {
            words = pModel->data(m_index, Qt::DisplayRole).toString();
        }
        return words;
    }
    return words;
}

// A heading's place in global logical pixels; empty while it is hidden.
QRect SectionRect(const QHeaderView* pHeadings, int nSection) {
    if (!pHeadings || !pHeadings->isVisible() || pHeadings->isSectionHidden(nSection)) {
        return {};
    }
    const int nStart = pHeadings->sectionViewportPosition(nSection);
    const int nSize = pHeadings->sectionSize(nSection);
    const QRect inViewport = pHeadings->orientation() == Qt::Horizontal
                                 ? QRect(nStart, 0, nSize, pHeadings->viewport()->height())
                                 : QRect(0, nStart, pHeadings->viewport()->width(), nSize);
    return inViewport.translated(pHeadings->viewport()->mapToGlobal(QPoint(0, 0)));
}

QRect ViewElementAccessible::logicalRect() const {
    switch (m_element) {
    case Element::Corner: {
        const QAbstractButton* pCorner = m_pOwner->corner();
        if (!pCorner || !pCorner->isVisible() || pCorner->rect().isEmpty()) {
            return {};
        }
        return pCorner->rect().translated(pCorner->mapToGlobal(QPoint(0, 0)));
    }
    case Element::ColumnHeading:
        return SectionRect(m_pOwner->columnHeadings(), m_nSection);
    case Element::RowHeading:
        return SectionRect(m_pOwner->rowHeadings(), m_nSection);
    case Element::Item: {
        const QRect inViewport = view()->visualRect(m_index);
        if (inViewport.isEmpty()) {
            return {};
        }
        return inViewport.translated(view()->viewport()->mapToGlobal(QPoint(0, 0)));
    }
    }
    return {};
}

QRect ViewElementAccessible::rect() const {
    return isValid() ? ToDevicePixels(view(), logicalRect()) : QRect();
}

QAccessible::State ViewElementAccessible::itemState() const {
    QAccessible::State s;
    const QAbstractItemView* pView = view();
    const Qt::ItemFlags flags = m_index.flags();
    if (!(flags & Qt::ItemIsEnabled)) {
        s.disabled = true;
    }
    if (flags & Qt::ItemIsSelectable) {
        s.selectable = true;
        s.focusable = true;
        s.multiSelectable = pView->selectionMode() == QAbstractItemView::MultiSelection;
        s.extSelectable = pView->selectionMode() == QAbstractItemView::ExtendedSelection;
    }
    if (const QItemSelectionModel* pSelection = pView->selectionModel()) {
        s.selected = pSelection->isSelected(m_index);
        s.focused = m_index == pSelection->currentIndex();
    }
    if (const auto* pTree = qobject_cast<const QTreeView*>(pView); pTree && m_index.column() == 0) {
        s.expandable = m_index.model()->hasChildren(m_index);
        s.expanded = s.expandable && pTree->isExpanded(m_index);
        s.collapsed = s.expandable && !s.expanded;
    }
    return s;
}

QAccessible::State ViewElementAccessible::state() const {
    QAccessible::State s;
    if (!isValid()) {
        s.invalid = true;
        return s;
    }
    if (m_element == Element::Item) {
        s = itemState();
    } else if (m_element == Element::Corner) {
        const QAbstractButton* pCorner = m_pOwner->corner();
        s.disabled = !pCorner || !pCorner->isEnabled();
    }
    // Scrolled out of the view, a heading the view hides, or all of a view not shown.
    const QRect shown = logicalRect();
    const QWidget* pViewport = view()->viewport();
    const QRect viewport(pViewport->mapToGlobal(QPoint(0, 0)), pViewport->size());
    if (!view()->isVisible() || shown.isEmpty() ||
        (m_element == Element::Item && !viewport.intersects(shown))) {
        s.invisible = true;
        s.offscreen = true;
    }
    return s;
}

void* ViewElementAccessible::interface_cast(QAccessible::InterfaceType t) {
    if (t == QAccessible::TableCellInterface && m_element == Element::Item) {
        return static_cast<QAccessibleTableCellInterface*>(this);
    }
    if (t == QAccessible::ActionInterface &&
        (m_element == Element::Item || m_element == Element::Corner)) {
        return static_cast<QAccessibleActionInterface*>(this);
    }
    return nullptr;
}

bool ViewElementAccessible::isSelected() const {
    const QItemSelectionModel* pSelection = view()->selectionModel();
    return pSelection && m_index.isValid() && pSelection->isSelected(m_index);
}

int ViewElementAccessible::rowIndex() const {
    return m_pOwner->rowOf(m_index);
}

QList<QAccessibleInterface*> ViewElementAccessible::columnHeaderCells() const {
    return {m_pOwner->elementAt(Element::ColumnHeading, m_index.column(), {})};
}

QList<QAccessibleInterface*> ViewElementAccessible::rowHeaderCells() const {
    if (m_pOwner->isTree()) {
        return {};
    }
    return {m_pOwner->elementAt(Element::RowHeading, m_index.row(), {})};
}

QStringList ViewElementAccessible::actionNames() const {
    if (m_element == Element::Corner) {
        return state().disabled ? QStringList() : QStringList{pressAction()};
    }
    // An item is made the current one, as a click makes it, or its selection is turned over.
    return {setFocusAction(), toggleAction()};
}

void ViewElementAccessible::doAction(const QString& action) {
    QAbstractItemView* pView = view();
    if (!isValid()) {
        return;
    }
    if (m_element == Element::Corner) {
        if (action == pressAction() && !state().disabled) {
            pView->selectAll();
        }
        return;
    }
    if (action == setFocusAction()) {
        pView->setCurrentIndex(m_index);
    } else if (action == toggleAction()) {
        QItemSelectionModel* pSelection = pView->selectionModel();
        if (pSelection && pView->selectionMode() != QAbstractItemView::NoSelection) {
            pSelection->select(m_index,
                               QItemSelectionModel::Toggle |
                                   (pView->selectionBehavior() == QAbstractItemView::SelectRows
                                        ? QItemSelectionModel::Rows
                                        : QItemSelectionModel::NoUpdate));
        }
    }
}

} // namespace

QAccessibleInterface* MakeTreeViewAccessible(QWidget* pWidget) {
    auto* pView = qobject_cast<QAbstractItemView*>(pWidget);
    return pView ? new ItemViewAccessible(pView, QAccessible::Tree) : nullptr;
}

QAccessibleInterface* MakeTableViewAccessible(QWidget* pWidget) {
    auto* pView = qobject_cast<QAbstractItemView*>(pWidget);
    return pView ? new ItemViewAccessible(pView, QAccessible::Table) : nullptr;
}

} // namespace tolvane
