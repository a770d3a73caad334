// The panels that change the shape of a form while it is filled: a cluster that may occur more
// than once, and a slot where the user embeds another archetype from the archetype store.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "archetype_ui/tree/ArchetypeElementPanels.h"
#include "archetype_ui/tree/ArchetypeGroupPanels.h"
#include "archetype_ui/tree/ArchetypeRepeatSupport.h"

namespace halyard {

class IArchetypeCollection;
class IQDADLManager;
class THL7CEComboBox;

inline constexpr const char* kArchetypeMustHaveOneRootNode = "Archetype must have one root node";
inline constexpr const char* kArchetypeNotAvailable = "Archetype \"%s\" is not available";
inline constexpr const char* kAllowArchetypeValue = "TBA";
inline constexpr const char* kAllowArchetypeBoxPrefix = "edAA";

// A cluster with OccurrencesHigh above 1: one child panel per occurrence, each built from the
// same group; the user adds up to the limit, a received result may bring more.
class TRepeatingClusterPanel : public TDataGroupPanel {
 public:
  explicit TRepeatingClusterPanel(const TArchetypePanelArgs& args);

  // One more occurrence, focused and started.
  TArchetypePanel* AddRepeat();
  void AddClick();
  // Frees the focused occurrence (assertion failure without one); with none left the add
  // button shows in a 30-high strip.
  void DeleteClick();
  QToolButton* AddButton() const { return FButtons.AddButton(); }
  QToolButton* DeleteButton() const { return FButtons.DeleteButton(); }

  // A received node with children rebuilds the occurrences, one per child node.
  void ReadArchetypeNode(TArchetypeNode* node) override;
  void ReadDataGroup(TDataGroup* groupMetadata) override;
  void ReadHL7data(TArchetypeNode* node) override;
  void SetChildFocusedPanel(TArchetypePanel* value) override;

 private:
  TRepeatButtons FButtons;
};

// Where the allow-archetype panels find archetypes; the process-wide store unless a test put
// another in (an empty function puts the store back).
using TArchetypeStoreSource = std::function<TRef<IQDADLManager>()>;
void SetAllowArchetypeStoreSource(TArchetypeStoreSource source);

// A slot: the user picks any archetype of the store and adds it as one more section inside this
// panel; the panel itself writes nothing and has no value.
class TAllowArchetypePanel : public TDataElementPanel {
 public:
  explicit TAllowArchetypePanel(const TArchetypePanelArgs& args);
  ~TAllowArchetypePanel() override;

  // Adds the selected archetype as a section. An archetype the store cannot deliver is
  // reported ("Archetype "%s" is not available") and nothing is added; EQDException "Archetype
  // must have one root node" for one whose root does not hold exactly one item. The button
  // shows such errors to the user.
  void AddArchetypeClick();
  THL7CEComboBox* ChoiceBox() const { return FChoiceBox; }
  QToolButton* AddButton() const { return FButtons.AddButton(); }
  QToolButton* DeleteButton() const { return FButtons.DeleteButton(); }
  int ArchetypeCount() const { return static_cast<int>(FArchetypes.size()); }

  // No visibility test and nothing of its own: the sections at their levels.
  void BuildResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  TRef<IOCLAny> GetOCLValue() override;
  bool HaveData() override;
  // The base binding, then every archetype of the store, sorted, in the choice box.
  void ReadDataElement(TDataElement* elementMetadata) override;
  void SetCalculatedValue(const TRef<IOCLAny>& value) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  void WriteOBX(const TRef<IOBX>& obx) override;

 private:
  THL7CEComboBox* FChoiceBox = nullptr;
  TRepeatButtons FButtons;
  // Every collection fetched for a section: the sections use its archetype's items.
  std::vector<TRef<IArchetypeCollection>> FArchetypes;
};

}  // namespace halyard
