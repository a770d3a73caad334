// The VMR cache: recently used patient records in memory, keyed by patient identifier (PID), so
// that rules run again and again for one patient do not rebuild the record each time. A record
// not in memory is asked of the persistence hook (when one is set) and otherwise read from its
// XML file under root_dir: "Cache/CDSHOOK_VMR/<name>.xml" for "cdshookvmr://<name>" and
// "TESTVMR/<N>.xml" for a numeric PID N up to 99999. Result messages can be added to a cached
// record (AddVMRData).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "core/ebStringLock.h"
#include "ocl/OCLIntf.h"
#include "vmr/VMRBase.h"

namespace halyard {

inline constexpr const char* kCDSHookVMRPrefix = "cdshookvmr://";
// An element expires this many milliseconds after it was made; using it does not move that on.
inline constexpr std::uint32_t kVMRCacheTimeout = 600000;
inline constexpr int kVMRCacheDefaultMax = 100;
inline constexpr int kVMRCacheHighestTestPID = 99999;

// The record store behind the cache; the program supplies none, the cache uses one when set.
class IGelloPersist : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("A3D6E4C2-19B7-4F0E-8C55-7E2B1D9F6A04");
  static constexpr std::string_view kInterfaceName = "IGelloPersist";
  virtual void RemoveRecord(const std::string& pid, bool keep) = 0;
  // The stored record, null when none.
  virtual TRef<IInterface> LoadRecord(const std::string& pid) = 0;
  virtual void StoreRecord(const std::string& pid, const TRef<IVMRBase>& record) = 0;
};

// One cached record.
class IVMRCacheElement : public virtual IOCLAny {
 public:
  static constexpr TGUID kIID = GUIDLiteral("E17C0B5D-6A2F-4D83-9E41-2F8C7A6B3D90");
  static constexpr std::string_view kInterfaceName = "IVMRCacheElement";
  virtual TRef<IOCLString> GetPID() = 0;
  virtual std::uint32_t GetTimeout() = 0;
  virtual TRef<IVMRBase> GetVMR() = 0;
  virtual void SetPID(const TRef<IOCLString>& value) = 0;
  virtual void SetVMR(const TRef<IVMRBase>& value) = 0;
};

using TNotifyVMRCacheRemovedForPID = std::function<void(const std::string& pidID, bool pidDeleted)>;
using TNotifyVMRDestroying = std::function<void(TObject* sender)>;
// The millisecond tick count (32 bits, wrapping) the expiry times are counted in.
using TVMRCacheTickSource = std::function<std::uint32_t()>;

// The steady clock's milliseconds, cut to 32 bits.
std::uint32_t VMRCacheSteadyTicks();

class IVMRCacheSingleton : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("4B9F2A61-C3E8-4D17-B6A0-98E5C1D72F3B");
  static constexpr std::string_view kInterfaceName = "IVMRCacheSingleton";
  virtual void PutVMR(const TRef<IOCLString>& pid, const TRef<IVMRBase>& vmr) = 0;
  virtual std::string Getroot_dir() = 0;
  virtual TRef<IVMRBase> load(const TRef<IOCLString>& pid, bool hardReload) = 0;
  virtual TRef<IVMRBase> load(const std::string& pid, bool hardReload) = 0;
  virtual TRef<IVMRBase> loadFromFile(const TRef<IOCLString>& pid) = 0;
  virtual bool RemoveVMR(const std::string& pid, bool pidDeleted) = 0;
  virtual void Setroot_dir(const std::string& value) = 0;
  virtual void AddVMRData(const std::string& oruMessage, std::int32_t pidID) = 0;
  virtual TRef<IOCLString> FindPID(const TRef<IVMRBase>& vmr) = 0;
  virtual TNotifyVMRCacheRemovedForPID GetOnNotifyVMRCacheRemovedForPID() = 0;
  virtual TRef<IGelloPersist> GetPersistence() = 0;
  virtual void SetOnNotifyVMRCacheRemovedForPID(TNotifyVMRCacheRemovedForPID value) = 0;
  virtual void SetPersistence(const TRef<IGelloPersist>& value) = 0;
};

class IVMRCacheSingleton_ForIDE : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("8D21F5B3-0E7A-4C96-A3D8-5B6E2F14C7A9");
  static constexpr std::string_view kInterfaceName = "IVMRCacheSingleton_ForIDE";
  virtual TNotifyVMRDestroying GetOnVMRDestroying() = 0;
  virtual void SetOnVMRDestroying(TNotifyVMRDestroying value) = 0;
};

class TVMRCacheSingleton : public TebInterfacedObject,
                           public virtual IVMRCacheSingleton,
                           public virtual IVMRCacheSingleton_ForIDE {
 public:
  // `ticks` is the clock the expiry times are counted in (the steady clock when empty).
  explicit TVMRCacheSingleton(TVMRCacheTickSource ticks = {});
  // Raises OnVMRDestroying when it is set.
  ~TVMRCacheSingleton() override;

  // Under the PID's lock: hands the record to the persistence hook, then keeps it in memory.
  void PutVMR(const TRef<IOCLString>& pid, const TRef<IVMRBase>& vmr) override;
  std::string Getroot_dir() override;
  void Setroot_dir(const std::string& value) override;
  std::string framework_base() { return Getroot_dir(); }
  // Under the PID's lock: memory (unless hardReload), then the hook, then the record file; the
  // answer is kept in memory (and handed to the hook). Nil for a PID without a record.
  TRef<IVMRBase> load(const TRef<IOCLString>& pid, bool hardReload) override;
  TRef<IVMRBase> load(const std::string& pid, bool hardReload) override;
  // The memory look-up alone: expired elements are dropped first, a found one moves to the front.
  TRef<IVMRBase> loadFromFile(const TRef<IOCLString>& pid) override;
  // Drops every element of the PID (letter case counts); tells the hook (Keep = !pidDeleted)
  // and, when one was dropped, OnNotifyVMRCacheRemovedForPID. True when one was dropped.
  bool RemoveVMR(const std::string& pid, bool pidDeleted) override;
  bool RemoveVMR(const TRef<IOCLString>& pid, bool pidDeleted);
  // The observations of the result message added to the record of the PID (written in
  // decimal), under the record's own lock; nothing without a record.
  void AddVMRData(const std::string& oruMessage, std::int32_t pidID) override;
  TRef<IOCLString> FindPID(const TRef<IVMRBase>& vmr) override;
  TNotifyVMRCacheRemovedForPID GetOnNotifyVMRCacheRemovedForPID() override;
  TRef<IGelloPersist> GetPersistence() override;
  void SetOnNotifyVMRCacheRemovedForPID(TNotifyVMRCacheRemovedForPID value) override;
  void SetPersistence(const TRef<IGelloPersist>& value) override;
  TNotifyVMRDestroying GetOnVMRDestroying() override;
  void SetOnVMRDestroying(TNotifyVMRDestroying value) override;

  int MaxCache();
  void SetMaxCache(int value);
  // The element list's lock, re-entrant, for callers that make several calls as one.
  void Lock() { Fcs.lock(); }
  void Unlock() { Fcs.unlock(); }

  // The record file of a PID; empty for a PID that has none: not "cdshookvmr://", not an
  // integer up to 99999, or a "cdshookvmr://" name that is empty, "." or ".." once folders are
  // stripped, or that holds a NUL.
  std::filesystem::path RecordFileFor(const std::string& pid);
  // The PIDs in memory, most recently used first.
  std::vector<std::string> CachedPIDs();

 private:
  TRef<IVMRBase> LookupLocked(const std::string& pid);
  void AddToMemory(const std::string& pid, const TRef<IVMRBase>& vmr);
  TRef<IVMRBase> LoadRecordFile(const std::string& pid);

  std::recursive_mutex Fcs;
  std::vector<TRef<IVMRCacheElement>> Fcache;
  int FMaxCache = kVMRCacheDefaultMax;
  TNotifyVMRCacheRemovedForPID FOnNotifyVMRCacheRemovedForPID;
  TNotifyVMRDestroying FOnVMRDestroying;
  TRef<IGelloPersist> FPersistence;
  TRef<IResourceLock> FPIDLocks;
  std::string Froot_dir;
  TVMRCacheTickSource FTicks;
};

// The process-wide cache, made on first use (once, under a creation lock).
TRef<IVMRCacheSingleton> VMRCache();
// Whether it has been made; never makes it.
bool VMRCacheAssigned();

}  // namespace halyard
