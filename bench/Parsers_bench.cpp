// The grammar kit's speed: lexing 10 MB of JSON-like text with the JSON token set, parsing it
// with an empty Reduce, a date check as the edit controls make it, and building a grammar of 250
// productions. Each figure has a reference measured in the same run: a hand-written tokenizer
// over the same bytes, lexing alone, a scanf-based date reading, and building a small grammar.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "parsers/DateEditParser.h"
#include "parsers/RegisterParsers.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "parsers/builder/GrammarBuilder.h"

namespace halyard {
namespace {

constexpr const char* kJsonGrammar = R"(%name JsonBench
%lexer JBL
%parser JBY
1  LBRACE \{
2  RBRACE \}
3  LBRACKET \[
4  RBRACKET \]
5  COLON :
6  COMMA ,
7  STRING \"([^"\\\x00-\x1F]|\\["\\/bfnrt]|\\u[0-9a-fA-F]{4})*\"
8  NUMBER -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][-+]?[0-9]+)?
9  TRUE true
10 FALSE false
11 NULL null
12 WS [ \t\n\r]+ %ignore
%rules
value    : object | array | STRING | NUMBER | TRUE | FALSE | NULL ;
object   : LBRACE RBRACE | LBRACE members RBRACE ;
members  : member | members COMMA member ;
member   : STRING COLON value ;
array    : LBRACKET RBRACKET | LBRACKET elements RBRACKET ;
elements : value | elements COMMA value ;
)";

struct TJsonKit {
  grammar::TGrammarTables tables = grammar::BuildGrammar(kJsonGrammar, "json-bench.grammar");
  SSLexTable lex{tables.lex.View()};
  SSYaccTable yacc{tables.yacc.View()};
  std::string text;

  TJsonKit() {
    const std::string record =
        "  {\"id\": 1234567, \"name\": \"Citizen, Jane \\\"JC\\\"\", \"active\": true, \"scores\": [1.5, -2e3, 0, "
        "42], \"ward\": \"4 West\", \"note\": null, \"flags\": {\"a\": false, \"b\": []}},\n";
    text = "[\n";
    while (text.size() < 10 * 1024 * 1024) text += record;
    text += "  {}\n]\n";
    SSLexStringConsumer consumer(text);
    SSLex counter(&consumer, lex);
    while (counter.Next()) ++tokenCount;
  }
  std::int64_t tokenCount = 0;
};

TJsonKit& Kit() {
  static TJsonKit kit;
  return kit;
}

// Lexing: every token of the 10 MB text.
void BM_LexJson(benchmark::State& state) {
  TJsonKit& kit = Kit();
  std::int64_t tokens = 0;
  for (auto _ : state) {
    SSLexStringConsumer consumer(kit.text);
    SSLex lex(&consumer, kit.lex);
    while (const SSLexLexeme* lexeme = lex.Next()) benchmark::DoNotOptimize(lexeme->Token()), ++tokens;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(kit.text.size()) * state.iterations());
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LexJson)->Unit(benchmark::kMillisecond);

// Lexing the same bytes in place (a borrowed consumer): the lexer's own figure, without the copy
// of 10 MB per pass that the case above makes. That copy's first touch of fresh pages costs
// about a quarter of the pass when the allocator hands it new pages each time, which it does or
// not depending on what the process freed before.
void BM_LexJsonInPlace(benchmark::State& state) {
  TJsonKit& kit = Kit();
  std::int64_t tokens = 0;
  for (auto _ : state) {
    SSLexBorrowedConsumer consumer(kit.text);
    SSLex lex(&consumer, kit.lex);
    while (const SSLexLexeme* lexeme = lex.Next()) benchmark::DoNotOptimize(lexeme->Token()), ++tokens;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(kit.text.size()) * state.iterations());
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LexJsonInPlace)->Unit(benchmark::kMillisecond);

// Reference: a hand-written switch tokenizer over the same bytes (no tables, no line counting).
void BM_ReferenceHandTokenizer(benchmark::State& state) {
  TJsonKit& kit = Kit();
  std::int64_t tokens = 0;
  for (auto _ : state) {
    const std::string copy = kit.text;  // the lexer's consumer copies its input too
    const char* p = copy.data();
    const char* end = p + copy.size();
    while (p < end) {
      char c = *p;
      if (c == ' ' || c == '\n' || c == '\t' || c == '\r') {
        ++p;
        continue;
      }
      ++tokens;
      if (c == '"') {
        ++p;
        while (p < end && *p != '"') p += (*p == '\\') ? 2 : 1;
        ++p;
      } else if (c == '-' || (c >= '0' && c <= '9')) {
        ++p;
        while (p < end && ((*p >= '0' && *p <= '9') || *p == '.' || *p == 'e' || *p == 'E' || *p == '-' || *p == '+'))
          ++p;
      } else if (c >= 'a' && c <= 'z') {
        while (p < end && *p >= 'a' && *p <= 'z') ++p;
      } else {
        ++p;
      }
    }
    benchmark::DoNotOptimize(tokens);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(kit.text.size()) * state.iterations());
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReferenceHandTokenizer)->Unit(benchmark::kMillisecond);

class TEmptyReduceYacc : public SSYacc {
 public:
  using SSYacc::SSYacc;
  TRef<SSYaccStackElement> Reduce(int, int) override { return RecycledElement(); }
  bool ReduceText(int, int) override { return true; }
};

// Parsing with an empty Reduce: tokens per second through lexer and parser together. With
// `views`, the shifted lexemes view the input instead of copying it, as parsers that build their
// own values (JSON, light XML) run; with `tokenText`, in the parser's token-text mode.
void ParseJsonEmptyReduce(benchmark::State& state, bool views, bool tokenText = false) {
  TJsonKit& kit = Kit();
  std::int64_t tokens = 0;
  for (auto _ : state) {
    SSLexStringConsumer consumer(kit.text);
    SSLex lex(&consumer, kit.lex);
    TEmptyReduceYacc yacc(&lex, kit.yacc);
    yacc.SetLexemeViews(views);
    yacc.SetTokenTextMode(tokenText);
    if (yacc.Parse()) state.SkipWithError("parse failed");
    tokens += kit.tokenCount;
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(kit.text.size()) * state.iterations());
  state.counters["tokens/s"] = benchmark::Counter(static_cast<double>(tokens), benchmark::Counter::kIsRate);
}

void BM_ParseJsonEmptyReduce(benchmark::State& state) { ParseJsonEmptyReduce(state, false); }
BENCHMARK(BM_ParseJsonEmptyReduce)->Unit(benchmark::kMillisecond);

void BM_ParseJsonEmptyReduceLexemeViews(benchmark::State& state) { ParseJsonEmptyReduce(state, true); }
BENCHMARK(BM_ParseJsonEmptyReduceLexemeViews)->Unit(benchmark::kMillisecond);

// The same parse in the parser's token-text mode: no elements, the tokens' texts viewed in place.
void BM_ParseJsonEmptyReduceTokenText(benchmark::State& state) { ParseJsonEmptyReduce(state, true, true); }
BENCHMARK(BM_ParseJsonEmptyReduceTokenText)->Unit(benchmark::kMillisecond);

// One date check as an edit control makes it: a new parser, one conversion.
void BM_DateEditCheck(benchmark::State& state) {
  RegisterParsers();
  for (auto _ : state) {
    std::string ts, error;
    TRef<IDateEditParser> parser = CreateDateEditParser();
    benchmark::DoNotOptimize(parser->DateStringToHL7TS("13/06/2021 9:05", ts, error));
  }
}
BENCHMARK(BM_DateEditCheck)->Unit(benchmark::kMicrosecond);

// Reference: the same date read with sscanf.
void BM_ReferenceScanfDate(benchmark::State& state) {
  for (auto _ : state) {
    int day = 0, month = 0, year = 0, hour = 0, minute = 0;
    char out[16];
    int read = std::sscanf("13/06/2021 9:05", "%d/%d/%d %d:%d", &day, &month, &year, &hour, &minute);
    std::snprintf(out, sizeof out, "%04d%02d%02d%02d%02d", year, month, day, hour, minute);
    benchmark::DoNotOptimize(read);
    benchmark::DoNotOptimize(out);
  }
}
BENCHMARK(BM_ReferenceScanfDate)->Unit(benchmark::kMicrosecond);

// Fifty levels of binary and prefix operators, five productions each.
std::string BigGrammarText() {
  std::string text = "%name Big\n%lexer BL\n%parser BY\n1 N [0-9]+\n2 LP \\(\n3 RP \\)\n";
  for (int level = 0; level < 50; ++level) {
    std::string n = std::to_string(level);
    text += std::to_string(100 + 2 * level) + " A" + n + " \"a" + n + "\"\n" + std::to_string(101 + 2 * level) +
            " B" + n + " \"b" + n + "\"\n";
  }
  text += "%rules\n";
  for (int level = 0; level < 50; ++level) {
    std::string n = std::to_string(level), self = "e" + n, next = "e" + std::to_string(level + 1);
    text += self + " : " + self + " A" + n + " " + next + " | " + self + " B" + n + " " + next + " | " + next +
            " | A" + n + " " + next + " | B" + n + " " + next + " ;\n";
  }
  return text + "e50 : N | LP e0 RP ;\n";
}

void BM_BuildGrammar250Productions(benchmark::State& state) {
  const std::string text = BigGrammarText();
  for (auto _ : state) benchmark::DoNotOptimize(grammar::BuildGrammar(text, "big.grammar"));
}
BENCHMARK(BM_BuildGrammar250Productions)->Unit(benchmark::kMillisecond);

// Reference: the 24-production JSON grammar.
void BM_ReferenceBuildJsonGrammar(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(grammar::BuildGrammar(kJsonGrammar, "json-bench.grammar"));
}
BENCHMARK(BM_ReferenceBuildJsonGrammar)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace halyard
