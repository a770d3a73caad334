// A patient's prescription history (the script history) from the messaging server: one QRY^R0R
// batch on "DEFAULT", and its reply read segment by segment into prescriptions of one item each.
// The retriever works on the calling thread; the thread class runs one on a worker and hands its
// progress, completion and failure to the main thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/DateUtils.h"
#include "core/FailureKit.h"
#include "core/Thread.h"
#include "core/ebInterface.h"
#include "logging/ebStatusManager.h"
#include "prescribing/PrescribingEnumsGen.h"

namespace halyard {

class IHL7CEList;
class IORC;
class IOBX;
class IPID;
class IQDMedicationItem;
class IQDPrescriptionData;
class IQDPrescriptionDataList;
class IRXO;
class THL7Combo;
class THL7MsgTranslator;

// `parts` segments of `total` have been reached.
using TOnProgress = std::function<void(std::int32_t parts, std::int32_t total)>;
// True when the retrieval must stop.
using TIsTerminatedEvent = std::function<bool()>;
// Sends the query the combo holds and returns the reply as ER7 text.
using THL7ExecuteEvent = std::function<std::string(THL7Combo& AHL7Combo)>;
using TThreadMethod = std::function<void()>;
// The retrieval ended with an error; the text is the error's message.
using TOnFailed = std::function<void(const std::string& reason)>;
// What the query takes as the current time.
using THistoryClock = std::function<TDateTime()>;

// The query's exact texts.
inline constexpr const char* kHistoryQueryMessageCode = "QRY";
inline constexpr const char* kHistoryQueryTriggerEvent = "R0R";
inline constexpr const char* kHistoryQueryQuantity = "1000";
inline constexpr const char* kHistoryQueryDepartment = "CURRENT_SCRIPT_HISTORY_BY_ID";
inline constexpr const char* kHistoryQueryDepartmentCodingSystem = "L";
inline constexpr const char* kHistoryQuerySubjectFilter = "ZAVID";
inline constexpr const char* kHistoryServerName = "DEFAULT";
// The log line of the order segments met before the reply's first ORC (written once a reply):
// the first one's name and position.
inline constexpr const char* kHistorySegmentBeforeORC =
    "Script history: segments before the first ORC skipped, the first %s at %d";
// The log line of a prescription the reply gave under a PID whose identifiers are not the
// patient asked for (with its placer order number; the patient is not named in the log).
inline constexpr const char* kHistoryForeignPatientDropped =
    "Script history: the order %s belongs to another patient and was left out";
// The log line of a prescription the reply gave in a message without a PID (with its placer
// order number): a script that names no patient never joins a patient's history.
inline constexpr const char* kHistoryNoPatientDropped =
    "Script history: the order %s names no patient and was left out";
// What the owner shows when a retrieval failed, with the error's message.
inline constexpr const char* kScriptHistoryRetrievalFailed =
    "Script history could not be retrieved: %s";
// The text an extemporaneous ("EP") entry adds to the pack's prescribing status.
inline constexpr const char* kExtemporaneousStatus = "Extemporaneous";

// The start of the history's date range counted back from `now` (14 days, or whole calendar
// months with the day clipped to a shorter month's end); false for drAll, which has none.
bool HistoryRangeStart(TDateRangeFilter filter, TDateTime now, TDateTime& start);

class TPrescriptionHistoryMessageRetriever {
 public:
  TPrescriptionHistoryMessageRetriever();
  ~TPrescriptionHistoryMessageRetriever();
  TPrescriptionHistoryMessageRetriever(const TPrescriptionHistoryMessageRetriever&) = delete;
  TPrescriptionHistoryMessageRetriever& operator=(const TPrescriptionHistoryMessageRetriever&) =
      delete;

  // SetParameters, then Retrieve, on the calling thread. Errors of the server call, of loading
  // the reply and of its HL7 times reach the caller.
  void Run(const std::string& APIDKey, const TRef<IQDPrescriptionDataList>& prescriptionDataList,
           TDateRangeFilter ADateRangeFilter);
  void SetParameters(const std::string& APIDKey,
                     const TRef<IQDPrescriptionDataList>& prescriptionDataList,
                     TDateRangeFilter ADateRangeFilter);
  // The patient asked for, whom a reply's PID must name as the record's rule has it
  // (MatchPatients: an identifier shared and none differing, or names and birth date agreeing
  // where no identifier decides). Without one the patient is the key alone, an identifier with
  // neither authority nor type.
  void SetPatient(const TRef<IPID>& APID);
  // Query, reply, prescriptions appended to the list; stops without completion when
  // IsTerminated turns true after the server call, after loading the reply or between segments.
  void Retrieve();
  // The reply text of a fresh query.
  std::string QueryHistory();
  // The query batch for `APIDKey` and the current date range into an empty combo.
  void BuildQuery(THL7Combo& AHL7Combo, const std::string& APIDKey);
  // OnHL7Execute when assigned, else the combo's Execute on "DEFAULT".
  std::string ExecuteQuery(THL7Combo& AHL7Combo);
  // Loads the reply text and reads it into the list (steps after the server call).
  void ReadReply(const std::string& AReply);
  // Reads the translator's segments into `prescriptionDataList`, then DoComplete.
  void ParseReply(THL7MsgTranslator& ATranslator,
                  const TRef<IQDPrescriptionDataList>& prescriptionDataList);
  // RXO-24: each entry with an identifier becomes a code mapping of the item's pack; the
  // consent and pharmacy entries set the prescription's fields.
  void ReadSupplementaryFlags(const TRef<IHL7CEList>& Supplementary_Code_List,
                              const TRef<IQDMedicationItem>& medicationItem,
                              const TRef<IQDPrescriptionData>& prescriptionData);
  void DoProgress(std::int32_t parts, std::int32_t total);
  void DoComplete();
  bool IsTerminated();

  void SetOnHL7Execute(THL7ExecuteEvent value) { FOnHL7Execute = std::move(value); }
  void SetOnProgress(TOnProgress value) { FOnProgress = std::move(value); }
  void SetOnComplete(TThreadMethod value) { FOnComplete = std::move(value); }
  void SetOnIsTerminated(TIsTerminatedEvent value) { FOnIsTerminated = std::move(value); }
  // Now() unless set.
  void SetClock(THistoryClock value) { FClock = std::move(value); }

  TDateRangeFilter DateRangeFilter() const { return FDateRangeFilter; }
  const std::string& PIDKey() const { return FPIDKey; }

 private:
  TDateTime CurrentTime() const;
  // The RXO and OBX rules for the current item and prescription.
  void ReadHistoryRXO(const TRef<IRXO>& rxo, const TRef<IQDMedicationItem>& item,
                      const TRef<IQDPrescriptionData>& prescription);
  void ReadHistoryOBX(const TRef<IOBX>& obx, const TRef<IQDPrescriptionData>& prescription);

  TDateRangeFilter FDateRangeFilter = TDateRangeFilter::dr12Months;
  THL7ExecuteEvent FOnHL7Execute;
  TOnProgress FOnProgress;
  TThreadMethod FOnComplete;
  TIsTerminatedEvent FOnIsTerminated;
  std::string FPIDKey;
  TRef<IPID> FPatient;
  TRef<IQDPrescriptionDataList> FPrescriptionDataList;
  THistoryClock FClock;
};

// Runs one retrieval on a worker thread. OnProgress, OnComplete and OnFailed run on the main
// thread while the worker waits; Terminate stops the retrieval before its next step and releases
// a worker waiting for the main thread. The call that tells a failure is made in Run, so that
// telling it asks for no memory: a retrieval that fails while memory stays short is still told. Create, Run and destroy it on the main thread, never
// from inside its own handlers (Terminate is fine there).
class TPrescriptionHistoryMessageRetrieverThread : public TThread {
 public:
  // Suspended. Without a dispatcher, Run makes one from the installed factory.
  explicit TPrescriptionHistoryMessageRetrieverThread(
      std::unique_ptr<IMainThreadDispatcher> dispatcher = nullptr);
  ~TPrescriptionHistoryMessageRetrieverThread() override;

  void SetOnProgress(TOnProgress value) { FOnProgress = std::move(value); }
  void SetOnComplete(TThreadMethod value) { FOnComplete = std::move(value); }
  // Called instead of OnComplete when the retrieval raised (not after a termination).
  void SetOnFailed(TOnFailed value) { FOnFailed = std::move(value); }

  // The key is PID-2's ID number (empty without a PID); the PID is the patient the reply's
  // scripts must name. Starts the worker; raises EQDException
  // when there is no main-thread dispatcher, EThread when already started.
  void Run(const TRef<IPID>& APID, const TRef<IQDPrescriptionDataList>& prescriptionDataList,
           TDateRangeFilter ADateRangeFilter);

  // The retriever the worker runs, for its server call and clock (set them before Run).
  TPrescriptionHistoryMessageRetriever& Retriever() { return *FPrescriptionHistoryMessageRetriever; }
  // The error text of a failed retrieval, once the worker has ended.
  std::string FailureMessage() const;

 protected:
  void Execute() override;
  void TerminatedSet() override;

 private:
  struct TPendingCall;
  // A call to the main thread made ready to post.
  struct TPreparedCall {
    std::shared_ptr<TPendingCall> Pending;
    std::unique_ptr<TPreparedWork> Post;
  };
  void RetrieverProgress(std::int32_t parts, std::int32_t total);
  void RetrieverComplete();
  bool RetrieverIsTerminated();
  // Runs `call` on the main thread and waits until it has run or the thread is terminated.
  void Synchronize(std::function<void()> call);
  TPreparedCall PrepareCall(std::function<void()> call);
  // Posts a prepared call and waits as Synchronize does; what the handler raised is raised here.
  void PostAndWait(TPreparedCall& call);

  TOnProgress FOnProgress;
  TThreadMethod FOnComplete;
  TOnFailed FOnFailed;
  std::int32_t FParts = 0;
  std::unique_ptr<TPrescriptionHistoryMessageRetriever> FPrescriptionHistoryMessageRetriever;
  std::int32_t FTotal = 0;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
  mutable std::mutex FSyncLock;
  std::shared_ptr<TPendingCall> FPending;
  // The failure of the retrieval (the failure of memory made in advance when memory ran out).
  std::shared_ptr<const Exception> FFailure;
  // Made in Run: the call that tells a failure.
  TPreparedCall FFailureCall;
};

}  // namespace halyard
