// One query of a look-up dialog sent on a worker of the threaded look-up, with the main thread
// turning a local event loop meanwhile: callers keep their synchronous answer, the window stays
// painted, and Abandon (the dialog's Cancel) ends the wait at once.
#pragma once

#include <string>

#include "core/ebInterface.h"
#include "ebobj/HL7MessageType.h"

class QEventLoop;
class QWidget;

namespace halyard {

class TMFQCreate;
class THL7Combo;

inline constexpr const char* kExchangeAbandoned = "The look-up was cancelled";

class TThreadedExchange {
 public:
  // With `blockInput` the user's input waits while an exchange runs (the quiet look-ups, which
  // show no window of their own); otherwise the caller's actions decide what may run meanwhile.
  explicit TThreadedExchange(bool blockInput = false) : FBlockInput(blockInput) {}
  ~TThreadedExchange();
  TThreadedExchange(const TThreadedExchange&) = delete;
  TThreadedExchange& operator=(const TThreadedExchange&) = delete;

  // Sends the message `combo` holds and leaves the reply in it. The reply is checked; a reply
  // that holds segments named `rowSegment` keeps them for the caller to read up to its ERR,
  // unless the server reports a routing failure, which raises at once. A failed exchange raises
  // the worker's exception; an abandoned one raises EAbort.
  void Exchange(THL7Combo& combo, THL7MessageType messageType, const std::string& rowSegment = {},
                const std::string& serverName = "DEFAULT");
  // Routes every query `query` executes through Exchange.
  void Attach(TMFQCreate& query, const std::string& rowSegment = "STF");

  bool Running() const { return FLoop != nullptr; }
  // Ends a running exchange without its reply; nothing when none runs.
  void Abandon();

 private:
  bool FBlockInput;
  bool FAbandoned = false;
  QEventLoop* FLoop = nullptr;
};

}  // namespace halyard
