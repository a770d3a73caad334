// Fuzzed text through the ADL front end and the openEHR converter: a parsed archetype converts
// into a native document or raises one of the program's errors; a converted document that the
// archetype model reads writes the same text after being read again.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "ArchetypeFuzzSupport.h"
#include "XML/XMLLite.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/OpenEHRConverter.h"
#include "archetype/adl/ADLParse.h"
#include "archetype/adl/ADLText.h"
#include "core/Exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace halyard;
  static const bool started = (fuzz::StartArchetypeFuzzFramework(), true);
  (void)started;
  if (size > 65536) return 0;
  const std::string text(reinterpret_cast<const char*>(data), size);
  TRef<adl::IArchetype> archetype;
  try {
    // Bytes become text as the program reads an ADL file or reply.
    archetype = adl::ParseADL(adl::DecodeADLBytes(text), "Autodetect");
  } catch (const std::exception&) {
    return 0;
  }
  TXMLDoc document;
  try {
    NewOpenEHRToXML()->ConvertADL(archetype.get(), document);
  } catch (const Exception&) {
    return 0;
  }
  TRef<IArchetypeCollection> collection = TArchetypeCollection::Create();
  std::string first;
  try {
    collection->LoadFromXML(document, "fuzz.xml");
    first = collection->SaveToString();
  } catch (const Exception&) {
    return 0;
  }
  TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
  again->LoadFromString(first, "fuzz.xml");
  const std::string second = again->SaveToString();
  if (second != first) {
    std::fprintf(stderr, "written document changed:\n%s\n---\n%s\n", first.c_str(), second.c_str());
    std::abort();
  }
  return 0;
}
