#include "controls_ui/ebFramePanel.h"

#include <QApplication>
#include <QEvent>
#include <QResizeEvent>

namespace halyard {

TebFramePanel::TebFramePanel(QWidget* parent) : TebControlPanel(parent) {
  // The grid hears of the focus only from the row itself; a row is also the current one while
  // the focus is in one of its frame's controls.
  FFocusConnection = connect(qApp, &QApplication::focusChanged, this,
                             [this](QWidget* from, QWidget* to) { FocusMoved(from, to); });
}

TebFramePanel::~TebFramePanel() {
  // The focus leaves the row while the widget bases are torn down; this part is gone by then.
  disconnect(FFocusConnection);
}

void TebFramePanel::HostFrame(QWidget* frame) {
  FHosted = frame;
  frame->move(0, 0);
  frame->resize(width(), frame->height());
  frame->installEventFilter(this);
  frame->show();
  setPalette(parentWidget() ? parentWidget()->palette() : palette());
  resize(width(), frame->height());
}

void TebFramePanel::FollowFrame() {
  if (FHosted && FHosted->height() != height()) resize(width(), FHosted->height());
}

bool TebFramePanel::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FHosted && event->type() == QEvent::Resize) FollowFrame();
  return TebControlPanel::eventFilter(watched, event);
}

void TebFramePanel::resizeEvent(QResizeEvent* event) {
  TebControlPanel::resizeEvent(event);
  if (FHosted && FHosted->width() != width()) FHosted->resize(width(), FHosted->height());
}

bool TebFramePanel::Holds(const QWidget* widget) const {
  return widget && (widget == this || isAncestorOf(widget));
}

void TebFramePanel::FocusMoved(QWidget* from, QWidget* to) {
  TebControlGrid* grid = Grid();
  if (!grid) return;
  if (Holds(to)) {
    if (grid->ItemIndex() != grid->IndexOfPanel(this)) grid->PanelEntered(this, true);
  } else if (to && Holds(from)) {
    // A window losing the activation (to is null) keeps its row current.
    grid->PanelExited(this);
  }
}

}  // namespace halyard
