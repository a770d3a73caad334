/*
 * Holds a GELLO model as four flat tables (classes, members, parameters, imports) for editing, and
 * converts between them and the class model. LoadPackage flattens a package into rows;
 * SaveToPackage builds classes, properties and methods from the rows again, and SaveToXML writes
 * the rows straight to nodes without building classes. Rows are linked by name only: a member
 * carries its class name, a parameter its class and member names. Lookups therefore cut their keys
 * to the column width first, and renaming a class or member means changing its dependent rows too.
 */
#include "cds/ide/DEditingModel.h"

#include <algorithm>
#include <filesystem>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "rtti/model/RTTIClass.h"
#include "rtti/model/RTTIMethod.h"
#include "rtti/model/RTTIProperty.h"

namespace halyard {

namespace {

constexpr const char* kModelFileExtension = ".model";

// Finds only what the given scope itself returns for the name; a null scope gives null, which lets
// FindAddClass try a null package.
TRef<IRTTIClass> EditingDirectClass(const TRef<IRTTIScope>& scope, const std::string& name) {
  return scope ? Supports<IRTTIClass>(scope->Find(name, InterfaceIdOf<IRTTIClass>())) : nullptr;
}

// A missing class becomes the empty string, which the writers read back as "no ancestor" or "no
// element type".
std::string EditingNameOf(const TRef<IRTTIClass>& aClass) { return aClass ? aClass->GetName() : std::string(); }

}  // namespace

// Being noreturn, it lets the row getters end in a default case without a return value. Index 7
// gives "List index out of bounds (7)".
[[noreturn]] void RaiseGelloRowIndex(int index) {
  throw EListError("List index out of bounds (" + std::to_string(index) + ")");
}

// Integer columns and columns without a positive size pass unchanged. Text goes through
// Utf8Truncate, so that a cut does not split a character.
std::string FitGelloField(const TGelloFieldDef& field, const std::string& value) {
  if (field.IsInteger || field.Size <= 0) return value;
  return Utf8Truncate(value, static_cast<std::size_t>(field.Size));
}

// ---------------------------------------------------------------------------------------------
// Rows

std::string TGelloClassRow::Get(int field) const {
  // The field numbers are the column positions; Get and Set of one row type must use the same
  // order, and so must the kFields entries used for key widths.
  switch (field) {
    case 0: return CLASSID;
    case 1: return Ancestor;
    case 2: return ElementType;
    default: RaiseGelloRowIndex(field);
  }
}

void TGelloClassRow::Set(int field, const std::string& value) {
  switch (field) {
    case 0: CLASSID = value; break;
    case 1: Ancestor = value; break;
    case 2: ElementType = value; break;
    default: RaiseGelloRowIndex(field);
  }
}

std::string TGelloMemberRow::Get(int field) const {
  switch (field) {
    case 0: return CLASS;
    case 1: return Name;
    case 2: return Property;
    case 3: return DataType;
    default: RaiseGelloRowIndex(field);
  }
}

void TGelloMemberRow::Set(int field, const std::string& value) {
  switch (field) {
    case 0: CLASS = value; break;
    case 1: Name = value; break;
    case 2: Property = value; break;
    case 3: DataType = value; break;
    default: RaiseGelloRowIndex(field);
  }
}

std::string TGelloParamRow::Get(int field) const {
  switch (field) {
    case 0: return CLASS;
    case 1: return MEMBER;
    case 2: return Name;
    case 3: return DataType;
    case 4: return std::to_string(Position);
    default: RaiseGelloRowIndex(field);
  }
}

void TGelloParamRow::Set(int field, const std::string& value) {
  switch (field) {
    case 0: CLASS = value; break;
    case 1: MEMBER = value; break;
    case 2: Name = value; break;
    case 3: DataType = value; break;
    // Position is the one numeric column, so text is converted on the way in and back in Get; an
    // emptied cell is stored as 0.
    case 4: Position = value.empty() ? 0 : StrToInt(value); break;
    default: RaiseGelloRowIndex(field);
  }
}

std::string TGelloImportRow::Get(int field) const {
  if (field != 0) RaiseGelloRowIndex(field);
  return MODULE;
}

void TGelloImportRow::Set(int field, const std::string& value) {
  if (field != 0) RaiseGelloRowIndex(field);
  MODULE = value;
}

// ---------------------------------------------------------------------------------------------
// The data module

TdmGelloModel::TdmGelloModel() = default;

// Created on first use and then kept, so that SaveToPackage and FindAddClass work on the same
// globals. Imported packages added by the one are thereby found by the other.
TRef<IRTTIGlobals> TdmGelloModel::GetGlobals() {
  if (!FGlobals) FGlobals = TRef<IRTTIGlobals>(TRTTIGlobals::Create("Globals").get());
  return FGlobals;
}

// Returns row indexes in table order, which becomes the member order of the written class. The
// indexes are good only until rows are inserted or removed.
std::vector<int> TdmGelloModel::MembersOfClass(const std::string& classId) const {
  // A class name longer than the CLASS column is cut the same way as a stored value would be;
  // comparing the full name would miss its rows.
  const std::string key = FitGelloField(TGelloMemberRow::kFields[0], classId);
  std::vector<int> rows;
  for (int index = 0; index < FMembers.Count(); ++index)
    if (FMembers.Row(index).CLASS == key) rows.push_back(index);
  return rows;
}

// Both names must match, since methods of different classes may share a name. The result keeps
// table order, and that order becomes the parameter order in the package and in the XML.
std::vector<int> TdmGelloModel::ParamsOfMember(const std::string& className, const std::string& memberName) const {
  const std::string classKey = FitGelloField(TGelloParamRow::kFields[0], className);
  const std::string memberKey = FitGelloField(TGelloParamRow::kFields[1], memberName);
  std::vector<int> rows;
  for (int index = 0; index < FParams.Count(); ++index) {
    const TGelloParamRow& row = FParams.Row(index);
    if (row.CLASS == classKey && row.MEMBER == memberKey) rows.push_back(index);
  }
  return rows;
}

// FClassesIndexed is left as it is: an empty table is trivially sorted, so a load after
// SetupIndexes goes on inserting in order.
void TdmGelloModel::Clear() {
  FClasses.Clear();
  FMembers.Clear();
  FParams.Clear();
  FImports.Clear();
}

// Replaces the tables' content even for a null package, which leaves the model empty. Package
// members that are not classes get no row.
void TdmGelloModel::LoadPackage(const TRef<IRTTIPackage>& package) {
  Clear();
  if (!package) return;
  if (TRef<IRTTIElementList> imports = package->GetImports()) {
    for (int index = 0; index < imports->GetCount(); ++index)
      if (TRef<IRTTIElement> import = imports->GetItems(index)) FImports.Append({import->GetName()});
  }
  TRef<IRTTIElementList> members = package->GetMembers();
  for (int index = 0; index < members->GetCount(); ++index)
    if (auto aClass = Supports<IRTTIClass>(members->GetItems(index))) AddClass(aClass);
}

int TdmGelloModel::AppendClass(const TGelloClassRow& row) {
  // Until SetupIndexes has run, rows simply go to the end and keep the order of the package.
  if (!FClassesIndexed) return FClasses.Append(row);
  const std::string key = FitGelloField(TGelloClassRow::kFields[0], row.CLASSID);
  const auto& rows = FClasses.Rows();
  // Binary search, valid only while the rows stay sorted by CLASSID. It finds the place after
  // equal keys: with rows A, C, C a new B goes to index 1 and another C to index 3. The key is cut
  // to the column width so that it compares like the stored ids.
  const auto place = std::upper_bound(rows.begin(), rows.end(), key,
                                      [](const std::string& k, const TGelloClassRow& r) { return k < r.CLASSID; });
  const int index = static_cast<int>(place - rows.begin());
  FClasses.Insert(index, row);
  return index;
}

void TdmGelloModel::AddClass(const TRef<IRTTIClass>& aClass) {
  if (!aClass) return;
  // Ancestor and element type are kept as names, not references, so a row may name a class that
  // has no row of its own.
  AppendClass({aClass->GetName(), EditingNameOf(aClass->GetAncestor()), EditingNameOf(aClass->GetImmediateElementType())});
  TRef<IRTTIElementList> members = aClass->GetMembers();
  for (int index = 0; index < members->GetCount(); ++index) AddMember(members->GetItems(index), aClass->GetName());
}

// The Property column tells the two kinds apart, "Y" for a property and "N" for a method, and
// DataType holds the property type or the method's result type. An element of another kind still
// gets a row, with only its class filled in.
void TdmGelloModel::AddMember(const TRef<IRTTIElement>& member, const std::string& className) {
  TGelloMemberRow row;
  row.CLASS = className;
  if (auto property = Supports<IRTTIProperty>(member)) {
    row.Name = property->GetName();
    row.Property = "Y";
    row.DataType = EditingNameOf(property->GetPropertyType());
    FMembers.Append(row);
  } else if (auto method = Supports<IRTTIMethod>(member)) {
    row.Name = method->GetName();
    row.Property = "N";
    row.DataType = EditingNameOf(method->GetResultType());
    FMembers.Append(row);
    AddParams(method, className, method->GetName());
  } else {
    FMembers.Append(row);
  }
}

void TdmGelloModel::AddParams(const TRef<IRTTIMethod>& method, const std::string& className,
                              const std::string& memberName) {
  TRef<IRTTIElementList> params = method ? method->GetParams() : nullptr;
  if (!params) return;
  for (int index = 0; index < params->GetCount(); ++index) {
    auto param = Supports<IRTTIProperty>(params->GetItems(index));
    if (!param) continue;
    // Positions count from 1 and follow the method's own list, so a skipped entry leaves a gap: if
    // the second of three is not a property, the rows get 1 and 3.
    FParams.Append({className, memberName, param->GetName(), EditingNameOf(param->GetPropertyType()), index + 1});
  }
}

// Sorts once and switches AppendClass to ordered inserts. The sort is stable, so rows with equal
// ids keep their entry order, which agrees with AppendClass placing a new equal id last. The
// comparison is by bytes, so "Zebra" comes before "apple".
void TdmGelloModel::SetupIndexes() {
  std::stable_sort(FClasses.MutableRows().begin(), FClasses.MutableRows().end(),
                   [](const TGelloClassRow& a, const TGelloClassRow& b) { return a.CLASSID < b.CLASSID; });
  FClassesIndexed = true;
}

// Turns a name into a class, making an empty one in `package` when no lookup succeeds. That allows
// forward references: if the row of A names B as ancestor before the row of B is reached, B is
// made empty here, and its own row later finds the same object and fills it.
TRef<IRTTIClass> TdmGelloModel::FindAddClass(const TRef<IRTTIPackage>& package, const std::string& className) {
  // A row without a type names no class: an unnamed class would print as a broken model.
  if (className.empty()) return nullptr;
  TRef<IRTTIGlobals> globals = GetGlobals();
  // The order decides which class wins when a name exists more than once: the package itself, then
  // System, then the other packages in the order they were added to the globals.
  if (TRef<IRTTIClass> found = EditingDirectClass(package, className)) return found;
  if (TRef<IRTTIClass> found = EditingDirectClass(globals->Get_System(), className)) return found;
  TRef<IRTTIElementList> packages = globals->GetMembers();
  for (int index = 0; index < packages->GetCount(); ++index) {
    if (auto other = Supports<IRTTIPackage>(packages->GetItems(index)))
      if (TRef<IRTTIClass> found = EditingDirectClass(other, className)) return found;
  }
  auto made = MakeRef<TRTTIClass>(className);
  TRef<IRTTIClass> aClass(made.get());
  // Adding the new class at once is what makes the next lookup of the same name find it instead of
  // making a second one.
  if (package) package->AddMember(TRef<IRTTIElement>(aClass.get()));
  return aClass;
}

void TdmGelloModel::SaveToPackage(const TRef<IRTTIPackage>& package) {
  TRef<IRTTIGlobals> globals = GetGlobals();
  // Imports are handled before any class row, because FindAddClass searches the loaded packages.
  // In the other order a class from an imported model would be created anew, empty, in this
  // package.
  for (const TGelloImportRow& row : FImports.Rows()) {
    if (!package->GetImports()) package->SetImports(TRef<IRTTIElementList>(MakeRef<TRTTIElementList>().get()));
    package->GetImports()->Add(TRef<IRTTIElement>(MakeRef<TRTTIElement>(row.MODULE).get()));
    auto imported = MakeRef<TRTTIPackage>(row.MODULE);
    const std::string modelFile = row.MODULE + kModelFileExtension;
    std::error_code error;
    // MODULE "Base" looks for "Base.model", relative to the current directory. The error_code form
    // does not throw, so a missing file leaves the import recorded by name only, and its classes
    // are then made as empty ones when rows refer to them.
    if (std::filesystem::is_regular_file(modelFile, error)) {
      imported->LoadFromFile(modelFile, globals);
      globals->AddMember(TRef<IRTTIElement>(static_cast<IRTTIPackage*>(imported.get())));
    }
  }
  for (const TGelloClassRow& row : FClasses.Rows()) WriteClassToPackage(package, row);
  package->GetMembers()->Sort();
}

void TdmGelloModel::WriteClassToPackage(const TRef<IRTTIPackage>& package, const TGelloClassRow& row) {
  TRef<IRTTIClass> aClass = FindAddClass(package, row.CLASSID);
  if (!aClass) return;
  // An empty name means the row says nothing about an ancestor, so the class keeps what it has;
  // the element type is treated alike.
  if (!row.Ancestor.empty()) aClass->SetAncestor(FindAddClass(package, row.Ancestor));
  if (!row.ElementType.empty()) aClass->SetElementType(FindAddClass(package, row.ElementType));
  WriteMembersToClass(package, aClass, row.CLASSID);
  // Set last, once ancestor, element type and members have been attached as objects and no names
  // are left to look up.
  aClass->SetResolved(true);
}

void TdmGelloModel::WriteMembersToClass(const TRef<IRTTIPackage>& package, const TRef<IRTTIClass>& aClass,
                                        const std::string& classId) {
  for (int index : MembersOfClass(classId)) {
    const TGelloMemberRow member = FMembers.Row(index);
    if (member.IsProperty()) {
      // An empty DataType gives a null class, so the property is made without a type; a method is
      // made without a result type in the same way.
      auto property = MakeRef<TRTTIProperty>(member.Name, FindAddClass(package, member.DataType));
      aClass->AddMember(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(property.get())));
    } else {
      // The method starts with an empty list of its own because WriteParamsToMethod adds to
      // GetParams() without creating one.
      auto method = MakeRef<TRTTIMethod>(member.Name, FindAddClass(package, member.DataType),
                                         TRef<IRTTIElementList>(MakeRef<TRTTIElementList>().get()));
      TRef<IRTTIMethod> asMethod(static_cast<IRTTIMethod*>(method.get()));
      WriteParamsToMethod(package, asMethod, member);
      aClass->AddMember(TRef<IRTTIElement>(asMethod.get()));
    }
  }
}

void TdmGelloModel::WriteParamsToMethod(const TRef<IRTTIPackage>& package, const TRef<IRTTIMethod>& method,
                                        const TGelloMemberRow& member) {
  for (int index : ParamsOfMember(member.CLASS, member.Name)) {
    const TGelloParamRow param = FParams.Row(index);
    auto property = MakeRef<TRTTIProperty>(param.Name, FindAddClass(package, param.DataType));
    method->GetParams()->Add(TRef<IRTTIElement>(static_cast<IRTTIProperty*>(property.get())));
  }
}

// Works from the rows alone: no globals are needed, and names are written as they stand, whether
// or not such a class exists.
void TdmGelloModel::SaveToXML(const TRef<ILibxmlNode>& node) {
  TRef<ILibxmlNode> members = node->AddChild("members", "", "");
  for (const TGelloClassRow& row : FClasses.Rows()) WriteClassToXML(members, row);
  TRef<ILibxmlNode> imports = node->AddChild("imports", "", "");
  for (const TGelloImportRow& row : FImports.Rows()) {
    TRef<ILibxmlNode> element = imports->AddChild("element", "", "");
    element->AddAttribute("kind", "Element");
    element->AddAttribute("name", row.MODULE);
  }
}

void TdmGelloModel::WriteClassToXML(const TRef<ILibxmlNode>& node, const TGelloClassRow& row) {
  TRef<ILibxmlNode> element = node->AddChild("element", "", "");
  element->AddAttribute("kind", "Class");
  element->AddAttribute("name", row.CLASSID);
  // The two optional attributes are left out when empty, whereas the type of a member or parameter
  // is written even if it is empty.
  if (!row.Ancestor.empty()) element->AddAttribute("ancestor", row.Ancestor);
  if (!row.ElementType.empty()) element->AddAttribute("elementtype", row.ElementType);
  WriteMembersToXML(element->AddChild("members", "", ""), row.CLASSID);
}

void TdmGelloModel::WriteMembersToXML(const TRef<ILibxmlNode>& node, const std::string& classId) {
  for (int index : MembersOfClass(classId)) {
    const TGelloMemberRow member = FMembers.Row(index);
    TRef<ILibxmlNode> element = node->AddChild("element", "", "");
    if (member.IsProperty()) {
      element->AddAttribute("kind", "Property");
    } else {
      element->AddAttribute("kind", "Method");
      // The "parameters" node is made for each method, also for one without parameters; a property
      // gets none.
      WriteParamsToXML(element->AddChild("parameters", "", ""), member);
    }
    element->AddAttribute("name", member.Name);
    element->AddAttribute("type", member.DataType);
  }
}

// Parameters are written as elements of kind "Property", matching the class model, where
// WriteParamsToMethod builds them as properties too.
void TdmGelloModel::WriteParamsToXML(const TRef<ILibxmlNode>& node, const TGelloMemberRow& member) {
  for (int index : ParamsOfMember(member.CLASS, member.Name)) {
    const TGelloParamRow& param = FParams.Row(index);
    TRef<ILibxmlNode> element = node->AddChild("element", "", "");
    element->AddAttribute("kind", "Property");
    element->AddAttribute("name", param.Name);
    element->AddAttribute("type", param.DataType);
  }
}

}  // namespace halyard
