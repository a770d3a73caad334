// The process-wide class registry of the rule language's values: for each registered interface
// its GELLO class, the package holding the class and, through the class, the implementing class
// and the instance interface; the package list with use counts, imports, dependencies, hashes and
// validation; the helpers value creation uses.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "ocl/OCLExceptions.h"
#include "ocl/OCLIntf.h"
#include "rtti/model/RttiGlobals.h"
#include "rtti/native/NativeInterface.h"

namespace halyard {

class IOCLBoolean;
class TOCLAny;
class TOCLBooleanConstant;

// Text key -> integer; a key added twice answers, and is removed, first-added first.
class TOCLKeyList {
 public:
  void Add(const std::string& key, int value) { FItems[key].push_back(value); }
  // -1 for a missing key.
  int ValueOf(const std::string& key) const;
  void Remove(const std::string& key);
  void Clear() { FItems.clear(); }

 private:
  std::unordered_map<std::string, std::deque<int>> FItems;
};

class TOCLRegistryEntry {
 public:
  TOCLRegistryEntry(const TNativeInterfaceDesc* intfType, const TRef<IRTTIClass>& gelloClass,
                    const TRef<IRTTIPackage>& containingPackage);
  TRef<IRTTIPackage> ContainingPackage;
  const TNativeInterfaceDesc* IntfType = nullptr;
  // For a wrapped native interface, the native class that implements it.
  const TRTTIInstanceFactory* NativeClass = nullptr;
  TRef<IRTTIClass> GelloClass;
};

// The classes the values of the System package answer from GetInstanceType, filled by
// CreateOCLRegistry.
struct TOCLSystemClasses {
  TRef<IRTTIClass> Any, T, Boolean, Real, Integer, String, Base64, Tuple;
  TRef<IRTTIClass> Collection, Bag, Sequence, Set, Iterator;
  TRef<IRTTIClass> SequenceAny, SequenceString, SequenceReal, SequenceInteger, SequenceBoolean,
      SequenceTuple;
};

class TOCLClassRegistry {
 public:
  // The "System Packages" globals with the built-in System classes bound to their interfaces.
  TOCLClassRegistry();
  ~TOCLClassRegistry();
  TOCLClassRegistry(const TOCLClassRegistry&) = delete;
  TOCLClassRegistry& operator=(const TOCLClassRegistry&) = delete;

  const TRef<IRTTIGlobals>& Globals() const { return FGlobals; }
  int Count() const { return static_cast<int>(FItems.size()); }
  TOCLRegistryEntry& Items(int index) { return *FItems.at(static_cast<std::size_t>(index)); }

  // Finds or makes the class of an interface; `name` is "Package::Class" or empty.
  TRef<IRTTIClass> AddIntf(const std::string& name, const TNativeInterfaceDesc& intf);
  void RegisterInterface(const TNativeInterfaceDesc& intf, const TRef<IRTTIClass>& aClass,
                         const TRef<IRTTIPackage>& containingPackage);
  // Appends and indexes; an interface or class already indexed is refused, nothing changed.
  void Add(std::unique_ptr<TOCLRegistryEntry> entry);
  void Remove(TOCLRegistryEntry* item);
  void SetInstanceClass(const TNativeInterfaceDesc& intf, const TRTTIInstanceFactory* oclClass,
                        const TRTTIInstanceFactory* nativeClass);

  // Classes from slot tables (ebOCLRegisterIntf.cpp).
  TRef<IRTTIClass> RegisterRTTIInterface(const std::string& gelloName,
                                         const TNativeInterfaceDesc& intf,
                                         const TRTTIInstanceFactory* instanceClass,
                                         const TNativeInterfaceDesc* elementIntf);
  TRef<IRTTIClass> RegisterRTTIEnumeration(const std::string& gelloName,
                                           const TNativeInterfaceDesc& intf,
                                           const TRTTIInstanceFactory* instanceClass,
                                           const std::vector<std::string>& enums);
  TRef<IRTTIClass> RegisterNativeInterface(const std::string& gelloName,
                                           const TNativeInterfaceDesc& intf,
                                           const TRTTIInstanceFactory* nativeClass);
  TRef<IRTTIClass> BuildNativeInterface(const std::string& packageName,
                                        const TNativeInterfaceDesc& intf,
                                        const TRTTIInstanceFactory* nativeClass);
  void WalkNativeInterface(const std::string& packageName, const TNativeInterfaceDesc& intf);

  // Packages.
  void RegisterPackage(const std::string& packageName, const std::vector<std::string>& importList);
  void RegisterPackage(const TRef<IRTTIPackage>& aPackage);
  TRef<IRTTIPackage> GetPackage(const std::string& packageName);
  void UnregisterPackage(const std::string& packageName);
  void BuildDependencies();
  void BuildHashes();
  // Checks the class model; the problems go to the diagnostic logger and the warning handler.
  void ValidateRegistry();

  // Look-ups.
  TOCLRegistryEntry* GetItemByTypeInfo(const TNativeInterfaceDesc* intf);
  TOCLRegistryEntry* GetItemByClass(const TRef<IRTTIClass>& aClass);
  TOCLRegistryEntry* GetItemByGUID(const TGUID& intfID);
  TRef<IRTTIClass> FindClassByGUID(const TGUID& intfID);
  TRef<IRTTIClass> FindClassByTypeInfo(const TNativeInterfaceDesc* intf);
  const TNativeInterfaceDesc* FindIntfTypeByName(const std::string& name);
  const TRTTIInstanceFactory* FindImplementingClass(const TRef<IRTTIClass>& aClass);
  const TNativeInterfaceDesc* FindRegisteredInterfaceType(const TNativeInterfaceDesc* intf);
  std::string FindInterfaceNameByGUID(const TGUID& intfID);

  void Dump(bool printClasses);
  void DumpInterface(const std::string& gelloName, const TNativeInterfaceDesc& intf);

  TOCLSystemClasses SystemClasses;

 private:
  void Reindex();

  TRef<IRTTIGlobals> FGlobals;
  std::vector<std::unique_ptr<TOCLRegistryEntry>> FItems;
  TOCLKeyList FIntfNameIndex;
  TOCLKeyList FGUIDIndex;
  std::unordered_map<const TNativeInterfaceDesc*, TOCLRegistryEntry*> FIntfTypeIndex;
  std::unordered_map<IRTTIClass*, TOCLRegistryEntry*> FClassIndex;
};

// A System class of the registry, or null while there is none.
TRef<IRTTIClass> OCLSystemClass(TRef<IRTTIClass> TOCLSystemClasses::*member);

// The process-wide registry; raises EOCLException "Internal Error: OCL Registry has not been
// initialized." while there is none.
TOCLClassRegistry& OCLRegistry();
// The registry, or null.
TOCLClassRegistry* OCLRegistryOrNull();
// Frees the registry there was and makes a new one with the System classes registered.
void CreateOCLRegistry();
// Unregisters every package, last first, and releases the shared Booleans; the emptied registry
// stays until the next CreateOCLRegistry.
void ReleaseOCLRegistry();
// Accepted and not recorded: registration procedures are run by whoever registers the models.
void DeclareOCLPackage(const std::string& packageName, void (*registerProc)());
// A package of this library that every new registry gets once its System classes are in place
// (RegisterOCL adds "XMLAny"); a procedure added twice runs once.
void AddOCLRegistryPackage(void (*registerProc)());

// What ValidateRegistry shows the user when it found problems (text, caption); none by default.
using TOCLValidationWarning = std::function<void(const std::string& text, const std::string& caption)>;
void SetOCLValidationWarning(TOCLValidationWarning warning);

// The shared Booleans: false, true, unknown and the undefined null Boolean.
TRef<IOCLBoolean> OCLBooleanFalse();
TRef<IOCLBoolean> OCLBooleanTrue();
TRef<IOCLBoolean> OCLBooleanUnknown();
TRef<IOCLBoolean> OCLBooleanNull();

bool OCLValueIsDefined(const TRef<IOCLAny>& value);
bool OCLValueIsUndefined(const TRef<IOCLAny>& value);
// A failed value: one a limit made undefined (TOCLAny::AddFailure: an operation refused to make a
// value past one of its bounds, EOCLLimitException, or the run reached one of its own). An
// operation whose answer depends on it has no answer either: it answers undefined with the same
// message. Null and every other undefined value (the null Boolean, a path that reached nothing, a
// null flavour, an observation or value the record lacks or could not give, the failure of an
// operation over such data, with or without a message) keep their own meaning.
bool OCLValueFailed(IOCLAny* value);
inline bool OCLValueFailed(const TRef<IOCLAny>& value) { return OCLValueFailed(value.get()); }
// Raises EOCLFailedOperand with the value's message when it is failed: an operand a built-in
// must read.
void OCLRaiseIfFailed(IOCLAny* value);
// Whether an exception an operation raised is a limit's (EOCLLimitException), whose answer is a
// failed value.
bool OCLLimitRaised(const std::exception& error);
bool OCLValuesEqual(const TRef<IOCLAny>& a, const TRef<IOCLAny>& b);
// Asks the processor to start loading a value a loop will read a few elements later, so that a
// walk over a history larger than the caches does not wait on each element in turn. A value is
// reached through its interface, which lies at the end of its object (virtual bases are laid out
// last): the fields a read needs are on the two lines before it (a further line costs the loop
// more than it saves, the processor being able to wait on only so many lines at once). Only a
// hint: nothing is read.
inline void OCLPrefetchValue(const IOCLAny* value) {
  // A null element (data the record lacks) has no object to load.
  if (!value) return;
  constexpr int kLine = 64;
  const char* at = reinterpret_cast<const char*>(value);
  for (int line = -2; line <= 0; ++line) __builtin_prefetch(at + kLine * line);
}
bool RemoveLeadingText(std::string& text, const std::string& prefix);
const TRTTIInstanceFactory* FindOCLImplementationClass(const TRef<IRTTIClass>& aClass);
// The implementing class by the registry, else by class kind; `guid` gets the instance
// interface. Raises for rtti_undefined; nothing for kinds without implementation.
const TRTTIInstanceFactory* GetOCLImplementationClass(const TRef<IRTTIClass>& aClass,
                                                      const TInterfaceID*& guid);
const TInterfaceID* GetOCLClassInterfaceGUID(const TRef<IRTTIClass>& aClass);
TRef<IInterface> QueryOCLInterface(const TRef<IInterface>& object, const TInterfaceID& guid);
// `object` as `guid` when it supports it and its instance type stands where `aClass` is asked
// (InstanceConformsTo: the class or a descendant; a tuple, or collection of tuples, by its parts'
// names); else null. Every run-time class check of a read or cast asks this.
TRef<IInterface> QueryOCLInterfaceOfClass(const TRef<IInterface>& object, const TInterfaceID& guid,
                                          const TRef<IRTTIClass>& aClass);
std::string DescribeInterface(const TRef<IInterface>& reference);
// The class's qualified name, or "" for none.
std::string OCLClassName(const TRef<IRTTIClass>& aClass);

}  // namespace halyard
