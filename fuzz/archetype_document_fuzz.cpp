// Fuzzed bytes read as an archetype document in its XML form and in both JSON forms. Whatever was
// read (also before an error) is written in the same form and read again: the second reading
// must succeed and write the same text as the first.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "ArchetypeFuzzSupport.h"
#include "FuzzSupport.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeCollection.h"
#include "archetype/ArchetypeOntology.h"
#include "archetype/ArchetypeTerms.h"
#include "hl7/types/HL7DTDecoder.h"
#include "json/JSONText.h"

using namespace halyard;

namespace {

std::string Write(IArchetypeCollection& doc, int form) {
  if (form == 0) return doc.SaveToString();
  TRef<IJSONText> json = TJSONText::Create();
  doc.SaveToJSON(json, form == 1 ? TArchetypeJSONFormat::json_archetype
                                 : TArchetypeJSONFormat::json_glif);
  return json->GetasText();
}

void Read(IArchetypeCollection& doc, int form, const std::string& text) {
  if (form == 0) {
    doc.LoadFromString(text, "");
    return;
  }
  doc.LoadFromJSON(TJSONText::CreateFromString(text),
                   form == 1 ? TArchetypeJSONFormat::json_archetype : TArchetypeJSONFormat::json_glif,
                   "");
}

// The look-ups over what was read answer without failing.
void Ask(IArchetypeCollection& doc) {
  for (int i = 0; i < doc.count() && i < 4; ++i) {
    TArchetype* archetype = doc.GetArchetype(i);
    TTermDefinitionManager& terms = archetype->Ontology().TerminologyDefinition();
    terms.NextATCode();
    TRef<IHL7CEList> list = MakeRef<TCEDecoder>();
    archetype->Ontology().CodeList(list, TCodeType::ctTermBinding);
    for (int c = 0; c < list->GetCount() && c < 4; ++c) {
      const std::string code = list->GetItem(c)->GetIdentifier();
      terms.ExpandTermBindingPathology(code, MakeRef<TCEDecoder>()->GetItem(0), "SNOMED-CT");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartArchetypeFuzzFramework();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  for (int form = 0; form < 3; ++form) {
    TRef<IArchetypeCollection> doc = TArchetypeCollection::Create();
    fuzz::Guarded([&] { Read(*doc, form, text); });
    const std::string first = Write(*doc, form);
    TRef<IArchetypeCollection> again = TArchetypeCollection::Create();
    try {
      Read(*again, form, first);
    } catch (const Exception& e) {
      std::fprintf(stderr, "form %d: %s\n%s\n", form, e.Message().c_str(), first.c_str());
      std::abort();  // what was written must read back
    }
    const std::string second = Write(*again, form);
    if (second != first) {
      std::fprintf(stderr, "form %d\n--- first\n%s\n--- second\n%s\n", form, first.c_str(),
                   second.c_str());
      std::abort();
    }
    fuzz::Guarded([&] { Ask(*again); });
  }
  return 0;
}
