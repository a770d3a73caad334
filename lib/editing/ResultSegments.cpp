/*
 * Fills pieces of result messages in place: coded elements, observations that carry encapsulated
 * data, and the letter text with a sender block under it. The functions keep no state between
 * calls and work on the objects passed in. An observation whose first value lacks the needed
 * interface raises EInvalidCast.
 */
#include "editing/ResultSegments.h"

#include "core/Exception.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/ISTFGen.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"

namespace halyard {

namespace {

constexpr const char* kSenderLineBreak = "\r\n";

}  // namespace

void SetModelCE(const TRef<IHL7CE>& ce, const std::string& identifier, const std::string& text,
                const std::string& codingSystem) {
  ce->SetIdentifier(identifier);
  ce->SetText(text);
  ce->SetNameOfCodingSystem(codingSystem);
}

std::string ModelOBXValueText(const TRef<IOBX>& obx) {
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  if (!value) throw EInvalidCast("Interface not supported");
  return value->GetSimpleTypeValue(false);
}

std::string WithSenderDetails(const std::string& text, const TRef<IHL7XCN>& interpreter) {
  // A null interpreter counts as an empty ID, and the cache is still asked with it.
  const std::string idNumber = interpreter ? interpreter->GetIDNumber() : std::string();
  TRef<ISTF> stf = Supports<ISTF>(HL7STFCache()->STFFromProviderNo(idNumber, "UPIN", false, true));
  std::string result = text + kSenderLineBreak + kSenderLineBreak + "Sender:  ";
  // For a provider the cache lacks, the block is one line from the interpreter itself: ID 1234
  // ends it with " (1234)", and no address or phone line follows.
  if (!stf)
    return result + XCNToDisplayText(interpreter, false, false, false, false, false) + " (" +
           idNumber + ")";
  TRef<IHL7CX> providerNumber =
      stf->GetStaff_ID_Code_List()->GetSpecificItem(TCXType::cxProviderNumber);
  TRef<IHL7XAD> office = stf->GetOffice_Home_Address_List()->GetSpecificItem(TXADType::xadOffice);
  TRef<IHL7XTN> phone = stf->GetPhone_List()->GetSpecificItem(TXTNType::xtWorkPhone);
  return result + XPNToDisplayText(stf->GetStaff_Name()) + " (" + providerNumber->GetIDNumber() +
         ")" + kSenderLineBreak + "Address: " + XADToDisplayText(office, true) +
         kSenderLineBreak + "Phone:   " + XTNToDisplayText(phone);
}

TRef<IOBX> FillDisplayOBX(const TRef<IOBX>& obx, const char* identifier, const char* text,
                          const std::string& data, THL7ED_Type type, THL7ED_SubType subType,
                          THL7ED_Encoding encoding) {
  SetModelCE(obx->GetObservation_Identifier(), identifier, text, "AUSPDI");
  obx->SetValue_Type("ED");
  obx->SetObserv_Results_Status("F");
  // In HL7 the value type field says how the value is to be read, so "ED" is set before the value
  // is asked for as encapsulated data.
  TRef<IHL7ED> ed = Supports<IHL7ED>(obx->GetObservation_Value(0));
  // When this raises, the identifier, value type and status of obx have already been changed.
  if (!ed) throw EInvalidCast("Interface not supported");
  ed->SetSourceApplication(HL7RegistrarServices()->MySendingApplication());
  ed->AddString(data, type, subType, encoding);
  return obx;
}

}  // namespace halyard
