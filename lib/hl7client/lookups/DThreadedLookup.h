// The threaded look-up broker: runs a caller's look-up on a worker of the request thread and,
// on the main thread, keeps the reply under the caller's token and signals the caller's
// subscriber, which then collects the reply.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "ebobj/HL7MessageType.h"

namespace halyard {

class IHL7Executer;
class IJobExecuter;
class ISubScribe;

inline constexpr const char* kReceiveServerResponseCaption = "HL7InThreadReceiveServerResponse";

class IThreadedLookup : public virtual IInterface {
 public:
  // Sends the message text with `messageType` on a worker.
  virtual void ExecuteHL7InThread(const TRef<ISubScribe>& subscriber,
                                  const std::string& hl7Message,
                                  THL7MessageType messageType) = 0;
  virtual void ExecuteObject(const TRef<ISubScribe>& subscriber,
                             const TRef<IHL7Executer>& executer) = 0;
  // The subscriber's first waiting reply, removed; "" when none.
  virtual std::string GetResponse(const TRef<ISubScribe>& subscriber) = 0;
  // Loads the HL7 table into the look-up tables on a worker; the subscriber is signalled without
  // a reply and reads the table from the look-up tables.
  virtual void RetrieveHL7LookupinThread(const TRef<ISubScribe>& subscriber,
                                         std::int32_t tableNumber) = 0;
  // Removes the subscriber's registrations and its waiting replies; a reply that arrives
  // later for it is dropped.
  virtual void UnregisterObject(const TRef<ISubScribe>& subscriber) = 0;
};

// The process's broker, made on first use with the installed request thread. Main thread only.
TRef<IThreadedLookup> GetThreadedLookup();
// Drops the process's reference (at shut-down, and between tests).
void ReleaseThreadedLookup();

// The standard table getter: the job "Retrieve Lookup Table <n>", whose work loads the table
// into the look-up tables (the rows are dropped).
TRef<IJobExecuter> MakeHL7TableGetter(std::int32_t subscriberID, std::int32_t tableNumber);

}  // namespace halyard
