// Writing a patient's pregnancy history: the section, then each count that is known.
#include "history/writers/PregnancyHistoryManagerImpl.h"

#include <string>

#include "history/model/ObstetricsIntf.h"
#include "history/writers/HistoryOBXWriter.h"

namespace halyard {

// The static entry only forwards to the virtual method, so both ways of saving write the same
// segments.
void TPregnancyHistoryManager::SaveObstetricHistoryToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID,
    const TRef<IObstetricHistory>& pregnancyHistory) {
  TRef<IPregnancyHistoryManager> manager = MakeRef<TPregnancyHistoryManager>();
  manager->WriteObstetricHistoryToHL7Model(hl7Model, setID, pregnancyHistory);
}

void TPregnancyHistoryManager::WriteObstetricHistoryToHL7Model(
    THL7EditingModel& hl7Model, std::int32_t& setID,
    const TRef<IObstetricHistory>& pregnancyHistory) {
  if (!pregnancyHistory) return;
  THistoryOBXWriter writer(hl7Model, setID);
  writer.Section(kVMRPregnancy.Section);
  // Row order is the order of the segments under the section. `Node` is a reference into
  // `kVMRPregnancy`, so the table copies no node.
  const struct {
    const TVMRNode& Node;
    std::int32_t Count;
  } counts[] = {
      {kVMRPregnancy.Gravida, pregnancyHistory->GetGravida()},
      {kVMRPregnancy.Parity, pregnancyHistory->GetParity()},
      {kVMRPregnancy.Miscarriages, pregnancyHistory->GetMiscarriages()},
      {kVMRPregnancy.Terminations, pregnancyHistory->GetTerminations()},
  };
  // A negative count means unknown and is skipped, while zero is an answer and is written. Gravida
  // 2, parity 0, miscarriages -1 and terminations 0 give three segments: "2", "0" and "0".
  for (const auto& count : counts)
    if (count.Count >= 0) writer.Text(count.Node, std::to_string(count.Count));
}

}  // namespace halyard
