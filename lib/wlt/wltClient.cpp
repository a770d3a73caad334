/*
 * Gives the protocol clients a thin session layer. The TCP session creates one text connection as
 * its own component, forwards reading, writing and closing to it, and keeps host, port and
 * time-outs to apply when connecting. A transport set as I/O handler is remembered and also put
 * under that connection, and from then on it answers whether the session is connected. The UDP
 * session brings text sends and broadcasts down to one buffer send, which chooses between the
 * socket and a replacement sender.
 */
#include "wlt/wltClient.h"

#include <algorithm>

#include "core/Encoding.h"

namespace halyard {

namespace {

constexpr int kSessionKeepAliveSeconds = 30;

}  // namespace

TwltTCPClientSession::TwltTCPClientSession(TComponent* owner) : TComponent(owner) {
  FSess = new TwltTextConnection(this);
}

bool TwltTCPClientSession::Connected() const {
  // The I/O handler decides alone when there is one, so a session whose connection was detached
  // can still count as connected.
  if (FIOHandler != nullptr) return FIOHandler->Connected();
  return FSess != nullptr && FSess->Connected();
}

void TwltTCPClientSession::SetIOHandler(TwltTransport* transport) {
  FIOHandler = transport;
  if (FSess != nullptr) FSess->SetTransport(transport);
}

void TwltTCPClientSession::ConnectedHandler() {
  FSess->SetKeepaliveTimeout(kSessionKeepAliveSeconds);
  // Zero leaves the transport's own time-outs as they are; any other value applies to both
  // directions.
  if (FTimeout != 0) {
    FSess->SetSendTimeout(FTimeout);
    FSess->SetRecvTimeout(FTimeout);
  }
}

void TwltTCPClientSession::Connect(int timeoutMs) {
  if (Connected()) return;
  // Installed before the connect, or the handler would miss the event it waits for.
  FSess->SetOnConnected([this](TwltTransport&) { ConnectedHandler(); });
  FSess->SetConnectTimeout(timeoutMs);
  FSess->Connect(FHost, FPort);
  if (OnConnected) OnConnected(*this);
}

void TwltTCPClientSession::Connect() {
  Connect(FConnectTimeout);
}

void TwltTCPClientSession::Disconnect() {
  if (!Connected()) return;
  // Handlers run while the connection is still open and can still talk to the peer.
  if (OnDisconnecting) OnDisconnecting(*this);
  DisconnectSocket();
}

void TwltTCPClientSession::DisconnectSocket() {
  if (FSess != nullptr) FSess->Disconnect();
}

void TwltTCPClientSession::AbortSession() {
  // Another thread may be inside a call on the connection: only wake it; the owner closes.
  if (FSess != nullptr) FSess->Abort();
  else if (FIOHandler != nullptr) FIOHandler->Abort();
}

void TwltTCPClientSession::ResetSocket() {
  if (FSess != nullptr) FSess->Reset();
}

std::int32_t TwltTCPClientSession::ReadInteger(bool convert) {
  return FSess->ReadInteger(convert);
}

void TwltTCPClientSession::ReadStream(TStream& stream, std::int32_t byteCount,
                                      bool readUntilDisconnect) {
  FSess->ReadStream(stream, byteCount, readUntilDisconnect);
}

void TwltTCPClientSession::WriteInteger(std::int32_t value, bool convert) {
  FSess->WriteInteger(value, convert);
}

void TwltTCPClientSession::WriteStream(TStream& stream, bool all, bool writeByteCount,
                                       std::int64_t size) {
  FSess->WriteStream(stream, all, writeByteCount, size);
}

void TwltTCPClientSession::Attach(TwltTransport* transport) {
  FSess->SetTransport(transport);
  // The old owner lets go first, so the transport ends up in one owner's list only.
  if (transport->Owner() != nullptr) transport->Owner()->RemoveComponent(transport);
  FSess->InsertComponent(transport);
}

TwltTextConnection* TwltTCPClientSession::Detach() {
  TwltTextConnection* connection = FSess;
  if (connection != nullptr) RemoveComponent(connection);
  // The null checks in Connected, DisconnectSocket, AbortSession and ResetSocket rely on this.
  // Reading and writing need a connection that has not been detached.
  FSess = nullptr;
  return connection;
}

// ---------------------------------------------------------------------------------------------

TwltUDPClientSession::TwltUDPClientSession(TComponent* owner) : TComponent(owner) {
  FSock = new TwltUDPSocket(this);
}

void TwltUDPClientSession::SetReceiveTimeout(int ms) {
  FReceiveTimeout = ms;
  FSock->SetRecvTimeout(ms);
}

void TwltUDPClientSession::Send(const std::string& data) {
  Send(FHost, FPort, data);
}

void TwltUDPClientSession::Send(const std::string& host, int port, const std::string& data) {
  // The program's text is UTF-8 already; no byte-order mark goes out.
  SendBuffer(host, port, data.data(), static_cast<int>(data.size()));
}

void TwltUDPClientSession::SendBuffer(const std::string& host, int port, const void* buffer,
                                      int count) {
  if (FSender != nullptr) FSender->SendDatagram(buffer, count, host, port);
  else FSock->sendto(buffer, count, 0, host, port);
}

void TwltUDPClientSession::Broadcast(const std::string& data, int port, bool ipv6) {
  // IPv6 has no broadcast, so the all-nodes multicast address takes its place and the socket's
  // broadcast option is not needed.
  if (ipv6) {
    if (!FSock->Isv6()) FSock->SetIsv6(true);
    Send(kAllNodesAddress, port, data);
  } else {
    FSock->SetBroadcast(true);
    Send(kBroadcastAddress, port, data);
  }
}

int TwltUDPClientSession::ReceiveBuffer(void* buffer, int size, std::string& peerIP,
                                        int& peerPort, int ms) {
  if (ms == -1) ms = FReceiveTimeout;
  peerIP.clear();
  peerPort = 0;
  // A socket without a handle is not waited on: the answer is 0 at once, with the peer outputs
  // already cleared.
  if (!FSock->HandleAllocated() || !FSock->Readable(ms)) return 0;
  return FSock->recvfrom(buffer, size, 0, peerIP, peerPort);
}

std::string TwltUDPClientSession::ReceiveString(std::string& peerIP, int& peerPort, int ms) {
  // The size starts at 0, so until SetBufferSize is called this answers an empty string without
  // waiting or touching the socket.
  if (FBufferSize <= 0) {
    peerIP.clear();
    peerPort = 0;
    return {};
  }
  std::vector<char> bytes(static_cast<std::size_t>(FBufferSize));
  int n = ReceiveBuffer(bytes.data(), FBufferSize, peerIP, peerPort, ms);
  // A negative count from the socket becomes an empty text: -1 is raised to 0.
  return DecodeText(std::string_view(bytes.data(), static_cast<std::size_t>(std::max(n, 0))), teUTF8);
}

}  // namespace halyard
