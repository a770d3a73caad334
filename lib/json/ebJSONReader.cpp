// The JSON and NDJSON event reader: the reader grammars' reductions mapped to events.
#include "json/ebJSONReader.h"

#include <memory>
#include <string>

#include "core/Streams.h"
#include "json/JSONExceptions.h"
#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSRegistry.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "parsers/SSYaccStackElement.h"

namespace halyard {

void RegisterJSONReaderGrammar();    // generated from grammars/json_reader.grammar
void RegisterNDJSONReaderGrammar();  // generated from grammars/ndjson_reader.grammar

namespace {

constexpr const char* kStackUnderflowText = "parse stack underflow (not at EOF?)";
// The same bound on nesting as the value parser's (2,000 levels in the costliest shape).
constexpr int kMaxStackDepth = 2000 * 5 + 100;

// What a production reports: an event, and whether it carries the text of its first symbol.
struct TProductionEvent {
  bool Reports = false;
  TJSON_ReduceOp Op = json_eol;
  bool HasText = false;
};

// The events of the JSON rules 1 to 23; the NDJSON grammar has its own first seven rules and then
// the JSON rules 3 to 23 as 8 to 28.
constexpr TProductionEvent kJSONEvents[] = {
    {},                                // 0 start
    {true, json_root_single, false},   // 1 document: value
    {},                                // 2 document: error
    {}, {},                            // 3, 4 members-opt
    {true, obj_pair, false},           // 5 members: members "," pair
    {true, obj_pair, false},           // 6 members: pair
    {true, obj_end, false},            // 7 object
    {true, obj_begin, false},          // 8 object-begin
    {true, pair_end, false},           // 9 pair
    {true, pair_begin, true},          // 10 pair-name: string ":"
    {}, {},                            // 11, 12 elements-opt
    {true, array_element, false},      // 13 elements: elements "," value
    {true, array_element, false},      // 14 elements: value
    {true, array_end, false},          // 15 array
    {true, array_begin, false},        // 16 array-begin
    {true, item_string, true},         // 17 value: string
    {true, item_number, true},         // 18 value: number
    {true, item_object, false},        // 19 value: object
    {true, item_array, false},         // 20 value: array
    {true, item_boolean, true},        // 21 value: true
    {true, item_boolean, true},        // 22 value: false
    {true, item_null, false},          // 23 value: null
};
constexpr int kJSONProductions = static_cast<int>(std::size(kJSONEvents));
// NDJSON production n >= 8 is JSON production n - 5.
constexpr int kNDJSONShift = 5;
constexpr int kNDJSONRootSingle = 1;
constexpr int kNDJSONRootLine = 7;

struct TReaderGrammar {
  const char* LexResource;
  const char* YaccResource;
  const char* LexClass;
};
constexpr TReaderGrammar kJSONGrammar = {"JSON_READERLEX", "JSON_READERYACC", "json_readerLexClass"};
constexpr TReaderGrammar kNDJSONGrammar = {"NDJSON_READERLEX", "NDJSON_READERYACC",
                                           "ndjson_readerLexClass"};

// The parser of both grammars: maps productions to events and records the latest syntax error.
// Its elements are the kit's plain ones (nothing but the lexeme), which the kit reuses.
class TJSONYacc : public SSYacc {
 public:
  TJSONYacc(SSYaccTable& table, bool ndjson, const TJSON_ReduceEvent& onReduce)
      : SSYacc(table), FNDJSON(ndjson), FOnReduce(onReduce) {
    OnError = [this](const SSLexLexeme& lexeme) {
      FErrLine = lexeme.Line();
      FErrOffset = lexeme.Offset();
      FToken = lexeme.GetValue();
    };
  }

  TRef<SSYaccStackElement> Reduce(int production, int) override {
    if (FOnReduce) Report(production);
    return RecycledElement();
  }

  int ErrLine() const { return FErrLine; }
  int ErrOffset() const { return FErrOffset; }
  const std::string& Token() const { return FToken; }

 private:
  void Report(int production) {
    if (FNDJSON) {
      if (production == kNDJSONRootSingle) return FOnReduce(json_root_single, {});
      if (production == kNDJSONRootLine) return FOnReduce(json_root_line, {});
      production -= kNDJSONShift;
      if (production < 3) return;
    }
    if (production <= 0 || production >= kJSONProductions) return;
    const TProductionEvent& event = kJSONEvents[production];
    if (!event.Reports) return;
    if (!event.HasText) return FOnReduce(event.Op, {});
    const SSLexLexeme* lexeme = ElementFromProduction(0)->Lexeme();
    FOnReduce(event.Op, lexeme ? lexeme->Text() : std::string_view());
  }

  bool FNDJSON;
  const TJSON_ReduceEvent& FOnReduce;
  int FErrLine = 0;
  int FErrOffset = 0;
  std::string FToken;
};

std::string Position(const TJSONYacc& yacc) {
  return " at line " + std::to_string(yacc.ErrLine()) + " offset " +
         std::to_string(yacc.ErrOffset()) + " token " + yacc.Token();
}

}  // namespace

TJSONReader::TJSONReader(bool useNDJSON) : FUseNDJSON(useNDJSON) {}

void TJSONReader::LoadFromStream(TStream& stream) {
  SSLexStreamConsumer consumer(stream, kJSONReaderBufferSize, kJSONReaderBufferSize,
                               SSLexConsumer::Text);
  const TReaderGrammar& grammar = FUseNDJSON ? kNDJSONGrammar : kJSONGrammar;
  const SSGrammarTables& tables =
      RegisteredGrammarTables(grammar.LexResource, grammar.YaccResource);
  std::unique_ptr<SSLex> lex = CreateLexClass(grammar.LexClass, &consumer, *tables.LexTable);
  TJSONYacc yacc(*tables.ParseTable, FUseNDJSON, FOnReduce);
  yacc.SetLex(lex.get());
  yacc.SetMaxStackDepth(kMaxStackDepth);
  bool failed = false;
  try {
    failed = yacc.Parse();
  } catch (const SSException& e) {
    const std::string kitMessage =
        e.Kind() == TSSErrorKind::ssStackEmpty ? std::string(kStackUnderflowText) : e.Message();
    throw EJSONReaderError("JSON parse error[" + kitMessage + "]" + Position(yacc));
  }
  if (failed) throw EJSONReaderError("JSON parse error" + Position(yacc));
}

void RegisterJSONReaderGrammars() {
  RegisterJSONReaderGrammar();
  RegisterNDJSONReaderGrammar();
}

}  // namespace halyard
