// JSON through the rule language's readers: made without a class, into a small model class, and
// through a cursor; stored into each scalar kind. Nothing crashes, and what a reader made writes
// a compact form that reads back to the same compact form.
#include <string>

#include "FuzzSupport.h"
#include "json/JSONParser.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLJSON.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

using namespace halyard;

namespace {

struct TJSONFixture {
  TRef<IRTTIClass> Person;
  TJSONFixture() {
    RegisterOCL();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    auto person = MakeRef<TRTTIClass>("Person", registry.Globals()->Get_Any());
    person->SetClassKind(rtti_class);
    Person = TRef<IRTTIClass>(person.get());
    int address = 1;
    for (const char* name : {"name", "friend", "age"}) {
      TRef<IRTTIClass> type = address == 1   ? registry.Globals()->Get_String()
                              : address == 2 ? Person
                                             : registry.Globals()->Get_Integer();
      auto prop = MakeRef<TRTTIProperty>(name, type);
      prop->SetPropertyAddress(address++);
      Person->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
    }
    Person->RebuildPropertyList();
  }
};

TJSONFixture& JSONFixture() {
  static TJSONFixture fixture;
  return fixture;
}

std::string CompactText(const TRef<IRTTIClassInstance>& value) {
  if (!value) return "null";
  return value->GetasCompactJSON()->GetcompactText();
}

// Reading the compact form of what was read gives the same compact form again.
void Stable(const TRef<IRTTIClassInstance>& value, const TRef<IRTTIClass>& aClass) {
  std::string first;
  TRef<IRTTIClassInstance> again;
  fuzz::Guarded([&] {
    first = CompactText(value);
    again = OCLCreateFromJSON(ParseJSONText(first), aClass);
  });
  if (first.empty()) return;
  std::string second, third;
  fuzz::Guarded([&] {
    second = CompactText(again);
    third = CompactText(OCLCreateFromJSON(ParseJSONText(second), aClass));
  });
  if (!second.empty() && !third.empty() && second != third) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  TJSONFixture& fixture = JSONFixture();
  std::string text(reinterpret_cast<const char*>(data), size);
  TRef<IJSONValue> json;
  fuzz::Guarded([&] { json = ParseJSONText(text); });
  if (!json) return 0;
  for (const TRef<IRTTIClass>& aClass : {TRef<IRTTIClass>(), fixture.Person}) {
    TRef<IRTTIClassInstance> made;
    fuzz::Guarded([&] { made = OCLCreateFromJSON(json, aClass); });
    if (made) Stable(made, aClass);
    fuzz::Guarded([&] { OCLCreateFromJSONCursor(json->GetasCursor(), aClass); });
    fuzz::Guarded([&] {
      if (made) {
        made->GetasJSON();
        made->impliedJSON(true);
      }
    });
  }
  TRef<IRTTIClassInstance> scalars[] = {
      TRef<IRTTIClassInstance>(TOCLBoolean::BooleanValue(true).get()),
      TRef<IRTTIClassInstance>(static_cast<IOCLReal*>(MakeRef<TOCLReal>(1.5, -1).get())),
      TRef<IRTTIClassInstance>(static_cast<IOCLReal*>(MakeRef<TOCLInteger>(std::int64_t{3}).get())),
      TRef<IRTTIClassInstance>(static_cast<IOCLString*>(TOCLString::CreateValued("x").get()))};
  for (const TRef<IRTTIClassInstance>& scalar : scalars) {
    fuzz::Guarded([&] {
      scalar->SetasCompactJSON(json);
      CompactText(scalar);
    });
  }
  return 0;
}
