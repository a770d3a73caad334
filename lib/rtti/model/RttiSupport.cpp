#include "rtti/model/RttiSupport.h"

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "rtti/RttiExceptions.h"

namespace halyard {

namespace {

constexpr const char* kPopEmpty = "trying to pop from empty element stack.";
constexpr const char* kGetTopEmpty = "trying to get top of empty element stack";
constexpr const char* kSetTopEmpty = "trying to set top of empty element stack";
constexpr const char* kAboutToTime = "About to time this operation: %s";
constexpr const char* kTook = "%s took %1.6f secs";

}  // namespace

// ----------------------------------------------------------------------------------------------
// TRTTIPragma

TRTTIPragma::TRTTIPragma(const TRef<IRTTIClass>& valueType, const std::string& directive,
                         const TRef<IRTTIElementList>& pragmas)
    : TRTTIValue(valueType), Fdirective(directive), Fpragmas(pragmas) {}

// Releases the argument list without emptying it, so another holder of the list keeps its items.
// The directive text is not reset here.
void TRTTIPragma::Clear() {
  Fpragmas = nullptr;
  TRTTIValue::Clear();
}

// Directive "opt" with arguments a and b prints as "[#opt a,b]", and without arguments as
// "[#opt]". A null argument still gets its separator, so the positions of the others stay visible.
std::string TRTTIPragma::Print(TOutputStyle style, bool full, int indent) {
  std::string text = "[#" + Fdirective;
  int count = Fpragmas ? Fpragmas->GetCount() : 0;
  for (int index = 0; index < count; ++index) {
    text += index == 0 ? " " : ",";
    if (TRef<IRTTIElement> argument = Fpragmas->GetItems(index)) {
      text += argument->Print(style, full, indent);
    }
  }
  return text + "]";
}

// ----------------------------------------------------------------------------------------------
// TRTTIDebugInfoList

void TRTTIDebugInfoList::CheckIndex(int index) const {
  // The size is cast to int so that the comparison is signed. This check must come before any
  // element access, because the vector's own indexing does not check.
  if (index < 0 || index >= static_cast<int>(FItems.size())) {
    throw EListError(Format("List index out of bounds (%d)", {index}));
  }
}

int TRTTIDebugInfoList::Add(const TRef<IRTTIDebugInfo>& item) {
  FItems.push_back(item);
  return Count() - 1;
}

void TRTTIDebugInfoList::Delete(int index) {
  CheckIndex(index);
  FItems.erase(FItems.begin() + index);
}

// Both indexes are checked before the swap, so a bad one throws with the list unchanged.
void TRTTIDebugInfoList::Exchange(int index1, int index2) {
  CheckIndex(index1);
  CheckIndex(index2);
  std::swap(FItems[static_cast<std::size_t>(index1)], FItems[static_cast<std::size_t>(index2)]);
}

int TRTTIDebugInfoList::IndexOf(const TRef<IRTTIDebugInfo>& item) {
  for (std::size_t index = 0; index < FItems.size(); ++index) {
    if (FItems[index] == item) return static_cast<int>(index);
  }
  return -1;
}

void TRTTIDebugInfoList::Insert(int index, const TRef<IRTTIDebugInfo>& item) {
  // Has its own check because an index equal to the count is valid here and appends; CheckIndex
  // would reject it.
  if (index < 0 || index > Count()) throw EListError(Format("List index out of bounds (%d)", {index}));
  FItems.insert(FItems.begin() + index, item);
}

// Only the first occurrence goes; an item added twice remains once.
int TRTTIDebugInfoList::Remove(const TRef<IRTTIDebugInfo>& item) {
  int index = IndexOf(item);
  if (index >= 0) Delete(index);
  return index;
}

// Scans from the front, since the list is not kept in address order, and skips null entries. A
// position whose address was never set answers to address 0.
TRef<IRTTIDebugInfo> TRTTIDebugInfoList::GetbyAddress(std::int32_t address) {
  for (const TRef<IRTTIDebugInfo>& item : FItems) {
    if (item && item->GetAddress() == address) return item;
  }
  return nullptr;
}

TRef<IRTTIDebugInfo> TRTTIDebugInfoList::GetItems(int index) {
  CheckIndex(index);
  return FItems[static_cast<std::size_t>(index)];
}

void TRTTIDebugInfoList::SetItems(int index, const TRef<IRTTIDebugInfo>& value) {
  CheckIndex(index);
  FItems[static_cast<std::size_t>(index)] = value;
}

// ----------------------------------------------------------------------------------------------
// TRTTIElementStack

TRef<IRTTIElement> TRTTIElementStack::Pop() {
  if (Empty()) throw EebRTTIException(kPopEmpty);
  // The reference is taken before the deletion, so the element outlives its removal from the list.
  TRef<IRTTIElement> top = GetItems(GetCount() - 1);
  Delete(GetCount() - 1);
  return top;
}

TRef<IRTTIElement> TRTTIElementStack::GetTop() {
  if (Empty()) throw EebRTTIException(kGetTopEmpty);
  return GetItems(GetCount() - 1);
}

void TRTTIElementStack::SetTop(const TRef<IRTTIElement>& element) {
  if (Empty()) throw EebRTTIException(kSetTopEmpty);
  SetItems(GetCount() - 1, element);
}

// ----------------------------------------------------------------------------------------------
// TRTTIPackageList

TRef<IRTTIPackage> TRTTIPackageList::FindPackage(const std::string& name) {
  return Supports<IRTTIPackage>(Find(name, InterfaceIdOf<IRTTIPackage>()));
}

// The list itself must not be null; members that are not packages are simply not counted.
int CountPackages(const TRef<IRTTIElementList>& members) {
  int packages = 0;
  for (int index = 0; index < members->GetCount(); ++index) {
    if (Supports<IRTTIPackage>(members->GetItems(index))) ++packages;
  }
  return packages;
}

TRef<IRTTIPackage> PackageAt(const TRef<IRTTIElementList>& members, int index) {
  for (int position = 0; position < members->GetCount(); ++position) {
    TRef<IRTTIPackage> package = Supports<IRTTIPackage>(members->GetItems(position));
    // The index drops only when a package is met. With members class, A, class, B and index 1, A
    // lowers it to 0 and B is returned. A negative index never meets 0, so the result is null.
    if (package && index-- == 0) return package;
  }
  return nullptr;
}

int TRTTIPackageList::GetPackageCount() { return CountPackages(GetMembers()); }

TRef<IRTTIPackage> TRTTIPackageList::GetPackages(int index) { return PackageAt(GetMembers(), index); }

// Matches by name, not identity, so a different package with the same name is the one removed.
void TRTTIPackageList::Remove(const TRef<IRTTIPackage>& package) {
  if (!package) return;
  int index = GetMembers()->IndexOf(package->GetName());
  if (index >= 0) GetMembers()->Delete(index);
}

void TRTTIPackageList::Replace(const TRef<IRTTIPackage>& package) {
  if (!package) return;
  int index = GetMembers()->IndexOf(package->GetName());
  if (index >= 0) {
    // Overwriting in place keeps the package's position, and with it the index GetPackages answers
    // to.
    GetMembers()->SetItems(index, package);
  } else {
    AddMember(package);
  }
}

void TRTTIPackageList::Clear() {
  // The members are let go first, so that the inherited Clear does not reach packages this list
  // does not own.
  GetMembers()->Reset();
  TRTTIScope::Clear();
}

// ----------------------------------------------------------------------------------------------
// TMethodTimer

TMethodTimer::TMethodTimer(const std::string& msg) : Fmsg(msg) {
  QDLogger().SendFmtMsg(kAboutToTime, {Fmsg});
  // The clock starts after the opening message, so the cost of logging it is not measured.
  FTime = std::chrono::steady_clock::now();
}

TMethodTimer::~TMethodTimer() {
  // Taken before anything is logged, for the same reason; a duration of double counts in seconds.
  std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - FTime;
  try {
    QDLogger().SendFmtMsg(kTook, {Fmsg, elapsed.count()});
  } catch (...) {
    // A timer ends in a destructor: a failing trace must not take the timed operation with it.
  }
}

// The caller must keep the result in a variable. If it is discarded, the timer ends at once and
// reports almost no time.
TRef<IInterface> StartMethodTimer(const std::string& msg) {
  return TRef<IInterface>(MakeRef<TMethodTimer>(msg));
}

}  // namespace halyard
