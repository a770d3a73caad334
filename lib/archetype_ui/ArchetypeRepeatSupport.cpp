/*
 * Gives repeating panels their add and delete buttons and the steps for adding and removing
 * occurrences. The buttons follow the focus: when it moves to an occurrence, delete is enabled and
 * both actions are also offered on that occurrence. Deletion acts on the owner's focused child,
 * under an update guard on the owner. An added panel is started with a broadcast that carries its
 * level of detail.
 */
#include "archetype_ui/ArchetypeRepeatSupport.h"

#include <QToolButton>

#include <vector>

#include "archetype_ui/ArchetypeUIController.h"
#include "archetype_ui/ToolsPanel.h"
#include "core/Exception.h"
#include "ui/DPIUtil.h"

namespace halyard {

namespace {

constexpr int kRepeatButtonTop = 1;
constexpr int kRepeatButtonGap = 10;
constexpr const char* kNoFocusedOccurrence = "Assertion failure";

}  // namespace

void TRepeatButtons::Create(TArchetypePanel& owner, int addLeft, std::function<void()> onAdd,
                            std::function<void()> onDelete) {
  FAddButton = NewPictureToolButton(owner.ControlPanel(), kRepeatImageList, kRepeatAddPicture, addLeft,
                                    kRepeatButtonTop, std::move(onAdd));
  const int addRight = addLeft + kPictureButtonSide;
  FDeleteButton = NewPictureToolButton(owner.ControlPanel(), kRepeatImageList, kRepeatDeletePicture,
                                       addRight + kRepeatButtonGap, kRepeatButtonTop, std::move(onDelete));
  // No occurrence has the focus yet; FocusMoved enables the button once one has.
  FDeleteButton->setEnabled(false);
}

void TRepeatButtons::FocusMoved(TArchetypePanel& owner, TArchetypePanel* value, const std::function<void()>& onAdd,
                                const std::function<void()>& onDelete) {
  if (FDeleteButton) FDeleteButton->setEnabled(value != nullptr);
  // Clears the tools through the whole tree, from the root, before the new ones are offered. The
  // other way round, the broadcast would wipe what EnableDel and EnableAdd had just set.
  owner.RootPanel()->ProcessBroadcast(TBroadcastType::btUpdate, kClearTools, {}, "");
  if (!value) return;
  value->EnableDel(onDelete);
  value->EnableAdd(onAdd);
}

// Pairs BeginUpdate with EndUpdate even when an exception leaves the block. The guard keeps a
// reference, so the panel must outlive it.
TPanelUpdateGuard::TPanelUpdateGuard(TArchetypePanel& panel) : FPanel(panel) { FPanel.Controller()->BeginUpdate(); }

TPanelUpdateGuard::~TPanelUpdateGuard() { FPanel.Controller()->EndUpdate(); }

void SetRepeatControlHeight(TArchetypePanel& panel, int height) {
  QWidget* strip = panel.ControlPanel();
  strip->resize(strip->width(), DPIUtil().ScaleInt(height));
}

void DeleteFocusedOccurrence(TArchetypePanel& owner) {
  TArchetypePanel* focused = owner.ChildFocusedPanel();
  HALYARD_ASSERT(focused, kNoFocusedOccurrence);
  owner.SetHL7DataChanged(true);
  // The guard holds the owner and not the focused panel, which is gone before the guard ends.
  TPanelUpdateGuard lock(owner);
  // The destructor takes the panel out of the list and clears the focus that pointed at it.
  delete focused;
  owner.SetChildFocusedPanel(nullptr);
  owner.UpdateSizeFromChild();
}

void DeleteAllOccurrences(TArchetypePanel& owner) {
  // Goes through a copy, last child first, because each deleted panel leaves PanelList and would
  // upset a loop over the list itself.
  const std::vector<TArchetypePanel*> children(owner.PanelList().begin(), owner.PanelList().end());
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    (*child)->setParent(nullptr);
    delete *child;
  }
}

void StartAddedPanel(TArchetypePanel& panel, int levelOfDetail) {
  TBroadcastData data;
  data.Value = levelOfDetail;
  panel.ProcessBroadcast(TBroadcastType::btAfterChange, "", data, "");
}

}  // namespace halyard
