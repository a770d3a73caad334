// An asynchronous server session that echoes every line (with CR LF) without ever waiting: the
// session of the asynchronous server's tests and benchmarks. Header-only.
#pragma once

#include <string>

#include "wlt/wltServer.h"

namespace halyard {

class TLineEchoSession : public TwltAsyncServerSession {
 public:
  TLineEchoSession(TwltTCPServer& server, TwltConnection* connection, TwltTransport* listener)
      : TwltAsyncServerSession(server, connection, listener) {
    StateHandler = [this] { Step(); };
  }

 private:
  // Reads what is there, queues the answer, flushes; records what it waits for in the state.
  void Step() {
    if (FWriting) {
      if (!write_avail()) return;
      if (!write_flush()) {
        SetState(TSessionState::ssBlockedWrite);
        return;
      }
      FWriting = false;
    }
    std::string line;
    if (!readln_avail(line, 4096)) return;
    queue_write(line + "\r\n");
    FWriting = true;
  }
  bool FWriting = false;
};

}  // namespace halyard
