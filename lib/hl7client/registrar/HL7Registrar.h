// The HL7 registrar: the installation's HL7 identity (assigning authority and facility, other
// facilities, sending application), message control identifiers, order identifiers and
// decision-support numbers, the time zone and the simple settings of the HL7 layer.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebHL7RegistrarIntf.h"
#include "hl7/util/HL7RegistrarCallsIntf.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7client/caches/STFCacheForwarder.h"
#include "hl7client/registrar/HL7RegistrarCodeSets.h"
#include "hl7client/registrar/HL7RegistrarDirectory.h"

namespace halyard {

class IHL7HDList;
class IebObservers;
class IebStorage;
class TObject;

inline constexpr const char* kHL7RegistrarClass = "THL7Registrar";
inline constexpr const char* kDefaultAANamespaceID = "Quandrel";
inline constexpr const char* kDefaultAAUniversalID = "7C3E3682-91F6-11D2-8F2C-444553540000";
inline constexpr const char* kDefaultAFNamespaceID = "Unassigned";
inline constexpr const char* kDefaultAFUniversalID = "8D9FE669-4710-455D-8B97-811508B616E7";
inline constexpr const char* kDefaultTimeZone = "+1000";
inline constexpr std::int32_t kSequenceBlock = 100;

class THL7Registrar : public TebInterfacedObject,
                      public virtual IHL7Registrar,
                      public virtual IHL7RegistrarServices,
                      public virtual IHL7TableLookup,
                      public virtual IHL7RegistrarCalls,
                      public THL7RegistrarCodeSets,
                      public THL7RegistrarDirectory,
                      public TSTFCacheForwarder {
 public:
  THL7Registrar();
  ~THL7Registrar() override;

  // ---- Identity
  TRef<IHL7HD> MyAssigningAuthority() override;
  TRef<IHL7HD> MyAssigningFacility() override;
  void SetMyAssigningAuthority(const TRef<IHL7HD>& value) override;
  void SetMyAssigningFacility(const TRef<IHL7HD>& value) override;
  TRef<IHL7HD> MyServerSendingApplication() override;
  void SetMyServerSendingApplication(const TRef<IHL7HD>& value) override;
  TRef<IHL7HDList> MyOtherAssigningFacilities() override;
  // Program name upper-cased; universal ID name ":" version; type "L". The same object until
  // RefreshSendingApplication.
  TRef<IHL7HD> MySendingApplication() override;
  void RefreshSendingApplication() override;
  bool IsInMyServerHDGroup(const TRef<IHL7HD>& hd) override;
  // Reads the identity again; tells the observers once when it changed, never otherwise.
  void ReReadIdentity() override;
  TRef<IebObservers> Observers() override;
  bool ReloadAFandAAonConfigChanges() override { return FReloadAFandAAonConfigChanges; }
  void SetReloadAFandAAonConfigChanges(bool value) override {
    FReloadAFandAAonConfigChanges = value;
  }
  // Brackets several calls in the registrar lock (re-entrant).
  void Lock() override { FHDLock.lock(); }
  void UnLock() override { FHDLock.unlock(); }
  // The connection manager's OnLAN and ServerAlive; false without a manager.
  bool OnLan() override;
  bool ServerContacted() override;

  // ---- Counters
  // ORUFilePrefix + "MMDDhhmmzzz" + "-" + the sequence number modulo 10000.
  std::string NextControlID() override;
  std::int64_t cdsID() override;
  std::string NewOrderID() override;

  // ---- Settings
  std::string TimeZone() override;
  std::int32_t MessageBatchSize() override;
  std::string ORUFilePrefix() override;
  THL7ServerType ServerType() override;

  // ---- The look-up tables, served by the look-up table service (hl7client/caches/DLookupTables)
  std::string LookupDescription(const std::string& tableName, const std::string& code) override;
  bool TryLookupDescription(const std::string& tableName, const std::string& code,
                            std::string& description) override;

 protected:
  std::recursive_mutex& RegistrarLock() override { return FHDLock; }

 private:
  void OnGlobalStorageChanged(TObject* sender);
  // The next number of the block under `counter`, reserving a new block of `key` first when the
  // last is used up; the caller holds the counter's lock.
  std::int32_t NextNumber(std::int32_t& counter, const char* key);

  std::recursive_mutex FHDLock;
  std::mutex FSequenceCS;
  std::mutex FcdsCS;
  std::mutex FTimezoneLock;
  TRef<IHL7HD> AA;
  TRef<IHL7HD> AF;
  TRef<IHL7HD> SA;
  TRef<IHL7HD> FMyServerSendingApplication;
  TRef<IHL7HDList> FOtherAssigningFacilities;
  std::int32_t FcdsID = -1;
  std::int32_t FCurrentSequenceNumber = -1;
  std::string FTimezone;
  TRef<IebObservers> FObservers;
  TRef<IebObservers> FGlobalStorageObservers;
  std::atomic<bool> FReloadAFandAAonConfigChanges{true};
};

// Registers the class for "IHL7Registrar" in mode "FULL".
void RegisterHL7Registrar();
void UnregisterHL7Registrar();

}  // namespace halyard
