// The extra pages of the EHR editor, one per archetype of the "EHR"/"ARCHETYPES" setting: each
// embeds an archetyped data-entry form prefilled from the loaded message, and on build writes
// its entries as one OBX group whose sub-IDs start with the tab's group number (2, 3, ...).
#pragma once

#include <QWidget>

#include <cstdint>
#include <string>
#include <vector>

#include "archetype/ADLQDManager.h"
#include "core/ebInterface.h"

class QTabWidget;

namespace halyard {

class IArchetypedMessageReader;
class ISinglePatient;
class TArchetypeNode;
class TfrmArchetypedEditor;
class THL7EditingModel;

// A sub-ID of group 1 moved into group `group`: "1.x..." becomes "<group>.x...", "1" becomes
// "<group>"; any other sub-ID is kept.
std::string ArchetypeGroupSubID(const std::string& subID, int group);

// How a tab's group is written: for Save, each panel taking its controls in as Save always has;
// as a reading (the record's value: "changed?"), each panel read as it stands, so that writing
// changes no control, no panel's model and asks no look-up (IQDBuildResult::GetReading).
enum class TArchetypeTabWrite { Save, Reading };

class TArchetypeTab : public QWidget {
 public:
  // Becomes the last page of `owner`. `hl7Model` holds the archetype's existing data (read here,
  // not kept); `store` is the archetype store that knows the archetype.
  TArchetypeTab(QTabWidget* owner, const std::string& archetypeID, THL7EditingModel* hl7Model,
                const TRef<ISinglePatient>& gelloModel, const TRef<IQDADLManager>& store);
  ~TArchetypeTab() override;

  const std::string& ArchetypeID() const { return FArchetypeID; }
  const std::string& Title() const { return FTitle; }
  int Index() const { return FIndex; }
  TfrmArchetypedEditor* Editor() const { return FfrmArchetypedEditor; }

  // Shows in the panels what the loaded message holds of the archetype, `root` being its root in
  // the message's tree, unless the record already filled them; what is read is no change of the
  // user's.
  void ReadRecordedValues(TArchetypeNode& root);
  // The entries as group `group`: each OBX numbered from `setID` on (which is advanced) and
  // added to `model`.
  void WriteGroup(THL7EditingModel& model, int group, std::int32_t& setID,
                  TArchetypeTabWrite write = TArchetypeTabWrite::Save);

 private:
  std::string FArchetypeID;
  std::string FTitle;
  TfrmArchetypedEditor* FfrmArchetypedEditor = nullptr;
  TRef<ISinglePatient> FGelloModel;
  QWidget* FPanel = nullptr;
  int FIndex = -1;
  bool FFilledFromRecord = false;
};

// One tab per identifier of the setting that `store` knows (null: the archetype store of the
// EHR editors), each prefilled with what `reader` holds of its archetype; the tabs made.
std::vector<TArchetypeTab*> CreateArchetypeTabs(QTabWidget& pages,
                                                const TRef<IArchetypedMessageReader>& reader,
                                                const TRef<ISinglePatient>& oclModel,
                                                TRef<IQDADLManager> store = nullptr);
// Every archetype tab of `pages`, in page order, written as groups 2, 3, ...
void WriteArchetypeTabGroups(QTabWidget& pages, THL7EditingModel& model, std::int32_t& setID,
                             TArchetypeTabWrite write = TArchetypeTabWrite::Save);

}  // namespace halyard
