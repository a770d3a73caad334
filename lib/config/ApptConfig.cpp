// Appointment settings: the typed form of the SMS cancellation list.
#include "config/ApptConfig.h"

#include "config/ConfigValues.h"
#include "hl7/HL7DataTypesGen.h"

namespace halyard {

TRef<IHL7XCNList> TApptConfig::GetUsersForSMSCancelMsg() {
  return ConfigTextToXCNList(GetUsersForSMSCancelMsgText());
}

void TApptConfig::SetUsersForSMSCancelMsg(const TRef<IHL7XCNList>& value) {
  SetUsersForSMSCancelMsgText(ConfigXCNListToText(value));
}

}  // namespace halyard
