// My Health Record's medicines: the SPQ^Z20 call and the CDA section reader.
#include "prescribing/UMyHealthRecordMedications.h"

#include "XML/XMLLite.h"
#include "core/StrCase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/calls/HL7Combo.h"
#include "prescribing/UPrescribingCodes.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

// yyyymmddhhnnss with the local offset.
constexpr int kMessageDatePrecision = 5;

// Goes down one level per name, starting with the children of `start`, and gives null at the first
// name it cannot find, so callers test only the final result. Each step follows the single node
// NodeByName returns and never backs up to try a sibling. The cast only removes the const added by
// walking; the callers here hold the result as const again.
TXMLNode* ChildPath(const TXMLNode& start, std::initializer_list<std::string_view> names) {
  const TXMLNode* node = &start;
  for (const std::string_view name : names) {
    node = node->NodeByName(name);
    if (!node) return nullptr;
  }
  return const_cast<TXMLNode*>(node);
}

}  // namespace

bool RetrieveMyHRMedicationData(const std::string& patientIHI, const std::string& providerNumber,
                                std::string& documentText) {
  // Cleared before the exchange, so a false answer or an exception never leaves the caller with an
  // earlier patient's document.
  documentText.clear();
  THL7Combo combo;
  combo.AddMSH("SPQ", "Z20")->SetDate_of_Message(NowAsHL7TS(kMessageDatePrecision, true));
  const TRef<ISPR> spr = combo.AddSPR(kMyHRQueryTag, kMyHRRetrieveMedications, "");
  const TRef<IHL7QIP> ihi = spr->GetInput_Param_List(0);
  ihi->SetFieldName(kMyHRPatientIHIParameter);
  ihi->SetAValue(0, patientIHI);
  const TRef<IHL7QIP> provider = spr->GetInput_Param_List(1);
  provider->SetFieldName(kMyHRProviderNumberParameter);
  provider->SetAValue(0, providerNumber);
  // Has to come before Execute, which is the call that turns an error reply into an exception.
  combo.SetException_on_Error(true);
  combo.Execute(THL7MessageType::mtORU_R, kDefaultServerName);

  THL7MsgTranslator& reply = combo.HL7Decoder();
  // Only the first RDT decides: past the name test every path returns, so a later RDT is not tried
  // when the first is unusable.
  for (int index = 0; index < reply.GetCount(); ++index) {
    if (reply.GetSegmentName(index) != "RDT") continue;
    const TRef<IRDT> rdt = Supports<IRDT>(reply.GetSegment(index));
    if (!rdt || rdt->GetField_Count() < 1) return false;
    // Decoded into a local first, so `documentText` stays empty if the decoding raises.
    const std::string document = Base64ToUTF8String(rdt->GetField_Value(0));
    if (document.empty()) return false;
    documentText = document;
    return true;
  }
  return false;
}

void ReadSubstanceAdministration(const TXMLNode& substanceAdministration,
                                 IQDMedicationItem& item) {
  if (const TXMLNode* text = substanceAdministration.NodeByName("text"))
    item.SetInstructions(text->ValueAsString());
  if (const TXMLNode* code = ChildPath(substanceAdministration,
                                       {"consumable", "manufacturedProduct", "manufacturedMaterial",
                                        "code"})) {
    // The source is stored as a number: "mims" gives 2, and a name outside the list gives -1,
    // which is stored on the item as well.
    item.SetDrugID(code->GetAttributeByName("code"));
    item.SetDrugSourceID(DrugSourceIDFromName(code->GetAttributeByName("codeSystemName")));
    if (const TXMLNode* name = code->NodeByName("originalText")) item.SetName(name->ValueAsString());
  }
  if (const TXMLNode* indication =
          ChildPath(substanceAdministration, {"entryRelationship", "act", "text"}))
    item.SetIndication(indication->ValueAsString());
}

TRef<IQDMedicationItemList> MedicationsFromCDA(const std::string& cdaText,
                                               const std::string& hl7Date) {
  // The limit counts bytes and is inclusive: 16,777,216 bytes are still parsed, one more raises.
  if (cdaText.size() > kLargestMedicationDocument) throw EQDException(kMedicationDocumentTooLarge);
  TRef<IQDMedicationItemList> medications = MakeRef<TQDMedicationItemList>();
  TXMLDoc document;
  document.ReadFromString(cdaText);
  // A document without a root or a section gives an empty list, not null, so callers can go
  // through the result without a check.
  if (!document.HasRoot()) return medications;
  const TXMLNode* section = document.Root()->NodeByName("section");
  if (!section || !section->Nodes()) return medications;
  const TXMLNodeList& children = *section->Nodes();
  for (int index = 0; index < children.ElementCount(); ++index) {
    const TXMLNode* entry = children.GetElement(index);
    if (!entry || !SameText(entry->Name(), "entry")) continue;
    const TXMLNode* substanceAdministration = entry->NodeByName("substanceAdministration");
    if (!substanceAdministration) continue;
    const TRef<IQDMedicationItem> item = MakeRef<TQDMedicationItem>();
    // The item joins the list before it is filled, so this order relies on the list holding the
    // same object that the lines below change.
    medications->Add(item);
    // Converted once per item, so a document without usable entries never has its date text
    // parsed.
    if (!hl7Date.empty()) item->SetStartDate(HL7TSToDateTime(hl7Date, 0));
    ReadSubstanceAdministration(*substanceAdministration, *item);
  }
  return medications;
}

}  // namespace halyard
