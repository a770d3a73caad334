/*
 * Sets up the XML library for the tests and provides a local listener that reports a connection
 * attempt without accepting it.
 */
#include "XML/LibxmlTestSupport.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "XML/RegisterXML.h"

namespace halyard {

void LibxmlTest::SetUp() {
  RegisterXML();
}

TRef<TLibXMLDoc> Loaded(const std::string& text) {
  auto document = MakeRef<TLibXMLDoc>();
  document->LoadFromString(text);
  return document;
}

TLoopbackListener::TLoopbackListener() : FSocket(::socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  EXPECT_EQ(::bind(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  EXPECT_EQ(::listen(FSocket.Get(), 4), 0);
  // Binding to port 0 let the system choose, so the address is read back to learn the real port.
  socklen_t length = sizeof address;
  ::getsockname(FSocket.Get(), reinterpret_cast<sockaddr*>(&address), &length);
  FPort = ntohs(address.sin_port);
}

std::string TLoopbackListener::Url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + "/" + path;
}

bool TLoopbackListener::Connected(int waitMs) {
  pollfd entry{FSocket.Get(), POLLIN, 0};
  // A listening socket becomes readable when a connection is waiting. A timeout (0) and a poll
  // error (-1) both give false.
  return ::poll(&entry, 1, waitMs) > 0;
}

}  // namespace halyard
