// The panels that let the user add and remove occurrences of an archetype item while the form
// is filled (a repeated group member, a repeated element), and the EVENT panel that opens an
// event in the result with a marker OBX.
#pragma once

#include <string>

#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/tree/ArchetypeGroupPanels.h"
#include "archetype_ui/tree/ArchetypeRepeatSupport.h"

namespace halyard {

inline constexpr const char* kRepeatWithNoChildren = "A repeat with no children";
inline constexpr const char* kGenericGroupRepeaterClass = "TGenericGroupRepeater";
inline constexpr const char* kEventMarkerCode = "70949-3";
inline constexpr const char* kEventMarkerName = "EVENT";

// Repeats a group's single member: every occurrence (instance) is a child panel, written under
// the repeater's level as .1, .2 … renumbered at every build.
class TGenericGroupRepeater : public TDataGroupPanel {
 public:
  explicit TGenericGroupRepeater(const TArchetypePanelArgs& args);

  // Another instance, with the input focus; the add button follows CardinalityHigh.
  void AddClick();
  // Frees the focused instance (assertion failure without one); with none left the repeater's
  // own add button shows in a 30-high strip under the member's name.
  void DeleteClick();
  QToolButton* AddButton() const { return FButtons.AddButton(); }
  QToolButton* DeleteButton() const { return FButtons.DeleteButton(); }

  // A received node with children rebuilds the instances, one per child node.
  void ReadArchetypeNode(TArchetypeNode* node) override;
  void ReadDataGroup(TDataGroup* groupMetadata) override;
  void ReadHL7data(TArchetypeNode* node) override;
  void SetChildFocusedPanel(TArchetypePanel* value) override;

 private:
  TArchetypePanel* AddInstance();

  TRepeatButtons FButtons;
};

// Repeats an element whose OccurrencesHigh is above 1; the instances are the element's own
// editor panels, and the repeater writes nothing of its own.
class TRepeatingElementPanel : public TDataElementPanel {
 public:
  explicit TRepeatingElementPanel(const TArchetypePanelArgs& args);

  void AddClick();
  void DeleteClick();
  QToolButton* AddButton() const { return FButtons.AddButton(); }
  QToolButton* DeleteButton() const { return FButtons.DeleteButton(); }

  // True as soon as one instance has data.
  bool HaveData() override;
  void ReadArchetypeNode(TArchetypeNode* node) override;
  void ReadDataElement(TDataElement* elementMetadata) override;
  void ReadHL7data(TArchetypeNode* node) override;
  void SetChildFocusedPanel(TArchetypePanel* value) override;

 private:
  TArchetypePanel* AddInstance();

  TRepeatButtons FButtons;
};

// An openEHR EVENT group: nothing on screen of its own, a marker OBX ("70949-3"/"EVENT") in the
// result before its members.
class TEVENTArchetypePanel : public TGenericGroupArchetypePanel {
 public:
  explicit TEVENTArchetypePanel(const TArchetypePanelArgs& args);

  // In the openEHR style, for a group that is not structural, or when asked to write even when
  // empty: CE with the group's bound code when it has a local code, else an empty ST.
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
};

}  // namespace halyard
