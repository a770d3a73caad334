// Delivery of one finished HL7 batch to the messaging server in the background: a work item of
// the global thread pool, registered with the thread manager as "Send Referral", whose outcome
// reaches its creator once, on the main thread. Success is reported only after the server's
// reply was loaded and checked a second time.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/ebPxaThread.h"
#include "logging/ebStatusManager.h"

namespace halyard {

class THL7Combo;

inline constexpr const char* kSendReferralTask = "Send Referral";
inline constexpr const char* kSentOKPrefix = "SENTOK:";
inline constexpr const char* kNoValidResponse = "Server did not provide a valid response";
inline constexpr const char* kCheckingServerResponse = "Checking server response";
inline constexpr const char* kMessageSentSuccessfully = "Message sent successfully";
inline constexpr const char* kSendViaTolvaneLocation = "THalyardSendingThread.SendViaTolvane";

// The creator's completion handler: called once, on the main thread.
using TSendCompleteNotify = std::function<void(bool success, const std::string& errorMessage)>;

// Where the outcomes of a creator's sends are posted: a main-thread dispatcher made on the main
// thread. Close it (on the main thread) before the creator goes: outcomes not yet delivered are
// dropped and later ones are not posted.
class TSendCompletionPort : public TebInterfacedObject {
 public:
  TSendCompletionPort();
  explicit TSendCompletionPort(std::unique_ptr<IMainThreadDispatcher> dispatcher);
  // Work made ready to post later through PostPrepared, which then asks for no memory; null
  // once the port is closed.
  std::unique_ptr<TPreparedWork> Prepare(std::function<void()> work);
  // Posts what Prepare made; nothing once the port is closed.
  void PostPrepared(std::unique_ptr<TPreparedWork> prepared);
  void Close();

 private:
  std::mutex FLock;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
};

// The port of creators that bring none, made on first use (on the main thread) and kept for the
// life of the process.
TRef<TSendCompletionPort> DefaultSendCompletionPort();

class THalyardSendingThread : public TPxaThreadHandler {
 public:
  // The thread's record of what it was given; `hostIP` empty records port -1. The delivery
  // itself always goes to the "DEFAULT" connection.
  THalyardSendingThread(TSendCompleteNotify callback, std::string hl7Message, std::string hostIP,
                        int hostPort, bool unicodeAware, TRef<TSendCompletionPort> port = {});
  ~THalyardSendingThread() override;

  // Queues the thread on the global pool; false (nothing queued, nothing reported) once the
  // pool has shut down.
  static bool Start(const TRef<THalyardSendingThread>& thread);
  // Makes and queues one; the caller keeps no reference.
  static bool Create(TSendCompleteNotify callback, const std::string& hl7Message,
                     const std::string& hostIP, int hostPort, bool unicodeAware,
                     TRef<TSendCompletionPort> port = {});

  const std::string& Task() const { return FTask; }
  const std::string& TolvaneIP() const { return FTolvaneIP; }
  int TolvanePort() const { return FTolvanePort; }
  const std::string& PKITokenName() const { return FPKITokenName; }
  bool UnicodeAware() const { return FUnicodeAware; }
  const std::string& HL7Message() const { return FHL7Message; }

  void ExecuteInThread(TPxaThread& thread) override;
  // The delivery on the calling thread: the outcome in `success` and the returned text (empty on
  // success). Never raises an exception of the program's family.
  std::string SendViaTolvane(bool& success);

 protected:
  // The container the delivery uses (tests give one whose checks they steer).
  virtual std::unique_ptr<THL7Combo> NewCombo();

 private:
  // The creator's report, made with the thread so that telling it asks for no memory.
  struct TReport;
  std::unique_ptr<TReport> PrepareReport();
  // Tells the creator once (when it brought a handler); asks for no memory.
  void Report(bool success, std::string errorMessage);

  std::string FTask = kSendReferralTask;
  std::string FTolvaneIP;
  int FTolvanePort = -1;
  std::string FHL7Message;
  std::string FLocalErrorMessage;
  TSendCompleteNotify FOnSendComplete;
  std::string FPKITokenName;
  bool FUnicodeAware = false;
  TRef<TSendCompletionPort> FPort;
  std::unique_ptr<TReport> FReport;
};

}  // namespace halyard
