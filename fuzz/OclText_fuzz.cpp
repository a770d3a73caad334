// Texts through the setters of the rule language's values and through instance paths: nothing
// crashes, and a value that accepted a text reads back as that text and formats to a text that
// reads back as the same number.
#include <cmath>
#include <string>

#include "FuzzSupport.h"
#include "ocl/IOCLStringGen.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLBoolean.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebOCLNumbers.h"
#include "ocl/ebOCLString.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

using namespace halyard;

namespace {

// An enumeration interface as a model unit declares one: a String with no operations of its own.
const TInterfaceID& ColourId() {
  static const TInterfaceID id{GUIDLiteral("0C1D2E3F-4A5B-4C6D-8E9F-A0B1C2D3E4F5"), "IColour",
                               [](IInterface* o) { return InterfaceCast<IOCLString>(o) != nullptr; }};
  return id;
}
const TNativeInterfaceDesc& ColourDesc() {
  static const TNativeInterfaceDesc desc{.Name = "IColour", .Parent = &IOCLStringDesc,
                                         .Guid = ColourId().Guid, .UnitName = "test",
                                         .Id = &ColourId};
  return desc;
}

struct TFixture {
  TRef<IRTTIClass> Person;
  TRef<IRTTIClass> Colour;
  TFixture() {
    RegisterOCL();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    Colour = registry.RegisterRTTIEnumeration("System::Colour", ColourDesc(),
                                              &TOCLEnumerationValue::Factory(), {"red", "green"});
    auto person = MakeRef<TRTTIClass>("Person", registry.Globals()->Get_Any());
    person->SetClassKind(rtti_class);
    Person = TRef<IRTTIClass>(person.get());
    int address = 1;
    for (const char* name : {"name", "friend"}) {
      auto prop = MakeRef<TRTTIProperty>(name, address == 1 ? registry.Globals()->Get_String() : Person);
      prop->SetPropertyAddress(address++);
      Person->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
    }
    Person->RebuildPropertyList();
  }
};

TFixture& Fixture() {
  static TFixture fixture;
  return fixture;
}

// Whether `call` went through without one of the program's exceptions.
template <class F>
bool Accepted(F&& call) {
  bool done = false;
  fuzz::Guarded([&] {
    call();
    done = true;
  });
  return done;
}

void SameNumber(double value) {
  if (!std::isfinite(value)) return;
  double back = StringToReal(OCLRealToString(value, -1));
  if (back != value) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  TFixture& fixture = Fixture();
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 7) {
    case 0: {
      auto value = MakeRef<TOCLInteger>();
      fuzz::Guarded([&] { value->SetasString(text); });
      if (!value->unDefined()) {
        if (value->GetasString() != text) __builtin_trap();
        SameNumber(value->GetasExtended());
      }
      break;
    }
    case 1: {
      auto value = MakeRef<TOCLReal>();
      bool set = Accepted([&] { value->SetasString(text); });
      if (set && value->GetasString() != text) __builtin_trap();
      SameNumber(value->GetasExtended());
      fuzz::Guarded([&] { value->toCharFormat(OCLNewInteger(static_cast<std::int64_t>(size % 20))); });
      fuzz::Guarded([&] { value->roundTo(OCLNewInteger(static_cast<std::int64_t>(size % 19))); });
      break;
    }
    case 2: {
      auto value = MakeRef<TOCLBooleanValue>();
      bool set = Accepted([&] { value->SetasString(text); });
      if (set && StringToExtendedBoolean(value->GetasString()) != value->Value()) __builtin_trap();
      break;
    }
    case 3: {
      auto value = MakeRef<TOCLBase64>();
      bool set = Accepted([&] { value->SetasString(text); });
      if (set) {
        std::string kept = value->GetasString();
        value->SetasString(kept);
        if (value->GetasString() != kept) __builtin_trap();
        fuzz::Guarded([&] { value->GetasBinary(); });
      }
      break;
    }
    case 4: {
      auto value = MakeRef<TOCLEnumerationValue>();
      value->SetInstanceType(fixture.Colour);
      bool set = Accepted([&] { value->SetasString(text); });
      if (set != (text == "red" || text == "green")) __builtin_trap();
      break;
    }
    case 5: {
      TRef<IRTTIClassInstance> person = fixture.Person->CreateInstance();
      fuzz::Guarded([&] { person->LookupStore(text, TRef<IRTTIClassInstance>(OCLNewString("x").get())); });
      fuzz::Guarded([&] { person->Lookup(text); });
      fuzz::Guarded([&] { person->GetasLiteral(); });
      break;
    }
    default: {
      std::size_t half = text.size() / 2;
      auto value = MakeRef<TOCLString>(text.substr(0, half));
      TRef<IOCLString> other = OCLNewString(text.substr(half));
      fuzz::Guarded([&] { value->matches(other); });
      fuzz::Guarded([&] { value->matchPos(other); });
      fuzz::Guarded([&] { value->replace(other, OCLNewString("y")); });
      fuzz::Guarded([&] { value->substring(OCLNewInteger(static_cast<std::int64_t>(size % 7) - 2), OCLNewInteger(static_cast<std::int64_t>(size % 11))); });
      fuzz::Guarded([&] { value->toInteger(); });
      fuzz::Guarded([&] { value->toReal(); });
      fuzz::Guarded([&] { value->SetasLiteral(text); });
      break;
    }
  }
  return 0;
}
