// What the panels that add and remove occurrences at run time share: their own add and delete
// buttons on the control panel, the tools of the focused occurrence, and taking occurrences out.
#pragma once

#include <functional>

#include "archetype_ui/tree/ArchetypePanel.h"

class QToolButton;

namespace halyard {

// The add and delete buttons a repeating panel carries on its own control panel (pictures 1 and
// 0 of "GLIFSmallN"); the delete button starts disabled.
class TRepeatButtons {
 public:
  // The add button at `addLeft` (96-dpi), top 1; the delete button 10 to its right.
  void Create(TArchetypePanel& owner, int addLeft, std::function<void()> onAdd, std::function<void()> onDelete);
  QToolButton* AddButton() const { return FAddButton; }
  QToolButton* DeleteButton() const { return FDeleteButton; }

  // The own add button's click: the strip hides again, `add` makes the occurrence, which takes
  // the input focus; the add button is disabled once `limit` occurrences exist.
  void AddClicked(TArchetypePanel& owner, const std::function<TArchetypePanel*()>& add, int limit);
  // The delete click: the focused occurrence goes, the add button is enabled below `limit`, and
  // with none left the strip becomes 30 high to show the add button. True when none is left.
  bool DeleteClicked(TArchetypePanel& owner, int limit);

  // The focus moved to `value` (null: none): the delete button follows, every tools strip of
  // the tree is cleared, and the focused occurrence offers delete and add for the owner.
  void FocusMoved(TArchetypePanel& owner, TArchetypePanel* value, const std::function<void()>& onAdd,
                  const std::function<void()>& onDelete);

 private:
  QToolButton* FAddButton = nullptr;
  QToolButton* FDeleteButton = nullptr;
};

// Controller.BeginUpdate for the guard's life.
class TPanelUpdateGuard {
 public:
  explicit TPanelUpdateGuard(TArchetypePanel& panel);
  ~TPanelUpdateGuard();
  TPanelUpdateGuard(const TPanelUpdateGuard&) = delete;
  TPanelUpdateGuard& operator=(const TPanelUpdateGuard&) = delete;

 private:
  TArchetypePanel& FPanel;
};

// The control panel's height in 96-dpi units; the panel's own height follows.
void SetRepeatControlHeight(TArchetypePanel& panel, int height);
// Takes the focused occurrence out and frees it (assertion failure without one), with the focus
// cleared and the sizes updated, inside one painting lock.
void DeleteFocusedOccurrence(TArchetypePanel& owner);
// Takes every child out and frees it, the last first.
void DeleteAllOccurrences(TArchetypePanel& owner);
// A received node with children rebuilds the occurrences: every one there goes, then `add` makes
// one per child node, which reads it. A node without children changes nothing.
void RebuildOccurrences(TArchetypePanel& owner, TArchetypeNode* node, const std::function<TArchetypePanel*()>& add);
// The btAfterChange broadcast with the configured level of detail, for a panel added after the
// editor's load.
void StartAddedPanel(TArchetypePanel& panel, int levelOfDetail);

}  // namespace halyard
