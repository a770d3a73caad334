#include "history_ui/grid/HistoryRowWidgets.h"

#include <QEvent>
#include <QToolButton>

#include "controls_ui/ebControlGrid.h"
#include "ui/ScopedEventFilter.h"

namespace halyard {

namespace {

// A child of the grid: it goes after the grid's own destructor has run, so `watched` is compared
// with the viewport kept as a plain object, and the grid is reached only on a resize or a show.
class TGridRowWidthKeeper : public QObject {
 public:
  explicit TGridRowWidthKeeper(TebControlGrid* grid) : QObject(grid), FGrid(grid) {
    FViewportFilter.Install(grid->viewport(), this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    if ((event->type() == QEvent::Resize || event->type() == QEvent::Show) &&
        FViewportFilter.Watches(watched)) {
      const int width = FGrid->viewport()->width();
      for (int i = 0; i < FGrid->Count(); ++i) {
        TebControlPanel* row = FGrid->GetPanel(i);
        if (row->width() != width) row->resize(width, row->height());
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TebControlGrid* FGrid;
  TScopedEventFilter FViewportFilter;
};

}  // namespace

void PaintWhite(QWidget* widget) {
  widget->setAutoFillBackground(true);
  QPalette white = widget->palette();
  white.setColor(QPalette::Window, Qt::white);
  widget->setPalette(white);
}

void SetUpExpandButtons(QToolButton* expand, QToolButton* collapse) {
  expand->setArrowType(Qt::DownArrow);
  expand->setToolTip(QStringLiteral("Expand"));
  collapse->setArrowType(Qt::UpArrow);
  collapse->setToolTip(QStringLiteral("Collapse"));
  for (QToolButton* button : {expand, collapse}) {
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
  }
}

void KeepRowsAtViewportWidth(TebControlGrid* grid) {
  new TGridRowWidthKeeper(grid);
}

}  // namespace halyard
