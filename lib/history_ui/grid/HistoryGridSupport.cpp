/*
 * Gives the tree-based history lists their common look and behaviour, and converts dates between
 * TDateTime and QDateTime. ConfigureHistoryTree turns the view's signals into the callbacks of
 * THistoryTreeEvents: the list behind them owns the sort state and the selection, while the tree
 * reports clicks and shows the sort it is told. THistorySortState holds the rule for a header
 * click, and the delegate lets the style draw the cell before it puts the markup on top.
 */
#include "history_ui/grid/HistoryGridSupport.h"

#include <QApplication>
#include <QBrush>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTreeView>
#include <QVBoxLayout>
#include <QPainter>
#include <algorithm>

#include "controls_ui/DImages.h"
#include "core/DateUtils.h"
#include "controls_ui/ebMarkupText.h"
#include "ui/PlainText.h"

namespace halyard {

namespace {

const QDate kHistoryDateZero(1899, 12, 30);

}  // namespace

QVariant HistoryBandBrush(int row) {
  if (row % 2 == 1) return QBrush(HistoryBandColour());
  return {};
}

// From the initial state, column 1 descending, a click on column 3 gives column 3 descending, and
// a second click on it gives column 3 ascending. The result tells the caller whether there is
// anything to sort again.
bool THistorySortState::Click(int column, int columnCount) {
  if (column < 0 || column >= columnCount) return false;
  if (column == Column)
    Order = Order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  else
    Column = column;
  return true;
}

void THistoryMarkupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  // The cell's background, band and selection without its text, then the markup over it.
  QStyleOptionViewItem plain = option;
  initStyleOption(&plain, index);
  // initStyleOption has just filled in the display text; left there, the style would draw the raw
  // markup underneath the formatted text.
  plain.text.clear();
  const QWidget* widget = plain.widget;
  QStyle* style = widget ? widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_ItemViewItem, &plain, painter, widget);
  QRect rect = option.rect;
  rect.setLeft(rect.left() + 4);
  const int lineHeight = option.fontMetrics.height();
  // Centres a single line: in a cell 24 pixels high with a 16-pixel font the top moves down by 4.
  // A cell no taller than the line keeps its top, so the offset is never negative.
  if (rect.height() > lineHeight) rect.setTop(rect.top() + (rect.height() - lineHeight) / 2);
  // The view uses one painter for all its cells, so pen or font changes made while drawing the
  // markup must not reach the next one.
  painter->save();
  DrawMarkupText(rect, *painter, option.font, index.data(Qt::DisplayRole).toString().toStdString());
  painter->restore();
}

QSize THistoryMarkupDelegate::sizeHint(const QStyleOptionViewItem& option,
                                       const QModelIndex& index) const {
  QSize size = QStyledItemDelegate::sizeHint(option, index);
  size.setHeight(std::max(size.height(), option.fontMetrics.height() + 6));
  return size;
}

QWidget* NewHistoryDialogHeading(QWidget* parent, const char* title, const char* subtitle,
                                 QLabel*& titleLabel, QLabel*& subtitleLabel) {
  auto* top = new QWidget(parent);
  // A plain child widget does not paint its palette's window colour unless this is on.
  top->setAutoFillBackground(true);
  QPalette white = top->palette();
  white.setColor(QPalette::Window, Qt::white);
  top->setPalette(white);
  auto* heading = new QVBoxLayout(top);
  titleLabel = NewPlainLabel(QString::fromUtf8(title), top);
  titleLabel->setTextFormat(Qt::PlainText);
  QFont bold = titleLabel->font();
  bold.setBold(true);
  titleLabel->setFont(bold);
  subtitleLabel = NewPlainLabel(QString::fromUtf8(subtitle), top);
  subtitleLabel->setTextFormat(Qt::PlainText);
  heading->addWidget(titleLabel);
  heading->addWidget(subtitleLabel);
  return top;
}

// Select, Edit, HeaderClick and Sort must be set, as they are called untested; SelectNone may be
// empty. The connections keep copies of the callbacks for as long as the tree lives, so whatever
// those capture must live as long.
void ConfigureHistoryTree(QTreeView* tree, QMenu* menu, const THistoryTreeEvents& events) {
  tree->setRootIsDecorated(false);
  // The view measures one row and uses its height for the rest, so the rows must not differ in
  // height.
  tree->setUniformRowHeights(true);
  tree->setSelectionBehavior(QAbstractItemView::SelectRows);
  tree->setSelectionMode(QAbstractItemView::SingleSelection);
  tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tree->setContextMenuPolicy(Qt::CustomContextMenu);
  QHeaderView* header = tree->header();
  header->setSectionsClickable(true);
  header->setSortIndicatorShown(true);
  const auto showSort = [header, sort = events.Sort] {
    const THistorySortState state = sort();
    header->setSortIndicator(state.Column, state.Order);
  };
  showSort();
  QObject::connect(header, &QHeaderView::sectionClicked, tree,
                   [showSort, click = events.HeaderClick](int column) {
                     click(column);
                     // The header moves its own sort indicator on a click, by its own rule, so the
                     // list's state is shown again once the click has been handled.
                     showSort();
                   });
  QObject::connect(tree, &QTreeView::pressed, tree, [events](const QModelIndex& index) {
    if (index.isValid())
      events.Select(index.row());
    else if (events.SelectNone)
      events.SelectNone();
  });
  QObject::connect(tree, &QTreeView::doubleClicked, tree, [events](const QModelIndex& index) {
    // The row is selected before Edit, which takes no row of its own and so depends on the
    // selection.
    events.Select(index.row());
    events.Edit();
  });
  QObject::connect(tree, &QWidget::customContextMenuRequested, tree,
                   [tree, menu, events](const QPoint& point) {
                     const QModelIndex index = tree->indexAt(point);
                     if (index.isValid()) events.Select(index.row());
                     // The point is in viewport coordinates, so it is mapped from the viewport and
                     // not from the tree, whose origin lies above the header. popup returns at
                     // once; the row is already selected when a menu item is chosen.
                     menu->popup(tree->viewport()->mapToGlobal(point));
                   });
}

QIcon EHRImage(int index) {
  const TPngImageList& list = ImagesDM().List("EHRImages");
  if (index < 0 || static_cast<std::size_t>(index) >= list.Images.size()) return {};
  return QIcon(QPixmap::fromImage(list.Images[static_cast<std::size_t>(index)]));
}

// Through the time stamp: before 30 December 1899 a date-time counts its time of day away from
// zero, as the date does, so the floor of the value and the rest would be the day before at the
// mirrored hour.
QDateTime HistoryQDateTime(TDateTime value) {
  // The stamp splits the value into a day number and milliseconds since midnight, and DateDelta
  // shifts the day number to start at 30 December 1899. So 2.25 is day 2 and 21,600,000 ms, 1
  // January 1900 at 06:00; -1.25 is 29 December 1899 at 06:00.
  const TTimeStamp stamp = DateTimeToTimeStamp(value);
  return QDateTime(kHistoryDateZero.addDays(stamp.Date - DateDelta), QTime(0, 0))
      .addMSecs(stamp.Time);
}

// Takes the date and time as the picker shows them, with no change of time zone. A null QDateTime
// gives day 0 at midnight, because Qt counts 0 days and 0 milliseconds for it.
TDateTime HistoryDateTime(const QDateTime& value) {
  TTimeStamp stamp;
  stamp.Date = static_cast<int>(kHistoryDateZero.daysTo(value.date())) + DateDelta;
  stamp.Time = value.time().msecsSinceStartOfDay();
  return TimeStampToDateTime(stamp);
}

}  // namespace halyard
