// The print target server: receives the documents printed to the program's printer and turns
// them into order messages. The printing subsystem installs a maker; without one there is none.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStream;
class THL7ComboBase;

// The events of a print target server, each called on the receiver's thread.
struct TPrintTargetEvents {
  // An order built from a captured job; true when it was sent.
  std::function<bool(THL7ComboBase& order)> OnSendOrderMessage;
  // The PDF produced from a job.
  std::function<void(TStream& pdf)> OnLogProducedPDFToFile;
  // The spool data of a job as received.
  std::function<void(TStream& spool)> OnReceivedSpoolStreamEvent;
  // A page recognised as an order form that gave no order to send, with why (a send that fails
  // is the sender's own to tell).
  std::function<void(const std::string& reason)> OnOrderNotTaken;
};

// A job the capture printer passed on as it came, because it reached no receiver of the program
// (the program was not running, or did not answer): the job's title, when it was printed (local
// time, "yyyy-mm-dd hh:nn") and why.
struct TForwardedPrintJob {
  std::string Title;
  std::string When;
  std::string Reason;
};

class IPrintTargetServer : public virtual IInterface {
 public:
  virtual void SetEvents(const TPrintTargetEvents& events) = 0;
  // Starts receiving print jobs under the receiver's name ("HALYARD"); raises, once started, when
  // another receiver holds that name (the receiver keeps trying to take it).
  virtual void StartPrintReceiver(const std::string& receiverName) = 0;
  // Stops the receiver; it stops too when the server is released.
  virtual void StopPrintReceiver() = 0;
  // The header of a logged print job: the 56-byte "QDPT" header with `recordKind` as its first
  // value, every other value zero and no name.
  virtual std::vector<std::uint8_t> SpoolHeader(int recordKind) = 0;
  // The jobs passed on as they came since the last call, oldest first; each is given once.
  virtual std::vector<TForwardedPrintJob> TakeForwardedJobs() = 0;
};

using TPrintTargetServerMaker = std::function<TRef<IPrintTargetServer>()>;

// Installs the maker (empty: none).
void SetPrintTargetServerMaker(TPrintTargetServerMaker maker);
// A new server, or null when no printing subsystem installed a maker.
TRef<IPrintTargetServer> CreatePrintTargetServer();

}  // namespace halyard
