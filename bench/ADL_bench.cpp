// ADL parsing: an ADL 1.2 archetype of about 1 MB made here (elements with quantities and coded
// texts, terms in two languages) read by ParseADL into a whole archetype, beside the ADL lexer
// alone over the same text, which is the part of the parse no parser can avoid; and the same
// archetype in the published ADL 1.4 form (header fields, language section, descriptions over
// several lines) read as every caller reads it, beside the same archetype converted once to the
// program's archetype XML and read back by the XML reader. Figures are bytes of the text per
// second and the wall time of one pass.
#include <benchmark/benchmark.h>

#include <string>

#include "archetype/ArchetypeCollection.h"
#include "archetype/OpenEHRConverter.h"
#include "archetype/RegisterArchetype.h"
#include "archetype/adl/ADLLexer.h"
#include "archetype/adl/ADLParse.h"

namespace halyard::adl {
namespace {

std::string Code(int n) {
  std::string digits = std::to_string(n);
  return "at" + std::string(digits.size() < 4 ? 4 - digits.size() : 0, '0') + digits;
}

// Elements in pairs: a quantity with a range, units and precision, and a coded text with three
// codes; each element's term in English and Russian.
std::string MakeArchetype(std::size_t bytes) {
  std::string definition;
  std::string english;
  std::string russian;
  int code = 1;
  std::size_t size = 0;
  while (size < bytes) {
    const std::string quantity = Code(code++);
    const std::string coded = Code(code++);
    const std::string a = Code(code++);
    const std::string b = Code(code++);
    const std::string c = Code(code++);
    definition +=
        "            ELEMENT[" + quantity + "] occurrences matches {0..1} matches {\n"
        "                value matches {\n"
        "                    DV_QUANTITY matches {\n"
        "                        magnitude matches {|0.0..1000.0|}\n"
        "                        units matches {\"mm[Hg]\", \"kPa\"}\n"
        "                        precision matches {0}\n"
        "                    }\n"
        "                }\n"
        "            }\n"
        "            ELEMENT[" + coded + "] occurrences matches {0..*} matches {\n"
        "                value matches {\n"
        "                    DV_CODED_TEXT matches {\n"
        "                        defining_code matches {[local::" + a + ", " + b + ", " + c + "]}\n"
        "                    }\n"
        "                }\n"
        "            }\n";
    for (const std::string& term : {quantity, coded, a, b, c}) {
      english += "                [\"" + term + "\"] = <\n"
                 "                    text = <\"Systolic pressure " + term + "\">\n"
                 "                    description = <\"The peak pressure in the arteries\">\n"
                 "                >\n";
      russian += "                [\"" + term + "\"] = <\n"
                 "                    text = <\"Систолическое давление " + term + "\">\n"
                 "                    description = <\"Пиковое давление в артериях\">\n"
                 "                >\n";
    }
    size = definition.size() + english.size() + russian.size();
  }
  return "archetype (adl_version = 1.2)\n"
         "    openEHR-EHR-OBSERVATION.bench.v1\n"
         "concept\n"
         "    [at0000]\n"
         "description\n"
         "    original_author = <\n"
         "        [\"name\"] = <\"Bench\">\n"
         "    >\n"
         "    lifecycle_state = <\"Draft\">\n"
         "definition\n"
         "    OBSERVATION[at0000] matches {\n"
         "        data matches {\n"
         "            ITEM_TREE[at0001] matches {\n"
         "        items cardinality matches {0..*; unordered} matches {\n" +
         definition +
         "        }\n"
         "            }\n"
         "        }\n"
         "    }\n"
         "ontology\n"
         "    term_definitions = <\n"
         "        [\"en\"] = <\n"
         "            items = <\n" +
         english +
         "            >\n"
         "        >\n"
         "        [\"ru\"] = <\n"
         "            items = <\n" +
         russian +
         "            >\n"
         "        >\n"
         "    >\n";
}

const std::string& Text() {
  static const std::string text = MakeArchetype(1024 * 1024);
  return text;
}

void ReplaceOnce(std::string& text, const std::string& from, const std::string& to) {
  text.replace(text.find(from), from.size(), to);
}

// The same archetype as a published ADL 1.4 file writes it.
const std::string& PublishedText() {
  static const std::string text = [] {
    std::string adl = Text();
    ReplaceOnce(adl, "archetype (adl_version = 1.2)",
                "archetype (adl_version=1.4; uid=0b5e2a7c-1d3f-4e6a-9b8c-7d6e5f4a3b2c; controlled)");
    ReplaceOnce(adl, "description\n",
                "language\n"
                "    original_language = <[ISO_639-1::en]>\n"
                "    translations = <\n"
                "        [\"ru\"] = <\n"
                "            language = <[ISO_639-1::ru]>\n"
                "            author = <\n"
                "                [\"name\"] = <\"Bench\">\n"
                "            >\n"
                "        >\n"
                "    >\n"
                "description\n"
                "    details = <\n"
                "        [\"en\"] = <\n"
                "            language = <[ISO_639-1::en]>\n"
                "            purpose = <\"To record blood pressure.\nA second line, with \\\"quotes\\\".\">\n"
                "        >\n"
                "    >\n");
    return adl;
  }();
  return text;
}

// The published archetype converted once to the program's archetype XML.
const std::string& PublishedXML() {
  static const std::string xml =
      NewOpenEHRToXML()->ConvertString(PublishedText(), "bench.xml")->SaveToString();
  return xml;
}

void Report(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(Text().size()) * state.iterations());
  state.counters["bytes"] = static_cast<double>(Text().size());
}

// The whole parse: lexer, grammar, factory, the archetype with its trees.
void BM_ADLParse(benchmark::State& state) {
  const std::string& text = Text();
  benchmark::DoNotOptimize(ParseADL(text, "1.2"));  // warms the allocator and the tables
  for (auto _ : state) {
    TRef<IArchetype> archetype = ParseADL(text, "1.2");
    benchmark::DoNotOptimize(archetype.get());
  }
  Report(state);
}
BENCHMARK(BM_ADLParse)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The published form, read as every caller reads it (the dialect detected).
void BM_ADL14Parse(benchmark::State& state) {
  const std::string& text = PublishedText();
  benchmark::DoNotOptimize(ParseADL(text, "Autodetect"));
  for (auto _ : state) {
    TRef<IArchetype> archetype = ParseADL(text, "Autodetect");
    benchmark::DoNotOptimize(archetype.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ADL14Parse)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reference: the same archetype read from the program's archetype XML by the XML reader, whose
// grammar tables the library's registration loads (as the program's start does).
void BM_ArchetypeXMLRead(benchmark::State& state) {
  RegisterArchetype();
  const std::string& xml = PublishedXML();
  for (auto _ : state) {
    TRef<IArchetypeCollection> collection = TArchetypeCollection::Create();
    collection->LoadFromString(xml, "bench.xml");
    benchmark::DoNotOptimize(collection.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(xml.size()) * state.iterations());
  state.counters["bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_ArchetypeXMLRead)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

// Reference: the ADL lexer alone over the same text, every token with its value.
void BM_ADLLexOnly(benchmark::State& state) {
  const std::string& text = Text();
  for (auto _ : state) {
    TADLLexer lexer(text);
    std::int64_t tokens = 0;
    while (const SSLexLexeme* lexeme = lexer.Next()) {
      benchmark::DoNotOptimize(lexeme->Token());
      ++tokens;
    }
    benchmark::DoNotOptimize(tokens);
  }
  Report(state);
}
BENCHMARK(BM_ADLLexOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The largest text the reader takes (16 MiB) made of one long construct: each list element,
// path step and entry must cost the same whatever came before it. The figure is the wall time of
// one read, which must stay in seconds (a reader that copies what it built so far at each step
// takes hours here).
enum TLongShape {
  lsStringList,     // units matches {"u0", "u1", ...}
  lsIntegerList,    // magnitude matches {0, 1, 2, ...}
  lsOccurrences,    // occurrences matches {0, 1, 2, ...}
  lsOrdinals,       // 0|[local::at0001], 1|[local::at0002], ...
  lsCodes,          // defining_code matches {[local::at0001, at0002, ...]}
  lsUseNodePath,    // use_node CLUSTER /items[at0001]/items[at0001]/...
  lsSlotPath,       // include archetype_id/value/value/... matches {/x/}
  lsDadlStrings,    // keywords = <"k0", "k1", ...>
  lsDadlIntegers,   // a name keyed by integers: item(0, 1, 2, ...) = <"x">
  lsReferenceList,  // a value of code brackets: <[a::b], [a::c], ...>
  lsStatements,     // one statement after another under one attribute
};

std::string LongShapeText(TLongShape shape, std::size_t bytes) {
  const std::size_t room = bytes - 4096;  // the rest of the archetype around the construct
  std::string body;
  body.reserve(room + 64);
  auto repeat = [&](auto&& piece) {
    for (int i = 0; body.size() < room; ++i) piece(i);
  };
  std::string definition = "    CLUSTER[at0000] matches {\n        items matches {\n";
  std::string description;
  switch (shape) {
    case lsStringList:
      repeat([&](int i) { body += (i ? ", \"u" : "\"u") + std::to_string(i) + "\""; });
      definition += "            ELEMENT[at0001] matches {\n                value matches {\n"
                    "                    DV_QUANTITY matches {units matches {" + body +
                    "}}\n                }\n            }\n";
      break;
    case lsIntegerList:
      repeat([&](int i) { body += (i ? ", " : "") + std::to_string(i); });
      definition += "            ELEMENT[at0001] matches {\n                value matches {\n"
                    "                    DV_COUNT matches {magnitude matches {" + body +
                    "}}\n                }\n            }\n";
      break;
    case lsOccurrences:
      repeat([&](int i) { body += (i ? ", " : "") + std::to_string(i); });
      definition += "            ELEMENT[at0001] occurrences matches {" + body + "} matches {*}\n";
      break;
    case lsOrdinals:
      repeat([&](int i) { body += (i ? ", " : "") + std::to_string(i) + "|[local::" + Code(1 + i % 9000) + "]"; });
      definition += "            ELEMENT[at0001] matches {\n                value matches {" +
                    body + "}\n            }\n";
      break;
    case lsCodes:
      repeat([&](int i) { body += (i ? ", " : "") + Code(1 + i % 9000); });
      definition += "            ELEMENT[at0001] matches {\n                value matches {\n"
                    "                    DV_CODED_TEXT matches {defining_code matches {[local::" +
                    body + "]}}\n                }\n            }\n";
      break;
    case lsUseNodePath:
      repeat([&](int) { body += "/items[at0001]"; });
      definition += "            CLUSTER[at0001] matches {*}\n            use_node CLUSTER " + body +
                    "/\n";
      break;
    case lsSlotPath:
      repeat([&](int) { body += "/value"; });
      definition += "            allow_archetype CLUSTER[at0001] matches {\n"
                    "                include\n                    archetype_id" + body +
                    " matches {/openEHR-EHR-CLUSTER\\.x\\.v1/}\n            }\n";
      break;
    case lsDadlStrings:
      repeat([&](int i) { body += (i ? ", \"k" : "\"k") + std::to_string(i) + "\""; });
      description = "    keywords = <" + body + ">\n";
      break;
    case lsDadlIntegers:
      repeat([&](int i) { body += (i ? ", " : "") + std::to_string(i); });
      description = "    item(" + body + ") = <\"x\">\n";
      break;
    case lsReferenceList:
      repeat([&](int i) { body += (i ? ", [local::" : "[local::") + Code(1 + i % 9000) + "]"; });
      description = "    bindings = <" + body + ">\n";
      break;
    case lsStatements:
      repeat([&](int) { body += "            ELEMENT[at0001] matches {*}\n"; });
      definition += body;
      break;
  }
  if (!description.empty()) definition += "            ELEMENT[at0001] matches {*}\n";
  definition += "        }\n    }\n";
  return "archetype (adl_version = 1.2)\n    openEHR-EHR-CLUSTER.long.v1\nconcept\n    [at0000]\n" +
         (description.empty() ? "" : "description\n" + description) + "definition\n" + definition +
         "ontology\n"
         "    term_definitions = <\n        [\"en\"] = <\n            items = <\n"
         "                [\"at0000\"] = <\n                    text = <\"Long\">\n"
         "                >\n            >\n        >\n    >\n";
}

void BM_ADLLongConstruct(benchmark::State& state) {
  const std::string text = LongShapeText(static_cast<TLongShape>(state.range(0)),
                                         static_cast<std::size_t>(state.range(1)));
  for (auto _ : state) {
    TRef<IArchetype> archetype = ParseADL(text, "1.2");
    benchmark::DoNotOptimize(archetype.get());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ADLLongConstruct)
    ->ArgsProduct({benchmark::CreateDenseRange(lsStringList, lsStatements, 1),
                   {1 << 20, 16 << 20}})
    ->ArgNames({"shape", "bytes"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

}  // namespace
}  // namespace halyard::adl
