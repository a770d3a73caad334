// Fuzz target: the prescribable catalogue's JSON readers. The bytes are parsed as JSON; the root
// object is read as every kind of catalogue record, and every array member of it as every kind
// of catalogue list. Reading either gives a record (or list) or raises one of the program's
// errors; a record that reads must write, its written form must read again, and the second read
// must write the same text as the first. The trade-product list is also read from the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "core/StringList.h"
#include "json/JSONParser.h"
#include "json/JSONValues.h"
#include "json/RegisterJSON.h"
#include "medication/URxIngredients.h"
#include "medication/URxMTP.h"

using namespace halyard;

namespace {

// The derived texts, for the faults a read record may hide.
void Touch(const TRef<IRxBaseLookup>& record) {
  if (TRef<IRxIngredientItem> ingredient = Supports<IRxIngredientItem>(record)) {
    ingredient->GetDisplayName();
    ingredient->GetAsString();
    ingredient->GetSourcePrimaryKey();
  } else if (TRef<IRxMTPItem> product = Supports<IRxMTPItem>(record)) {
    product->GetAsHTML();
  } else if (TRef<IRxCodeMappingItem> mapping = Supports<IRxCodeMappingItem>(record)) {
    for (int index = 0; index <= mapping->GetTokenCount(); ++index) mapping->GetToken(index);
    mapping->GetFirstToken();
  } else if (TRef<IRxCompoundContentItem> content = Supports<IRxCompoundContentItem>(record)) {
    TStringList names;
    content->GetIngredients()->GetGenericNames(names);
    content->GetIngredients()->GetSNOMEDCTCodes(names);
    content->GetIngredients()->GetAsTextHint();
    content->GetRoutes()->AsString();
  }
}

template <class TIntf>
void RecordRoundTrip(TRef<TIntf> (*read)(const TRef<IJSONObject>&),
                     const TRef<IJSONObject>& object) {
  TRef<TIntf> first;
  try {
    first = read(object);
  } catch (const Exception&) {
    return;
  }
  if (!first) std::abort();
  Touch(first);
  const std::string written = first->GetAsJSONObject()->GetasText();
  TRef<TIntf> second = read(first->GetAsJSONObject());
  if (second->GetAsJSONObject()->GetasText() != written) std::abort();
}

template <class TIntf>
void ListRoundTrip(TRef<TIntf> (*read)(const TRef<IJSONArray>&), const TRef<IJSONArray>& array) {
  TRef<TIntf> first;
  try {
    first = read(array);
  } catch (const Exception&) {
    return;
  }
  if (!first || first->GetCount() != array->GetCount()) std::abort();
  TRef<IJSONArray> written = MakeRef<TJSONArray>();
  first->AssignToJSONArray(written);
  const std::string text = written->GetasText();
  TRef<TIntf> second = read(written);
  TRef<IJSONArray> again = MakeRef<TJSONArray>();
  second->AssignToJSONArray(again);
  if (again->GetasText() != text) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterJSON();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IJSONObject> root;
  try {
    root = Supports<IJSONObject>(ParseJSONText(text));
  } catch (const Exception&) {
    return 0;
  }
  if (root) {
    RecordRoundTrip(&TRxDrugSource::FromJSON, root);
    RecordRoundTrip(&TRxGeneric::FromJSON, root);
    RecordRoundTrip(&TRxPregnancyCategory::FromJSON, root);
    RecordRoundTrip(&TRxSportData::FromJSON, root);
    RecordRoundTrip(&TRxIndication::FromJSON, root);
    RecordRoundTrip(&TRxCMI::FromJSON, root);
    RecordRoundTrip(&TRxSupplementaryFlag::FromJSON, root);
    RecordRoundTrip(&TRxCodeMappingItem::FromJSON, root);
    RecordRoundTrip(&TRxPoisonScheduleItem::FromJSON, root);
    RecordRoundTrip(&TRxStreamlinedAuthorityItem::FromJSON, root);
    RecordRoundTrip(&TRxRouteItem::FromJSON, root);
    RecordRoundTrip(&TRxIngredientItem::FromJSON, root);
    RecordRoundTrip(&TRxCompoundContentItem::FromJSON, root);
    RecordRoundTrip(&TRxMTPItem::FromJSON, root);
    for (int index = 0; index < root->GetCount(); ++index) {
      TRef<IJSONArray> array = Supports<IJSONArray>(root->GetMembers(index));
      if (!array) continue;
      ListRoundTrip(&TRxGenericList::FromJSON, array);
      ListRoundTrip(&TRxDrugsInSport::FromJSON, array);
      ListRoundTrip(&TRxCMIList::FromJSON, array);
      ListRoundTrip(&TRxSupplementaryFlags::FromJSON, array);
      ListRoundTrip(&TRxCodeMappings::FromJSON, array);
      ListRoundTrip(&TRxPoisonSchedule::FromJSON, array);
      ListRoundTrip(&TRxStreamlinedAuthorityList::FromJSON, array);
      ListRoundTrip(&TRxRouteList::FromJSON, array);
      ListRoundTrip(&TRxIngredients::FromJSON, array);
      ListRoundTrip(&TRxCompoundContents::FromJSON, array);
      ListRoundTrip<IRxMedicinalTradeProducts>(&TRxMedicinalTradeProducts::FromJSON, array);
    }
  }
  try {
    TRef<IRxMedicinalTradeProducts> products = TRxMedicinalTradeProducts::FromJSON(text);
    const std::string written = products->ToJSON();
    if (TRxMedicinalTradeProducts::FromJSON(written)->ToJSON() != written) std::abort();
    products->GetAsHTML();
  } catch (const Exception&) {
  }
  return 0;
}
