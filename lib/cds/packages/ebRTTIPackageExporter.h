// Source units of a model package: the declaration unit ("Intf", one interface per class) and
// the implementation unit ("Impl", one class per model class with its registration procedure),
// of the same form as the program's built-in model packages. The identifier rules (class-name and
// property-name maps, reserved words, operator names, unit qualifiers) and the class order are
// exposed for the development environment and the tests.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Component.h"
#include "core/ebInterfaceBase.h"
#include "rtti/model/RttiGlobals.h"
#include "util/UObjectStringList.h"
#include "util/ebStringBuffer.h"

namespace halyard {

inline constexpr const char* kVeskerPackageNotFound = "Package not found for %s";
inline constexpr const char* kVeskerClassMappingNotFound =
    "Vesker Classname mapping not found for class \"%s\"";
inline constexpr const char* kVeskerPropertyNotFound = "Property %s not found";
inline constexpr const char* kVeskerNameMapCaseSensitive = "nameMap must be casesensitive";
inline constexpr const char* kVeskerNameMapSorted = "nameMap must be sorted";
// A parameter list is broken after a "; " once its line is longer than this.
inline constexpr int kVeskerMaxLineLength = 512;

// One entry of a class-name map: the class and the identifier it is given.
class TIRTTIClassContainer : public TObject {
 public:
  explicit TIRTTIClassContainer(const TRef<IRTTIClass>& aClass) : FRTTIClass(aClass) {}
  const std::string& NewVeskerName() const { return FNewVeskerName; }
  void SetNewVeskerName(const std::string& value) { FNewVeskerName = value; }
  const TRef<IRTTIClass>& RTTIClass() const { return FRTTIClass; }

 private:
  std::string FNewVeskerName;
  TRef<IRTTIClass> FRTTIClass;
};

// Carries a property through the making of a property-name map.
class TRTTIClassPropertyContainer : public TObject {
 public:
  explicit TRTTIClassPropertyContainer(const TRef<IRTTIProperty>& property) : FProp(property) {}
  const std::string& NewVeskerName() const { return FNewVeskerName; }
  void SetNewVeskerName(const std::string& value) { FNewVeskerName = value; }
  const TRef<IRTTIProperty>& Prop() const { return FProp; }

 private:
  std::string FNewVeskerName;
  TRef<IRTTIProperty> FProp;
};

// ---------------------------------------------------------------------------------------------
// Identifiers and order

// XMLRTTIName (else Name) with the first "(" and the last character made "_", then "." made "_":
// "Sequence(Alert)" gives "Sequence_Alert_".
std::string VeskerSourceName(IRTTIClass& aClass);
// "_type_" for the reserved words (any case), then "." and "-" made "_".
std::string VeskerEscapePropertyName(const std::string& name);
// "_LE_" for "<=" and the other operators; any other name unchanged.
std::string VeskerMethodName(const std::string& name);
// The option names present, in option order, joined by ", ".
std::string VeskerXMLOptionsText(TXML_Options options);
// Fills `map` (emptied; made not case-sensitive) with the package's classes that lie in its class
// closure, under their source names, sorted; each holds a TIRTTIClassContainer with its
// identifier. The map must own its objects.
void BuildVeskerClassNameMap(const TRef<IRTTIPackage>& package, TObjectStringList& map);
// Fills `map` (which must be case-sensitive and sorted) with name=identifier for every property
// of the class, inherited ones included.
void BuildVeskerPropertyNameMap(const TRef<IRTTIClass>& aClass, TStringList& map);
// The package that holds the class within the globals; null when none.
TRef<IRTTIPackage> VeskerOwnPackage(const TRef<IRTTIClass>& aClass, const TRef<IRTTIGlobals>& globals);
// The imported packages, depth first, each before its own imports and each once; names the
// globals do not hold are skipped.
std::vector<TRef<IRTTIPackage>> VeskerImportClosure(const TRef<IRTTIPackage>& package,
                                                    const TRef<IRTTIGlobals>& globals);
// Moves every class behind its ancestor when the ancestor is in the list.
void VeskerOrderClasses(std::vector<TRef<IRTTIClass>>& classes);
// The members named exactly `name` in the class and all its ancestors.
int VeskerOverloadCount(const TRef<IRTTIClass>& aClass, const std::string& name);

// ---------------------------------------------------------------------------------------------
// The exporter

// Builds unit text into a buffer (CR LF line breaks); Write stores it in FileName.
class TRTTIPackageExportVesker : public TebInterfacedObject, public virtual IRTTIPackageExporter {
 public:
  explicit TRTTIPackageExportVesker(const std::string& fileName = std::string());
  ~TRTTIPackageExportVesker() override;

  std::string asString() override;
  // Build, then the text replaces the file FileName (UTF-8, no byte-order mark) when Build
  // succeeded; a failed Build raises and leaves the file alone.
  bool Write(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) override;
  bool Build(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) override = 0;

  // Appends one whole unit: the declaration unit when `doIntf`, else the implementation unit.
  // Failures raise; the buffer keeps what was written before them.
  bool BuildVeskerUnit(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals, bool doIntf);

  const std::string& FileName() const { return FFileName; }
  void SetFileName(const std::string& value) { FFileName = value; }

 protected:
  void Emit(const std::string& s);
  void EmitLn(const std::string& s);
  bool Emitted() const { return FEmitted; }
  void ClearEmitted() { FEmitted = false; }
  int LineLen() const { return FLineLen; }

 private:
  class TUnitBuild;
  TStringBuffer FBuffer;
  bool FEmitted = false;
  std::string FFileName;
  int FLineLen = 0;
};

// The declaration unit.
class TRTTIPackageExportVeskerIntf : public TRTTIPackageExportVesker {
 public:
  using TRTTIPackageExportVesker::TRTTIPackageExportVesker;
  bool Build(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) override;
};

// The implementation unit.
class TRTTIPackageExportVeskerImpl : public TRTTIPackageExportVesker {
 public:
  using TRTTIPackageExportVesker::TRTTIPackageExportVesker;
  bool Build(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals) override;
};

// ---------------------------------------------------------------------------------------------
// Writing the units of a package (and its imports) beside the package

inline constexpr const char* kVeskerOverwriteCaption = "Overwrite Unit";
inline constexpr const char* kVeskerOverwriteIntf = "Delphi Interface Unit for %s already exist. Overwrite it?";
inline constexpr const char* kVeskerOverwriteImpl =
    "Delphi Implementation Unit for %s already exist. Overwrite it?";

struct TVeskerUnitExportHooks {
  // The package manager's location of the package (a file name or a URI); may be empty.
  std::function<std::string(const TRef<IRTTIPackage>& package)> Location;
  // "Exporting <package> to <file>" before each unit.
  std::function<void(const std::string& text)> Status;
  // Asked (question, caption) before an existing unit file is replaced; true for Yes. Without
  // it an existing unit is never replaced.
  std::function<bool(const std::string& question, const std::string& caption)> ConfirmOverwrite;
  // Packages that are members of these globals are not followed by a recursive export.
  TRef<IRTTIGlobals> BaseGlobals;
};

// The unit file base of a location: the text through the first ":" dropped, the extension
// dropped. A location without ":" is a plain path and is kept; without any file name the
// package's name stands in.
std::string VeskerUnitBase(const std::string& location, const std::string& packageName);

// Writes <base>Intf.pas and <base>Impl.pas for the package and, when `recursive`, for every
// package its imports name that `globals` hold and the base globals do not. Each unit is built
// whole before its file is replaced (atomically); an existing file is replaced only after Yes.
// Build and file failures raise; units written before stay.
void ExportPackageUnits(const TRef<IRTTIPackage>& package, const TRef<IRTTIGlobals>& globals,
                        bool recursive, const TVeskerUnitExportHooks& hooks);

}  // namespace halyard
