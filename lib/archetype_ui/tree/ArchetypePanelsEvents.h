// The panel of a group whose members are alternatives (the events of an observation, or any
// choice node): the user picks a member in a drop-down and adds one panel per recorded event;
// on build each event is numbered by its position in the choice list and, for a kind that may
// repeat, by its instance.
#pragma once

#include <string>
#include <vector>

#include "archetype_ui/tree/ArchetypeGroupPanels.h"
#include "archetype_ui/tree/ArchetypeRepeatSupport.h"

class QComboBox;

namespace halyard {

inline constexpr const char* kChooseDataToAdd = "Choose data to add";
inline constexpr const char* kDatagroupIsUndefined = "Datagroup is undefined";
inline constexpr const char* kEventNotInList = "Did not find event in list";

class TEventsArchetypePanel : public TDataGroupPanel {
 public:
  explicit TEventsArchetypePanel(const TArchetypePanelArgs& args);

  // A panel for the member of entry `index`, focused and started; assertion failure
  // "Datagroup is undefined" for a member that is missing.
  TArchetypePanel* AddEvent(int index);
  // A panel for the selected entry; the add button follows CardinalityHigh.
  void AddClick();
  // Frees the focused event panel (assertion failure without one); a single-kind group gets its
  // event back at once.
  void DeleteClick();
  // The entries of the choice list.
  int EventCount() const { return static_cast<int>(FEvents.size()); }
  // The member of entry `index`: EListError outside the list, EInvalidCast for a member that is
  // not a data group.
  TDataGroup* GetEvent(int index) const;
  QComboBox* EventsList() const { return FcbxEvents; }
  QToolButton* AddButton() const { return FButtons.AddButton(); }
  QToolButton* DeleteButton() const { return FButtons.DeleteButton(); }

  // Event panels with data, each under its position in the choice list (and, for a kind that
  // may repeat, its instance of that kind).
  void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  // One event panel per received node (per instance node for a repeating kind). Of the panels
  // there before, or the reader's empty fillers, the first one goes when it holds no data;
  // received data is never dropped.
  void ReadArchetypeNode(TArchetypeNode* node) override;
  void ReadDataGroup(TDataGroup* groupMetadata) override;
  void ReadHL7data(TArchetypeNode* node) override;
  void SetChildFocusedPanel(TArchetypePanel* value) override;

 private:
  QComboBox* FcbxEvents = nullptr;
  // The members of the choice list, in its order (items resolved to what they refer to).
  std::vector<TDataItem*> FEvents;
  TRepeatButtons FButtons;
};

}  // namespace halyard
