// Variant values: the kinds the class library numbers and a value holding one of them.
#pragma once

#include <cstdint>
#include <string>

namespace halyard {

// The kinds a variant value can hold, numbered as the class library numbers them.
enum TVariantKind : std::uint16_t {
  varEmpty = 0x0000,
  varNull = 0x0001,
  varSmallint = 0x0002,
  varInteger = 0x0003,
  varSingle = 0x0004,
  varDouble = 0x0005,
  varCurrency = 0x0006,
  varDate = 0x0007,
  varOleStr = 0x0008,
  varDispatch = 0x0009,
  varError = 0x000A,
  varBoolean = 0x000B,
  varVariant = 0x000C,
  varUnknown = 0x000D,
  varDecimal = 0x000E,
  varShortInt = 0x0010,
  varByte = 0x0011,
  varWord = 0x0012,
  varLongWord = 0x0013,
  varInt64 = 0x0014,
  varUInt64 = 0x0015,
  varStrArg = 0x0048,
  varString = 0x0100,
  varAny = 0x0101,
  varUString = 0x0102,
  varArray = 0x2000,
};

// A variant value: the kind and the one field that kind uses.
struct TVariant {
  TVariantKind VType = varEmpty;
  std::int64_t Int = 0;  // integer, boolean (0 false) and byte kinds
  double Float = 0;      // floating-point, currency and date kinds
  std::string Text;      // string kinds

  static TVariant OfKind(TVariantKind kind);
  static TVariant OfInteger(int value);
  static TVariant OfDouble(double value);
  static TVariant OfString(std::string value);
};

}  // namespace halyard
