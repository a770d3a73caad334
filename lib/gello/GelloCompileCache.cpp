// Compilation caches: fresh compilation, the key of the hashed cache and its bounded index.
#include "gello/GelloCompileCache.h"

#include <cstdio>

#include "gello/ebGellov2Parser.h"
#include "ocl/ebOCLTuple.h"
#include "rtti/model/RttiPackageManagers.h"
#include "util/ebSHA1.h"

namespace halyard {

// ----------------------------------------------------------------------------------------------
// Entries

TGelloCachedCompilation::TGelloCachedCompilation(IGellov2Parser& parser)
    : FContextClass(parser.GetGelloYacc()->ContextClass()), FGlobals(parser.GetGlobals()) {
  // The machine comes from the front end's finished compile, and the entry keeps it together with
  // the context class and globals read above, so the parser is not held after construction.
  Fvm = parser.Build(true);
  FVars = TOCLTuple::AnonymousTuple();
  // The tuple is handed over once, here, and no run replaces it. Only a machine that answers
  // IGelloVMDebug receives it; with another one GetVars still gives a tuple, but nothing here
  // connects it to the runs.
  if (auto debug = Supports<IGelloVMDebug>(Fvm)) debug->SetVMVars(TRef<IRTTIClassInstance>(FVars.get()));
}

TRef<IOCLAny> TGelloCachedCompilation::Execute(const TRef<IOCLAny>& modelData) {
  std::lock_guard<std::mutex> lock(FRunLock);
  return Fvm->Execute(modelData);
}

TRef<IOCLAny> TGelloCachedCompilation::ExecuteWithLimits(const TRef<IOCLAny>& modelData,
                                                         const TGelloVMLimits& limits) {
  std::lock_guard<std::mutex> lock(FRunLock);
  // Limits and run share one hold of the lock, so another thread using this entry cannot put its
  // own limits in between.
  Fvm->SetLimits(limits);
  return Fvm->Execute(modelData);
}

// ----------------------------------------------------------------------------------------------
// The plain cache

TRef<IGelloCachedCompilation> TGelloParserCache::CompileFresh(const std::string& source,
                                                              const TRef<IRTTIPackageManager>& packageManager,
                                                              const TRef<IRTTIGlobals>& baseGlobals) {
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  // Both are set before CompileGello because the compile works against them; either may be null.
  yacc->SetPackageManager(packageManager);
  yacc->SetBaseGlobals(baseGlobals);
  parser->CompileGello(source, nullptr);
  return TRef<IGelloCachedCompilation>(MakeRef<TGelloCachedCompilation>(*parser).get());
}

TRef<IGelloCachedCompilation> TGelloParserCache::Compile(const std::string& source,
                                                         const TRef<IRTTIPackageManager>& packageManager,
                                                         const TRef<IRTTIGlobals>& baseGlobals) {
  return CompileFresh(source, packageManager, baseGlobals);
}

// Calls the virtual Compile, so the hashed cache inherits this method and still reuses its
// entries. The limits are read again for each run, which lets a change through SetLimits reach
// entries compiled earlier. Compile takes the package manager first, the reverse of the order
// here.
TRef<IOCLAny> TGelloParserCache::Execute(const std::string& source, const TRef<IOCLAny>& modelData,
                                         const TRef<IRTTIGlobals>& baseGlobals,
                                         const TRef<IRTTIPackageManager>& packageManager) {
  return Compile(source, packageManager, baseGlobals)->ExecuteWithLimits(modelData, GetLimits());
}

TGelloVMLimits TGelloParserCache::GetLimits() {
  // A lock of its own, apart from the hashed cache's FLock, so reading the limits does not wait
  // for a compile in progress there.
  std::lock_guard<std::mutex> lock(FLimitsLock);
  return FLimits;
}

void TGelloParserCache::SetLimits(const TGelloVMLimits& value) {
  std::lock_guard<std::mutex> lock(FLimitsLock);
  FLimits = value;
}

// ----------------------------------------------------------------------------------------------
// The hashed cache

namespace {

// Pads with zeros to a fixed 16 digits, so an address of 0x7F10 becomes 0000000000007F10; the 17th
// character of the buffer is the terminator.
std::string GelloCacheIdentity(const void* object) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(object)));
  return text;
}

}  // namespace

std::string TGelloParserHashedCache::Key(const std::string& source,
                                         const TRef<IRTTIPackageManager>& packageManager,
                                         const TRef<IRTTIGlobals>& baseGlobals) {
  // The digest covers the exact text, so sources that differ only in spacing or a comment get
  // separate entries.
  std::string key = SHA1HexOfString(source);
  // The complete object's address: one object gives one identity through any of its interfaces.
  if (packageManager) key += GelloCacheIdentity(dynamic_cast<const void*>(packageManager.get()));
  if (baseGlobals) key += GelloCacheIdentity(dynamic_cast<const void*>(baseGlobals.get()));
  return key;
}

TRef<IGelloCachedCompilation> TGelloParserHashedCache::Compile(const std::string& source,
                                                               const TRef<IRTTIPackageManager>& packageManager,
                                                               const TRef<IRTTIGlobals>& baseGlobals) {
  // Worked out before the lock is taken, so hashing a long source holds up no other thread.
  const std::string key = Key(source, packageManager, baseGlobals);
  // Held through the compile as well: two threads asking for the same new source get one entry,
  // the second finding what the first stored. Requests for other sources wait meanwhile.
  std::lock_guard<std::mutex> lock(FLock);
  auto found = FHashIndex.find(key);
  if (found != FHashIndex.end()) {
    // Splicing moves the list node itself, so the iterator kept in the index stays valid while the
    // slot becomes the most recently used.
    FUseOrder.splice(FUseOrder.begin(), FUseOrder, found->second);
    return found->second->entry;
  }
  // A failure raises here, before anything is stored.
  TRef<IGelloCachedCompilation> entry = CompileFresh(source, packageManager, baseGlobals);
  // The slot goes in first because the index stores an iterator to it. Standing at the front, it
  // survives the trim below under any bound of 1 or more.
  FUseOrder.push_front({key, entry});
  FHashIndex.emplace(key, FUseOrder.begin());
  TrimLocked();
  return entry;
}

void TGelloParserHashedCache::Clear() {
  std::list<TCacheSlot> released;
  {
    // The guard ends with this inner block, before the list declared above it is destroyed.
    std::lock_guard<std::mutex> lock(FLock);
    FHashIndex.clear();
    released.swap(FUseOrder);
  }
  // The entries (and their machines) go outside the lock.
}

std::size_t TGelloParserHashedCache::Count() {
  std::lock_guard<std::mutex> lock(FLock);
  return FUseOrder.size();
}

std::size_t TGelloParserHashedCache::GetMaxEntries() {
  std::lock_guard<std::mutex> lock(FLock);
  return FMaxEntries;
}

// Lowering the bound to 2 with five entries held drops three at once; 0 lifts the bound and drops
// nothing.
void TGelloParserHashedCache::SetMaxEntries(std::size_t value) {
  std::lock_guard<std::mutex> lock(FLock);
  FMaxEntries = value;
  TrimLocked();
}

// The caller must already hold FLock, which is not recursive and is not taken here. With a bound
// of 2 and the order C, B, A, slot A goes from both the list and the index.
void TGelloParserHashedCache::TrimLocked() {
  if (FMaxEntries == 0) return;
  while (FUseOrder.size() > FMaxEntries) {
    // The index entry goes first, since its key is read from the slot that pop_back destroys.
    FHashIndex.erase(FUseOrder.back().key);
    FUseOrder.pop_back();
  }
}

TGelloParserHashedCache& GelloRuleCache() {
  // Never destroyed: its entries hold classes of the registry, which may be gone at exit.
  static auto* cache =
      new TRef<TGelloParserHashedCache>(MakeRef<TGelloParserHashedCache>(kGelloRuleCacheDefaultEntries));
  return **cache;
}

}  // namespace halyard
