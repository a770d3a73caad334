// A bare client of an abstract Unix socket, for tests that queue requests and read answers later.
#pragma once

#include <string>

namespace halyard {

// Connects to the abstract socket `name` without waiting for the answer; -1 when nobody listens.
int ConnectAbstractSocket(const std::string& name);
// Reads one answer (at most 32 bytes) and closes the socket; empty when nothing came.
std::string ReadAnswerAndClose(int fd);

}  // namespace halyard
