/*
 * Reads catalogue items and lists of them from JSON, writes them back, and answers searches over
 * the packs they hold. An item is filled through its setters, and its packs then get an uncounted
 * pointer back to it, which Clear and the destructor must undo. Codes, trade products and packs
 * are made on first read through their getters, while code that must tell absent from empty tests
 * the fields directly. The list methods mostly delegate to the items or merge their packs into a
 * new list.
 */
#include "medication/UPrescribableItem.h"

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "json/JSONParser.h"
#include "medication/UPrescriptionInformationHTML.h"
#include "util/ebConst.h"

namespace halyard {

// Clear detaches packs that are still referenced elsewhere, since their pointer back to this item
// does not keep it alive.
TPrescribableItem::~TPrescribableItem() {
  Clear();
}

// Members are optional: one that is not found leaves the field's default, such as kRxMinDate and
// kRxMaxDate for the validity dates. "AdditionalInformation" is not read, because GetAsJSONObject
// generates it again.
TRef<IPrescribableItem> TPrescribableItem::FromJSON(const TRef<IJSONObject>& AValue) {
  TRef<TPrescribableItem> item = MakeRef<TPrescribableItem>();
  if (TRef<IJSONValue> value = RxMember(AValue, "DrugSourceId")) {
    TRef<IRxDrugSource> source = MakeRef<TRxDrugSource>();
    source->SetDrugSource_Id(RxInteger(value));
    item->SetDrugSource(source);
  }
  // A new identifier makes SetID create an empty pack list and pass the identifier to it. The
  // packs read further down replace that list, so this call does not touch them.
  if (TRef<IJSONValue> value = RxMember(AValue, "Id")) item->SetID(RxInteger(value));
  if (TRef<IJSONValue> value = RxMember(AValue, "Description"))
    item->SetDisplayField(value->GetasString());
  if (TRef<IJSONValue> value = RxMember(AValue, "Composition"))
    item->SetComposition(value->GetasString());
  if (TRef<IJSONValue> value = RxMember(AValue, "TermType")) item->SetTermType(value->GetasString());
  if (TRef<IJSONValue> value = RxMember(AValue, "EffectiveDate"))
    item->SetEffectiveDate(DateFromYYYYMMDD(value->GetasString()));
  if (TRef<IJSONValue> value = RxMember(AValue, "NonEffectiveDate"))
    item->SetNonEffectiveDate(DateFromYYYYMMDD(value->GetasString()));
  if (TRef<IJSONValue> value = RxMember(AValue, "Mappings"))
    item->SetCodeMappings(TRxCodeMappings::FromJSON(RxArray(value)));
  if (TRef<IJSONValue> value = RxMember(AValue, kMedicinalAndTradeProducts))
    item->SetMedicinalTradeProducts(TRxMedicinalTradeProducts::FromJSON(RxArray(value)));
  if (TRef<IJSONValue> value = RxMember(AValue, "Packs"))
    item->SetPacks(TRxPackList::FromJSON(RxArray(value)));
  // The packs know the item that holds them (not counted).
  if (item->FPacks)
    for (const TRef<TRxPack>& pack : item->FPacks->Items()) pack->SetPrescribableItem(item.get());
  return item;
}

TRef<IPrescribableItem> TPrescribableItem::FromJSON(const std::string& AValue) {
  return FromJSON(ParseJSONText(AValue)->GetasObject());
}

// Id and both dates are written every time, even at their defaults. Blank texts and empty
// collections are left out, which reads back as the same defaults.
TRef<IJSONObject> TPrescribableItem::GetAsJSONObject() {
  TRef<IJSONObject> object = RxNewObject();
  RxAddInteger(object, "Id", FID);
  if (FDrugSource) RxAddInteger(object, "DrugSourceId", FDrugSource->GetDrugSource_Id());
  RxAddTextIfNotBlank(object, "Description", FDisplayField);
  RxAddTextIfNotBlank(object, "Composition", FComposition);
  RxAddTextIfNotBlank(object, "TermType", FTermType);
  object->Add("EffectiveDate", FormatDateTime("yyyymmdd", FEffectiveDate));
  object->Add("NonEffectiveDate", FormatDateTime("yyyymmdd", FNonEffectiveDate));
  // The panel reads pack 0 and raises an index error without one, so the count must be tested
  // first. Passing true gives the pregnancy category a tooltip instead of a link.
  if (FPacks && FPacks->GetCount() > 0 && FTermType == "TPUU")
    object->Add("AdditionalInformation",
                TPrescriptionInformationHTMLGenerator::Generate(this, true));
  if (FCodeMappings && FCodeMappings->GetCount() > 0)
    FCodeMappings->AssignToJSONArray(object->AddArray("Mappings"));
  if (FMedicinalTradeProducts && FMedicinalTradeProducts->GetCount() > 0)
    FMedicinalTradeProducts->AssignToJSONArray(object->AddArray(kMedicinalAndTradeProducts));
  if (FPacks && FPacks->GetCount() > 0) FPacks->AssignToJSONArray(object->AddArray("Packs"));
  return object;
}

std::string TPrescribableItem::ToJSON() {
  return GetAsJSONObject()->GetasText();
}

// The list made here is kept, so what a caller adds to it belongs to the item. Reading therefore
// changes the item from no list to an empty one, which is why the writing code looks at
// FCodeMappings itself.
TRef<IRxCodeMappings> TPrescribableItem::GetCodeMappings() {
  if (!FCodeMappings) FCodeMappings = MakeRef<TRxCodeMappings>();
  return FCodeMappings;
}

TRef<IRxMedicinalTradeProducts> TPrescribableItem::GetMedicinalTradeProducts() {
  if (!FMedicinalTradeProducts) FMedicinalTradeProducts = MakeRef<TRxMedicinalTradeProducts>();
  return FMedicinalTradeProducts;
}

TRef<TRxPackList> TPrescribableItem::GetPacks() {
  if (!FPacks) FPacks = MakeRef<TRxPackList>();
  return FPacks;
}

void TPrescribableItem::SetDisplayField(const std::string& value) {
  FDisplayField = ReplaceSubSupTags(value);
}

// An equal value returns early, so setting 0 on a new item makes no pack list. Any other change
// hands the new identifier to the pack list, and packs put in place later through SetPacks are not
// updated.
void TPrescribableItem::SetID(const std::int32_t& value) {
  if (value == FID) return;
  FID = value;
  GetPacks()->AssignSourceID(value);
}

// Each collection is emptied before it is released, so anyone else holding the same list object
// sees it empty as well. The identifier, texts and dates stay as they are.
void TPrescribableItem::Clear() {
  FDrugSource = nullptr;
  if (FCodeMappings) FCodeMappings->Clear();
  FCodeMappings = nullptr;
  if (FMedicinalTradeProducts) FMedicinalTradeProducts->Clear();
  FMedicinalTradeProducts = nullptr;
  // Detaching has to come before FPacks->Clear, while the packs can still be walked. The pointer
  // test spares a pack that has since been given to another item.
  if (FPacks) {
    // A pack kept elsewhere must not point at an item that is gone.
    for (const TRef<TRxPack>& pack : FPacks->Items())
      if (pack->GetPrescribableItem() == this) pack->SetPrescribableItem(nullptr);
    FPacks->Clear();
  }
  FPacks = nullptr;
}

// What List held before is dropped. An item without packs leaves it empty.
void TPrescribableItem::Doses(TStringList& List) {
  List.Clear();
  for (const TRef<TRxPack>& pack : GetPacks()->Items()) List.Add(pack->Strength());
}

// The change is lasting: a later ToJSON writes the reduced item. The returned pointer holds no
// reference, so the caller must keep its own for as long as it uses the item.
IPrescribableItem* TPrescribableItem::ForLookup() {
  // New empty objects are put in place of the old ones here and below, rather than clearing them,
  // so a list shared with another holder keeps its content.
  SetCodeMappings(MakeRef<TRxCodeMappings>());
  TRef<TRxMedicinalTradeProducts> products =
      Supports<TRxMedicinalTradeProducts>(FMedicinalTradeProducts);
  if (products && products->GetCount() > 0)
    for (const TRef<IRxMTPItem>& product : products->Items()) {
      product->SetMappings(MakeRef<TRxCodeMappings>());
      product->SetCMIList(MakeRef<TRxCMIList>());
    }
  if (FPacks)
    for (const TRef<TRxPack>& pack : FPacks->Items()) {
      pack->SetCompoundContents(MakeRef<TRxCompoundContents>());
      pack->SetMappings(MakeRef<TRxCodeMappings>());
      pack->SetStreamlinedAuthorities(MakeRef<TRxStreamlinedAuthorityList>());
      pack->SetEquivalentPacks(MakeRef<TRxEquivalentPacks>());
      pack->SetRestrictedBenefitsIndication(nullptr);
      pack->SetS100Indication(nullptr);
      pack->SetCMIList(MakeRef<TRxCMIList>());
    }
  return this;
}

// Gives the first pack with that identifier, or null when there is no such pack or no pack list.
// Reading FPacks directly avoids making a list just to search it.
TRef<TRxPack> TPrescribableItem::PackByID(std::int32_t PackID) {
  if (!FPacks) return nullptr;
  for (const TRef<TRxPack>& pack : FPacks->Items())
    if (pack->GetID() == PackID) return pack;
  return nullptr;
}

// All three codes must agree, and the first such pack wins. A pack that matches on product and
// form but not on pack code is passed over.
TRef<TRxPack> TPrescribableItem::FindPack(std::int32_t Prodcode, std::int32_t Formcode,
                                          std::int32_t Packcode) {
  if (!FPacks) return nullptr;
  for (const TRef<TRxPack>& pack : FPacks->Items())
    if (pack->GetProdCode() == Prodcode && pack->GetFormCode() == Formcode &&
        pack->GetPackCode() == Packcode)
      return pack;
  return nullptr;
}

namespace {

// The names are copied into a local list so that the delimiter and quote settings apply there and
// the caller's list stays unchanged.
std::string DelimitedNames(const TStringList& names, char Delimiter) {
  TStringList list;
  list.SetDelimiter(Delimiter);
  list.SetQuoteChar(' ');
  list.AddStrings(names);
  return list.DelimitedText();
}

}  // namespace

std::string TPrescribableItem::GenericNames(char Delimiter) {
  TStringList names;
  GetPacks()->GetAllIngredients()->GetGenericNames(names);
  return DelimitedNames(names, Delimiter);
}

std::string TPrescribableItem::GenericComposition(char Delimiter) {
  TStringList names;
  GetPacks()->GetAllIngredients()->GetGenericCompositionNames(names);
  return DelimitedNames(names, Delimiter);
}

// The text starts as the display field and grows pack by pack. Packs of one item often repeat
// codes and generics, and the check in append keeps the repeats out.
std::string TPrescribableItem::GetSearchField() {
  std::string s = FDisplayField;
  // The test looks for the value anywhere in the text, not for a whole word: with "Panadol 500mg"
  // held, "500" adds nothing, while "Osteo" gives "Panadol 500mg Osteo". An empty value skips the
  // test and leaves one trailing blank, which the next append trims.
  auto append = [&s](const std::string& value) {
    if (!value.empty() && Utf8UpperCase(s).find(Utf8UpperCase(value)) != std::string::npos)
      return;
    s = Trim(s) + " " + value;
  };
  for (const TRef<TRxPack>& pack : GetPacks()->Items()) {
    const std::string code = Trim(pack->PBSCode());
    if (!code.empty()) append(code);
    TRef<TRxCodeMappings> mappings = Supports<TRxCodeMappings>(pack->GetMappings());
    for (const TRef<IRxCodeMappingItem>& mapping : mappings->Items())
      if (IsSnomedCodingSystem(Trim(mapping->GetCodeType()))) append(Trim(mapping->GetCodeValue()));
    const std::string status = Trim(pack->GetPrescribingStatus());
    // The status is split at commas so that each part is tested by itself. A part already in the
    // text is dropped while the others still go in.
    if (!status.empty()) {
      TStringList tokens;
      tokens.SetDelimiter(',');
      tokens.SetQuoteChar('"');
      tokens.SetDelimitedText(status);
      for (int index = 0; index < tokens.Count(); ++index) append(tokens[index]);
    }
    const std::string product = Trim(pack->GetPBSMedicinalProduct());
    if (!product.empty()) append(product);
    TRef<TRxCompoundContents> contents = Supports<TRxCompoundContents>(pack->GetCompoundContents());
    for (const TRef<IRxCompoundContentItem>& content : contents->Items()) {
      TRef<TRxIngredients> ingredients = Supports<TRxIngredients>(content->GetIngredients());
      // An entry without a usable ingredient list is skipped, and the remaining entries still
      // count.
      if (!ingredients) continue;
      for (const TRef<IRxIngredientItem>& ingredient : ingredients->Items())
        append(Trim(ingredient->GetGeneric()));
    }
    // The trade products belong to the item but are added inside the pack loop, so an item without
    // packs yields its display text alone. From the second pack on, their names are already
    // present and add nothing.
    TRef<TRxMedicinalTradeProducts> products =
        Supports<TRxMedicinalTradeProducts>(GetMedicinalTradeProducts());
    for (const TRef<IRxMTPItem>& tradeProduct : products->Items())
      append(Trim(tradeProduct->GetDescription()));
  }
  return s;
}

// ---- The list

TRef<IPrescribableList> TPrescribableList::FromJSON(const TRef<IJSONValue>& AValue) {
  TRef<IJSONObject> object = AValue->GetasObject();
  TRef<IJSONArray> items = object->ArraybyName("PrescribableItems");
  TRef<TPrescribableList> list = MakeRef<TPrescribableList>();
  if (!items) return list;
  const int count = items->GetCount();
  // An empty slot raises in RxElementAsObject, which abandons the whole list rather than skipping
  // that entry.
  for (int index = 0; index < count; ++index)
    list->Add(TPrescribableItem::FromJSON(RxElementAsObject(items, index)));
  return list;
}

TRef<IPrescribableList> TPrescribableList::FromJSON(const std::string& AValue) {
  return FromJSON(TRef<IJSONValue>(ParseJSONText(AValue)->GetasObject()));
}

// The raw entry is tested first, so an empty slot gives null without a call to Item.
TRef<IPrescribableItem> TPrescribableList::GetPrescribableItem(int index) {
  TRef<IInterface> entry = Get(index);
  return entry ? Item(index) : nullptr;
}

// Items are asked in list order, so when two of them hold the same three codes the earlier item's
// pack is returned.
TRef<TRxPack> TPrescribableList::FindPack(std::int32_t Prodcode, std::int32_t Formcode,
                                          std::int32_t Packcode) {
  for (const TRef<IPrescribableItem>& item : Items())
    if (TRef<TRxPack> pack = item->FindPack(Prodcode, Formcode, Packcode)) return pack;
  return nullptr;
}

// The comparison is exact and runs against the flattened text that SetDisplayField stores, so an
// item set as "B<sub>12</sub>" is found by "B(12)" only. AIndex keeps its old value when nothing
// matches.
bool TPrescribableList::DuplicateItemExist(const std::string& ADisplayField, int& AIndex) {
  const int count = GetCount();
  for (int index = 0; index < count; ++index) {
    TRef<IPrescribableItem> item = Item(index);
    if (item && item->GetDisplayField() == ADisplayField) {
      AIndex = index;
      return true;
    }
  }
  return false;
}

// Collects into a new list, leaving the items' own lists in place. An item without packs
// contributes the empty list that its GetPacks makes.
TRef<TRxPackList> TPrescribableList::GetAllPacks() {
  TRef<TRxPackList> packs = MakeRef<TRxPackList>();
  for (const TRef<IPrescribableItem>& item : Items()) packs->Merge(item->GetPacks());
  return packs;
}

TRef<TRxPackList> TPrescribableList::GetProductPacks() {
  TRef<TRxPackList> packs = MakeRef<TRxPackList>();
  for (const TRef<IPrescribableItem>& item : Items()) packs->MergeUnique(item->GetPacks());
  return packs;
}

std::string TPrescribableList::ToJSON() {
  TRef<IJSONObject> object = RxNewObject();
  object->Add("Title", std::string("Prescribables"));
  if (GetCount() > 0) AssignToJSONArray(object->AddArray("PrescribableItems"));
  return object->GetasText();
}

}  // namespace halyard
