#include "dialogs_ui/lookups/DPIDStore.h"

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

TdmPIDStore::TdmPIDStore() : FMessage(std::make_unique<THL7ComboBase>()) {}

TdmPIDStore::~TdmPIDStore() = default;

TRef<IPID> TdmPIDStore::PID() {
  THL7MsgTranslator& translator = FMessage->HL7Decoder();
  HALYARD_ASSERT(translator.GetCount() == 1 && translator.GetSegmentName(0) == "PID",
                 kPIDStoreNotOnePID);
  return Supports<IPID>(translator.GetSegment(0));
}

void TdmPIDStore::SetPID(const TRef<IPID>& pid) {
  FMessage->Clear();
  FMessage->AddOrReplacePID(pid);
}

void TdmPIDStore::Clear() {
  FMessage->Clear();
}

}  // namespace halyard
