// Fuzzed bytes read as a sequence of parser events for the ADL factory (names, leaves, statements,
// occurrences, matches, retrieves, sections) with arguments from a small table of texts. Refused
// events raise the model's exceptions; whatever was built is then written as ADL text (twice, the
// same text each time), shown through its display tree, looked up by path and in its ontology, and
// the factory is dropped with whatever the events left on its stacks.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "archetype/adl/ADLFactory.h"
#include "archetype/adl/ADLOntology.h"

using namespace halyard;
using namespace halyard::adl;

namespace {

// Replays the input as calls on a factory. TReader hands out bytes and table texts, Event turns
// them into calls, and the entry point repeats this until the bytes or the 400-event allowance run
// out. The archetype is then taken from the factory, which is destroyed before the archetype is
// used. Guarding events one by one keeps a refused event from ending the sequence. The table's
// length and order are part of how an input is decoded, so changing either gives saved inputs
// another meaning.
constexpr std::array<const char*, 12> kTexts = {
    "", "a", "at0000", "\"en\"", "items", "text", "term_definitions", "1.5", "25/12/2020 10:00",
    "x\\\"y", "caf\xC3\xA9", "/[at0000]/a[at0001]"};

// Past the end, byte() gives 0 instead of failing, so an event cut short gets zeros and the empty
// text for its missing arguments. A byte of 14 picks text 14 % 12 = 2, which is "at0000".
struct TReader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos = 0;
  bool more() const { return pos < size; }
  std::uint8_t byte() { return pos < size ? data[pos++] : 0; }
  std::string text() { return kTexts[byte() % kTexts.size()]; }
};

// Visits levels 0 to 8 and at most 16 children of a node, which bounds the recursion; a null item
// ends its branch.
void Walk(ITreeDisplay* item, int depth) {
  if (!item || depth > 8) return;
  item->DisplayText(-1);
  item->DisplayText(0);
  item->ExpandedTerm();
  item->ImageIndex();
  int count = item->Count();
  for (int i = 0; i < count && i < 16; ++i) Walk(item->GetTreeItems(i), depth + 1);
}

// Swallows Exception and its subclasses; anything else leaves the fuzz entry point and stops the
// run.
template <class Body>
void Guarded(Body&& body) {
  try {
    body();
  } catch (const Exception&) {
  }
}

// Two bytes open an event, the operation and an argument, and some cases read more: 9, 8, 2 calls
// New_cADLNodeName with "at0000" and type 8 % 7 = 1.
void Event(TADLFactory& f, TReader& in) {
  const std::uint8_t op = in.byte() % 23;
  const std::uint8_t arg = in.byte();
  switch (op) {
    case 0: f.New_dADLObject(); break;
    case 1: {
      std::string name = in.text();
      f.New_dADLNodeName(name, in.text(), static_cast<TdADLNodeType>(arg % 6));
      break;
    }
    case 2: f.New_dADLNodeNameIndexed(in.text(), static_cast<TdADLNodeType>(arg % 6)); break;
    case 3:
      f.SetYacc_ADLDataType(static_cast<TdADLDataType>(arg % 15));
      f.SetYacc_Data_String(in.text());
      break;
    case 4: f.New_dADLLeaf(); break;
    case 5: f.Retrieve_dADLStatement(); break;
    case 6: {
      auto section = f.Retrieve_dADLObject();
      IArchetype* archetype = f.CurrentArchetype();
      // The remainders exclude one another, so the section is moved only once; arg 7 gives 1 and
      // sets the ontology.
      if (arg % 3 == 0) archetype->SetDescription(std::move(section));
      if (arg % 3 == 1) archetype->SetOntology(std::move(section));
      if (arg % 3 == 2) archetype->SetLanguage(std::move(section));
      break;
    }
    case 7: f.New_cADLObject(); break;
    case 8: f.New_cADLParseObject(); break;
    case 9: f.New_cADLNodeName(in.text(), static_cast<TcADLNodeType>(arg % 7)); break;
    case 10: f.New_ReferenceList(); break;
    case 11: f.CurrentReferenceList()->Add(in.text()); break;
    case 12:
      f.SetcADLOccurencesExpected(static_cast<TcADLExpectedOccurences>(arg % 2));
      // The first number is 0 to 3, so a bounded 3 is never below it.
      f.New_cADLOccurrences(static_cast<TcADLOccurrenceType>(arg % 4), in.byte() % 4,
                            in.byte() % 2 ? kADLUnbounded : 3);
      break;
    case 13: f.New_cADLMatchType(static_cast<TcADLMatchType>(arg % 36), in.text()); break;
    case 14: f.Retrieve_cADLStatement(); break;
    case 15: {
      auto definition = f.Retrieve_cADLObject();
      f.CurrentArchetype()->SetDefinition(std::move(definition));
      break;
    }
    case 16:
      if (arg % 2) {
        f.Add_cADLNodeReferenceItem(in.text(), in.text());
      } else {
        f.New_cADLNodeReference(in.text(), in.text());
      }
      break;
    case 17:
      switch (arg % 4) {
        case 0: f.Yacc_Add_Integer_To_List(in.byte()); break;
        case 1: f.Yacc_Add_String_To_List(in.text()); break;
        case 2: f.Yacc_Add_Extended_To_List(in.byte() / 4.0); break;
        default: f.Yacc_Add_Ordinal_Choice(in.byte(), in.text(), in.text()); break;
      }
      break;
    case 18:
      if (arg % 4 == 0) f.ClearVariables();
      else f.SetADL_Version(arg % 4 == 1 ? "1.1" : arg % 4 == 2 ? "1.2" : "");
      break;
    case 19: f.NewArchetype(in.text()); break;
    case 20:
      f.SetYacc_Comparator(static_cast<TcADLComparator>(arg % 8));
      // The low end runs from -128 to 127 and the high end from 0 to 85, with nothing to keep them
      // in order, so reversed ranges occur too.
      f.SetYacc_Data_Extended_Low(in.byte() - 128.0);
      f.SetYacc_Data_Extended_High(in.byte() / 3.0);
      f.SetYacc_Data_Integer_low(in.byte());
      f.SetYacc_Data_Integer_High(in.byte());
      break;
    case 21: f.SetYacc_ListType(arg % 8); break;
    default: f.New_cADLInvariant(in.text()); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  TReader in{data, size};
  TRef<IArchetype> built;
  {
    TADLFactory factory;
    int events = 0;
    while (in.more() && events++ < 400) Guarded([&] { Event(factory, in); });
    Guarded([&] { built = factory.RetrieveBuiltArchetype(); });
  }
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  ADLUnquote(text);
  DatePatternToADL(text);
  DateTimePatternToADL(text);
  ExtractBracketed(text);
  if (!built) return 0;
  std::string first;
  std::string second;
  // Each write has its own guard: if both fail, both strings stay empty and match, while a failure
  // of just one shows up as a difference when the other gives text.
  Guarded([&] { first = built->asString(); });
  Guarded([&] { second = built->asString(); });
  if (first != second) std::abort();
  Guarded([&] { Walk(dynamic_cast<ITreeDisplay*>(built.get()), 0); });
  if (TcADL* definition = built->Definition()) {
    definition->NodeFromPath(text);
    definition->NodeFromPath("/[at0000]/a[at0001]");
  }
  Guarded([&] {
    TOntologyManager* manager = built->OntologyManager();
    manager->TermDisplayString("at0000", "en");
    manager->TermCode("at0000", "a");
    manager->UpdateHeaders();
    auto terms = MakeRef<TTermList>();
    terms->AddItem("en", "text", "", ttDefinition);
    terms->AddItem("a", "[a::b]", "", ttBinding);
    manager->AddTerms(*terms);
    // Not compared with the earlier text, because the terms just added may change it.
    built->asString();
  });
  return 0;
}
