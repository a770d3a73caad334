// Tagged format arguments: the argument lists that Format, formatted exceptions and the logger
// carry. The tag numbers are fixed because argument lists are copied and inspected by kind.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace halyard {

enum class TVarType : std::uint8_t {
  vtInteger = 0,
  vtBoolean = 1,
  vtChar = 2,
  vtExtended = 3,
  vtString = 4,
  vtPointer = 5,
  vtPChar = 6,
  vtObject = 7,
  vtClass = 8,
  vtWideChar = 9,
  vtPWideChar = 10,
  vtAnsiString = 11,
  vtCurrency = 12,
  vtVariant = 13,
  vtInterface = 14,
  vtWideString = 15,
  vtInt64 = 16,
  vtUnicodeString = 17,
};

// One format argument. Values are owned, so an argument list stays valid after the caller's
// variables are gone. Texts are UTF-8 whatever their kind.
class TVarRec {
 public:
  TVarRec() : FType(TVarType::vtInteger) {}
  TVarRec(int value) : FType(TVarType::vtInteger), FInt(value) {}
  TVarRec(unsigned value) : FType(TVarType::vtInt64), FInt(value) {}
  TVarRec(long value) : FType(TVarType::vtInt64), FInt(value) {}
  TVarRec(unsigned long value) : FType(TVarType::vtInt64), FInt(static_cast<std::int64_t>(value)) {}
  TVarRec(long long value) : FType(TVarType::vtInt64), FInt(value) {}
  TVarRec(unsigned long long value)
      : FType(TVarType::vtInt64), FInt(static_cast<std::int64_t>(value)) {}
  TVarRec(bool value) : FType(TVarType::vtBoolean), FInt(value ? 1 : 0) {}
  TVarRec(char value) : FType(TVarType::vtChar), FText(1, value) {}
  TVarRec(double value) : FType(TVarType::vtExtended), FFloat(value) {}
  TVarRec(float value) : FType(TVarType::vtExtended), FFloat(value) {}
  TVarRec(long double value) : FType(TVarType::vtExtended), FFloat(static_cast<double>(value)) {}
  TVarRec(const char* value) : FType(TVarType::vtUnicodeString), FText(value ? value : "") {}
  TVarRec(std::string value) : FType(TVarType::vtUnicodeString), FText(std::move(value)) {}
  TVarRec(std::string_view value) : FType(TVarType::vtUnicodeString), FText(value) {}
  TVarRec(const void* value) : FType(TVarType::vtPointer), FPointer(value) {}
  TVarRec(std::nullptr_t) : FType(TVarType::vtPointer) {}

  // Arguments of the kinds that have no C++ type of their own.
  static TVarRec Text(TVarType kind, std::string value);   // vtString, vtPChar, vtAnsiString, ...
  static TVarRec Currency(double value);                     // kept as a count of 1/10000
  static TVarRec Object(const void* object, TVarType kind = TVarType::vtObject);

  TVarType VType() const { return FType; }
  bool IsText() const;     // any of the string, character and zero-terminated text kinds
  bool IsInteger() const;  // vtInteger or vtInt64
  bool IsFloat() const;    // vtExtended or vtCurrency

  std::int64_t AsInt64() const { return FInt; }
  bool AsBoolean() const { return FInt != 0; }
  double AsFloat() const;  // vtExtended, or vtCurrency converted
  const std::string& AsText() const { return FText; }
  const void* AsPointer() const { return FPointer; }
  std::int64_t CurrencyUnits() const { return FInt; }

  // Turns the argument into the kept-alive form that stored argument lists hold: the string kinds
  // become vtUnicodeString, except an empty 8-bit or UTF-16 string, which stays as it was.
  void KeepAlive();

  bool operator==(const TVarRec& other) const;

 private:
  TVarType FType;
  std::int64_t FInt = 0;
  double FFloat = 0;
  std::string FText;
  const void* FPointer = nullptr;
};

using TArgs = std::vector<TVarRec>;

}  // namespace halyard
