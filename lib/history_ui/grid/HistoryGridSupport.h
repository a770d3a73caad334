// What the history lists share: the banding of their rows, the header-click sort rule, a cell
// delegate that draws the rows' markup, and date-time conversion for the date pickers.
#pragma once

#include <QColor>
#include <QDateTime>
#include <QIcon>
#include <QStyledItemDelegate>

#include <functional>

#include "core/DateUtils.h"

class QLabel;
class QMenu;
class QTreeView;

namespace halyard {

// The fill of the second, fourth, ... rows; the others keep the view's background.
inline QColor HistoryBandColour() { return QColor(250, 250, 250); }
// The band brush of a row (0-based), or an invalid variant for an even row.
QVariant HistoryBandBrush(int row);

// The header rule of the history lists: a click on the sort column reverses the direction, a
// click on another column makes it the sort column with the direction kept.
struct THistorySortState {
  int Column = 1;
  Qt::SortOrder Order = Qt::DescendingOrder;
  // False (and no change) for a column outside 0 to `columnCount` - 1.
  bool Click(int column, int columnCount);
};

// Draws a cell's display text as mini-markup (DrawMarkupText) from 4 pixels inside its left edge.
class THistoryMarkupDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The white heading of the history dialogs: a bold title over a sub-title.
QWidget* NewHistoryDialogHeading(QWidget* parent, const char* title, const char* subtitle,
                                 QLabel*& titleLabel, QLabel*& subtitleLabel);

// What a history list answers: a row added to the selection, a press on no row, a double
// click on a row, a header click (true when the rows were sorted) and the sort now in force.
struct THistoryTreeEvents {
  std::function<void(int row)> Select;
  std::function<void()> SelectNone;
  std::function<void()> Edit;
  std::function<void(int column)> HeaderClick;
  std::function<THistorySortState()> Sort;
};

// The history lists' tree: whole rows, one at a time, no editing, no root decoration, the
// pop-up menu on a right click (which selects the row under it), sort glyphs kept in step.
void ConfigureHistoryTree(QTreeView* tree, QMenu* menu, const THistoryTreeEvents& events);

// Picture `index` of the shared "EHRImages" list; an empty icon outside it.
QIcon EHRImage(int index);

// The picker value of a TDateTime (days from 30 December 1899) and back, to the millisecond.
QDateTime HistoryQDateTime(TDateTime value);
TDateTime HistoryDateTime(const QDateTime& value);

}  // namespace halyard
