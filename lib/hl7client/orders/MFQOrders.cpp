/*
 * Sends three kinds of order query and reports whether any row came back. Each public method
 * builds the QRD for its form, fills in its own filters and hands over to SendOrderQuery, which
 * sends the request and looks for the first RDT. The rows stay in the component for the caller to
 * read.
 */
#include "hl7client/orders/MFQOrders.h"

#include "hl7/HL7DataTypesGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IQRDGen.h"
#include "hl7/IQRFGen.h"
#include "hl7/er7/HL7DecoderComponent.h"
#include "hl7/model/HL7MsgTran.h"

namespace halyard {

namespace {

constexpr const char* kUnfilledOrders = "UNFILLED";

// The limit travels as decimal text, so 50 becomes "50". Without `unfilled` the subject filter is
// not touched here.
void SetOrderQueryLimits(const TRef<IQRD>& qrd, bool unfilled, std::int32_t maxMatches) {
  qrd->GetQuantity_Limited_Request()->SetQuantity(std::to_string(maxMatches));
  if (unfilled) qrd->getWhat_Subject_Filter(0)->SetIdentifier(kUnfilledOrders);
}

}  // namespace

bool TMFQOrders::SendOrderQuery(const std::string& serverName) {
  // Must be set before Execute: with failures raised, a false result means only that the reply has
  // no RDT.
  SetException_on_Error(true);
  Execute(THL7MessageType::mtORU_W, serverName);
  HL7Message().SetWordwrap(false);
  return FindFirstIndexed("RDT") >= 0;
}

bool TMFQOrders::GetPotentialOrders(const TRef<IPID>& pid, const std::string& serverName) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::PossibleOrders);
  // Without a patient the query goes out with neither a name nor a QRF. A patient without a first
  // name entry still gets the QRF with the birth date.
  if (pid) {
    if (TRef<IHL7XPN> name = pid->GetPatient_Name(0)) {
      TRef<IHL7XCN> who = qrd->getWho_Subject_Filter(0);
      who->SetFamilyName(name->GetFamilyName());
      who->SetGivenName(name->GetGivenName());
      who->SetMiddleName(name->GetMiddleName());
    }
    AddQRF()->SetDate_Selection_Qualifier(0, pid->GetDate_Of_Birth());
  }
  return SendOrderQuery(serverName);
}

bool TMFQOrders::LookupOrdersByNumber(const std::string& orderNumber, bool unfilled,
                                      std::int32_t maxMatches, const std::string& serverName) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::OrdersByOrderNumber);
  SetOrderQueryLimits(qrd, unfilled, maxMatches);
  qrd->setWhat_Data_Code_Value_Qual(0, orderNumber);
  return SendOrderQuery(serverName);
}

bool TMFQOrders::LookupOrdersByName(const std::string& surname, const std::string& firstName,
                                    bool unfilled, std::int32_t maxMatches,
                                    const std::string& serverName) {
  TRef<IQRD> qrd = BuildQuery(TMFQFormID::OrdersByPatientName);
  SetOrderQueryLimits(qrd, unfilled, maxMatches);
  // Both names are set even when empty; nothing here rejects an empty one.
  TRef<IHL7XCN> who = qrd->getWho_Subject_Filter(0);
  who->SetFamilyName(surname);
  who->SetGivenName(firstName);
  return SendOrderQuery(serverName);
}

}  // namespace halyard
