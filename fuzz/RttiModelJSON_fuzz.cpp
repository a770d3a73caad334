// Any bytes as the JSON form of a package and of an element list. Only the JSON model's and
// the readers' errors may come out; what was read can be written again.
#include "RttiFuzzSupport.h"
#include "json/JSONParser.h"
#include "rtti/forms/RttiJSONForm.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  fuzz::RegisterRttiOnce();
  std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IJSONValue> value;
  fuzz::Guarded([&] { value = ParseJSONText(text); });
  if (!value) return 0;
  auto package = MakeRef<TRTTIPackage>();
  fuzz::Guarded([&] { package->SetasJSON(value); });
  package->GetasJSON()->GetasText();
  TRef<IRTTIElementList> list = NewElementList();
  fuzz::Guarded([&] { Supports<IJSONAdapter>(list)->SetasJSON(value); });
  Supports<IJSONAdapter>(list)->GetasJSON()->GetasText();
  TRef<IRTTIElement> element;
  fuzz::Guarded([&] { element = LoadFromJSONValue(value); });
  list->Clear();
  package->Clear();
  if (element) element->Clear();
  return 0;
}
