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

}  // namespace
}  // namespace halyard::adl
