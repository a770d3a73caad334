/*
 * Turns DFM form text into a tree of objects, properties and typed values. The parser fetches the
 * text from a file or from a process-wide table of registered descriptions, looks at its first
 * bytes and passes it to an engine. The engine pulls tokens from a tokenizer and descends
 * recursively: an object holds properties and then child objects, and values can nest in lists and
 * collections. Syntax errors are thrown where they are found and caught in the engine's Execute,
 * which logs them and returns false. An engine keeps the running parse in its fields, so one
 * instance must not run two parses at once.
 */
#include "config/DFMParser.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

#include "config/ConfigExceptions.h"

#include "core/StrCase.h"

namespace halyard {

// The names are looked up by the enum's numeric value, so the table must keep the enum's order and
// a new value type needs an entry at the matching position.
std::string DFMValueTypeName(TDFMObjectPropertyValueType valueType) {
  static const char* const kDFMValueTypeNames[] = {"string", "integer", "extended", "boolean",
                                                   "list",   "binary",  "collection", "set"};
  return kDFMValueTypeNames[static_cast<int>(valueType)];
}

namespace {

using VT = TDFMObjectPropertyValueType;

[[noreturn]] void RaiseDFMListIndex(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

template <class I, class Item>
class TDFMListOf : public TebInterfacedObject, public virtual I {
 public:
  int Count() override { return static_cast<int>(FItems.size()); }
  void Clear() override { FItems.clear(); }
  void Delete(int index) override {
    CheckIndex(index);
    FItems.erase(FItems.begin() + index);
  }
  TRef<Item> GetItem(int index) override {
    CheckIndex(index);
    return FItems[static_cast<std::size_t>(index)];
  }
  // Returns the index of the new element, so the first Add gives 0.
  int Add(TRef<Item> item) override {
    FItems.push_back(std::move(item));
    return Count() - 1;
  }

 protected:
  void CheckIndex(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= FItems.size()) RaiseDFMListIndex(index);
  }
  std::vector<TRef<Item>> FItems;
};

// Base of the typed values. It refuses every accessor, and a subclass overrides just those for its
// own type. Asking for another type therefore throws instead of converting, so check ValueType or
// IsValueType first.
class TDFMObjectPropertyValue : public TebInterfacedObject,
                                public virtual IDFMObjectPropertyValue {
 public:
  explicit TDFMObjectPropertyValue(VT valueType) : FValueType(valueType) {}
  VT ValueType() override { return FValueType; }
  std::string AsString() override { Refuse("read", VT::vtString); }
  void SetAsString(const std::string&) override { Refuse("write", VT::vtString); }
  std::int32_t AsInteger() override { Refuse("read", VT::vtInteger); }
  void SetAsInteger(std::int32_t) override { Refuse("write", VT::vtInteger); }
  double AsExtended() override { Refuse("read", VT::vtExtended); }
  void SetAsExtended(double) override { Refuse("write", VT::vtExtended); }
  bool AsBoolean() override { Refuse("read", VT::vtBoolean); }
  void SetAsBoolean(bool) override { Refuse("write", VT::vtBoolean); }
  TRef<IDFMObjectPropertyValueListObject> AsList() override { Refuse("read", VT::vtList); }
  std::string& AsBinary() override { Refuse("read", VT::vtBinary); }
  TRef<IDFMObjectPropertyList> AsCollection() override { Refuse("read", VT::vtCollection); }
  std::vector<std::string>& AsSet() override { Refuse("read", VT::vtSet); }
  bool IsValueType(VT valueType) override { return valueType == FValueType; }

 private:
  // Does not return, which is why the accessors above need no return value. Reading an integer
  // from a string value gives: Value type read error: value type is "string", not "integer".
  [[noreturn]] void Refuse(const char* access, VT asked) {
    throw EDFMObjectPropertyValue(std::string("Value type ") + access +
                                  " error: value type is \"" + DFMValueTypeName(FValueType) +
                                  "\", not \"" + DFMValueTypeName(asked) + "\".");
  }
  VT FValueType;
};

class TDFMObjectPropertyValueString : public TDFMObjectPropertyValue {
 public:
  TDFMObjectPropertyValueString() : TDFMObjectPropertyValue(VT::vtString) {}
  std::string AsString() override { return FValue; }
  void SetAsString(const std::string& value) override { FValue = value; }

 private:
  std::string FValue;
};

class TDFMObjectPropertyValueInteger : public TDFMObjectPropertyValue {
 public:
  TDFMObjectPropertyValueInteger() : TDFMObjectPropertyValue(VT::vtInteger) {}
  std::int32_t AsInteger() override { return FValue; }
  void SetAsInteger(std::int32_t value) override { FValue = value; }

 private:
  std::int32_t FValue = 0;
};

class TDFMObjectPropertyValueExtended : public TDFMObjectPropertyValue {
 public:
  TDFMObjectPropertyValueExtended() : TDFMObjectPropertyValue(VT::vtExtended) {}
  double AsExtended() override { return FValue; }
  void SetAsExtended(double value) override { FValue = value; }

 private:
  double FValue = 0;
};

class TDFMObjectPropertyValueBoolean : public TDFMObjectPropertyValue {
 public:
  TDFMObjectPropertyValueBoolean() : TDFMObjectPropertyValue(VT::vtBoolean) {}
  bool AsBoolean() override { return FValue; }
  void SetAsBoolean(bool value) override { FValue = value; }

 private:
  bool FValue = false;
};

class TDFMObjectPropertyValueListObject
    : public TDFMListOf<IDFMObjectPropertyValueListObject, IDFMObjectPropertyValue> {
 public:
  // The value is in the list before it is filled; the caller sets its content through the returned
  // reference to the same object.
  TRef<IDFMObjectPropertyValue> New(VT valueType) override {
    TRef<IDFMObjectPropertyValue> value = NewDFMObjectPropertyValue(valueType);
    Add(value);
    return value;
  }
  bool SameValueType() override {
    VT ignored;
    return SameValueType(ignored);
  }
  // Compares each element with the first. An empty list gives false, and valueType is written only
  // when the result is true. For (1 2) that is true with vtInteger; for (1 'a') it is false and
  // valueType is left alone.
  bool SameValueType(VT& valueType) override {
    if (FItems.empty()) return false;
    for (auto& item : FItems) {
      if (item->ValueType() != FItems.front()->ValueType()) return false;
    }
    valueType = FItems.front()->ValueType();
    return true;
  }
};

// The list object is created together with the value, so AsList is not null and "()" in the text
// gives an empty list.
class TDFMObjectPropertyValueList : public TDFMObjectPropertyValue {
 public:
  TDFMObjectPropertyValueList()
      : TDFMObjectPropertyValue(VT::vtList), FValue(MakeRef<TDFMObjectPropertyValueListObject>()) {}
  TRef<IDFMObjectPropertyValueListObject> AsList() override { return FValue; }

 private:
  TRef<IDFMObjectPropertyValueListObject> FValue;
};

class TDFMObjectPropertyValueBinary : public TDFMObjectPropertyValue {
 public:
  TDFMObjectPropertyValueBinary() : TDFMObjectPropertyValue(VT::vtBinary) {}
  // There is no setter: ParseBracketedValue assigns through this reference, which is valid only
  // while the value object lives.
  std::string& AsBinary() override { return FValue; }

 private:
  std::string FValue;
};

// Holds one property list. The parser appends the properties of each item to it in turn, so <item
// A = 1 end item A = 2 end> gives two properties named A.
class TDFMObjectPropertyValueCollection : public TDFMObjectPropertyValue {
 public:
  TDFMObjectPropertyValueCollection()
      : TDFMObjectPropertyValue(VT::vtCollection), FValue(NewDFMObjectPropertyList()) {}
  TRef<IDFMObjectPropertyList> AsCollection() override { return FValue; }

 private:
  TRef<IDFMObjectPropertyList> FValue;
};

class TDFMObjectPropertyValueSet : public TDFMObjectPropertyValue {
 public:
  TDFMObjectPropertyValueSet() : TDFMObjectPropertyValue(VT::vtSet) {}
  // ParseSetElements appends straight into this vector.
  std::vector<std::string>& AsSet() override { return FValue; }

 private:
  std::vector<std::string> FValue;
};

class TDFMObjectProperty : public TebInterfacedObject, public virtual IDFMObjectProperty {
 public:
  TDFMObjectProperty(std::string name, TRef<IDFMObjectPropertyValue> value)
      : FName(std::move(name)), FValue(std::move(value)) {}
  std::string Name() override { return FName; }
  TRef<IDFMObjectPropertyValue> Value() override { return FValue; }

 private:
  std::string FName;
  TRef<IDFMObjectPropertyValue> FValue;
};

// Names are not checked for duplicates: a name that occurs twice in the text gives two entries.
class TDFMObjectPropertyList : public TDFMListOf<IDFMObjectPropertyList, IDFMObjectProperty> {
 public:
  // The new value starts empty, 0 or false; the caller fills it through Value() of the returned
  // property.
  TRef<IDFMObjectProperty> New(const std::string& name, VT valueType) override {
    return New(name, NewDFMObjectPropertyValue(valueType));
  }
  TRef<IDFMObjectProperty> New(const std::string& name,
                               TRef<IDFMObjectPropertyValue> value) override {
    TRef<IDFMObjectProperty> property = MakeRef<TDFMObjectProperty>(name, std::move(value));
    Add(property);
    return property;
  }
};

class TDFMObjectList : public TDFMListOf<IDFMObjectList, IDFMObject> {};

// Name, class and flags are fixed at construction. Properties and Children hand out the lists
// themselves, so a change made through them changes this object.
class TDFMObject : public TebInterfacedObject, public virtual IDFMObject {
 public:
  TDFMObject(std::string name, std::string nameOfClass, bool isInherited, bool isInline,
             TRef<IDFMObjectPropertyList> properties, TRef<IDFMObjectList> children)
      : FName(std::move(name)), FClass(std::move(nameOfClass)), FInherited(isInherited),
        FInline(isInline), FProperties(std::move(properties)), FChildren(std::move(children)) {}
  std::string NameOfObject() override { return FName; }
  std::string NameOfClass() override { return FClass; }
  bool IsInherited() override { return FInherited; }
  bool IsInline() override { return FInline; }
  TRef<IDFMObjectPropertyList> Properties() override { return FProperties; }
  TRef<IDFMObjectList> Children() override { return FChildren; }

 private:
  std::string FName, FClass;
  bool FInherited, FInline;
  TRef<IDFMObjectPropertyList> FProperties;
  TRef<IDFMObjectList> FChildren;
};

// Wraps the root object of a parse. The root must not be null, because NameOfClass goes through
// it; Execute checks this before creating a resource. The filename starts empty and is set by
// ExecuteFile, not by ExecuteResource.
class TDFMResource : public TebInterfacedObject, public virtual IDFMResource {
 public:
  explicit TDFMResource(TRef<IDFMObject> root) : FRoot(std::move(root)) {}
  std::string NameOfClass() override { return FRoot->NameOfClass(); }
  std::string Filename() override { return FFilename; }
  void SetFilename(const std::string& filename) override { FFilename = filename; }
  TRef<IDFMObject> Parent() override { return FRoot; }

 private:
  TRef<IDFMObject> FRoot;
  std::string FFilename;
};

// The form-text tokenizer: identifiers, strings (quoted parts and character codes run
// together), integers (decimal or "$" hexadecimal), floats and single characters.
constexpr std::size_t kDFMMaxInputBytes = 4u * 1024u * 1024u;
// Objects and bracketed values count towards the same limit. Nested text makes the parse methods
// call themselves, so this bounds the use of the stack: opening a 257th level raises an error.
constexpr int kDFMMaxNesting = 256;

// Char covers a character that starts none of the other tokens, such as "=", ":" or "<".
enum class TDFMToken { EndOfText, Symbol, String, Integer, Float, Char };

// Holds one current token, with the read position just behind it. The constructor reads the first
// token at once and so can throw. The text is kept as a view and must outlive the tokenizer.
// TokenChar, TokenInt and TokenFloat keep the value of the last token of their kind, so check
// Token() before using them.
class TDFMTokenizer {
 public:
  explicit TDFMTokenizer(std::string_view text) : FText(text) { NextToken(); }

  TDFMToken Token() const { return FToken; }
  char TokenChar() const { return FChar; }
  const std::string& TokenString() const { return FString; }
  // Code of a string token's first character; -1 when the string is empty.
  long FirstCode() const { return FFirstCode; }
  std::int64_t TokenInt() const { return FInt; }
  double TokenFloat() const { return FFloat; }
  bool IsChar(char c) const { return FToken == TDFMToken::Char && FChar == c; }
  bool TokenSymbolIs(std::string_view s) const {
    return FToken == TDFMToken::Symbol && SameText(FString, s);
  }
  void CheckSymbolToken() const {
    if (FToken != TDFMToken::Symbol) Error("Identifier expected");
  }
  void CheckString() const {
    if (FToken != TDFMToken::String) Error("String expected");
  }
  void CheckChar(char c) const {
    if (!IsChar(c)) Error(std::string("'") + c + "' expected");
  }
  void CheckTokenSymbol(std::string_view s) const {
    if (!TokenSymbolIs(s)) Error(std::string(s) + " expected");
  }
  // Names the line on which the current token starts. For bad binary data that is the line of the
  // opening brace, however far reading has got.
  [[noreturn]] void Error(const std::string& message) const {
    throw EDFMParserError(message + " on line " + std::to_string(FTokenLine));
  }

  // Reads hexadecimal digit pairs after the current "{" up to "}", which becomes current.
  std::string HexToBinary() {
    // Reads raw characters from FPos while "{" is still current, because NextToken would split a
    // pair like 0A into the number 0 and the identifier A. 414243 becomes the bytes of ABC, and
    // "{}" an empty string.
    std::string bytes;
    for (;;) {
      SkipBlanks();
      if (FPos >= FText.size()) Error("Invalid binary value");
      if (FText[FPos] == '}') break;
      const int high = HexDigit(FText[FPos]);
      // The two digits of a pair must be adjacent. In "4 1", or with an odd digit before "}", the
      // second character is no hexadecimal digit, low is -1 and an error follows. Blanks between
      // pairs are skipped above.
      const int low = FPos + 1 < FText.size() ? HexDigit(FText[FPos + 1]) : -1;
      if (high < 0 || low < 0) Error("Invalid binary value");
      bytes.push_back(static_cast<char>(high * 16 + low));
      FPos += 2;
    }
    NextToken();
    return bytes;
  }

  // The first character after the blanks decides the kind of token. FPos ends directly behind the
  // token, which TokenComponentIdent and HexToBinary rely on. At the end of the text, further
  // calls keep returning EndOfText.
  TDFMToken NextToken() {
    SkipBlanks();
    FTokenLine = FLine;
    FString.clear();
    if (FPos >= FText.size()) return FToken = TDFMToken::EndOfText;
    const char c = FText[FPos];
    if (IsIdentStart(c)) {
      ReadIdentifier();
      return FToken = TDFMToken::Symbol;
    }
    if (c == '\'' || c == '#') {
      ReadString();
      return FToken = TDFMToken::String;
    }
    // A minus belongs to the number only when a digit follows directly; otherwise it becomes a
    // Char token.
    if (c == '$' || IsDigit(c) ||
        (c == '-' && FPos + 1 < FText.size() && IsDigit(FText[FPos + 1]))) {
      return FToken = ReadNumber();
    }
    FChar = c;
    ++FPos;
    return FToken = TDFMToken::Char;
  }

  // The identifier just read together with ".identifier" parts written directly after it.
  std::string TokenComponentIdent() {
    // Continues in the raw text, so it must run before NextToken. For Module1.Table1 the current
    // token is Module1 and the result is Module1.Table1; FPos then stands behind Table1, while
    // TokenString is still Module1.
    std::string ident = FString;
    while (FPos + 1 < FText.size() && FText[FPos] == '.' && IsIdentStart(FText[FPos + 1])) {
      ++FPos;
      const std::size_t start = FPos;
      while (FPos < FText.size() && IsIdentChar(FText[FPos])) ++FPos;
      ident += "." + std::string(FText.substr(start, FPos - start));
    }
    return ident;
  }

 private:
  static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
  static bool IsIdentStart(char c) {
    // The cast is needed because isalpha is undefined for negative char values.
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
  }
  static bool IsIdentChar(char c) { return IsIdentStart(c) || IsDigit(c); }
  static int HexDigit(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  }

  void SkipBlanks() {
    // Control characters count as blanks too. Without the cast, bytes from 0x80 up would be
    // negative where char is signed, and would be skipped as blanks.
    while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') {
      if (FText[FPos] == '\n') ++FLine;
      ++FPos;
    }
  }

  void ReadIdentifier() {
    const std::size_t start = FPos;
    while (FPos < FText.size() && IsIdentChar(FText[FPos])) ++FPos;
    FString.assign(FText.substr(start, FPos - start));
  }

  // Appends one code as UTF-8: one byte below 0x80, two below 0x800, otherwise three. Code 233
  // (0xE9) becomes C3 A9 and 8364 (0x20AC) becomes E2 82 AC. FFirstCode keeps the code as written,
  // before the replacement below.
  void AppendCode(unsigned long code) {
    if (FFirstCode < 0) FFirstCode = static_cast<long>(code);
    if (code < 0x80) {
      FString.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      FString.push_back(static_cast<char>(0xC0 | (code >> 6)));
      FString.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      // Surrogate values have no UTF-8 form, so the replacement character U+FFFD is stored.
      if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
      FString.push_back(static_cast<char>(0xE0 | (code >> 12)));
      FString.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      FString.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  // Joins quoted parts and character codes that touch: 'a'#13'b' gives a, carriage return, b. Any
  // character other than a quote or "#" ends the token, so 'a' 'b' with a blank between them is
  // two tokens.
  void ReadString() {
    FFirstCode = -1;
    for (;;) {
      if (FPos < FText.size() && FText[FPos] == '\'') {
        ++FPos;
        for (;;) {
          // A quoted part must close on its own line; longer text is continued with "+" in
          // ParseValue.
          if (FPos >= FText.size() || FText[FPos] == '\r' || FText[FPos] == '\n') {
            Error("Invalid string constant");
          }
          // A doubled quote stands for one quote character, so 'It''s' gives It's; a single one
          // closes the quoted part.
          if (FText[FPos] == '\'') {
            if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
              if (FFirstCode < 0) FFirstCode = '\'';
              FString.push_back('\'');
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          if (FFirstCode < 0) FFirstCode = static_cast<unsigned char>(FText[FPos]);
          FString.push_back(FText[FPos++]);
        }
      } else if (FPos < FText.size() && FText[FPos] == '#') {
        ++FPos;
        const bool hex = FPos < FText.size() && FText[FPos] == '$';
        if (hex) ++FPos;
        const std::size_t start = FPos;
        unsigned long code = 0;
        while (FPos < FText.size() && (hex ? HexDigit(FText[FPos]) >= 0 : IsDigit(FText[FPos]))) {
          // HexDigit can serve both bases because the loop condition admits only digits of the
          // chosen one. #65 and #$41 both give 65.
          code = (code * (hex ? 16 : 10) + static_cast<unsigned long>(HexDigit(FText[FPos])));
          code &= 0xFFFF;  // a character code is one 16-bit unit
          ++FPos;
        }
        if (FPos == start) Error("Invalid string constant");
        AppendCode(code);
      } else {
        return;
      }
    }
  }

  // Besides the number itself, FString receives its source spelling, which ParseSetElements
  // stores.
  TDFMToken ReadNumber() {
    const std::size_t start = FPos;
    if (FText[FPos] == '$') {
      ++FPos;
      std::uint64_t value = 0;
      int digits = 0;
      while (FPos < FText.size() && HexDigit(FText[FPos]) >= 0) {
        value = value * 16 + static_cast<std::uint64_t>(HexDigit(FText[FPos++]));
        ++digits;
      }
      // Sixteen hexadecimal digits fill the 64 bits. With more, the leading ones have been shifted
      // out of value, so the digits are counted instead; leading zeros count as well.
      if (digits == 0 || digits > 16) InvalidNumber(start);
      // Keeps the bit pattern, so sixteen F digits give -1.
      FInt = static_cast<std::int64_t>(value);
      FString.assign(FText.substr(start, FPos - start));
      return TDFMToken::Integer;
    }
    if (FText[FPos] == '-') ++FPos;
    bool isFloat = false;
    while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
    // The point is taken only with a digit behind it; otherwise it is left for the next token.
    if (FPos + 1 < FText.size() && FText[FPos] == '.' && IsDigit(FText[FPos + 1])) {
      isFloat = true;
      ++FPos;
      while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      // Looks ahead and moves FPos only once the exponent is known to have a digit. 1.5e3 is read
      // as 1500, while in 12e the number is 12 and the e starts an identifier.
      std::size_t at = FPos + 1;
      if (at < FText.size() && (FText[at] == '+' || FText[at] == '-')) ++at;
      if (at < FText.size() && IsDigit(FText[at])) {
        isFloat = true;
        FPos = at;
        while (FPos < FText.size() && IsDigit(FText[FPos])) ++FPos;
      }
    }
    const std::string number(FText.substr(start, FPos - start));
    FString = number;
    try {
      std::size_t used = 0;
      if (isFloat) {
        FFloat = std::stod(number, &used);
      } else {
        FInt = std::stoll(number, &used);
      }
    } catch (const std::logic_error&) {
      // std::invalid_argument or std::out_of_range: no number, or one too large to hold.
      InvalidNumber(start);
    }
    return isFloat ? TDFMToken::Float : TDFMToken::Integer;
  }

  [[noreturn]] void InvalidNumber(std::size_t start) const {
    Error("'" + std::string(FText.substr(start, FPos - start)) + "' is not a valid number");
  }

  std::string_view FText;
  std::size_t FPos = 0;
  int FLine = 1;
  int FTokenLine = 1;
  TDFMToken FToken = TDFMToken::EndOfText;
  char FChar = 0;
  std::string FString;
  long FFirstCode = -1;
  std::int64_t FInt = 0;
  double FFloat = 0;
};

class TDFMParserBase {
 public:
  explicit TDFMParserBase(TDFMParserLogEvent log) : FOnLog(std::move(log)) {}

 protected:
  // The callback may be empty; messages are then dropped.
  void Log(const std::string& message) const {
    if (FOnLog) FOnLog(message);
  }
  TDFMParserLogEvent FOnLog;
};

// Recursive-descent parser. ParseObject, ParseProperty and ParseValue start with their first token
// current and leave the token after their text current. ParseProperties and ParseSetElements stop
// on the closing "end" or "]" and leave stepping over it to the caller. New constructs must keep
// to this, or the callers' loops lose their place.
class TDFMParserEngine : public TebInterfacedObject,
                         public virtual IDFMParserEngine,
                         private TDFMParserBase {
 public:
  explicit TDFMParserEngine(TDFMParserLogEvent log) : TDFMParserBase(std::move(log)) {}

  // Clears resource first, so a failed parse leaves null and not an earlier result. True is
  // returned only with resource set. Errors derived from Exception are logged and give false;
  // others pass through to the caller.
  bool Execute(std::string_view input, TRef<IDFMResource>& resource) override {
    resource = nullptr;
    Log("Start parsing engine.");
    try {
      if (input.size() > kDFMMaxInputBytes) throw EDFMParserError("Form description too large");
      // Built inside the try because reading the first token can already throw. FTokenizer points
      // at this local, so the parse methods may run only within this block.
      TDFMTokenizer tokenizer(input);
      FTokenizer = &tokenizer;
      // An error skips the decrements of FDepth, so without this reset a failed parse would use up
      // part of the nesting limit of the next one.
      FDepth = 0;
      TRef<IDFMObject> root = ParseObject();
      FTokenizer = nullptr;
      TRef<IDFMResource> result = root ? NewDFMResource(root) : nullptr;
      Log("Stop parsing engine.");
      if (!result) {
        Log("FAILED to parse DFM: unknown error.");
        return false;
      }
      resource = result;
      return true;
    } catch (const Exception& e) {
      FTokenizer = nullptr;
      Log("FAILED to parse DFM. " + e.ClassName() + ": " + e.Message());
      return false;
    }
  }

 private:
  TDFMTokenizer& T() { return *FTokenizer; }

  bool AtObjectKeyword() {
    return T().TokenSymbolIs("object") || T().TokenSymbolIs("inherited") ||
           T().TokenSymbolIs("inline");
  }

  // Each call is matched by a --FDepth where ParseObject or ParseBracketedValue ends normally.
  void Enter() {
    if (++FDepth > kDFMMaxNesting) T().Error("Form description nested too deeply");
  }

  // Reads an optional "[2]" after an object header or "item". The number is logged and does not
  // affect the resulting tree.
  void ParseOrderModifier() {
    if (!T().IsChar('[')) return;
    T().NextToken();
    if (T().Token() != TDFMToken::Integer) T().Error("Number expected");
    Log("Parse order modifier (" + std::to_string(T().TokenInt()) + ").");
    T().NextToken();
    T().CheckChar(']');
    T().NextToken();
  }

  TRef<IDFMObject> ParseObject() {
    Enter();
    bool isInherited = false;
    bool isInline = false;
    if (T().TokenSymbolIs("inherited")) {
      isInherited = true;
    } else if (T().TokenSymbolIs("inline")) {
      isInline = true;
    } else {
      T().CheckTokenSymbol("OBJECT");
    }
    T().NextToken();
    T().CheckSymbolToken();
    std::string name;
    // Taken as the class until a colon shows that it was the name: "object Button1: TButton" gives
    // the name Button1 and the class TButton, "object TButton" an empty name and the class
    // TButton.
    std::string nameOfClass = T().TokenString();
    T().NextToken();
    if (T().IsChar(':')) {
      T().NextToken();
      T().CheckSymbolToken();
      name = nameOfClass;
      nameOfClass = T().TokenString();
      T().NextToken();
    }
    ParseOrderModifier();
    Log("Parsing object " + name + " (" + nameOfClass + ").");
    TRef<IDFMObjectPropertyList> properties = NewDFMObjectPropertyList();
    TRef<IDFMObjectList> children = NewDFMObjectList();
    // Properties come before children. The words end, object, inherited and inline finish this
    // part, so they cannot start a property name here. If "end" is missing, the end of the text
    // fails CheckSymbolToken and stops the loop.
    while (!T().TokenSymbolIs("end") && !AtObjectKeyword()) {
      if (TRef<IDFMObjectProperty> property = ParseProperty()) {
        properties->Add(property);
      } else {
        Log("FAILED to parse property.");
      }
    }
    // From here on only objects are accepted; a property placed after a child fails in ParseObject
    // with "OBJECT expected".
    while (!T().TokenSymbolIs("end")) {
      if (TRef<IDFMObject> child = ParseObject()) {
        children->Add(child);
      } else {
        Log("FAILED to parse object.");
      }
    }
    T().NextToken();
    --FDepth;
    return NewDFMObject(name, nameOfClass, isInherited, isInline, properties, children);
  }

  // Stops with "end" still current, since the loop in ParseBracketedValue steps over it.
  void ParseProperties(const TRef<IDFMObjectPropertyList>& into) {
    while (!T().TokenSymbolIs("end")) {
      if (TRef<IDFMObjectProperty> property = ParseProperty()) into->Add(property);
    }
  }

  TRef<IDFMObjectProperty> ParseProperty() {
    T().CheckSymbolToken();
    std::string name = T().TokenString();
    T().NextToken();
    // Dotted names are joined into one: Font.Height = -11 becomes a single property Font.Height of
    // type vtInteger, not a nested object.
    while (T().IsChar('.')) {
      T().NextToken();
      T().CheckSymbolToken();
      name += "." + T().TokenString();
      T().NextToken();
    }
    Log("Parsing property " + name + ".");
    T().CheckChar('=');
    T().NextToken();
    TRef<IDFMObjectPropertyValue> value = ParseValue();
    if (!value) {
      Log("FAILED to parse value.");
      return nullptr;
    }
    Log("Parsing value type " + DFMValueTypeName(value->ValueType()) + ".");
    return MakeRef<TDFMObjectProperty>(name, value);
  }

  TRef<IDFMObjectPropertyValue> ParseValue() {
    switch (T().Token()) {
      case TDFMToken::String: {
        std::string text = T().TokenString();
        // The condition itself advances, so after the last part the following token is already
        // current and no further NextToken is needed. 'abc' + 'def' gives abcdef; strings without
        // "+" stay separate list elements.
        while (T().NextToken() == TDFMToken::Char && T().TokenChar() == '+') {
          T().NextToken();
          T().CheckString();
          text += T().TokenString();
        }
        TRef<IDFMObjectPropertyValue> value = NewDFMObjectPropertyValue(VT::vtString);
        value->SetAsString(text);
        return value;
      }
      case TDFMToken::Symbol: {
        // Dotted parts must be collected before NextToken moves on. Identifiers other than true
        // and false are stored as strings, so a bare clRed and a quoted 'clRed' give the same
        // value.
        const std::string ident = T().TokenComponentIdent();
        TRef<IDFMObjectPropertyValue> value;
        if (SameText(ident, "true") || SameText(ident, "false")) {
          value = NewDFMObjectPropertyValue(VT::vtBoolean);
          value->SetAsBoolean(SameText(ident, "true"));
        } else {
          value = NewDFMObjectPropertyValue(VT::vtString);
          value->SetAsString(ident);
        }
        T().NextToken();
        return value;
      }
      case TDFMToken::Integer: {
        TRef<IDFMObjectPropertyValue> value = NewDFMObjectPropertyValue(VT::vtInteger);
        // Keeps the low 32 bits instead of refusing larger numbers: $FFFFFFFF is 4294967295 and
        // becomes -1, and 4294967296 becomes 0.
        value->SetAsInteger(static_cast<std::int32_t>(static_cast<std::uint32_t>(
            static_cast<std::uint64_t>(T().TokenInt()) & 0xFFFFFFFFu)));
        T().NextToken();
        return value;
      }
      case TDFMToken::Float: {
        TRef<IDFMObjectPropertyValue> value = NewDFMObjectPropertyValue(VT::vtExtended);
        value->SetAsExtended(T().TokenFloat());
        T().NextToken();
        return value;
      }
      case TDFMToken::Char:
        return ParseBracketedValue();
      default:
        T().Error("Invalid property value");
    }
  }

  TRef<IDFMObjectPropertyValue> ParseBracketedValue() {
    // Saved now, because the next character token overwrites TokenChar.
    const char open = T().TokenChar();
    // Handled before Enter and NextToken: binary data cannot nest, and HexToBinary has to start on
    // the raw text behind the brace.
    if (open == '{') {
      TRef<IDFMObjectPropertyValue> value = NewDFMObjectPropertyValue(VT::vtBinary);
      value->AsBinary() = T().HexToBinary();
      T().NextToken();
      return value;
    }
    if (open != '(' && open != '<' && open != '[') T().Error("Invalid property value");
    Enter();
    TRef<IDFMObjectPropertyValue> value;
    T().NextToken();
    if (open == '(') {
      value = NewDFMObjectPropertyValue(VT::vtList);
      // A missing ")" cannot loop for ever, as ParseValue raises an error at the end of the text.
      while (!T().IsChar(')')) {
        if (TRef<IDFMObjectPropertyValue> item = ParseValue()) value->AsList()->Add(item);
      }
    } else if (open == '<') {
      value = NewDFMObjectPropertyValue(VT::vtCollection);
      while (!T().IsChar('>')) {
        T().CheckTokenSymbol("item");
        T().NextToken();
        ParseOrderModifier();
        ParseProperties(value->AsCollection());
        // Steps over the "end" of the item.
        T().NextToken();
      }
    } else {
      value = NewDFMObjectPropertyValue(VT::vtSet);
      ParseSetElements(value->AsSet());
    }
    --FDepth;
    T().NextToken();
    return value;
  }

  // Stores each element as text: [fsBold, 10, 'A'] gives fsBold, 10 and #65. "[]" leaves the
  // vector empty, and a comma must be followed by another element.
  void ParseSetElements(std::vector<std::string>& elements) {
    if (T().IsChar(']')) return;
    for (;;) {
      switch (T().Token()) {
        case TDFMToken::Symbol:
        case TDFMToken::Integer:
          elements.push_back(T().TokenString());  // as written
          break;
        case TDFMToken::String:
          // An empty string has no first character; it is kept as code 0.
          elements.push_back("#" + std::to_string(T().FirstCode() < 0 ? 0 : T().FirstCode()));
          break;
        default:
          T().Error("Identifier expected");
      }
      T().NextToken();
      if (T().IsChar(']')) return;
      T().CheckChar(',');
      T().NextToken();
    }
  }

  TDFMTokenizer* FTokenizer = nullptr;
  int FDepth = 0;
};

// Lock must be held for every access to Texts. Keys go through LowerCase on registration, look-up
// and removal alike, or entries would not be found again.
struct TDFMDescriptionTable {
  std::mutex Lock;
  std::map<std::string, std::string> Texts;  // lower-cased class name -> text
};

// The table is created on the first call, so descriptions can be registered from static
// initialisers in other source files, whatever order those run in.
TDFMDescriptionTable& DFMDescriptions() {
  static TDFMDescriptionTable table;
  return table;
}

// Only the text form is read: optional UTF-8 byte-order mark, then a blank or the first letter
// of object, inherited or inline.
bool DFMIsTextForm(std::string_view& text) {
  // Changes the caller's view as well, so the engine receives the text without the mark, which it
  // could not read as an object keyword.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (text.empty()) return false;
  // Tests one character only; ParseObject checks the whole keyword later.
  const char c = text.front();
  return c == '\t' || c == '\v' || c == '\r' || c == ' ' || c == 'o' || c == 'O' || c == 'i' ||
         c == 'I';
}

// The same callback goes to the base and to the engine, so the messages of both reach one log.
class TDFMParser : public TebInterfacedObject, public virtual IDFMParser, private TDFMParserBase {
 public:
  explicit TDFMParser(TDFMParserLogEvent log)
      : TDFMParserBase(log), FEngine(NewDFMParserEngine(log)) {}

  // A path that is no regular file, text of another form or a failed parse gives false, while a
  // file that exists but cannot be opened throws EFOpenError.
  bool ExecuteFile(const std::string& filename, TRef<IDFMResource>& resource) override {
    resource = nullptr;
    Log("DFM parser file executed.");
    std::error_code error;
    // The overload with an error code reports failure through its result instead of throwing, so
    // an unreachable path is treated as a missing file.
    if (!std::filesystem::is_regular_file(filename, error)) {
      Log("File doesn't exist: " + filename);
      return false;
    }
    Log("Parsing file: " + filename);
    std::ifstream in(filename, std::ios::binary);
    if (!in) throw EFOpenError("Cannot open file \"" + filename + "\"");
    // Bounds the memory used whatever the size of the file: at most 4194305 bytes are read, one
    // more than kDFMMaxInputBytes, and the buffer is then cut to the bytes received.
    std::string text(kDFMMaxInputBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    std::string_view view(text);
    if (!DFMIsTextForm(view)) {
      Log("Unable to parse file stream (invalid DFM): " + filename);
      return false;
    }
    if (!FEngine->Execute(view, resource)) return false;
    // Execute returned true, so resource is not null here.
    resource->SetFilename(filename);
    return true;
  }

  bool ExecuteResource(const std::string& nameOfClass, TRef<IDFMResource>& resource) override {
    resource = nullptr;
    Log("DFM parser resource executed.");
    std::string text;
    {
      TDFMDescriptionTable& table = DFMDescriptions();
      std::lock_guard<std::mutex> hold(table.Lock);
      auto found = table.Texts.find(LowerCase(nameOfClass));
      if (found == table.Texts.end()) {
        Log("Resource doesn't exist: " + nameOfClass);
        return false;
      }
      // Copied under the lock, so the parse below can run without it while the entry is replaced
      // or removed elsewhere.
      text = found->second;
    }
    Log("Parsing resource: " + nameOfClass);
    std::string_view view(text);
    if (!DFMIsTextForm(view)) {
      Log("Unable to parse resource stream (invalid DFM): " + nameOfClass);
      return false;
    }
    return FEngine->Execute(view, resource);
  }

 private:
  TRef<IDFMParserEngine> FEngine;
};

}  // namespace

// The type passed in picks the subclass and so decides which accessors work. A number that matches
// no case gives null. A new value type needs a case here as well as a name in DFMValueTypeName.
TRef<IDFMObjectPropertyValue> NewDFMObjectPropertyValue(TDFMObjectPropertyValueType valueType) {
  switch (valueType) {
    case VT::vtString: return MakeRef<TDFMObjectPropertyValueString>();
    case VT::vtInteger: return MakeRef<TDFMObjectPropertyValueInteger>();
    case VT::vtExtended: return MakeRef<TDFMObjectPropertyValueExtended>();
    case VT::vtBoolean: return MakeRef<TDFMObjectPropertyValueBoolean>();
    case VT::vtList: return MakeRef<TDFMObjectPropertyValueList>();
    case VT::vtBinary: return MakeRef<TDFMObjectPropertyValueBinary>();
    case VT::vtCollection: return MakeRef<TDFMObjectPropertyValueCollection>();
    case VT::vtSet: return MakeRef<TDFMObjectPropertyValueSet>();
  }
  return nullptr;
}

TRef<IDFMObjectPropertyList> NewDFMObjectPropertyList() {
  return MakeRef<TDFMObjectPropertyList>();
}

TRef<IDFMObjectList> NewDFMObjectList() { return MakeRef<TDFMObjectList>(); }

TRef<IDFMObject> NewDFMObject(const std::string& name, const std::string& nameOfClass,
                              bool isInherited, bool isInline,
                              TRef<IDFMObjectPropertyList> properties,
                              TRef<IDFMObjectList> children) {
  return MakeRef<TDFMObject>(name, nameOfClass, isInherited, isInline, std::move(properties),
                             std::move(children));
}

// The root must not be null, since the resource takes its class name from it.
TRef<IDFMResource> NewDFMResource(TRef<IDFMObject> root) {
  return MakeRef<TDFMResource>(std::move(root));
}

TRef<IDFMParserEngine> NewDFMParserEngine(TDFMParserLogEvent log) {
  return MakeRef<TDFMParserEngine>(std::move(log));
}

TRef<IDFMParser> NewDFMParser(TDFMParserLogEvent log) {
  return MakeRef<TDFMParser>(std::move(log));
}

// Replaces text already registered under the same name, whatever its case. The text is not checked
// here; a bad one shows only when ExecuteResource reads it.
void RegisterFormDescription(const std::string& nameOfClass, std::string text) {
  TDFMDescriptionTable& table = DFMDescriptions();
  std::lock_guard<std::mutex> hold(table.Lock);
  table.Texts[LowerCase(nameOfClass)] = std::move(text);
}

// An unknown name is ignored. A parse already under way is not affected, as it works on its own
// copy.
void UnregisterFormDescription(const std::string& nameOfClass) {
  TDFMDescriptionTable& table = DFMDescriptions();
  std::lock_guard<std::mutex> hold(table.Lock);
  table.Texts.erase(LowerCase(nameOfClass));
}

}  // namespace halyard
