// The strip of add and delete buttons on a panel's control panel; repeating panels route their
// add and delete actions to it.
#pragma once

#include <QWidget>

#include <functional>

class QToolButton;

namespace halyard {

class TToolsPanel : public QWidget {
 public:
  explicit TToolsPanel(QWidget* parent);

  // Shows the button with `event` as its action.
  void EnableAdd(const std::function<void()>& event);
  void EnableDel(const std::function<void()>& event);
  // Hides both buttons and forgets their actions.
  void Clear();
  bool AddEnabled() const { return static_cast<bool>(FAddEvent); }
  bool DelEnabled() const { return static_cast<bool>(FDelEvent); }
  QToolButton* AddButton() const { return FAddButton; }
  QToolButton* DelButton() const { return FDelButton; }

 private:
  void Arrange();

  QToolButton* FAddButton = nullptr;
  QToolButton* FDelButton = nullptr;
  std::function<void()> FAddEvent;
  std::function<void()> FDelEvent;
};

}  // namespace halyard
