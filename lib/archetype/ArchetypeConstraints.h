// The value constraints of data elements: the base of the family, its HL7 data-type sets, the
// master table of the members (element names, data and panel classes, OBX and GELLO types) and
// the factory by match type. The members live in the Constraints* units.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "archetype/ADLMatchType.h"
#include "archetype/ArchetypeModelBase.h"
#include "core/StringList.h"

namespace halyard {

class TStringBuffer;

// The HL7 data type kinds a constrained value may take; ordinals are the set's bit numbers.
enum class THL7Datatype : std::uint8_t {
  ANY, PQ, ED, ST, FT, RTO, BL, BN, CE, SD, URL, TEL, AD, REAL, INT, MO, TS, UID, PNAME, ONAME,
  TNAME, DUR, XCN, DR, DT, TM
};
inline constexpr int kHL7DatatypeCount = static_cast<int>(THL7Datatype::TM) + 1;

// A set of THL7Datatype in 32 bits, bit n for the member with ordinal n.
struct THL7Datatypes {
  std::uint32_t Bits = 0;

  constexpr THL7Datatypes() = default;
  constexpr explicit THL7Datatypes(std::uint32_t bits) : Bits(bits) {}
  constexpr THL7Datatypes(std::initializer_list<THL7Datatype> members) {
    for (THL7Datatype member : members) Include(member);
  }
  constexpr bool Contains(THL7Datatype member) const {
    return (Bits >> static_cast<unsigned>(member)) & 1U;
  }
  constexpr void Include(THL7Datatype member) { Bits |= 1U << static_cast<unsigned>(member); }
  constexpr bool Empty() const { return Bits == 0; }
  friend constexpr bool operator==(THL7Datatypes a, THL7Datatypes b) { return a.Bits == b.Bits; }
};

// The member's name ("PQ").
const char* HL7DatatypeName(THL7Datatype member);
// The member a name gives, letter case ignored; false for a name that is none.
bool HL7DatatypeFromName(std::string_view name, THL7Datatype& member);
// The names of the set's members in ordinal order, joined by single blanks.
std::string HL7DatatypesText(THL7Datatypes set);
// The OBX value type of a set: "ST" when empty; ED or ST decide at once, else the member with the
// highest ordinal.
std::string HL7DatatypesV2Type(THL7Datatypes set);

enum class TCodeDisplayStyle : std::uint8_t { dsList, dsRadio, dsRadioHorizontal };
const char* CodeDisplayStyleName(TCodeDisplayStyle style);
// By member name, letter case ignored; dsList for a text that names no style.
TCodeDisplayStyle CodeDisplayStyleFromText(std::string_view text);

class TDomainDataType;

// One row of the master table of the family.
struct TDomainDataTypeRow {
  TcADLMatchType MatchType;
  const char* ClassName;
  const char* ElementName;
  const char* DataModelClassName;
  const char* EditorClassName;
  std::uint32_t DefaultSet;
  // Null when the OBX value type follows from the set.
  const char* FixedHL7V2Type;
  const char* OCLType;
  std::unique_ptr<TDomainDataType> (*Create)(IArchetypeCollection*, TArchetype*);
};

// The row of a match type; null for the types with no member (TcADLMatchType::mtdADL, TcADLMatchType::mtInclude, TcADLMatchType::mtExclude).
// TcADLMatchType::mtObject gives the row of TcADLMatchType::mtAny.
const TDomainDataTypeRow* DomainDataTypeRow(TcADLMatchType type);

// The value constraint of a data element. The constructor takes the member's row of the master
// table, from which the default set and the fixed answers of the queries come.
class TDomainDataType : public TADLBase {
 public:
  TDomainDataType(IArchetypeCollection* container, TArchetype* archetype, TcADLMatchType row);

  THL7Datatypes HL7Datatypes() const { return FHL7Datatypes; }
  void SetHL7Datatypes(THL7Datatypes value) { FHL7Datatypes = value; }
  // The match type the owning element recorded; never written by the constraint itself.
  TcADLMatchType ADLDataType() const { return FADLDataType; }
  void SetADLDataType(TcADLMatchType value) { FADLDataType = value; }
  const TDomainDataTypeRow& Row() const { return *FRow; }
  // The XML element and JSON key of the member.
  const char* ElementName() const { return FRow->ElementName; }

  virtual std::string DataModelClassName() const { return FRow->DataModelClassName; }
  virtual std::string EditorClassName() const { return FRow->EditorClassName; }
  virtual std::string HL7V2dataType() const;
  virtual std::string OCLType() const { return FRow->OCLType; }
  // The member's ADL constraint clause, `indentLevel` tabs in; the base writes "value matches {*}"
  // with the class name as a comment.
  virtual void WriteasADL(TStringBuffer& buffer, int indentLevel);

  // From the "HL7Datatypes" child of the member's own element; a blank or absent child keeps the
  // set; names that are no member are skipped.
  void ReadHL7DataTypes(const TXMLNode* node);
  // Appends "HL7Datatypes"; "Assertion failure" without a node.
  void WriteHL7DataTypes(TXMLNode* node) const;
  void ReadHL7DataTypes(const TRef<IJSONObject>& object);
  void WriteHL7DataTypes(const TRef<IJSONObject>& object) const;

  // The member's own element among the node's direct children; null when absent.
  TXMLNode* OwnElement(const TXMLNode* node) const;
  TRef<IJSONObject> OwnObject(const TRef<IJSONObject>& object) const;

 protected:
  std::string ClassName() const override { return FRow->ClassName; }

 private:
  const TDomainDataTypeRow* FRow;
  THL7Datatypes FHL7Datatypes;
  TcADLMatchType FADLDataType;
};

// The group bases; they only fix defaults of the queries.
class TNumericalData : public TDomainDataType {
 public:
  using TDomainDataType::TDomainDataType;
  int DecimalPlaces() const { return FDecimalPlaces; }
  void SetDecimalPlaces(int value) {
    FDecimalPlaces = value;
    FHasDecimalPlaces = true;
  }
  // False while no format gave the number of decimals: values are shown as they come.
  bool HasDecimalPlaces() const { return FHasDecimalPlaces; }

 private:
  int FDecimalPlaces = 0;
  bool FHasDecimalPlaces = false;
};

class TStringGroupData : public TDomainDataType {
 public:
  using TDomainDataType::TDomainDataType;
};

class TCodedData : public TDomainDataType {
 public:
  using TDomainDataType::TDomainDataType;
};

class TDateTimeGroupData : public TDomainDataType {
 public:
  using TDomainDataType::TDomainDataType;
};

class TRemoteData : public TDomainDataType {
 public:
  using TDomainDataType::TDomainDataType;
  const std::string& ObjectType() const { return FObjectType; }
  void SetObjectType(const std::string& value) { FObjectType = value; }

 private:
  std::string FObjectType;
};

// The member for the match type with its defaults, ADLDataType recorded (TcADLMatchType::mtObject makes the member
// of TcADLMatchType::mtAny and records TcADLMatchType::mtAny); null for TcADLMatchType::mtdADL, TcADLMatchType::mtInclude and TcADLMatchType::mtExclude.
std::unique_ptr<TDomainDataType> CreateDomainDataType(TcADLMatchType type,
                                                      IArchetypeCollection* container,
                                                      TArchetype* archetype);

// ---------------------------------------------------------------------------------------------
// Reading and writing routines the members share.

// The trimmed text of the first direct child of that name; "" when absent.
std::string ConstraintChildText(const TXMLNode* node, std::string_view name);
// The child's trimmed text as an integer; `defaultValue` when absent or no integer.
int ConstraintChildInteger(const TXMLNode* node, std::string_view name, int defaultValue);
// The attribute as an integer; `defaultValue` when absent or no integer.
int ConstraintAttributeInteger(const TXMLNode* node, std::string_view name, int defaultValue);
// Appends a child holding the text.
void AddConstraintChild(TXMLNode* node, std::string_view name, std::string_view text);
// An integer JSON member; `defaultValue` when absent or no number.
int ConstraintMemberInteger(const TRef<IJSONObject>& object, const std::string& name,
                            int defaultValue);

// The lines joined by line breaks, with one after the last.
std::string ConstraintLinesText(const TStringList& lines);
// Empties the list and adds the lines of the text (none for empty text).
void SetConstraintLines(TStringList& lines, const std::string& text);

// A real in the C locale, the shortest text that reads back.
std::string ConstraintRealText(double value);
// Reads a real written in the C locale; a text with one comma and no point (a comma-decimal
// writer) reads with the comma as the point. Raises EConvertError for any other text.
double ConstraintTextToReal(std::string_view text);
// As above; false instead of the error.
bool TryConstraintTextToReal(std::string_view text, double& value);

}  // namespace halyard
