// The class model's small types: class kinds, XML options, output styles, the three-valued
// boolean, interface identifiers, and the invariant conversions of reals and booleans.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "core/Guid.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

// What kind of built-in or user class a model class is.
enum TRTTIClassKind : std::uint8_t {
  rtti_undefined,
  rtti_class,
  rtti_bag,
  rtti_sequence,
  rtti_set,
  rtti_string,
  rtti_integer,
  rtti_real,
  rtti_boolean,
  rtti_base64,
  rtti_lambda
};

// How an element maps to XML.
enum TXML_Option : std::uint8_t {
  xml_Element,
  xml_Attribute,
  xml_List,
  xml_Required,
  xml_Collection,
  xml_Base64Binary,
  xml_anyType,
  xml_Text,
  xml_cdata,
  xml_Ordered,
  xml_Nillable
};
constexpr int kXMLOptionCount = xml_Nillable + 1;

// A set of TXML_Option in 16 bits: bit n stands for option n; bits 11 to 15 stay clear.
class TXML_Options {
 public:
  constexpr TXML_Options() = default;
  constexpr explicit TXML_Options(std::uint16_t bits) : FBits(bits) {}
  constexpr TXML_Options(std::initializer_list<TXML_Option> options) {
    for (TXML_Option option : options) FBits |= Bit(option);
  }
  constexpr bool Has(TXML_Option option) const { return (FBits & Bit(option)) != 0; }
  constexpr void Include(TXML_Option option) { FBits |= Bit(option); }
  constexpr void Exclude(TXML_Option option) { FBits &= static_cast<std::uint16_t>(~Bit(option)); }
  constexpr std::uint16_t Bits() const { return FBits; }
  constexpr bool operator==(const TXML_Options&) const = default;

 private:
  static constexpr std::uint16_t Bit(TXML_Option option) {
    return static_cast<std::uint16_t>(1u << option);
  }
  std::uint16_t FBits = 0;
};

// The text form that Print produces.
enum TOutputStyle : std::uint8_t {
  style_gello,
  style_native_intf,
  style_native_impl,
  style_native_methods
};

// The three-valued boolean of the rule language (not the framework's TExtendedBoolean).
enum TRTTIExtendedBoolean : std::uint8_t { rtti_false, rtti_true, rtti_unknown };

// ----------------------------------------------------------------------------------------------
// Interface identifiers

// A GUID from its registry text without braces ("4B726B7B-581C-4849-A107-5B50E0B06525"), at
// compile time; a malformed text does not compile where a constant is needed.
constexpr TGUID GUIDLiteral(std::string_view text) {
  auto hex = [&](std::size_t at, int count) {
    std::uint32_t value = 0;
    for (int index = 0; index < count; ++index) {
      char c = text.at(at + index);
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : throw "not a hexadecimal digit";
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    return value;
  };
  if (text.size() != 36) throw "a GUID has 36 characters";
  TGUID guid;
  guid.D1 = hex(0, 8);
  guid.D2 = static_cast<std::uint16_t>(hex(9, 4));
  guid.D3 = static_cast<std::uint16_t>(hex(14, 4));
  guid.D4[0] = static_cast<std::uint8_t>(hex(19, 2));
  guid.D4[1] = static_cast<std::uint8_t>(hex(21, 2));
  for (int index = 0; index < 6; ++index) {
    guid.D4[2 + index] = static_cast<std::uint8_t>(hex(24 + 2 * index, 2));
  }
  return guid;
}

// Names an interface at run time: its fixed GUID, its name, and the test whether an object
// implements it. Two identifiers are the same interface when their GUIDs are equal.
struct TInterfaceID {
  TGUID Guid;
  std::string_view Name;
  bool (*SupportedBy)(IInterface* object) = nullptr;

  bool Supports(IInterface* object) const { return object && SupportedBy(object); }
  bool operator==(const TInterfaceID& other) const { return Guid == other.Guid; }
};

namespace detail {
template <class I>
bool ObjectSupports(IInterface* object) {
  return InterfaceCast<I>(object) != nullptr;
}
}  // namespace detail

// The identifier of interface `I`, which declares `static constexpr TGUID kIID` and
// `static constexpr std::string_view kInterfaceName`.
template <class I>
const TInterfaceID& InterfaceIdOf() {
  static const TInterfaceID id{I::kIID, I::kInterfaceName, &detail::ObjectSupports<I>};
  return id;
}

// The root interface, {00000000-0000-0000-C000-000000000046}: every object supports it.
const TInterfaceID& RootInterfaceId();

// ----------------------------------------------------------------------------------------------
// Conversions

// "false", "true" or "unknown".
std::string ExtendedBooleanToString(TRTTIExtendedBoolean value);
// Compares the lower-cased text: "false"/"0", "true"/"1", "unknown"/"" ; anything else raises
// EConvertError "bad StringToExtendedBoolean conversion: " plus the lower-cased text.
TRTTIExtendedBoolean StringToExtendedBoolean(std::string_view text);
// The invariant form: "." decimal separator, no thousands separator; "NAN", "INF" and "-INF"
// (case-sensitive) for the special values. Raises EConvertError for text that is no number and
// for a number beyond the largest double ("'1e400' is out of the range of a floating point
// value"); a number below the smallest reads as a zero of its sign.
double StringToReal(std::string_view text);
// The text is a plain number too large for a double ("1e400").
bool RealTextOutOfRange(std::string_view text);
// 18 significant digits when `extended`, else 15; `digits` < 0: the shortest general form
// (exponent when needed), else fixed with that many decimals. NaN and the infinities give "NAN",
// "INF" and "-INF".
std::string RealToString(double value, bool extended = false, int digits = -1);
bool IsNullGUID(const TGUID& value);
// The option of an external name ("element" ... "nillable"), compared exactly.
bool StringToXMLOption(std::string_view name, TXML_Option& option);
// The external name of an option.
std::string_view XMLOptionName(TXML_Option option);

}  // namespace halyard
