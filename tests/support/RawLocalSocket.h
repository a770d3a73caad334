// Bare local sockets for tests: a client of a name of this user that queues a request and reads
// the answer later, and a process of another user holding names in the abstract namespace.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace halyard {

// Connects to the socket `name` (`LocalSocketPath`) without waiting for the answer; -1 when nobody
// listens.
int ConnectLocalTestSocket(const std::string& name);
// Reads one answer (at most 32 bytes) and closes the socket; empty when nothing came.
std::string ReadAnswerAndClose(int fd);

// A child process of user `uid` (root runs the tests) that listens on each of `names` in the
// abstract namespace, as any local user could before the program starts; it ends with the object.
class TAbstractNameSquatter {
 public:
  TAbstractNameSquatter(uid_t uid, const std::vector<std::string>& names);
  ~TAbstractNameSquatter();
  TAbstractNameSquatter(const TAbstractNameSquatter&) = delete;
  TAbstractNameSquatter& operator=(const TAbstractNameSquatter&) = delete;
  // True once the child holds every name.
  bool Holding() const { return FHolding; }

 private:
  pid_t FChild = -1;
  int FRelease = -1;
  bool FHolding = false;
};

}  // namespace halyard
