// A Qt window seen as the form component the settings' RestoreForm and SaveForm work on.
#pragma once

#include <string>

#include "core/Component.h"
#include "store/ebStorageBase.h"

class QPoint;
class QWidget;

namespace halyard {

class TFrameCornerKeeper;

// Top and Left are the frame's corner (the window manager's title bar and border included), Width
// and Height the client's size. A corner put back before the window is first shown is put back
// again once the window is framed (the frame is not known before), so that a saved place is the
// place restored.
class TQtFormGeometry : public TComponent, public IFormGeometry {
 public:
  // `window` must outlive the object; `formName` names its settings section.
  TQtFormGeometry(QWidget& window, std::string formName);

  std::string FormName() override { return FFormName; }
  int WindowState() override;
  void SetWindowState(int state) override;
  int Left() override;
  int Top() override;
  int Width() override;
  int Height() override;
  void SetLeft(int value) override;
  void SetTop(int value) override;
  void SetWidth(int value) override;
  void SetHeight(int value) override;
  bool BorderSizeable() override { return true; }
  void NormalBounds(int& left, int& top, int& right, int& bottom) override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  int DesktopWidth() override;
  int DesktopHeight() override;
  double Scale() override;

 private:
  TFrameCornerKeeper* Keeper() const;
  QPoint FrameCorner() const;
  void PutFrameCorner(QPoint corner);

  QWidget& FWindow;
  std::string FFormName;
};

}  // namespace halyard
