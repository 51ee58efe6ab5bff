// The details of the run's confirmation: the plan as a table, current name, new name and a
// note, in renaming order until the user sorts it by a column. A model over the plan and a
// view that asks only for the rows it shows, so that a plan of many thousand files opens and
// scrolls as quickly as a short one.
#pragma once

#include "engine/RenamePlan.h"

#include <QAbstractTableModel>
#include <QDialog>

#include <functional>

#include <vector>

class QTableView;

namespace tolvane {

class PlanModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { CurrentName, NewName, Note, ColumnCount };

    explicit PlanModel(const RenamePlan& plan, QObject* pParent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // By the program's own order of names (IMG_2 before IMG_10, ignoring case); the notes by
    // their words. Rows that compare equal keep the renaming order among them; a column of -1
    // gives the renaming order back.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // Shows another plan (which must outlive the model or the next call), in the order of the
    // column last sorted by, or in renaming order.
    void setPlan(const RenamePlan& plan);
    // The row of the plan shown at a view row, and the view row of a file by its current name
    // (-1 when it is not among the rows).
    const PlanRow& rowAt(int viewRow) const;
    int viewRowOf(const CString& strFrom) const;

    // The rows of the given view rows, one a line, the old name, the new name and the note
    // separated by tabs: the form a spreadsheet or a text editor takes back.
    QString copyText(const std::vector<int>& viewRows) const;
    QString copyTextOfAll() const;

private:
    void sortRows(int column, Qt::SortOrder order);
    const RenamePlan* m_pPlan;
    std::vector<int> m_order; // view row -> plan row
    int m_nSortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
};

// The table of a plan as the details and the live preview show it: rows one line high, whole
// rows selected, the widths set once, sorted when the user clicks a heading.
void SetUpPlanView(QTableView* pView, PlanModel* pModel);
// The width of the note column: its longest words and its heading.
int NoteColumnWidth(const QTableView* pView);
// The narrowest a plan's table may be and still show its note column whole.
int PlanViewNarrowest(const QTableView* pView);

class PlanDialog : public QDialog {
    Q_OBJECT
public:
    PlanDialog(const RenamePlan& plan, QWidget* pParent = nullptr);

    QTableView* view() const { return m_pView; }
    PlanModel* model() const { return m_pModel; }
    // The narrowest the window may be beside its question and still show every column.
    int narrowestWidth() const;
    // Puts every row on the clipboard (the Copy All button), in the order shown.
    void copyAll();
    // Puts the selected rows on the clipboard (Ctrl+C), or every row when none is selected.
    void copySelection();

protected:
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

private:
    PlanModel* m_pModel;
    QTableView* m_pView;
};

// Shows the plan over the box and returns when the user closes it.
void ShowPlanDialog(const RenamePlan& plan, QWidget* pParent);

// The run's viewer of its plan (SetPlanViewer): the wait cursor while the plan is worked out,
// then the plan over the box.
void ViewPlan(const std::function<const RenamePlan&()>& makePlan, QWidget* pParent);

} // namespace tolvane
