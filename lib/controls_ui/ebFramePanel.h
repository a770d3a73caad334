// The control-grid row that hosts one frame, shared by the rows of the editors built on the grid.
#pragma once

#include "controls_ui/ebControlGrid.h"

namespace halyard {

// A control-grid row that holds one frame: the frame is as wide as the row, the row as high as
// the frame, and the row counts as the grid's current one while the focus is inside the frame.
class TebFramePanel : public TebControlPanel {
 public:
  explicit TebFramePanel(QWidget* parent = nullptr);
  ~TebFramePanel() override;

 protected:
  // Places the frame (made by the heir, with this panel as parent) and follows its height.
  void HostFrame(QWidget* frame);
  // Takes the frame's height now (a frame not shown yet reports no resize).
  void FollowFrame();
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void FocusMoved(QWidget* from, QWidget* to);
  bool Holds(const QWidget* widget) const;

  QWidget* FHosted = nullptr;
  QMetaObject::Connection FFocusConnection;
};

}  // namespace halyard
