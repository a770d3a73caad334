// What each half of the capture protocol accepts, and how a client is greeted.
#include "capture/QDPrnProtocolServer.h"
#include "core/Exception.h"

#include <algorithm>

namespace halyard {

TQdPrnProtocolServer::TQdPrnProtocolServer(const std::string& targetName, int bufferSize,
                                           int timeout, TLocalPeerCheck allowed)
    : TQdPrnProtocolBase(bufferSize),
      FServer(std::make_unique<TNamedPipeServer>(kQdPrnPipePrefix + targetName, std::string(),
                                                 std::move(allowed))) {
  FServer->SetBufferSize(bufferSize);
  FServer->SetTimeout(timeout);
  // Every system this runs on carries zero-length messages.
  FServer->SetZeroLengthMessages(true);
  SetPipe(FServer.get());
}

TQdPrnProtocolServer::~TQdPrnProtocolServer() = default;

void TQdPrnProtocolServer::Listen() {
  FServer->Listen();
}

void TQdPrnProtocolServer::StopListen() {
  FServer->StopListen();
}

namespace {

TNamedPipeBase::TPipeClock::time_point DeadlineAfter(TNamedPipeBase::TPipeClock::time_point start,
                                                     int milliseconds) {
  if (milliseconds <= 0) return TNamedPipeBase::TPipeClock::time_point::max();
  return start + std::chrono::milliseconds(milliseconds);
}

}  // namespace

void TQdPrnProtocolServer::WaitForNewClient() {
  FServer->WaitForClient();
  const auto connected = TNamedPipeBase::TPipeClock::now();
  FServer->SetDeadlines(0, DeadlineAfter(connected, FDeadlines.GreetingMs));
  struct TAfterGreeting {
    TQdPrnProtocolServer& Server;
    TNamedPipeBase::TPipeClock::time_point Connected;
    ~TAfterGreeting() {
      Server.FServer->SetDeadlines(Server.FDeadlines.MessageMs,
                                   DeadlineAfter(Connected, Server.FDeadlines.ConnectionMs));
      // Without a message deadline there is no wait to hold the rate to.
      Server.FServer->SetMinimumReceiveRate(
          Server.FDeadlines.MessageMs > 0 ? Server.FDeadlines.MinBytesPerSecond : 0,
          Server.FDeadlines.MessageMs);
    }
  } afterGreeting{*this, connected};
  try {
    ProcessNextMessage(QDPRN_HELLO);
  } catch (const EPipeError& e) {
    if (e.ErrorCode() != kPipeErrorBrokenPipe) {
      try {
        FServer->Disconnect();
      } catch (...) {
        PassOnOutOfMemory();
        // Already gone.
      }
    }
  } catch (const Exception&) {
    // A wrong first message or version leaves the connection open; reading goes on.
  }
}

bool TQdPrnProtocolServer::DispatchMessage(const TQdPrnHeader& header) {
  switch (header.Id) {
    case QDPRN_HELLO:
      ReceiveHello(header, true);
      return true;
    case QDPRN_QUERY_INFO:
      ReceiveQueryInfo(header);
      return true;
    case QDPRN_PHASE_REQUEST:
      ReceivePhaseRequest(header);
      return true;
    default:
      return DispatchJobMessage(header);
  }
}

TQdPrnProtocolClient::TQdPrnProtocolClient(const std::string& targetName, int bufferSize)
    : TQdPrnProtocolBase(bufferSize),
      FClient(std::make_unique<TNamedPipeClient>(kQdPrnPipePrefix + targetName, std::string())) {
  SetPipe(FClient.get());
}

TQdPrnProtocolClient::~TQdPrnProtocolClient() = default;

void TQdPrnProtocolClient::Connect(int timeoutMs, const TLocalPeerCheck& trusted) {
  FClient->Connect(timeoutMs, trusted);
  // A receiver busy with another client answers later; the greeting waits as long as the connect.
  FClient->SetReceiveTimeout(timeoutMs);
  Hello(kQdPrnProtocolVersion);
  ProcessNextMessage(QDPRN_HELLO);
  FClient->SetReceiveTimeout(0);
}

void TQdPrnProtocolClient::SendJob(std::uint32_t jobId, const std::string& data,
                                   std::uint32_t pieceSize) {
  StartDoc2(jobId);
  for (std::size_t done = 0; done < data.size(); done += pieceSize) {
    const auto piece =
        static_cast<std::uint32_t>(std::min<std::size_t>(pieceSize, data.size() - done));
    SendData(data.data() + done, piece);
  }
  EndDoc();
}

std::string TQdPrnProtocolClient::ReceiveReplyJob(int timeoutMs) {
  std::string reply;
  bool ended = false;
  bool aborted = false;
  OnStartDoc2 = [this](TQdPrnProtocolBase&, std::uint32_t jobId) { FReplyJobId = jobId; };
  OnStartDoc = [this](TQdPrnProtocolBase&) { FReplyJobId = 0; };
  OnWriteData = [&reply](TQdPrnProtocolBase&, const std::uint8_t* buffer, std::uint32_t count) {
    if (count > 0) reply.append(reinterpret_cast<const char*>(buffer), count);
  };
  OnEndDoc = [&ended](TQdPrnProtocolBase&) { ended = true; };
  OnAbortDoc = [&aborted](TQdPrnProtocolBase&) { aborted = true; };
  FClient->SetReceiveTimeout(timeoutMs);
  try {
    ProcessNextMessage(QDPRN_START_DOC);
    while (!ended && !aborted)
      ProcessNextMessage({QDPRN_WRITE_DATA, QDPRN_END_DOC, QDPRN_ABORT_DOC});
  } catch (...) {
    OnWriteData = nullptr;
    OnEndDoc = OnAbortDoc = nullptr;
    throw;
  }
  OnWriteData = nullptr;
  OnEndDoc = OnAbortDoc = nullptr;
  if (aborted) throw Exception("The print job was aborted");
  return reply;
}

bool TQdPrnProtocolClient::DispatchMessage(const TQdPrnHeader& header) {
  switch (header.Id) {
    case QDPRN_HELLO:
      ReceiveHello(header, false);
      return true;
    case QDPRN_PRINT_STATUS:
      ReceivePrintStatus(header);
      return true;
    default:
      return DispatchJobMessage(header);
  }
}

}  // namespace halyard
