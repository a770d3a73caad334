// The results store of one folder of the results inbox: the received result, order, referral
// and drug-display handlers with the result table and patient index over them, header-only
// rows fetched from the host on demand, and the automatic-review bookkeeping.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "hl7client/handlers/ORXManagerBase.h"
#include "html/lists/UPatientList.h"

namespace halyard {

class IDisplayData;
class IHL7EI;
class IMimsDisplayData;
class IORMAccess;
class IPID;
class IREFAccess;
class TdmORXHandler;

inline constexpr const char* kNoMeansOfObtainingResult = "No means of Obtaining Result";
inline constexpr const char* kUnableToRetrieveResult =
    "Unable to retrieve result content from server. ID: ";
inline constexpr const char* kHaveToHandleNewDatatype = "Have to handle new datatype";
inline constexpr const char* kUnhandledDisplayType = "Unhandled display type in TORXManager.ORX";
inline constexpr const char* kORMWithNoPatient = "ORM Message with no Patient";
inline constexpr const char* kReviewedState = "YES";
// A patient not looked up for this long leaves a server cache.
inline constexpr std::int64_t kServerCachePurgeMs = 600000;

// The keys opened while automatic review is on, each waiting ("") or reviewed ("YES").
class TReviewManager {
 public:
  // True for a key not seen before (which is added) or still waiting.
  bool NeedsReview(std::int32_t key);
  void AddKey(std::int32_t key);
  void MarkAsReviewed(std::int32_t key);
  // -1 when the current key is already listed; otherwise the first waiting key, or -1.
  std::int32_t FindKeytoReview(std::int32_t currentKey) const;
  void Clear() { FKeys.clear(); }
  const std::vector<std::pair<std::int32_t, std::string>>& Keys() const { return FKeys; }

 private:
  std::pair<std::int32_t, std::string>* Find(std::int32_t key);
  std::vector<std::pair<std::int32_t, std::string>> FKeys;
};

class TORXManager : public TORXManagerBase {
 public:
  using TNotifyEvent = std::function<void(TORXManager* sender)>;
  // The host fetches the identified result from the server and hands it to the store.
  using TORXNeedsResultEvent =
      std::function<void(TORXManager* sender, const TRef<IHL7EI>& identifier)>;
  using TORXResultReviewedEvent =
      std::function<void(TORXManager* sender, const TRef<IHL7EI>& ei, std::int32_t key)>;
  // Milliseconds of a steady clock; injectable for the server-cache purge.
  using TTickSource = std::function<std::int64_t()>;

  TORXManager();
  ~TORXManager() override;
  TORXManager(const TORXManager&) = delete;
  TORXManager& operator=(const TORXManager&) = delete;

  // ---- adding
  // "ORM" files orders, "REF" referrals, any other type (compared exactly) results. A text its
  // handler refuses raises that handler's error and leaves the store as it was.
  std::int32_t AcceptMessage(const std::string& hl7Message, const std::string& messageType,
                             bool unreviewed, bool fireEvent) override;
  // With `unreviewed` the store is emptied first. The first key added, or -1.
  std::int32_t ProcessDataModule(const TRef<TdmORXHandler>& dm, bool fireEvent,
                                 bool unreviewed) override;
  // Order groups without observations become header-only rows.
  std::int32_t AcceptHeaderMessage(const std::string& hl7Message, bool isUnreviewed,
                                   bool isMHRResult) override;
  std::int32_t ProcessORM(const TRef<IORMAccess>& ormHandler) override;
  std::int32_t ProcessREF(const TRef<IREFAccess>& refHandler, bool fireEvent);
  std::int32_t ProcessMIMS(const TRef<IMimsDisplayData>& mimsDisplay, bool fireEvent);

  void Clear() override;
  void BeginUpdate();
  void EndUpdate();
  void Lock() { FCS.lock(); }
  void UnLock() { FCS.unlock(); }

  // ---- reading
  std::int32_t GetCount() override;
  std::vector<std::string> PatientNames();
  TResultLines GetResults(std::int32_t index) override;
  TResultLines GetResultGroups(std::int32_t patientIndex);
  TResultLines GetResultGroupItems(std::int32_t patientIndex, const std::string& groupName);
  // The content of the key's row; a negative key is a result opened while unreviewed.
  TRef<IDisplayData> ORXfromKey(std::int32_t key);
  // The `resultIndex`-th row of the patient; none for a header-only "My Health Record" row when
  // `myHRRetrievalOnDemand` is set.
  TRef<IDisplayData> ORX(std::int32_t patientIndex, std::int32_t resultIndex,
                         bool myHRRetrievalOnDemand);
  TORXCursor& GetORXDataset(TORXType orxType);
  TRef<IPID> GetPIDFromPatientIndex(std::int32_t patientIndex);
  std::int32_t FindPatientIndex(const TRef<IPID>& pid);
  std::int32_t FindPatientIndex(std::int32_t resultKey);
  std::int32_t FindPatientIndex(const std::string& familyName, const std::string& givenName,
                                const std::string& dateOfBirth);
  bool HaveKey(std::int32_t key);
  std::int32_t FindResultKey(const TRef<IHL7EI>& fillerOrderNo);

  void SaveLocation(std::int32_t key);
  // The display index of the saved key's patient and the key; -1 and -1 without one.
  void RestoreLocation(std::int32_t& patientIndex, std::int32_t& key);
  TLocation& PatientLocation(std::int32_t key);
  TRef<IHL7EI> CurrentResult();

  // ---- reviewing and deleting
  void MarkasReviewed(std::int32_t key);
  void ExecuteReviewDialog(std::int32_t key);
  void CheckForUnreviewedResults(std::int32_t newKey);
  void Delete_Result(std::int32_t key);
  void DeletePatientResults(const TRef<IPID>& pid);
  bool HasAnyResultsWithHeadersOnly(const TRef<IPID>& pid);
  bool HasNewMHRResultsWithHeadersOnly(const TRef<IPID>& pid);
  bool HasGotMHRResponded(const TRef<IPID>& pid);

  // ---- properties
  bool GetSorted();
  void SetSorted(bool value);
  bool GetAutoReviewResults() const { return FAutoReviewResults; }
  void SetAutoReviewResults(bool value);
  TReviewManager* ReviewManager() { return FReviewManager.get(); }
  bool GetIncludeDate() const { return FIncludeDate; }
  void SetIncludeDate(bool value) { FIncludeDate = value; }
  std::int32_t StoredKey() const { return FClientLocation; }
  bool IsServerCache() const { return fIsServerCache; }
  void SetIsServerCache(bool value) { fIsServerCache = value; }
  bool GetRequiresPatients() override { return FRequiresPatients; }
  void SetRequiresPatients(bool value) override { FRequiresPatients = value; }
  std::int32_t ResultCount();
  // The patient list and table, for a caller holding the lock.
  TPatientList& Patients() { return *FPatients; }
  std::int32_t MessageContainerCount();

  TNotifyEvent OnNewResults;
  TORXNeedsResultEvent OnNeedResult;
  TORXResultReviewedEvent OnResultReviewed;
  void SetTickSource(TTickSource source) { FTickSource = std::move(source); }

 protected:
  // Sends OnNewResults outside an update batch.
  virtual void NewResultsNotification();

 private:
  using TGuard = std::unique_lock<std::recursive_mutex>;
  std::int64_t Ticks() const;
  bool PromptForMarkAsReviewed();
  void NeedResult(const TRef<TLocation>& location);
  TRef<TLocation> CopyLocation(const TLocation& location) const;
  TRef<IDisplayData> Content(const TLocation& location, bool selectOrder, const char* unknownKind);
  void PurgeServerCache();
  void ClearState();

  std::unique_ptr<TPatientList> FPatients;
  std::vector<TRef<IInterface>> FMessageContainer;
  bool FIncludeDate = true;
  std::recursive_mutex FCS;
  std::int32_t FUpdateCount = 0;
  std::int32_t FClientLocation = -1;
  TRef<TLocation> FLastLocation;
  std::unique_ptr<TReviewManager> FReviewManager;
  bool FAutoReviewResults = false;
  bool FRequiresPatients = true;
  bool fIsServerCache = false;
  std::int64_t fCacheLastCleared = 0;
  std::optional<bool> FPromptForMarkAsReviewed;
  TTickSource FTickSource;
};

}  // namespace halyard
