// What the client queries use of the message-intake subsystem's request thread: a component that
// runs requests and jobs on pooled workers and raises their end on the main thread, and the
// producers of the requests the look-ups send. The subsystem installs both; tests install fakes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <memory>

#include "core/ebInterface.h"
#include "ebobj/HL7MessageType.h"
#include "logging/ebStatusManager.h"

namespace halyard {

class IHL7Connect;
class IHL7Executer;
class THL7Message;
class THL7MsgTranslator;
class IJobExecuter;

// Where a finished request or job reports: the request-thread component gives one to each
// object it starts. Posting never blocks; the component handles the post later on its own
// (main) thread, under the request key the object was started with.
class IHL7RequestSink : public virtual IInterface {
 public:
  virtual void PostExecuterDone(const TRef<IHL7Executer>& executer, std::int32_t key) = 0;
  virtual void PostJobDone(const TRef<IJobExecuter>& job, std::int32_t key) = 0;
  // `token` is the caller's token of the executer that notifies.
  virtual void PostDataNotify(std::int32_t token) = 0;
  // The end of a run made ready before the run starts, for PostPrepared, which then asks for no
  // memory: the run's end reaches the component when memory has run out by then. The defaults
  // keep the call for PostExecuterDone and PostJobDone.
  virtual std::unique_ptr<TPreparedWork> PrepareExecuterDone(const TRef<IHL7Executer>& executer,
                                                             std::int32_t key);
  virtual std::unique_ptr<TPreparedWork> PrepareJobDone(const TRef<IJobExecuter>& job,
                                                        std::int32_t key);
  virtual void PostPrepared(std::unique_ptr<TPreparedWork> prepared);
};

// What the request thread reads and sets on every request and job it runs.
class IRequestRun : public virtual IInterface {
 public:
  virtual bool GetSuccess() = 0;
  virtual std::string GetErrorMemento() = 0;
  // Where the end of a background run is posted; null reports to nobody.
  virtual void SetSink(const TRef<IHL7RequestSink>& sink) = 0;
  virtual void SetToken(std::int32_t token) = 0;
  virtual std::int32_t GetToken() = 0;
};

// A request the request thread runs.
class IHL7Executer : public virtual IRequestRun {
 public:
  // Starts the exchange in the background.
  virtual void DoIt() = 0;
  // Runs the exchange now on the calling thread; true on success. `security` may be null.
  virtual bool ExecuteInCallingThread(const TRef<IInterface>& security) = 0;
  virtual std::string GetResponse() = 0;
};

// A request that builds its own message and reads the reply back into it: after its end has been
// reported, the reply is read segment by segment through the message and its translator.
class IHL7Producer : public virtual IHL7Executer {
 public:
  virtual THL7MsgTranslator& GetHL7Decoder() = 0;
  virtual THL7Message& GetHL7Message() = 0;
};

// A job the request thread runs.
class IJobExecuter : public virtual IRequestRun {
 public:
  // The job's task text.
  virtual std::string JobName() = 0;
  // The job's work, on the calling thread.
  virtual void Execute() = 0;
  // Starts the job in the background.
  virtual void DoIt() = 0;
};

// Raised on the main thread when a request ends: its token and reply.
using TReceiveServerResponseEvent = std::function<void(
    TObject* sender, bool success, std::int32_t token, const std::string& hl7Response)>;
// Raised on the main thread after the response event when the request was a producer.
using TExecutionObjectEvent =
    std::function<void(TObject* sender, std::int32_t token, const TRef<IHL7Producer>& producer)>;
// Raised on the main thread when a job ends.
using TJobDoneEvent =
    std::function<void(TObject* sender, std::int32_t token, const TRef<IJobExecuter>& job)>;
// Raised on the main thread when a running request notifies its caller of data.
using TDataNotifyEvent = std::function<void(TObject* sender, std::int32_t token)>;

// The request-thread component. Requests and jobs run on pooled workers; their events are raised
// on the main thread with the token they were started with.
class IHL7RequestThread : public virtual IInterface {
 public:
  virtual void ExecuteObject(std::int32_t token, const TRef<IHL7Executer>& executionObject) = 0;
  // Sends `hl7Message` with `messageType` as a request of its own.
  virtual void ExecuteHL7InThread(std::int32_t token, const std::string& hl7Message,
                                  THL7MessageType messageType) = 0;
  virtual void ExecuteJob(std::int32_t token, const TRef<IJobExecuter>& job) = 0;
  virtual void SetOnReceiveServerResponse(TReceiveServerResponseEvent event) = 0;
  virtual void SetOnJobDone(TJobDoneEvent event) = 0;
  virtual void SetOnExecutionObjectback(TExecutionObjectEvent event) = 0;
  virtual void SetOnDataNotify(TDataNotifyEvent event) = 0;
  // The error memento of the last request that failed.
  virtual std::string LastError() = 0;
  // Raises the exception of LastError.
  [[noreturn]] virtual void RaiseLastError() = 0;
  // True while a request or job started is not yet handled.
  virtual bool Active() = 0;
  // Forgets the outstanding requests (their results raise nothing) and disconnects every server
  // connection.
  virtual void Disconnect() = 0;
};

// How a patient look-up matches: names exactly, by sound, by their beginning; a laboratory
// number; a patient identifier in part or whole; the server's local identifier.
enum class TLookupMatchType : std::uint8_t {
  mtExact = 0,
  mtSoundex = 1,
  mtPartial = 2,
  mtLabNumber = 3,
  mtPartialPatientID = 4,
  mtExactPatientID = 5,
  mtQD_Local_ID = 6,
};

// A patient look-up; its reply holds one PID segment per patient found.
class IPatientLookupProducer : public virtual IHL7Executer {
 public:
  virtual void SetConnection(const TRef<IHL7Connect>& connection) = 0;
  virtual void SetSurname(const std::string& value) = 0;
  virtual void SetFirstname(const std::string& value) = 0;
  virtual void SetDOB(const std::string& value) = 0;
  virtual void SetMaxMatches(std::int32_t value) = 0;
  virtual void SetMatchType(TLookupMatchType value) = 0;
};

// The request producers of the message-intake subsystem.
class IHL7RequestProducers : public virtual IInterface {
 public:
  virtual TRef<IPatientLookupProducer> ProducePatientLookup(std::int32_t token,
                                                            THL7MessageType messageType) = 0;
  // A provider look-up by provider number; its reply holds the STF segments found.
  virtual TRef<IHL7Executer> ProduceProviderLookupForIDNumber(const std::string& idNumber,
                                                              std::int32_t token,
                                                              THL7MessageType messageType) = 0;
  // The job "Retrieve Lookup Table <n>" that loads HL7 table `tableNumber` into the look-up
  // tables on a worker.
  virtual TRef<IJobExecuter> HL7TableGetter(std::int32_t subscriberID,
                                            std::int32_t tableNumber) = 0;
};

using THL7RequestThreadFactory = std::function<TRef<IHL7RequestThread>()>;

// The subsystem installs its request thread and producers; empty values remove them.
void SetHL7RequestThreadFactory(THL7RequestThreadFactory factory);
void SetHL7RequestProducers(TRef<IHL7RequestProducers> producers);
// A new request-thread component; EQDException "No request thread is installed" without one.
TRef<IHL7RequestThread> CreateHL7RequestThread();
// EQDException "No request producers are installed" without them.
TRef<IHL7RequestProducers> HL7RequestProducers();

}  // namespace halyard
