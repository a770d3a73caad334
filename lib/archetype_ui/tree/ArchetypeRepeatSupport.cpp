#include "archetype_ui/tree/ArchetypeRepeatSupport.h"

#include <QToolButton>

#include <vector>

#include "archetype/ArchetypedMessageReader.h"
#include "archetype_ui/editor/ArchetypeUIController.h"
#include "archetype_ui/tree/ToolsPanel.h"
#include "core/Exception.h"
#include "ui/DPIUtil.h"

namespace halyard {

namespace {

constexpr int kRepeatButtonTop = 1;
constexpr int kRepeatButtonGap = 10;
constexpr const char* kNoFocusedOccurrence = "Assertion failure";
// The strip that shows a repeating panel's own add button once every occurrence is gone.
constexpr int kNoOccurrenceStripHeight = 30;

}  // namespace

void TRepeatButtons::Create(TArchetypePanel& owner, int addLeft, std::function<void()> onAdd,
                            std::function<void()> onDelete) {
  FAddButton = NewPictureToolButton(owner.ControlPanel(), kRepeatImageList, kRepeatAddPicture, addLeft,
                                    kRepeatButtonTop, std::move(onAdd));
  const int addRight = addLeft + kPictureButtonSide;
  FDeleteButton = NewPictureToolButton(owner.ControlPanel(), kRepeatImageList, kRepeatDeletePicture,
                                       addRight + kRepeatButtonGap, kRepeatButtonTop, std::move(onDelete));
  FDeleteButton->setEnabled(false);
}

void TRepeatButtons::FocusMoved(TArchetypePanel& owner, TArchetypePanel* value, const std::function<void()>& onAdd,
                                const std::function<void()>& onDelete) {
  if (FDeleteButton) FDeleteButton->setEnabled(value != nullptr);
  owner.RootPanel()->ProcessBroadcast(TBroadcastType::btUpdate, kClearTools, {}, "");
  if (!value) return;
  value->EnableDel(onDelete);
  value->EnableAdd(onAdd);
}

void TRepeatButtons::AddClicked(TArchetypePanel& owner, const std::function<TArchetypePanel*()>& add, int limit) {
  SetRepeatControlHeight(owner, 0);
  add()->setFocus();
  if (owner.PanelList().Count() >= limit) FAddButton->setEnabled(false);
  owner.UpdateSizeFromChild();
}

bool TRepeatButtons::DeleteClicked(TArchetypePanel& owner, int limit) {
  DeleteFocusedOccurrence(owner);
  if (owner.PanelList().Count() < limit) FAddButton->setEnabled(true);
  if (owner.PanelList().Count() > 0) return false;
  SetRepeatControlHeight(owner, kNoOccurrenceStripHeight);
  owner.UpdateSizeFromChild();
  return true;
}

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
  TPanelUpdateGuard lock(owner);
  // The destructor takes the panel out of the list and clears the focus that pointed at it.
  delete focused;
  owner.SetChildFocusedPanel(nullptr);
  owner.UpdateSizeFromChild();
}

void DeleteAllOccurrences(TArchetypePanel& owner) {
  const std::vector<TArchetypePanel*> children(owner.PanelList().begin(), owner.PanelList().end());
  for (auto child = children.rbegin(); child != children.rend(); ++child) {
    (*child)->setParent(nullptr);
    delete *child;
  }
}

void RebuildOccurrences(TArchetypePanel& owner, TArchetypeNode* node, const std::function<TArchetypePanel*()>& add) {
  if (!node || node->Count() == 0) return;
  DeleteAllOccurrences(owner);
  for (int i = 0; i < node->Count(); ++i) add()->ReadHL7data(node->GetChild(i));
  owner.UpdateSizeFromChild();
}

void StartAddedPanel(TArchetypePanel& panel, int levelOfDetail) {
  TBroadcastData data;
  data.Value = levelOfDetail;
  panel.ProcessBroadcast(TBroadcastType::btAfterChange, "", data, "");
}

}  // namespace halyard
