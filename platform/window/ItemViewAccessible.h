// What a screen reader is told of a tree or a table: the toolkit's own accounts of them leave
// out a tree item's collapsed state, give their places in logical pixels, and give a table an
// element without a name (the corner over the row headings, which our tables hide). These
// accounts number their children as the toolkit's do (a row of headings first, then row by
// row, a table's rows led by their row heading), since the views tell a screen reader of the
// focus and the selection by those numbers.
//
// Two things no account can change with Qt 6.4: its AT-SPI bridge hands a tree item on with the
// role of a table cell, whatever role the account gives it, and has no way to hand on a tree
// item's level (nor any other attribute of an object).
#pragma once

class QAccessibleInterface;
class QWidget;

namespace tolvane {

// A tree view (the folder picker's): a tree of tree items, one a shown row, each with its name,
// whether it is expanded or collapsed, selected or current, and its place on the screen.
QAccessibleInterface* MakeTreeViewAccessible(QWidget* pWidget);

// A table view (the plan's, the preview's): a table of cells under their column headings; the
// corner (named for what a click on it does) and the row headings are told as hidden while the
// view hides its row headings, as ours do, so that a screen reader passes them by.
QAccessibleInterface* MakeTableViewAccessible(QWidget* pWidget);

} // namespace tolvane
