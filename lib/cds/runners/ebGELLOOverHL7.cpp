// GELLO over HL7: builds the stored-procedure query, sends it on "DEFAULT" and reads the one
// reply field.
#include "cds/runners/ebGELLOOverHL7.h"

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/calls/HL7SPRProcess.h"

namespace halyard {

std::string TGelloViaHL7::ExecuteGELLO(const std::string& jsonRequest,
                                       const std::string& serverCommand) {
  THL7SPRCreate query;
  // The message is built before the try, so an error raised here reaches the caller without a log
  // entry.
  query.BuildSPRMessage(kGelloHL7TriggerEvent, kGelloHL7QueryTag,
                        serverCommand.empty() ? kGelloExecuteCommand : serverCommand);
  query.AddInputParam(kGelloHL7RequestParam, jsonRequest);
  try {
    query.Execute(THL7MessageType::mtORU_W, "DEFAULT");
    // Both counts must be exactly one before index 0 is read. A mismatch is thrown inside the try
    // and is therefore logged like a failed send.
    if (query.RDT_Count() != 1) throw EQDException(kGelloHL7RDTCount);
    TRef<IRDT> row = query.GetRDT(0);
    if (row->GetField_Count() != 1) throw EQDException(kGelloHL7FieldCount);
    return row->GetField_Value(0);
  } catch (const Exception& e) {
    // Without a framework log the entry is skipped. The bare throw passes on the original
    // exception object, keeping its derived type.
    if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, kGelloHL7Location, true);
    throw;
  }
}

TRef<IGELLOviaHL7> CreateGelloViaHL7() {
  return TRef<IGELLOviaHL7>(static_cast<IGELLOviaHL7*>(MakeRef<TGelloViaHL7>().get()));
}

}  // namespace halyard
