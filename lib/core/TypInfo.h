// Type information of published properties: the property kinds, enumeration types and the
// interface of objects whose published properties can be listed with their values.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace halyard {

class TObject;

// The kinds of published properties.
enum class TTypeKind {
  tkUnknown,
  tkInteger,
  tkChar,
  tkEnumeration,
  tkFloat,
  tkString,  // short string
  tkSet,
  tkClass,
  tkMethod,
  tkWChar,
  tkLString,  // 8-bit string
  tkWString,  // wide string
  tkVariant,
  tkArray,
  tkRecord,
  tkInterface,
  tkInt64,
  tkDynArray,
  tkUString,  // UTF-16 string
  tkClassRef,
  tkPointer,
  tkProcedure,
};

// An enumeration type: its name and the names of its values 0, 1, 2 ...
struct TEnumTypeInfo {
  std::string Name;
  std::vector<std::string> Names;
};

// The enumeration type of booleans: "False", "True".
const TEnumTypeInfo& BooleanTypeInfo();

// One published property with its current value.
struct TPropertyInfo {
  std::string Name;
  TTypeKind Kind = TTypeKind::tkUnknown;
  // The declared type's name: "TColor" and "TCursor" integers show names, a set shows its type
  // name, an object property shows it in parentheses.
  std::string TypeName;
  bool Readable = true;
  std::int64_t Ordinal = 0;                 // integer, enumeration; set members as bits
  double Float = 0;                         // floating point
  std::string Text;                         // strings
  const TObject* Object = nullptr;          // class
  const TEnumTypeInfo* EnumType = nullptr;  // enumeration, and the base type of a set
};

// Implemented by objects whose published properties can be listed. An object that does not
// implement it has no property type information.
class IPublishedProperties {
 public:
  virtual ~IPublishedProperties();
  virtual std::vector<TPropertyInfo> PublishedProperties() const = 0;
};

}  // namespace halyard
