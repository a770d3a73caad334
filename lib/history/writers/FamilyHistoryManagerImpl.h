// The writer of a patient's whole family history into the message being composed, as the
// record's node ".4" laid out by its layout table.
#pragma once

#include <cstdint>

#include "history/writers/FamilyHistoryManagerIntf.h"

namespace halyard {

// Stateless and append-only: it never reads, replaces or removes segments already in the model.
// An entry of a list that is not of the expected kind writes nothing but keeps its position.
// Numbers are written as their shortest general decimal text.
class TFamilyHistoryManager : public TebInterfacedObject, public virtual IFamilyHistoryManager {
 public:
  // A manager for the one call; a null history writes nothing.
  static void SaveEntireFamilyHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                                const TRef<IFamilyHistory>& familyHistory);

  void SaveRelativesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                               const TRef<IRelatives>& relatives) override;
  void SaveGeneticRisksToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                  const TRef<IGeneticRisks>& geneticRisks) override;
  void SaveFamilyHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                   const TRef<IFamilyHistory>& familyHistory) override;
};

}  // namespace halyard
