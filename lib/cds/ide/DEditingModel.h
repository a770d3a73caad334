// The model editor's data: one GELLO model package as four row tables (imports, classes, the
// members of each class, the parameters of each method), filled from a package and written back
// into a package or as the "members"/"imports" XML of the package form.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "XML/LibxmlNode.h"
#include "rtti/model/RttiGlobals.h"

namespace halyard {

// One column of a table: its field name, its width in characters (0 for an integer field) and
// the label the grids show (the field name when empty).
struct TGelloFieldDef {
  const char* FieldName;
  int Size;
  const char* DisplayLabel;
  bool IsInteger;
};

struct TGelloClassRow {
  std::string CLASSID;
  std::string Ancestor;
  std::string ElementType;
  static constexpr std::array<TGelloFieldDef, 3> kFields{{
      {"CLASSID", 255, "", false}, {"Ancestor", 100, "", false}, {"ElementType", 255, "", false}}};
  std::string Get(int field) const;
  void Set(int field, const std::string& value);
};

struct TGelloMemberRow {
  std::string CLASS;
  std::string Name;
  // "Y" for a property, anything else a method ("N" as written).
  std::string Property;
  std::string DataType;
  static constexpr std::array<TGelloFieldDef, 4> kFields{{{"CLASS", 100, "Class", false},
                                                          {"Name", 100, "", false},
                                                          {"Property", 1, "", false},
                                                          {"DataType", 255, "", false}}};
  std::string Get(int field) const;
  void Set(int field, const std::string& value);
  bool IsProperty() const { return Property == "Y" || Property == "y"; }
};

struct TGelloParamRow {
  std::string CLASS;
  std::string MEMBER;
  std::string Name;
  std::string DataType;
  int Position = 0;
  static constexpr std::array<TGelloFieldDef, 5> kFields{{{"CLASS", 100, "Class", false},
                                                          {"MEMBER", 100, "Member", false},
                                                          {"Name", 100, "", false},
                                                          {"DataType", 100, "", false},
                                                          {"Position", 0, "", true}}};
  std::string Get(int field) const;
  // An integer field takes decimal text ("" is 0); other text raises EConvertError.
  void Set(int field, const std::string& value);
};

struct TGelloImportRow {
  std::string MODULE;
  static constexpr std::array<TGelloFieldDef, 1> kFields{{{"MODULE", 100, "Module", false}}};
  std::string Get(int field) const;
  void Set(int field, const std::string& value);
};

// Cuts a value to a field's width in characters (code points); integer fields are not cut.
std::string FitGelloField(const TGelloFieldDef& field, const std::string& value);

[[noreturn]] void RaiseGelloRowIndex(int index);

// Rows in table order. Every value that goes in through Append, Insert or SetField is cut to its
// field's width, as the tables of the editor always did.
template <class TRow>
class TGelloRowTable {
 public:
  static constexpr int FieldCount() { return static_cast<int>(TRow::kFields.size()); }
  static const TGelloFieldDef& Field(int index) { return TRow::kFields.at(index); }

  int Count() const { return static_cast<int>(FRows.size()); }
  const TRow& Row(int index) const { return FRows.at(index); }
  const std::vector<TRow>& Rows() const { return FRows; }
  // The row's values cut to size; its index.
  int Append(const TRow& row) {
    FRows.push_back(Fitted(row));
    return Count() - 1;
  }
  void Insert(int index, const TRow& row) { FRows.insert(FRows.begin() + Checked(index, true), Fitted(row)); }
  void Delete(int index) { FRows.erase(FRows.begin() + Checked(index, false)); }
  void Clear() { FRows.clear(); }
  std::string GetField(int row, int field) const { return FRows.at(row).Get(field); }
  void SetField(int row, int field, const std::string& value) {
    FRows.at(row).Set(field, FitGelloField(Field(field), value));
  }
  std::vector<TRow>& MutableRows() { return FRows; }

 private:
  static TRow Fitted(const TRow& row) {
    TRow fitted = row;
    for (int field = 0; field < FieldCount(); ++field)
      if (!Field(field).IsInteger) fitted.Set(field, FitGelloField(Field(field), row.Get(field)));
    return fitted;
  }
  // EListError "List index out of bounds (%d)" outside the rows.
  int Checked(int index, bool allowEnd) const {
    if (index < 0 || index > Count() || (!allowEnd && index == Count())) RaiseGelloRowIndex(index);
    return index;
  }

  std::vector<TRow> FRows;
};

class TdmGelloModel {
 public:
  TdmGelloModel();
  TdmGelloModel(const TdmGelloModel&) = delete;
  TdmGelloModel& operator=(const TdmGelloModel&) = delete;

  const std::string& Name() const { return FName; }

  // Made on first read when none was set: a new globals named "Globals".
  TRef<IRTTIGlobals> GetGlobals();
  void SetGlobals(const TRef<IRTTIGlobals>& value) { FGlobals = value; }

  TGelloRowTable<TGelloClassRow>& CLASSES() { return FClasses; }
  TGelloRowTable<TGelloMemberRow>& MEMBERS() { return FMembers; }
  TGelloRowTable<TGelloParamRow>& PARAMS() { return FParams; }
  TGelloRowTable<TGelloImportRow>& IMPORTS() { return FImports; }

  // The detail rows: the members of a class (its CLASSID cut to the CLASS width) and the
  // parameters of a member, as indexes into MEMBERS and PARAMS in table order.
  std::vector<int> MembersOfClass(const std::string& classId) const;
  std::vector<int> ParamsOfMember(const std::string& className, const std::string& memberName) const;

  // Clears the tables, then one IMPORTS row per import and AddClass for each class member.
  void LoadPackage(const TRef<IRTTIPackage>& package);
  void AddClass(const TRef<IRTTIClass>& aClass);
  void AddMember(const TRef<IRTTIElement>& member, const std::string& className);
  void AddParams(const TRef<IRTTIMethod>& method, const std::string& className, const std::string& memberName);
  // Empties the four tables.
  void Clear();
  // Orders CLASSES by CLASSID (a stable order of the exact names); later appended classes take
  // their ordered place.
  void SetupIndexes();
  bool ClassesIndexed() const { return FClassesIndexed; }
  // Appends a CLASSES row, at its ordered place once SetupIndexes ran; its index.
  int AppendClass(const TGelloClassRow& row);

  // The class of that name in the package, in System, in another package of the globals, else a
  // new class added to the package. An empty name has no class.
  TRef<IRTTIClass> FindAddClass(const TRef<IRTTIPackage>& package, const std::string& className);
  // Imports (each "<MODULE>.model" of the current folder loaded into the globals when it
  // exists), the classes of the rows, then the package's members sorted.
  void SaveToPackage(const TRef<IRTTIPackage>& package);
  // Adds "members" (one "element" per class) and "imports" to the node.
  void SaveToXML(const TRef<ILibxmlNode>& node);

 private:
  void WriteClassToPackage(const TRef<IRTTIPackage>& package, const TGelloClassRow& row);
  void WriteMembersToClass(const TRef<IRTTIPackage>& package, const TRef<IRTTIClass>& aClass,
                           const std::string& classId);
  void WriteParamsToMethod(const TRef<IRTTIPackage>& package, const TRef<IRTTIMethod>& method,
                           const TGelloMemberRow& member);
  void WriteClassToXML(const TRef<ILibxmlNode>& node, const TGelloClassRow& row);
  void WriteMembersToXML(const TRef<ILibxmlNode>& node, const std::string& classId);
  void WriteParamsToXML(const TRef<ILibxmlNode>& node, const TGelloMemberRow& member);

  std::string FName = "dmGelloModel";
  TRef<IRTTIGlobals> FGlobals;
  TGelloRowTable<TGelloClassRow> FClasses;
  TGelloRowTable<TGelloMemberRow> FMembers;
  TGelloRowTable<TGelloParamRow> FParams;
  TGelloRowTable<TGelloImportRow> FImports;
  bool FClassesIndexed = false;
};

}  // namespace halyard
