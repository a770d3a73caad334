// The common base of the panels that stand for an archetype data group: how a group writes its
// result, whether it holds data, its GELLO value (the sequence of its members' observations) and
// the check of the group's cardinality.
#pragma once

#include <string>

#include "archetype_ui/tree/ArchetypePanel.h"

namespace halyard {

inline constexpr const char* kGroupMustHaveValues = " must have values";
inline constexpr const char* kGroupTooManyValues = " has too many values allows ";
inline constexpr const char* kGroupTooManyValuesHas = " has ";
inline constexpr const char* kRedundantPanelClass = "TRedundantPanel";

// A panel whose data item is a data group; its children are one panel per item of the group.
class TDataGroupBasePanel : public TArchetypePanel {
 public:
  explicit TDataGroupBasePanel(const TArchetypePanelArgs& args);

  // The data item as a group: null stays null, an item of another kind raises EInvalidCast.
  TDataGroup* DataGroup() const;
  void SetDataGroup(TDataGroup* value);

  // Nothing while hidden. Outside English SNOMED CT the group's binding in the preferred
  // terminology replaces the identifier before the group's own OBX is written.
  void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  // True as soon as one child holds data.
  bool HaveData() override;
  // A new sequence of every child's observation, in the order of the children.
  TRef<IOCLAny> GetOCLValue() override;
  // The base binding, then BubbleEventUp from the group's BubbleEventsUp.
  void ReadDataGroup(TDataGroup* groupMetadata) override;
  // The isValid rule, then the group's cardinality: too few values for every group, too many
  // only for a redundant panel.
  void Validate(TebErrorHandler* errors) override;

  // The number of children that hold data.
  int DataCount();
  // Whether the group's own code is worth showing as a caption: not for structural groups, nor
  // for those without a local code or whose term reads like a tree or structure.
  bool HaveDisplayableCode();

 protected:
  // The identifier's display text, or the fallback name for validation messages.
  std::string ValidationName(const char* separator);
};

}  // namespace halyard
