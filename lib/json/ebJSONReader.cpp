// The JSON and NDJSON event reader: the reader grammars' reductions mapped to events.
#include "json/ebJSONReader.h"

#include <array>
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
constexpr int kReaderStackDepth = 2000 * 5 + 100;

// What a production reports: an event, and whether it carries the text of its first symbol.
struct TProductionEvent {
  bool Reports = false;
  TJSON_ReduceOp Op = json_eol;
  bool HasText = false;
};

// The events of the JSON rules 1 to 23.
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
constexpr std::size_t kJSONProductions = std::size(kJSONEvents);
// The NDJSON grammar has its own first eight rules (the document, its lines, and the line's
// value reported as json_root_line), then the JSON rules 3 to 23 as 8 to 28.
constexpr std::size_t kNDJSONShift = 5;
constexpr std::size_t kNDJSONProductions = kJSONProductions + kNDJSONShift;
constexpr auto kNDJSONEvents = [] {
  std::array<TProductionEvent, kNDJSONProductions> events{};
  events[1] = {true, json_root_single, false};  // document: value
  events[7] = {true, json_root_line, false};    // line-value: value
  for (std::size_t production = 3; production < kJSONProductions; ++production)
    events[production + kNDJSONShift] = kJSONEvents[production];
  return events;
}();

struct TReaderGrammar {
  const char* LexResource;
  const char* YaccResource;
  const char* LexClass;
};
constexpr TReaderGrammar kJSONGrammar = {"JSON_READERLEX", "JSON_READERYACC", "json_readerLexClass"};
constexpr TReaderGrammar kNDJSONGrammar = {"NDJSON_READERLEX", "NDJSON_READERYACC",
                                           "ndjson_readerLexClass"};

// The stream's bytes, read through the one reused buffer while lexemes view it in place: the
// parser reads a token's text at the reduction right after the token (a name: after its ":"),
// and no other token's text is pending then, so a buffer set aside at a refill can go at every
// reduction. Blanks never hold a token the parser reads.
class TJSONReaderConsumer : public SSLexStreamConsumer {
 public:
  explicit TJSONReaderConsumer(TStream& stream)
      : SSLexStreamConsumer(stream, kJSONReaderBufferSize, kJSONReaderBufferSize, SSLexConsumer::Text) {
    SetKeepViews(true);
  }

 protected:
  bool MayHoldViews(std::string_view passed) const override {
    for (const char ch : passed)
      if (ch != ' ' && ch != '\t' && ch != '\n' && ch != '\f' && ch != '\r') return true;
    return false;
  }
};

// The parser of both grammars: maps productions to events and records the latest syntax error.
// It keeps no values, so it runs in the kit's token-text mode: no elements, the tokens' texts
// viewing the consumer's buffer.
class TJSONYacc : public SSYacc {
 public:
  TJSONYacc(SSYaccTable& table, bool ndjson, const TJSON_ReduceEvent& onReduce, SSLexConsumer& consumer)
      : SSYacc(table),
        FEvents(ndjson ? kNDJSONEvents.data() : kJSONEvents),
        FEventCount(ndjson ? kNDJSONProductions : kJSONProductions),
        FOnReduce(onReduce),
        FConsumer(consumer) {
    SetTokenTextMode(true);
    OnError = [this](const SSLexLexeme& lexeme) {
      FErrLine = lexeme.Line();
      FErrOffset = lexeme.Offset();
      FToken = lexeme.GetValue();
      // Recovery skips the rest of the input without reading a text: nothing need stay put.
      FConsumer.SetKeepViews(false);
    };
  }

  bool ReduceText(int production, int) override {
    if (static_cast<std::size_t>(production) < FEventCount && FOnReduce) Report(FEvents[production]);
    FConsumer.ReleaseViews();
    return true;
  }

  int ErrLine() const { return FErrLine; }
  int ErrOffset() const { return FErrOffset; }
  const std::string& Token() const { return FToken; }

 private:
  void Report(const TProductionEvent& event) {
    if (!event.Reports) return;
    if (!event.HasText) return FOnReduce(event.Op, {});
    FOnReduce(event.Op, TokenText(0));
  }

  const TProductionEvent* FEvents;
  std::size_t FEventCount;
  const TJSON_ReduceEvent& FOnReduce;
  SSLexConsumer& FConsumer;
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
  TJSONReaderConsumer consumer(stream);
  const TReaderGrammar& grammar = FUseNDJSON ? kNDJSONGrammar : kJSONGrammar;
  const SSGrammarTables& tables =
      RegisteredGrammarTables(grammar.LexResource, grammar.YaccResource);
  std::unique_ptr<SSLex> lex = CreateLexClass(grammar.LexClass, &consumer, *tables.LexTable);
  TJSONYacc yacc(*tables.ParseTable, FUseNDJSON, FOnReduce, consumer);
  yacc.SetLex(lex.get());
  yacc.SetMaxStackDepth(kReaderStackDepth);
  bool failed = false;
  try {
    failed = yacc.Parse();
  } catch (const SSException& e) {
    const std::string kitMessage =
        e.Kind() == TSSErrorKind::ssStackEmpty ? std::string(kStackUnderflowText) : e.Message();
    // Line 0: the parser met no error of its own before the kit's, whose message then tells the
    // place where it has one.
    throw EJSONReaderError("JSON parse error[" + kitMessage + "]" +
                           (yacc.ErrLine() == 0 ? std::string() : Position(yacc)));
  }
  if (failed) throw EJSONReaderError("JSON parse error" + Position(yacc));
}

void RegisterJSONReaderGrammars() {
  RegisterJSONReaderGrammar();
  RegisterNDJSONReaderGrammar();
}

}  // namespace halyard
