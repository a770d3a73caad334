// THL7DoIt, the server-side execution pipeline: it runs one received message, or every message
// of a batch, against its structure map, hands it to the processor registered for its type,
// trigger event and version, answers it with MSH and MSA (MSA "AE" with ERR segments for
// validation errors and every exception), runs the processor's server action inside a
// transaction and writes a security-log record per message. A batch file (input beginning with
// FHS) gets FHS, BHS, BTS and FTS around the replies.
//
// Stopwatches: the processing module starts the batch watch just before it calls an execution;
// every execution begins (and ends) with the state reset, which sets both watches to zero and
// stopped, so the FTS trailer reports the batch watch as it then stands. The message watch is
// started once before the first message; ExecuteSynch and ExecuteSingle stop it after every
// message without starting it again, ExecuteAsynch never stops it. The per-message times (status
// text, time log, security log) and the trailer's time are read from these watches.
#pragma once

#include <chrono>
#include <cstdint>
#include <exception>
#include <string>

#include "core/Component.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "hl7/IBHSGen.h"
#include "hl7/IBTSGen.h"
#include "hl7/IFHSGen.h"
#include "hl7/IFTSGen.h"
#include "hl7/IMSAGen.h"
#include "hl7/IMSHGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7server/HL7ProcessHL7Intf.h"

namespace halyard {

class IAutoResourceLock;
class THL7Map;
class THL7Message;
class THL7MsgTranslator;
class THL7ParamObj;
class THL7Security;

// Signals the pipeline triggers on the parameter object's signal server; data managers
// subscribed to them do the database work.
inline constexpr const char* kPostSignal = "POST";
inline constexpr const char* kCommitSignal = "COMMIT";
inline constexpr const char* kRollbackSignal = "ROLLBACK";
inline constexpr const char* kCountRecordsSignal = "COUNTRECORDS";
inline constexpr const char* kClearOnCommitRollbackSignal = "MODE_CLEAR_ON_COMMIT_ROLLBACK_ON";

// The text of the ERR segment for a failed internal assertion (MSA-6 keeps the real message).
inline constexpr const char* kInternalServerError =
    "Internal error occurred on server. Contact administrator.";

// A stopwatch that counts while running and keeps its time while stopped.
class THL7StopWatch {
 public:
  void Start();
  void Stop();
  void Reset();
  std::int32_t ElapsedMilliseconds() const;

 private:
  using TClock = std::chrono::steady_clock;
  bool FRunning = false;
  TClock::time_point FStarted{};
  TClock::duration FElapsed{};
};

class THL7DoIt : public TInterfacedComponent {
 public:
  explicit THL7DoIt(TComponent* owner = nullptr);
  ~THL7DoIt() override;

  // ---- Wiring: the processing module sets these right after making the object.
  THL7MsgTranslator* InTranslator() const { return FInTranslator; }
  void SetInTranslator(THL7MsgTranslator* value) { FInTranslator = value; }
  THL7MsgTranslator* OutTranslator() const { return FOutTranslator; }
  void SetOutTranslator(THL7MsgTranslator* value) { FOutTranslator = value; }
  THL7ParamObj* ParameterObject() const { return FParameterObject; }
  void SetParameterObject(THL7ParamObj* value) { FParameterObject = value; }
  THL7Map* HL7Map() const { return FHL7Map; }
  void SetHL7Map(THL7Map* value) { FHL7Map = value; }
  THL7Message* OutHL7Message() const { return FOutHL7Message; }
  void SetOutHL7Message(THL7Message* value) { FOutHL7Message = value; }

  // ---- Executions
  // Every received text holding at least one message; `useHeaders` when it begins with FHS.
  virtual void ExecuteSynch(bool useHeaders);
  // A saved message reloaded: no transaction, no server action, no pooled connection.
  virtual void ExecuteAsynch(bool useHeaders);
  // Unbatched input, message by message; the program itself never calls it.
  virtual void ExecuteSingle();
  // Whether the output translator's content is the reply (otherwise the module answers "OK").
  bool ProduceHL7Response() const { return FProduceHL7Response; }

  // ---- The current message and its response
  // Segment 0 of the current input message. Asserts "Assertion failure" without an input
  // translator, "First Segment is not MSH in InTranslator" when it is no MSH.
  TRef<IMSH> InMSH();
  TRef<IMSH> OutMSH();
  // The first MSA after the output's first segment; null when there is none.
  TRef<IMSA> OutMSA();
  TRef<IFHS> OutFHS() const { return FOutFHS; }
  TRef<IBHS> OutBHS() const { return FOutBHS; }
  // GetProcessorForMessage, kept as the current processor.
  TRef<IProcessHL7> Processor();
  // For a received ACK: the control ID it acknowledges.
  const std::string& StringLockKey() const { return FStringLockKey; }
  // Reads the current message against the structure "<MSH-9.1>_<MSH-9.2>_v<MSH-12.1>".
  void MapMessage();
  // Appends a response header for the input's version, addressed back to the sender.
  TRef<IMSH> AddOutMSH(const std::string& messageType, const std::string& triggerEvent);
  // Appends MSA "AA" acknowledging the input's control ID.
  TRef<IMSA> AddOutMSA();
  const TStringList& MessageErrors() const { return FMessageErrors; }

  // ---- Transactions (signals on the parameter object's signal server)
  void TransactionStart(bool wait, std::int32_t waitTimeout);
  // Commits, then the current processor's AfterCommit.
  void TransactionCommit();
  void TransactionRollback();
  void DBGetPooledConnection() {}
  void DBReleasePooledConnection();
  // Marks the parameter object's pooled connection broken.
  void DBConnectionIsBroken();
  // For processors; the pipeline does not call them.
  void cdsCountRecords();
  void DisableCDSCache();

  // ---- Execution records
  // Completes and writes the security-log record of the current message.
  void FinaliseSecurityLogMessage(const std::string& executionMode);
  void SetupSecurityLogEntry() {}
  // With the server setting "LogErrorAcks": the stack, the received message and its error
  // acknowledgement, each at level 2. Never raises.
  void LogErrorAcks();

  void Freeprocessor();
  void StartMsgTimer();
  void StartBatchTimer();
  THL7StopWatch& MsgTimer() { return FMsgTimer; }
  THL7StopWatch& BatchTimer() { return FBatchTimer; }
  // The lines of `errorString` joined with "," (no quoting).
  static std::string FormatErrorString(const std::string& errorString);

  // Folders of saved messages and their acknowledgements, each ending in a path delimiter.
  const std::string& ActiveDirectory() const { return FActiveDirectory; }
  const std::string& ArchiveDirectory() const { return FArchiveDirectory; }
  const std::string& QuickMessageFilename() const { return FMessageFileName; }
  void SetQuickMessageFilename(const std::string& value) { FMessageFileName = value; }

  // ---- Saved messages: "<ten-digit sequence number>.ark" in the active folder, the sender's
  // security memento beside it (".Username") and the reply (".ack"). Every file is written
  // whole (atomically) with the bytes given, unchanged. Write failures raise.
  // Saves the received text and makes it the current saved message.
  void QuickMessageSave(const std::string& message, const THL7Security& security);
  // Saves the reply beside the current saved message.
  void SaveACKtoFile(const std::string& ackMessage);
  // Moves the current saved message's files to the archive folder (a move that fails leaves the
  // file and says so in the status text) and forgets it; nothing without a current one.
  void QuickMessageDelete();
  // Deletes the current saved message's files and forgets it.
  void QuickMessageDispose();

 protected:
  virtual void AddBatchHeaders();
  virtual void AddBatchTrailers();
  virtual TRef<IProcessHL7> GetProcessorForMessage();
  virtual void DoTransactionStart(bool wait, std::int32_t waitTimeout);
  virtual void DoTransactionCommit();
  virtual void DoTransactionRollback();
  virtual void DoPostUnposted(bool wait, std::int32_t waitTimeout);

 private:
  enum class TExecution { Synch, Asynch, Single };

  void Execute(TExecution kind, bool useHeaders);
  void ExecuteMessages(TExecution kind, bool useHeaders);
  void ClearOutput();
  void ResetState();
  void CopyHeaderToBatch(const TRef<IMSH>& msh);
  void AddErrorAck(const std::exception& error);
  void AfterMessage(TExecution kind);
  void TriggerSignal(const char* logText, const char* key);

  THL7MsgTranslator* FInTranslator = nullptr;
  THL7MsgTranslator* FOutTranslator = nullptr;
  TRef<IProcessHL7> FLastHL7Processor;
  THL7Map* FHL7Map = nullptr;
  THL7ParamObj* FParameterObject = nullptr;
  TStringList FMessageErrors;
  TRef<IMSH> FOutMSH;
  TRef<IMSA> FOutMSA;
  TRef<IFHS> FOutFHS;
  TRef<IBHS> FOutBHS;
  TRef<IBTS> FOutBTS;
  TRef<IFTS> FOutFTS;
  std::string FMessageFileName;
  bool FProduceHL7Response = false;
  std::string FActiveDirectory;
  std::string FArchiveDirectory;
  THL7Message* FOutHL7Message = nullptr;
  TRef<IProcessHL7> FProcessor;
  std::string FStringLockKey;
  TRef<IAutoResourceLock> FStringLock;
  TRef<IAuditRecord> FAuditRecord;
  THL7StopWatch FBatchTimer;
  THL7StopWatch FMsgTimer;
};

}  // namespace halyard
