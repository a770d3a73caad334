// The writers of a patient's family history into the message being composed, one per part of the
// record's family-history node ".4". Each appends to the model and advances the caller's Set ID.
#pragma once

#include <cstdint>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IFamilyHistory;
class IGeneticRisks;
class IRelatives;
class THL7EditingModel;

class IFamilyHistoryManager : public virtual IInterface {
 public:
  // ".4.4" and every relative with its conditions and their loci.
  virtual void SaveRelativesToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                       const TRef<IRelatives>& relatives) = 0;
  // ".4.5" and every risk with its input parameter and disease probabilities.
  virtual void SaveGeneticRisksToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                          const TRef<IGeneticRisks>& geneticRisks) = 0;
  // ".4", the proband's identifiers that are not empty, then the relatives and the risks when
  // there are any. Nothing for a null history.
  virtual void SaveFamilyHistoryToHL7Model(THL7EditingModel& hl7Model, std::int32_t& setID,
                                           const TRef<IFamilyHistory>& familyHistory) = 0;
};

}  // namespace halyard
