// How the order preview has an order sent: the application shell installs the sending thread
// here (host, port and Unicode awareness of the connection; the delivery goes to the "DEFAULT"
// connection) and the outcome comes back once, on the main thread.
#pragma once

#include <functional>
#include <string>

namespace halyard {

struct TOrderSendJob {
  std::string HL7Message;
  std::string Host;
  int Port = -1;
  bool UnicodeAware = false;
};

using TOrderSendDone = std::function<void(bool success, const std::string& errorMessage)>;
// Starts the send and answers true, or answers false when it could not be started (`done` is
// then never called).
using TOrderSendStart = std::function<bool(const TOrderSendJob& job, TOrderSendDone done)>;

// Empty until the shell installs it.
TOrderSendStart& OrderSendingEntry();

inline constexpr const char* kOrderSendingNotAvailable = "Order sending is not available";

}  // namespace halyard
