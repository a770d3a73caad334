// Reading JSON text into a value tree: the reduce actions of the JSON grammar build the values
// directly on the grammar kit's LALR parser.
#include "json/JSONParser.h"

#include <memory>

#include "core/Streams.h"
#include "core/Utf8.h"
#include "json/JSONExceptions.h"
#include "json/JSONTextConvert.h"
#include "json/JSONValues.h"
#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSRegistry.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "parsers/SSYaccStackElement.h"
#include "util/ParseArena.h"

namespace halyard {

void RegisterJSONGrammar();  // generated from grammars/json.grammar

namespace {

constexpr const char* kLexResource = "JSONLEX";
constexpr const char* kYaccResource = "JSONYACC";
constexpr const char* kLexClass = "jsonLexClass";
constexpr const char* kYaccClass = "jsonYaccClass";
constexpr std::size_t kStreamBufferSize = 32768;
// Room for documents nested 2,000 levels deep in the costliest shape (a member after others:
// members "," string ":" "{" per level); deeper input fails with the kit's overflow message.
constexpr int kMaxStackDepth = 2000 * 5 + 100;
// Members or elements a container starts with room for.
constexpr std::size_t kFirstRoom = 4;

// Production numbers of grammars/json.grammar.
enum : int {
  prJsonValue = 1,
  prJsonError = 2,
  prMembersOpt = 3,
  prMembersOptEmpty = 4,
  prMembersMore = 5,
  prMembersOne = 6,
  prObject = 7,
  prPair = 8,
  prElementsOpt = 9,
  prElementsOptEmpty = 10,
  prElementsMore = 11,
  prElementsOne = 12,
  prArray = 13,
  prValueString = 14,
  prValueNumber = 15,
  prValueObject = 16,
  prValueArray = 17,
  prValueTrue = 18,
  prValueFalse = 19,
  prValueNull = 20,
};

// A stack element carrying the value built so far, and the name of a pair. The typed pointers
// keep the containers the grammar is filling, so that adding needs no interface query.
class TjsonStackElement : public SSYaccStackElement {
 public:
  void Clear() override {
    SSYaccStackElement::Clear();
    Value = nullptr;
    Name.clear();
    Object = nullptr;
    Array = nullptr;
  }
  bool Recyclable() const override { return true; }

  void SetObject(TRef<TJSONObject> object) {
    Object = object.get();
    Value = TRef<IJSONValue>(std::move(object));
  }
  void SetArray(TRef<TJSONArray> array) {
    Array = array.get();
    Value = TRef<IJSONValue>(std::move(array));
  }
  void TakeFrom(TjsonStackElement& other) {
    Value = std::move(other.Value);
    Object = other.Object;
    Array = other.Array;
  }

  TRef<IJSONValue> Value;
  std::string Name;
  TJSONObject* Object = nullptr;
  TJSONArray* Array = nullptr;
};

class jsonYaccClass : public SSYacc {
 public:
  explicit jsonYaccClass(SSYaccTable& table) : SSYacc(table) {
    OnError = [this](const SSLexLexeme& lexeme) { EventError(lexeme); };
  }

  TRef<SSYaccStackElement> StackElement() override { return MakeRef<TjsonStackElement>(); }

  TRef<SSYaccStackElement> Reduce(int production, int) override {
    TRef<SSYaccStackElement> made = RecycledElement();
    auto& result = static_cast<TjsonStackElement&>(*made);
    switch (production) {
      case prJsonValue:
        FRoot = el(0).Value;
        break;
      case prJsonError:
        break;
      case prMembersOpt:
      case prElementsOpt:
      case prValueObject:
      case prValueArray:
        result.TakeFrom(el(0));
        break;
      case prObject:
      case prArray:
        result.TakeFrom(el(1));
        break;
      case prMembersOptEmpty:
        result.SetObject(MakeRef<TJSONObject>());
        break;
      case prMembersMore:
        el(0).Object->Append(std::move(el(2).Name), std::move(el(2).Value));
        result.TakeFrom(el(0));
        break;
      case prMembersOne: {
        TRef<TJSONObject> object = MakeRef<TJSONObject>();
        object->Reserve(kFirstRoom);
        object->Append(std::move(el(0).Name), std::move(el(0).Value));
        result.SetObject(std::move(object));
        break;
      }
      case prPair:
        result.Name = StringValue(0);
        result.Value = std::move(el(2).Value);
        break;
      case prElementsOptEmpty:
        result.SetArray(MakeRef<TJSONArray>());
        break;
      case prElementsMore:
        el(0).Array->Append(std::move(el(2).Value));
        result.TakeFrom(el(0));
        break;
      case prElementsOne: {
        TRef<TJSONArray> array = MakeRef<TJSONArray>();
        array->Reserve(kFirstRoom);
        array->Append(std::move(el(0).Value));
        result.SetArray(std::move(array));
        break;
      }
      case prValueString:
        result.Value = TRef<IJSONValue>(MakeRef<TJSONString>(StringValue(0)));
        break;
      case prValueNumber:
        result.Value = TRef<IJSONValue>(MakeRef<TJSONNumber>(NumberText(0)));
        break;
      case prValueTrue:
        result.Value = TRef<IJSONValue>(MakeRef<TJSONBoolean>(true));
        break;
      case prValueFalse:
        result.Value = TRef<IJSONValue>(MakeRef<TJSONBoolean>(false));
        break;
      case prValueNull:
        result.Value = TRef<IJSONValue>(MakeRef<TJSONNull>());
        break;
      default:
        break;
    }
    return made;
  }

  // The first syntax error's lexeme; recovery then skips to the end of the input.
  void EventError(const SSLexLexeme& lexeme) {
    if (FErrorSeen) return;
    FErrorSeen = true;
    FErrLine = lexeme.Line();
    FErrOffset = lexeme.Offset();
    FToken = lexeme.GetValue();
  }

  int ErrLine() const { return FErrLine; }
  int ErrOffset() const { return FErrOffset; }
  const std::string& Token() const { return FToken; }
  const TRef<IJSONValue>& Root() const { return FRoot; }

 private:
  TjsonStackElement& el(int index) const {
    return static_cast<TjsonStackElement&>(*ElementFromProduction(index));
  }
  // The value of a string token: its text as UTF-8 (bytes that are not UTF-8 read as
  // Windows-1252), unescaped; valid UTF-8 is unescaped in place, without a decoded copy.
  std::string StringValue(int index) const {
    const SSLexLexeme& lexeme = *el(index).Lexeme();
    return Utf8IsValid(lexeme.Text()) ? JSONUnescape(lexeme.Text())
                                      : JSONUnescape(lexeme.GetValue());
  }
  // A number token's text: ASCII by the grammar.
  std::string_view NumberText(int index) const { return el(index).Lexeme()->Text(); }

  bool FErrorSeen = false;
  int FErrLine = 0;
  int FErrOffset = 0;
  std::string FToken;
  TRef<IJSONValue> FRoot;
};

TRef<IJSONValue> Parse(SSLexConsumer& consumer) {
  static const SSGrammarTables& tables = RegisteredGrammarTables(kLexResource, kYaccResource);
  std::unique_ptr<SSLex> lex = CreateLexClass(kLexClass, &consumer, *tables.LexTable);
  jsonYaccClass yacc(*tables.ParseTable);
  yacc.SetLex(lex.get());
  yacc.SetMaxStackDepth(kMaxStackDepth);
  // The reduce actions copy what they keep out of the lexemes.
  yacc.SetLexemeViews(true);
  // The values the reductions make are cut from one block set, freed with the last of them.
  TParseArena arena;
  try {
    yacc.Parse();
  } catch (const SSException& e) {
    throw EJSONError("JSON parse error[" + e.Message() + "] at line " +
                     std::to_string(yacc.ErrLine()) + " offset " +
                     std::to_string(yacc.ErrOffset()));
  }
  if (yacc.ErrorInd())
    throw EJSONError("JSON parse error: failed at line " + std::to_string(yacc.ErrLine()) +
                     " offset " + std::to_string(yacc.ErrOffset()));
  return yacc.Root();
}

}  // namespace

TRef<IJSONValue> ParseJSONText(std::string_view utf8) {
  SSLexBorrowedConsumer consumer(utf8, SSLexConsumer::Text);
  return Parse(consumer);
}

TRef<IJSONValue> ParseJSONStream(TStream& stream, std::int64_t bufferLimit) {
  SSLexStreamConsumer consumer(stream, kStreamBufferSize, kStreamBufferSize, SSLexConsumer::Text);
  consumer.SetMaxBufferSize(static_cast<std::size_t>(bufferLimit));
  return Parse(consumer);
}

TRef<IJSONValue> ParseJSONFile(const std::string& fileName, std::int64_t bufferLimit) {
  SSLexFileConsumer consumer(fileName, kStreamBufferSize, kStreamBufferSize, SSLexConsumer::Text);
  consumer.SetMaxBufferSize(static_cast<std::size_t>(bufferLimit));
  return Parse(consumer);
}

void RegisterJSONGrammars() {
  RegisterJSONGrammar();
  RegisterYaccClassOf<jsonYaccClass>(kYaccClass);
}

}  // namespace halyard
