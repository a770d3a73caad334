/*
 * Reads medicinal and trade products from JSON and writes them back as JSON or HTML. A list read
 * goes from the text to its root object, then to the array, and each element becomes a new record
 * filled through its setters. Writing and page-making look at the fields directly, so neither
 * creates a list that was not there. The identifier setter does create them, because it goes
 * through the getters that make the two lists on demand.
 */
#include "medication/URxMTP.h"

#include "json/JSONParser.h"

namespace halyard {

// Both macros expect locals named JSONObject and record. They carry their own semicolon, and a
// member that is not found leaves the field at its default.
#define RX_READ_TEXT(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) record->Setter(value->GetasString());
#define RX_READ_FLAG(Name, Setter) \
  if (TRef<IJSONValue> value = RxMember(JSONObject, Name)) record->Setter(value->GetasBoolean());

// Empties the two lists even if another holder still has a reference, so a list taken from a
// product does not keep its entries once the product is gone.
TRxMTPItem::~TRxMTPItem() {
  if (FMappings) FMappings->Clear();
  if (FDrugsInSport) FDrugsInSport->Clear();
  FGeneric = nullptr;
}

TRef<IRxMTPItem> TRxMTPItem::FromJSON(const TRef<IJSONObject>& JSONObject) {
  TRef<IRxMTPItem> record = MakeRef<TRxMTPItem>();
  // The identifier first: the lists read after it keep the source identifiers they carry.
  if (TRef<IJSONValue> value = RxMember(JSONObject, "Id")) record->SetMTP_ID(RxInteger(value));
  record->SetDescription(JSONObject->GetMemberString("Description"));
  RX_READ_FLAG("IsGeneric", SetIsGeneric)
  if (TRef<IJSONValue> value = RxMember(JSONObject, "Mappings"))
    record->SetMappings(TRxCodeMappings::FromJSON(RxArray(value)));
  RX_READ_TEXT("AdverseReactions", SetAdverseReactions)
  RX_READ_TEXT("Contraindications", SetContraIndications)
  RX_READ_TEXT("DrugInteractions", SetDrugInteractions)
  RX_READ_TEXT("Precautions", SetPrecautions)
  RX_READ_FLAG("S11", SetS11)
  RX_READ_TEXT("UsesOrIndications", SetUsesOrIndications)
  RX_READ_TEXT("Warnings", SetWarnings)
  if (TRef<IJSONValue> value = RxMember(JSONObject, "PregnancyCategory")) {
    // The JSON holds the category as plain text; it is wrapped in an object here, and
    // GetAsJSONObject writes the description back as text.
    TRef<IRxPregnancyCategory> category = MakeRef<TRxPregnancyCategory>();
    category->SetDescription(value->GetasString());
    record->SetPregnancyCategory(category);
  }
  if (TRef<IJSONValue> value = RxMember(JSONObject, "DrugsInSport"))
    record->SetDrugsInSport(TRxDrugsInSport::FromJSON(RxArray(value)));
  // The CMI list, the generic link and AMT_TP_Description are neither read here nor written by
  // GetAsJSONObject.
  return record;
}

TRef<IJSONObject> TRxMTPItem::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FMTP_ID);
  object->Add("Description", FDescription);
  object->Add("IsGeneric", FIsGeneric);
  // An empty list is left out altogether, so it reads back as a missing member.
  if (FMappings && FMappings->GetCount() > 0)
    FMappings->AssignToJSONArray(object->AddArray("Mappings"));
  RxAddTextIfNotBlank(object, "AdverseReactions", FAdverseReactions);
  RxAddTextIfNotBlank(object, "Contraindications", FContraIndications);
  RxAddTextIfNotBlank(object, "DrugInteractions", FDrugInteractions);
  RxAddTextIfNotBlank(object, "Precautions", FPrecautions);
  object->Add("S11", FS11);
  RxAddTextIfNotBlank(object, "UsesOrIndications", FUsesOrIndications);
  RxAddTextIfNotBlank(object, "Warnings", FWarnings);
  if (FPregnancyCategory && !RxIsBlank(FPregnancyCategory->GetDescription()))
    object->Add("PregnancyCategory", FPregnancyCategory->GetDescription());
  if (FDrugsInSport && FDrugsInSport->GetCount() > 0)
    FDrugsInSport->AssignToJSONArray(object->AddArray("DrugsInSport"));
  return object;
}

// Going from 0 to 12 makes both lists if needed and hands them 12. Writing 12 again returns at
// once, so a list assigned in between is not given the identifier.
void TRxMTPItem::SetMTP_ID(const std::int32_t& value) {
  if (value == FMTP_ID) return;
  FMTP_ID = value;
  GetMappings()->AssignSourceID(value);
  GetDrugsInSport()->AssignSourceID(value);
}

// The new list is stored, so entries added through the returned reference stay with the product.
// After a null is set, the next read makes a fresh list.
TRef<IRxCodeMappings> TRxMTPItem::GetMappings() {
  if (!FMappings) FMappings = MakeRef<TRxCodeMappings>();
  return FMappings;
}

TRef<IRxDrugsInSport> TRxMTPItem::GetDrugsInSport() {
  if (!FDrugsInSport) FDrugsInSport = MakeRef<TRxDrugsInSport>();
  return FDrugsInSport;
}

std::string TRxMTPItem::GetHTMLBody() {
  struct TSection {
    // A reference to the record's own field, not a copy; the table must not outlive this call.
    const std::string& Text;
    const char* Heading;
  };
  const TSection sections[] = {
      {FUsesOrIndications, "<p><strong><h3>Uses/Indications</h3></strong>"},
      {FContraIndications, "<p><strong><h3>Contraindications</h3></strong>"},
      {FWarnings, "<p><strong><h3>Warning</h3></strong>"},
      {FPrecautions, "<p><strong><h3>Precautions</h3></strong>"},
      {FAdverseReactions, "<p><strong><h3>Adverse Reactions</h3></strong>"},
      {FDrugInteractions, "<p><strong><h3>Drug Interactions</h3></strong>"},
  };
  std::string body;
  // The order of the table is the order on the page. With just the warnings filled in, the body is
  // that one section.
  for (const TSection& section : sections)
    if (!RxIsBlank(section.Text)) body += section.Heading + section.Text + "</p>";
  return body;
}

std::string TRxMTPItem::GetAsHTML() {
  std::string html = "<p><strong><h2>" + FDescription + "</h2></strong>";
  // Added before the heading's paragraph is closed, so the mark stands on the same line as the
  // name.
  if (FS11) html += "&nbsp;[S11]";
  html += "</p>";
  if (FPregnancyCategory) html += FPregnancyCategory->GetAsHTML();
  if (FDrugsInSport) html += FDrugsInSport->GetAsHTML();
  return html + GetHTMLBody();
}

TRef<IRxMedicinalTradeProducts> TRxMedicinalTradeProducts::FromJSON(
    const TRef<IJSONArray>& AnArray) {
  return ReadArray<TRxMedicinalTradeProducts>(AnArray, true, &TRxMTPItem::FromJSON);
}

TRef<IRxMedicinalTradeProducts> TRxMedicinalTradeProducts::FromJSON(const std::string& AValue) {
  TRef<IJSONObject> root = ParseJSONText(AValue)->GetasObject();
  TRef<IJSONValue> products = root->GetMember(kMedicinalAndTradeProducts);
  // ToJSON leaves the member out for an empty list, so its "{}" comes back as an empty list, not
  // null.
  if (!products) return MakeRef<TRxMedicinalTradeProducts>();
  return FromJSON(RxArray(products));
}

// Walks the list from the start. Searching for 0 finds a product whose identifier was never set.
TRef<IRxMTPItem> TRxMedicinalTradeProducts::FindByID(std::int32_t ID) {
  for (const TRef<IRxMTPItem>& product : Items())
    if (product->GetMTP_ID() == ID) return product;
  return nullptr;
}

std::string TRxMedicinalTradeProducts::GetAsHTML() {
  std::string html;
  for (const TRef<IRxMTPItem>& product : Items()) html += product->GetAsHTML();
  return html;
}

std::string TRxMedicinalTradeProducts::ToJSON() {
  TRef<IJSONObject> object = RxNewObject();
  if (GetCount() > 0) AssignToJSONArray(object->AddArray(kMedicinalAndTradeProducts));
  return object->GetasText();
}

}  // namespace halyard

#undef RX_READ_TEXT
#undef RX_READ_FLAG
