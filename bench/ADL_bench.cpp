// ADL parsing: an ADL 1.2 archetype of about 1 MB made here (elements with quantities and coded
// texts, terms in two languages) read by ParseADL into a whole archetype, beside the ADL lexer
// alone over the same text, which is the part of the parse no parser can avoid. Figures are
// bytes of the text per second and the wall time of one pass.
#include <benchmark/benchmark.h>

#include <string>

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
