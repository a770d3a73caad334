// Fuzzed bytes read as the XML and the JSON of a data element's value constraint, for every match
// type through the factory; what was read (also before an error) is written as XML, JSON and ADL.
// The XML written, read into a fresh constraint and written again, must give the same text. Two
// differences are the format's own and settle after one more round: an empty data-type set is
// written as an empty "HL7Datatypes", which reads as "keep the default set", and empty items at
// either end of a value list are written as blanks, which reading trims away.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ArchetypeFuzzSupport.h"
#include "FuzzSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeConstraints.h"
#include "archetype/ConstraintsCoded.h"
#include "json/JSONText.h"
#include "json/JSONValues.h"
#include "util/ebStringBuffer.h"

using namespace halyard;

namespace {

std::string WriteXML(TDomainDataType& constraint) {
  TXMLNode parent("DataElement");
  constraint.SaveToXML(&parent);
  return parent.WriteToString();
}

void ReadXML(TDomainDataType& constraint, const std::string& text) {
  TXMLDoc doc;
  doc.ReadFromString(text);
  if (doc.Root()) constraint.LoadFromXML(doc.Root());
}

void Exercise(TDomainDataType& constraint) {
  TRef<IJSONObject> object = MakeRef<TJSONObject>();
  constraint.SaveToJSON(object);
  TRef<IJSONValue>(object)->GetcompactText();
  TStringBuffer buffer(256, 256);
  constraint.WriteasADL(buffer, 1);
  constraint.EditorClassName();
  constraint.DataModelClassName();
  constraint.HL7V2dataType();
  constraint.OCLType();
}

bool SettlesInASecondRound(const std::string& text) {
  return text.find("<HL7Datatypes />") != std::string::npos ||
         text.find("<values> ") != std::string::npos ||
         text.find(" </values>") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartArchetypeFuzzFramework();
  // No local terminology database here.
  TReferenceSectionData::SetSnomedDataCheck([] { return false; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const auto type = static_cast<TcADLMatchType>(data[0] % kADLMatchTypeCount);
  const bool asJSON = (data[0] / kADLMatchTypeCount) % 2 == 1;
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
  std::unique_ptr<TDomainDataType> constraint = CreateDomainDataType(type, nullptr, nullptr);
  if (!constraint) return 0;
  fuzz::Guarded([&] {
    if (asJSON)
      constraint->LoadFromJSON(TJSONText::CreateFromString(text)->GetRoot()->GetasObject());
    else
      ReadXML(*constraint, text);
  });
  std::string first = WriteXML(*constraint);
  if (WriteXML(*constraint) != first) std::abort();
  Exercise(*constraint);

  std::unique_ptr<TDomainDataType> again = CreateDomainDataType(type, nullptr, nullptr);
  try {
    ReadXML(*again, first);
  } catch (const Exception& e) {
    std::fprintf(stderr, "%s\n%s\n", e.Message().c_str(), first.c_str());
    std::abort();  // what was written must read back
  }
  std::string second = WriteXML(*again);
  if (second != first && SettlesInASecondRound(first)) {
    std::unique_ptr<TDomainDataType> third = CreateDomainDataType(type, nullptr, nullptr);
    ReadXML(*third, second);
    first.swap(second);
    second = WriteXML(*third);
  }
  // The XML writer writes a carriage return as it is and the reader drops it (lib/XML): texts
  // holding one are not compared.
  if (second != first && first.find('\r') == std::string::npos) {
    std::fprintf(stderr, "--- first\n%s\n--- second\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  return 0;
}
