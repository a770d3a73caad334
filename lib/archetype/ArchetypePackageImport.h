// The archetype as a GELLO class package: one class per data group and data element, properties
// named after the archetype's terms, through which rules navigate from the template root down to
// an element and convert its value.
#pragma once

#include <string>

#include "archetype/ArchetypeConstraints.h"
#include "core/ebInterface.h"
#include "rtti/model/RTTIClassIntf.h"
#include "rtti/model/RTTIElementIntf.h"

namespace halyard {

class TADLBase;
class TDataElement;
class TDataGroup;
class TArchetype;
class TStringList;

inline constexpr const char* kArchetypeOutlineTitle = "archetype";
inline constexpr const char* kDuplicateGelloName =
    "archetype import: duplicate gello name found. updated to %s";
inline constexpr const char* kUndefinedGelloName = "undefined_";

// A GELLO name of a text: letters and digits kept, runs of " +-./\_" as one "_" before the next
// kept character, everything else dropped; quoted when it starts with a digit. With a scope, a
// name the scope already has gets the smallest free number appended (and the renaming is logged).
std::string MakeGelloName(const std::string& text, const TRef<IRTTIScope>& scope = nullptr);

// The class model's package importer for one archetype. Made for one package: the package made
// from it calls Read once.
class TRTTIPackageImportArchetype : public TebInterfacedObject,
                                    public virtual IRTTIPackageImporter {
 public:
  // The archetype is not owned and must outlive the import. With `withLookupGetters` the
  // properties get value expressions that look their data up.
  TRTTIPackageImportArchetype(TArchetype& archetype, TRef<IRTTIClass> rootAncestor,
                              bool withLookupGetters);

  TArchetype& Archetype() const { return *FArchetype; }
  void SetArchetype(TArchetype& value) { FArchetype = &value; }
  bool asTuple() const { return FasTuple; }
  void SetasTuple(bool value) { FasTuple = value; }
  const TRef<IRTTIGlobals>& Globals() const { return FGlobals; }
  const TRef<IRTTIPackage>& Package() const { return FPackage; }
  const TRef<IRTTIClass>& RootAncestor() const { return FRootAncestor; }
  void SetRootAncestor(const TRef<IRTTIClass>& value) { FRootAncestor = value; }

  // Names the package after the archetype, imports "HL7_v2_VMR_V1", logs the outline, builds
  // TemplateRoot and the item classes, and resolves the package.
  void Read(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) override;

  // The first member of the set, in declaration order, other than ST; "ST" for an empty set or ST
  // alone.
  static std::string HL7DataType_To_ISO_21090(THL7Datatypes hl7DataTypes);
  static std::string obs_classname() { return "Observation"; }
  // Appends the outline of a definition subtree: a line per node, four blanks per depth.
  static void PrintArchetype(TADLBase& node, int depth, TStringList& output);

 private:
  void WalkArchetype(TADLBase& node, const TRef<IRTTIClass>& parent);
  void WalkGroup(TDataGroup& group, const TRef<IRTTIClass>& parent);
  void WalkElement(TDataElement& element, const TRef<IRTTIClass>& parent);
  // The class of that name in this package, made there when it has none.
  TRef<IRTTIClass> OwnClass(const std::string& name);
  // "Sequence(" name ")" of the package, made a sequence of `elementClass`.
  TRef<IRTTIClass> SequenceOf(const TRef<IRTTIClass>& elementClass);
  // A class of the package for an item, derived from Observation and resolved.
  TRef<IRTTIClass> ItemClass(const std::string& name);
  // The conversion method of an element's value by its match type; none for other types.
  void AddConversion(const TRef<IRTTIClass>& elementClass, TcADLMatchType matchType);
  TRef<IRTTIValue> OclAsType(const TRef<IRTTIClass>& type, const TRef<IRTTIValue>& receiver);
  TRef<IRTTIScope> PackageScope() const;

  TArchetype* FArchetype;
  bool FasTuple = false;
  TRef<IRTTIGlobals> FGlobals;
  TRef<IRTTIPackage> FPackage;
  TRef<IRTTIClass> FRootAncestor;
  bool FWithLookupGetters;
  // The ancestor of every item class.
  TRef<IRTTIClass> FObservation;
};

}  // namespace halyard
