// The strip of add and delete buttons on a panel's control panel; repeating panels route their
// add and delete actions to it. Also the flat picture buttons the repeating panels carry.
#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace halyard {

inline constexpr const char* kAddAnotherRowHint = "Add Another Row";
inline constexpr const char* kDeleteCurrentRowHint = "Delete Current Row";
// The shared image lists the editor's buttons take their pictures from, and the pictures.
inline constexpr const char* kToolsImageList = "Extra";
inline constexpr int kToolsAddPicture = 5;
inline constexpr int kToolsDeletePicture = 0;
inline constexpr const char* kRepeatImageList = "GLIFSmallN";
inline constexpr int kRepeatAddPicture = 1;
inline constexpr int kRepeatDeletePicture = 0;
// The side of a picture button, 96-dpi.
inline constexpr int kPictureButtonSide = 20;

// A flat tool button showing picture `picture` of the shared image list `listName` (no picture
// when the list has none at that index), at (left, top) in 96-dpi units, running `onClick`.
QToolButton* NewPictureToolButton(QWidget* parent, const char* listName, int picture, int left, int top,
                                  std::function<void()> onClick);

// Aligned to the left of its parent, 40 wide; its buttons are made on first use.
class TToolsPanel : public QWidget {
 public:
  explicit TToolsPanel(QWidget* parent);

  // Shows the button (made the first time) with `event` as its action.
  void EnableAdd(const std::function<void()>& event);
  void EnableDel(const std::function<void()>& event);
  // Hide the button when it exists and forget its action.
  void DisableAdd();
  void DisableDel();
  // Both.
  void Clear();
  bool AddEnabled() const { return static_cast<bool>(FAddEvent); }
  bool DelEnabled() const { return static_cast<bool>(FDelEvent); }
  // Null until first enabled.
  QToolButton* AddButton() const { return FAddButton; }
  QToolButton* DelButton() const { return FDelButton; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FollowParentHeight();

  QToolButton* FAddButton = nullptr;
  QToolButton* FDelButton = nullptr;
  std::function<void()> FAddEvent;
  std::function<void()> FDelEvent;
};

}  // namespace halyard
