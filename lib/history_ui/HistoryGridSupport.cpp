/*
 * Helpers for the history grids: row banding, the sort state, a delegate that draws cell text as
 * markup, icons by index, and conversion between `TDateTime` and `QDateTime`.
 */
#include "history_ui/HistoryGridSupport.h"

#include <QBrush>
#include <QPainter>
#include <cmath>

#include "controls_ui/DImages.h"
#include "controls_ui/ebMarkupText.h"

namespace halyard {

namespace {

const QDate kHistoryDateZero(1899, 12, 30);
constexpr double kHistoryMsPerDay = 86400000.0;

}  // namespace

QVariant HistoryBandBrush(int row) {
  if (row % 2 == 1) return QBrush(HistoryBandColour());
  return {};
}

bool THistorySortState::Click(int column, int columnCount) {
  if (column < 0 || column >= columnCount) return false;
  // A second click on the same column reverses the order, while a new column keeps the current
  // one. After column 0 was turned to descending, a click on column 2 sorts that descending too.
  if (column == Column)
    Order = Order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
  else
    Column = column;
  return true;
}

void THistoryMarkupDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const {
  QStyleOptionViewItem plain = option;
  initStyleOption(&plain, index);
  plain.text.clear();
  QStyledItemDelegate::paint(painter, plain, index);
  QRect rect = option.rect;
  rect.setLeft(rect.left() + 4);
  const int lineHeight = option.fontMetrics.height();
  // Centres one line vertically: a 30-pixel row with a 14-pixel line starts 8 pixels lower. A row
  // no taller than the line keeps its top.
  if (rect.height() > lineHeight) rect.setTop(rect.top() + (rect.height() - lineHeight) / 2);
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

QIcon EHRImage(int index) {
  const TPngImageList& list = ImagesDM().List("EHRImages");
  // The negative test must come before the cast, which would turn -1 into a huge index.
  if (index < 0 || static_cast<std::size_t>(index) >= list.Images.size()) return {};
  return QIcon(QPixmap::fromImage(list.Images[static_cast<std::size_t>(index)]));
}

QDateTime HistoryQDateTime(TDateTime value) {
  // The whole part counts days from `kHistoryDateZero`, the rest is the time: 1.75 gives 31
  // December 1899 and 64,800,000 ms, which is 18:00.
  const double days = std::floor(value);
  const auto ms = static_cast<qint64>(std::llround((value - days) * kHistoryMsPerDay));
  return QDateTime(kHistoryDateZero.addDays(static_cast<qint64>(days)), QTime(0, 0))
      .addMSecs(ms);
}

TDateTime HistoryDateTime(const QDateTime& value) {
  const qint64 days = kHistoryDateZero.daysTo(value.date());
  return static_cast<double>(days) + value.time().msecsSinceStartOfDay() / kHistoryMsPerDay;
}

}  // namespace halyard
