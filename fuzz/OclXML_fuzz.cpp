// XML through the model reader into a small model, and through the light document into the
// values' own node reader: nothing crashes, and what was read writes a form that reads back to
// the same form.
#include <string>

#include "FuzzSupport.h"
#include "XML/LibxmlXMLIOFactory.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "XML/XMLIOFactory.h"
#include "ocl/RegisterOCL.h"
#include "ocl/ebOCLAny.h"
#include "ocl/ebOCLImpl.h"
#include "ocl/ebRTTIXML_IO.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIProperty.h"

using namespace halyard;

namespace {

struct TXMLFixture {
  TRef<IRTTIClass> Person;
  TXMLFixture() {
    RegisterXML();
    RegisterOCL();
    RegisterLibxmlXMLIOFactory();
    CreateOCLRegistry();
    TOCLClassRegistry& registry = OCLRegistry();
    auto person = MakeRef<TRTTIClass>("Person", registry.Globals()->Get_Any());
    person->SetClassKind(rtti_class);
    Person = TRef<IRTTIClass>(person.get());
    auto patient = MakeRef<TRTTIClass>("Patient", Person);
    patient->SetClassKind(rtti_class);
    Person->AddDescendant(TRef<IRTTIClass>(patient.get()));
    Patients = TRef<IRTTIClass>(patient.get());
    auto tags = MakeRef<TRTTIClass>("Set(String)", registry.SystemClasses.Set, registry.SystemClasses.String);
    tags->SetClassKind(rtti_set);
    auto friends = MakeRef<TRTTIClass>("Sequence(Person)", registry.SystemClasses.Sequence, Person);
    friends->SetClassKind(rtti_sequence);
    struct TProp {
      const char* Name;
      TRef<IRTTIClass> Type;
      TXML_Options Options;
    } props[] = {
        {"name", registry.Globals()->Get_String(), {}},
        {"nick", registry.Globals()->Get_String(), {xml_Element}},
        {"age", registry.Globals()->Get_Integer(), {}},
        {"any", registry.Globals()->Get_Any(), {}},
        {"tags", TRef<IRTTIClass>(tags.get()), {}},
        {"friends", TRef<IRTTIClass>(friends.get()), {}},
        {"note", registry.GetPackage("XMLAny")->FindClass("xmlNode"), {}},
    };
    int address = 1;
    for (const TProp& p : props) {
      auto prop = MakeRef<TRTTIProperty>(p.Name, p.Type);
      prop->SetPropertyAddress(address++);
      prop->SetXMLOptions(p.Options);
      Person->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(prop.get())));
    }
    Person->RebuildPropertyList();
    Patients->RebuildPropertyList();
  }
  TRef<IRTTIClass> Patients;
};

TXMLFixture& XMLFixture() {
  static TXMLFixture fixture;
  return fixture;
}

std::string Written(const TRef<IRTTIClassInstance>& value) {
  std::string out;
  TRef<IXMLTextWriter> writer = TXMLTextWriter::CreateForString(out, false, false);
  WriteToXMLWriter("", value, *writer, false, false);
  writer->Close();
  return out;
}

TRef<IRTTIClassInstance> ReadInto(const std::string& xml, bool& ok) {
  TRef<IRTTIClassInstance> person = XMLFixture().Person->CreateInstance();
  ok = false;
  fuzz::Guarded([&] {
    TRef<IXMLTextReader> reader = TXMLTextReader::CreateForString(xml);
    TStringList errors;
    ReadFromXMLReader(person, *reader, false, &errors);
    ok = true;
  });
  return person;
}

// The light-node form of `value` under a root "Person"; empty when writing fails.
std::string LightWritten(const TRef<IRTTIClassInstance>& value) {
  std::string out;
  fuzz::Guarded([&] {
    TXMLDoc document("Person");
    Supports<IXMLAdapter>(value)->WriteXML(document.Root());
    out = document.WriteToString();
  });
  return out;
}

TRef<IRTTIClassInstance> LightReadInto(const std::string& xml, bool& ok) {
  TRef<IRTTIClassInstance> person = XMLFixture().Person->CreateInstance();
  ok = false;
  fuzz::Guarded([&] {
    TXMLDoc document;
    document.ReadFromString(xml);
    Supports<IXMLAdapter>(person)->ReadXML(document.Root(), nullptr);
    ok = true;
  });
  return person;
}

void LightRoundTrip(const std::string& xml) {
  bool ok = false;
  TRef<IRTTIClassInstance> person = LightReadInto(xml, ok);
  if (!ok) return;
  std::string first = LightWritten(person);
  if (first.empty()) return;
  TRef<IRTTIClassInstance> again = LightReadInto(first, ok);
  if (!ok) return;
  std::string second = LightWritten(again);
  TRef<IRTTIClassInstance> third = LightReadInto(second, ok);
  if (!ok) return;
  std::string thirdText = LightWritten(third);
  if (!second.empty() && !thirdText.empty() && second != thirdText) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 64 * 1024) return 0;
  XMLFixture();
  LightRoundTrip(std::string(reinterpret_cast<const char*>(data), size));
  bool ok = false;
  TRef<IRTTIClassInstance> person =
      ReadInto(std::string(reinterpret_cast<const char*>(data), size), ok);
  if (!ok) return 0;
  std::string first, second, third;
  fuzz::Guarded([&] { first = Written(person); });
  if (first.empty()) return 0;
  TRef<IRTTIClassInstance> again = ReadInto(first, ok);
  if (!ok) return 0;
  fuzz::Guarded([&] { second = Written(again); });
  TRef<IRTTIClassInstance> third_ = ReadInto(second, ok);
  if (!ok) return 0;
  fuzz::Guarded([&] { third = Written(third_); });
  if (!second.empty() && !third.empty() && second != third) __builtin_trap();
  return 0;
}
