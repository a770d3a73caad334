// Reading JSON text into a value tree: the reduce actions of the JSON grammar build the values
// directly on the grammar kit's LALR parser.
#include "json/JSONParser.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "core/Streams.h"
#include "core/Utf8.h"
#include "json/JSONExceptions.h"
#include "json/JSONFastParser.h"
#include "json/JSONTextConvert.h"
#include "json/JSONValues.h"
#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSRegistry.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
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
// Members or elements a container starts with room for, when no container of its kind has
// closed at its depth yet; otherwise it starts with room for as many as that one held (documents
// repeat their shapes), up to kMostRoom.
constexpr std::size_t kFirstRoom = 4;
constexpr std::size_t kMostRoom = 256;
// Depths at which the last container's size is remembered; deeper ones share the last slot.
constexpr std::size_t kRoomDepths = 16;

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

enum class TStringBody { Ascii, Multibyte, Escaped };

// Whether a string body holds a backslash or a quote (Escaped), else any byte from 128 up.
// Eight bytes at a time: a byte equal to `c` shows as a zero byte of the word xor c repeated.
// The last eight bytes, or a shorter body whole, are read as one word from loads that may
// overlap: a byte read twice does not change the answer.
TStringBody ScanStringBody(std::string_view body) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
  auto hasZeroByte = [](std::uint64_t word) { return (word - kOnes) & ~word & kHigh; };
  auto escaped = [&](std::uint64_t word) {
    return (hasZeroByte(word ^ (kOnes * '\\')) | hasZeroByte(word ^ (kOnes * '"'))) != 0;
  };
  const char* p = body.data();
  const std::size_t size = body.size();
  std::uint64_t high = 0;
  std::uint64_t last = 0;  // zero bytes fill what a short body leaves: neither escape nor high
  if (size >= 8) {
    for (const char* const end = p + size - 8; p < end; p += 8) {
      std::uint64_t word;
      std::memcpy(&word, p, sizeof word);
      if (escaped(word)) return TStringBody::Escaped;
      high |= word;
    }
    std::memcpy(&last, body.data() + size - 8, sizeof last);
  } else if (size >= 4) {
    std::uint32_t first4;
    std::uint32_t last4;
    std::memcpy(&first4, p, sizeof first4);
    std::memcpy(&last4, p + size - 4, sizeof last4);
    last = first4 | std::uint64_t(last4) << 32;
  } else if (size > 0) {
    last = std::uint64_t(static_cast<unsigned char>(p[0])) |
           std::uint64_t(static_cast<unsigned char>(p[size / 2])) << 8 |
           std::uint64_t(static_cast<unsigned char>(p[size - 1])) << 16;
  }
  if (escaped(last)) return TStringBody::Escaped;
  high |= last;
  return (high & kHigh) != 0 ? TStringBody::Multibyte : TStringBody::Ascii;
}

// The reduce actions keep what they have built beside the kit's parse stack of plain elements:
// the value just read, the name of the pair just read, and the containers still open. A
// container is made when its first member or element has been read and takes each one as it is
// read, so it lies in memory before the rest of its content, where a writer walking the tree
// looks next. The kit's elements carry nothing of the parser's, so the kit clears and reuses
// them without a call back, and no value moves from element to element as productions reduce.
class jsonYaccClass : public SSYacc {
 public:
  explicit jsonYaccClass(SSYaccTable& table) : SSYacc(table) {
    OnError = [this](const SSLexLexeme& lexeme) { EventError(lexeme); };
  }

  bool ReduceText(int production, int) override {
    // The productions that pass their value on unchanged, answered before the switch sets up
    // the frame its other cases need.
    constexpr std::uint32_t kPassOn = 1u << prValueObject | 1u << prValueArray |
                                      1u << prMembersOpt | 1u << prElementsOpt | 1u << prJsonError;
    if (static_cast<unsigned>(production) < 32 && (kPassOn >> production & 1u) != 0) return true;
    switch (production) {
      case prJsonValue:
        FRoot = std::move(FValue);
        break;
      case prMembersOptEmpty:
        OpenObject(0);
        break;
      case prMembersOne:
        OpenObject(Room(FObjectRoom));
        [[fallthrough]];
      case prMembersMore:
        FOpen.back().Object->Append(FName.View(), std::move(FValue));
        break;
      case prElementsOptEmpty:
        OpenArray(0);
        break;
      case prElementsOne:
        OpenArray(Room(FArrayRoom));
        [[fallthrough]];
      case prElementsMore:
        FOpen.back().Array->Append(std::move(FValue));
        break;
      case prObject:
        if (const TJSONObject* object = FOpen.back().Object)
          FObjectRoom[RoomDepth()] = static_cast<std::uint32_t>(object->Count());
        FValue = std::move(FOpen.back().Value);
        FOpen.pop_back();
        break;
      case prArray:
        if (const TJSONArray* array = FOpen.back().Array)
          FArrayRoom[RoomDepth()] = static_cast<std::uint32_t>(array->Count());
        FValue = std::move(FOpen.back().Value);
        FOpen.pop_back();
        break;
      case prPair:
        if (const std::optional<std::string_view> body = PlainBody(0)) {
          FName.Set(*body);
        } else {
          FName.Set(StringValue(0));
        }
        break;
      case prValueString:
        if (const std::optional<std::string_view> body = PlainBody(0)) {
          FValue = MakeRef<TJSONString>(*body);
        } else {
          FValue = MakeRef<TJSONString>(StringValue(0));
        }
        break;
      case prValueNumber:
        try {
          FValue = MakeRef<TJSONNumber>(NumberText(0));
        } catch (const EConvertError& e) {
          throw EConvertError(e.Message() + NumberPosition(NumberText(0)));
        }
        break;
      case prValueTrue:
        FValue = MakeRef<TJSONBoolean>(true);
        break;
      case prValueFalse:
        FValue = MakeRef<TJSONBoolean>(false);
        break;
      case prValueNull:
        FValue = MakeRef<TJSONNull>();
        break;
      default:  // answered above
        break;
    }
    return true;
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
  // Most strings hold no escape and are valid UTF-8: their value is the body between the quotes
  // as it stands, which this gives; nothing for the others.
  std::optional<std::string_view> PlainBody(int index) const {
    const std::string_view text = TokenText(index);
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') return std::nullopt;
    const std::string_view body = text.substr(1, text.size() - 2);
    const TStringBody kind = ScanStringBody(body);
    if (kind == TStringBody::Ascii || (kind == TStringBody::Multibyte && Utf8IsValid(body)))
      return body;
    return std::nullopt;
  }
  // The value of a string token that PlainBody does not give: its text as UTF-8 (bytes that are
  // not UTF-8 read as Windows-1252), unescaped; valid UTF-8 is unescaped in place, without a
  // decoded copy.
  std::string StringValue(int index) const {
    const std::string_view text = TokenText(index);
    return Utf8IsValid(text) ? JSONUnescape(text) : JSONUnescape(SSLexLexeme::ValueOf(text));
  }
  // A number token's text: ASCII by the grammar.
  std::string_view NumberText(int index) const { return TokenText(index); }
  // " at line L offset O" of a number being reduced, told as the parser's other errors are. The
  // lookahead is the token after the number: the number stands the bytes between them earlier
  // when both are views of the lexer's buffer, else the lookahead's place is the nearest known.
  std::string NumberPosition(std::string_view number) const {
    const SSLexLexeme& next = Lookahead();
    int line = next.Line();
    int offset = next.Offset();
    const std::string_view after = next.Text();
    if (FConsumer && FConsumer->Stable() && !number.empty()) {
      const char* begin = reinterpret_cast<const char*>(FConsumer->Data());
      const char* end = begin + FConsumer->Filled();
      // At the end of the input the lookahead stands at the end of the bytes.
      const char* gapEnd = after.empty() ? end : after.data();
      if (number.data() >= begin && gapEnd <= end && number.data() < gapEnd) {
        const char* numberEnd = number.data() + number.size();
        const long lineBreaks = std::count(numberEnd, gapEnd, '\n');
        line -= static_cast<int>(lineBreaks);
        if (lineBreaks == 0) {
          offset -= static_cast<int>(gapEnd - number.data());
        } else {
          const char* lineStart = number.data();
          while (lineStart > begin && lineStart[-1] != '\n') --lineStart;
          offset = static_cast<int>(number.data() - lineStart) + 1;
        }
      }
    }
    return " at line " + std::to_string(line) + " offset " + std::to_string(offset);
  }

 public:
  void SetConsumer(const SSLexConsumer* consumer) { FConsumer = consumer; }

 private:
  const SSLexConsumer* FConsumer = nullptr;

  // The slot of the innermost open container's depth.
  std::size_t RoomDepth() const { return std::min(FOpen.size(), kRoomDepths) - 1; }
  // The room of a container about to open one level below the open ones.
  std::size_t Room(const std::uint32_t (&rooms)[kRoomDepths]) const {
    const std::size_t last = rooms[std::min(FOpen.size(), kRoomDepths - 1)];
    return last == 0 ? kFirstRoom : std::min<std::size_t>(last, kMostRoom);
  }

  void OpenObject(std::size_t room) {
    TRef<TJSONObject> object = MakeRef<TJSONObject>();
    object->Reserve(room);
    TJSONObject* const raw = object.get();
    FOpen.push_back(TOpen{TRef<IJSONValue>(std::move(object)), raw, nullptr});
  }

  void OpenArray(std::size_t room) {
    TRef<TJSONArray> array = MakeRef<TJSONArray>();
    array->Reserve(room);
    TJSONArray* const raw = array.get();
    FOpen.push_back(TOpen{TRef<IJSONValue>(std::move(array)), nullptr, raw});
  }

  // An open container, and the same as the class it is, for adding without an interface query.
  struct TOpen {
    TRef<IJSONValue> Value;
    TJSONObject* Object;
    TJSONArray* Array;
  };

  // The bytes of the pair name read last, kept from one reduction to the next in a buffer that
  // only grows: the member's own string is then the one copy made of them.
  class TNameBuffer {
   public:
    void Set(std::string_view name) {
      if (name.size() > FCapacity) {
        FCapacity = std::max(name.size(), 2 * FCapacity);
        FBytes = std::make_unique<char[]>(FCapacity);
      }
      if (!name.empty()) std::memcpy(FBytes.get(), name.data(), name.size());
      FSize = name.size();
    }
    std::string_view View() const { return {FBytes.get(), FSize}; }

   private:
    std::unique_ptr<char[]> FBytes = std::make_unique<char[]>(kFirstCapacity);
    std::size_t FCapacity = kFirstCapacity;
    std::size_t FSize = 0;
    static constexpr std::size_t kFirstCapacity = 64;
  };

  // The value and the pair name read last, not yet in their container; the open containers,
  // innermost last.
  TRef<IJSONValue> FValue;
  TNameBuffer FName;
  std::vector<TOpen> FOpen;
  // The size of the object and of the array closed last at each depth.
  std::uint32_t FObjectRoom[kRoomDepths] = {};
  std::uint32_t FArrayRoom[kRoomDepths] = {};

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
  yacc.SetConsumer(&consumer);
  yacc.SetLex(lex.get());
  yacc.SetMaxStackDepth(kMaxStackDepth);
  // The reduce actions copy what they keep out of the lexemes.
  yacc.SetTokenTextMode(true);
  // The values the reductions make are cut from one block set, freed with the last of them.
  TParseArena arena;
  try {
    yacc.Parse();
  } catch (const SSException& e) {
    // Line 0: the parser met no error of its own before the kit's, whose message then tells the
    // place where it has one.
    const std::string place = yacc.ErrLine() == 0 ? std::string()
                                                  : " at line " + std::to_string(yacc.ErrLine()) +
                                                        " offset " +
                                                        std::to_string(yacc.ErrOffset());
    throw EJSONError("JSON parse error[" + e.Message() + "]" + place);
  }
  if (yacc.ErrorInd())
    throw EJSONError("JSON parse error: failed at line " + std::to_string(yacc.ErrLine()) +
                     " offset " + std::to_string(yacc.ErrOffset()));
  return yacc.Root();
}

}  // namespace

TRef<IJSONValue> ParseJSONText(std::string_view utf8) {
  if (TRef<IJSONValue> root = ParseJSONTextFast(utf8)) return root;
  return ParseJSONTextByGrammar(utf8);
}

TRef<IJSONValue> ParseJSONTextByGrammar(std::string_view utf8) {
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
