// The referral query.
#include "hl7client/calls/HL7QRYI12.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

template <class F>
bool THL7QRYI12::Query(const std::string& serverName, F&& fill) {
  Clear();
  AddSegment("FHS");
  AddSegment("BHS");
  AddMSH("QRY", "I12");
  fill(AddQRD());
  AddSegment("BTS");
  AddSegment("FTS");
  HL7Decoder().SetIndividualMessages(true);
  HL7Decoder().SetMessageIndex(0);
  Execute(THL7MessageType::mtORU_R, serverName);
  HL7Decoder().SetIndividualMessages(true);
  return HL7Decoder().MessageCount() > 0;
}

bool THL7QRYI12::RetrieveREFMessage(const TRef<IHL7EI>& messageID, const std::string& serverName) {
  return Query(serverName, [&](const TRef<IQRD>& qrd) {
    qrd->SetQuery_ID(kSingleRefQuery);
    const std::string parts[] = {messageID->GetEntityIdentifier(), messageID->GetNameSpaceID(),
                                 messageID->GetUniversalID(), messageID->GetUniversalIDType()};
    for (std::int32_t index = 0; index < 4; ++index)
      qrd->setWhat_Data_Code_Value_Qual(index, parts[index]);
  });
}

bool THL7QRYI12::RetrieveVMRMessage(std::int32_t pidID, const std::string& serverName) {
  return Query(serverName, [&](const TRef<IQRD>& qrd) {
    qrd->SetQuery_ID(kVMRQuery);
    qrd->getWho_Subject_Filter(0)->SetIDNumber(std::to_string(pidID));
  });
}

}  // namespace halyard
