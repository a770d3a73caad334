// Compilation caches: GELLO source turned into a ready-built machine (a compiled entry) and run
// on demand. The plain cache compiles on every request; the hashed cache keeps each entry under
// the SHA-1 of the source and the identities of the package manager and base globals.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "core/ebInterfaceBase.h"
#include "gello/GelloVMIntf.h"

namespace halyard {

class IGellov2Parser;
class IOCLTuple;
class IRTTIPackageManager;

// One compiled program.
class IGelloCachedCompilation : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("0955BCD3-3B15-46F1-9D36-C999EF731FE5");
  static constexpr std::string_view kInterfaceName = "IGelloCachedCompilation";
  virtual TRef<IRTTIClass> GetContextClass() = 0;
  virtual TRef<IRTTIGlobals> GetGlobals() = 0;
  // The variables tuple every run of the entry shares: what one run assigns the next one sees.
  virtual TRef<IOCLTuple> GetVars() = 0;
  // Runs the entry's machine on `modelData`. Runs of one entry on several threads take turns.
  virtual TRef<IOCLAny> Execute(const TRef<IOCLAny>& modelData) = 0;
  // The same with the machine's limits set to `limits` first (within the same turn).
  virtual TRef<IOCLAny> ExecuteWithLimits(const TRef<IOCLAny>& modelData,
                                          const TGelloVMLimits& limits) = 0;
};

class TGelloCachedCompilation final : public TebInterfacedObject, public virtual IGelloCachedCompilation {
 public:
  // From a front end that has just compiled successfully; the machine is built with fast forms.
  explicit TGelloCachedCompilation(IGellov2Parser& parser);

  TRef<IRTTIClass> GetContextClass() override { return FContextClass; }
  TRef<IRTTIGlobals> GetGlobals() override { return FGlobals; }
  TRef<IOCLTuple> GetVars() override { return FVars; }
  TRef<IOCLAny> Execute(const TRef<IOCLAny>& modelData) override;
  TRef<IOCLAny> ExecuteWithLimits(const TRef<IOCLAny>& modelData, const TGelloVMLimits& limits) override;

 private:
  TRef<IRTTIClass> FContextClass;
  TRef<IRTTIGlobals> FGlobals;
  TRef<IOCLTuple> FVars;
  TRef<IGelloVM> Fvm;
  std::mutex FRunLock;  // one run of the machine at a time
};

class IGelloParserCache : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("CD1DE107-4334-4F28-AE50-102486F77937");
  static constexpr std::string_view kInterfaceName = "IGelloParserCache";
  virtual void Clear() = 0;
  // Either object may be null. A source that fails to compile raises EGelloParser each time and
  // is never kept.
  virtual TRef<IGelloCachedCompilation> Compile(const std::string& source,
                                                const TRef<IRTTIPackageManager>& packageManager,
                                                const TRef<IRTTIGlobals>& baseGlobals) = 0;
  // Note the order: base globals before the package manager. Runs under the cache's limits.
  virtual TRef<IOCLAny> Execute(const std::string& source, const TRef<IOCLAny>& modelData,
                                const TRef<IRTTIGlobals>& baseGlobals,
                                const TRef<IRTTIPackageManager>& packageManager) = 0;
  // The limits every run through Execute has (the machine's defaults until set): its host's.
  virtual TGelloVMLimits GetLimits() = 0;
  virtual void SetLimits(const TGelloVMLimits& value) = 0;
};

// Compiles afresh on every request and keeps nothing.
class TGelloParserCache : public TebInterfacedObject, public virtual IGelloParserCache {
 public:
  void Clear() override {}
  TRef<IGelloCachedCompilation> Compile(const std::string& source,
                                        const TRef<IRTTIPackageManager>& packageManager,
                                        const TRef<IRTTIGlobals>& baseGlobals) override;
  TRef<IOCLAny> Execute(const std::string& source, const TRef<IOCLAny>& modelData,
                        const TRef<IRTTIGlobals>& baseGlobals,
                        const TRef<IRTTIPackageManager>& packageManager) override;
  TGelloVMLimits GetLimits() override;
  void SetLimits(const TGelloVMLimits& value) override;

 protected:
  static TRef<IGelloCachedCompilation> CompileFresh(const std::string& source,
                                                    const TRef<IRTTIPackageManager>& packageManager,
                                                    const TRef<IRTTIGlobals>& baseGlobals);

 private:
  std::mutex FLimitsLock;
  TGelloVMLimits FLimits;
};

// Keeps every compiled entry under its key until Clear, or, with a bound, until it is the least
// recently used one when a new entry would pass the bound. An entry is never checked against its
// sources again: a package changed behind the same manager is seen only after Clear.
class TGelloParserHashedCache final : public TGelloParserCache {
 public:
  // 0: no bound (a cache that belongs to one archetype and is cleared by its owner).
  explicit TGelloParserHashedCache(std::size_t maxEntries = 0) : FMaxEntries(maxEntries) {}
  ~TGelloParserHashedCache() override { Clear(); }

  void Clear() override;
  TRef<IGelloCachedCompilation> Compile(const std::string& source,
                                        const TRef<IRTTIPackageManager>& packageManager,
                                        const TRef<IRTTIGlobals>& baseGlobals) override;

  std::size_t Count();
  std::size_t GetMaxEntries();
  // Entries past a lowered bound go at once, the least recently used first.
  void SetMaxEntries(std::size_t value);

  // The SHA-1 of the UTF-8 source as 40 lower-case hex digits, then the address of each object
  // present as 16 upper-case hex digits: 40, 56 or 72 characters.
  static std::string Key(const std::string& source, const TRef<IRTTIPackageManager>& packageManager,
                         const TRef<IRTTIGlobals>& baseGlobals);

 private:
  struct TCacheSlot {
    std::string key;
    TRef<IGelloCachedCompilation> entry;
  };
  void TrimLocked();

  std::mutex FLock;  // guards the index, the use order and the bound
  std::size_t FMaxEntries;
  std::list<TCacheSlot> FUseOrder;  // most recently used first
  std::unordered_map<std::string, std::list<TCacheSlot>::iterator> FHashIndex;
};

// The bound of the process-wide cache of free-standing rules.
inline constexpr std::size_t kGelloRuleCacheDefaultEntries = 1000;

// The process-wide hashed cache of free-standing rules, bounded by
// kGelloRuleCacheDefaultEntries unless set otherwise.
TGelloParserHashedCache& GelloRuleCache();

}  // namespace halyard
