#include "tcp/SmtpOutbound.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

#include "core/CharClass.h"
#include "core/RetryOnEintr.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "tcp/EMailHeaderValue.h"
#include "wlt/wltSockAddr.h"

namespace halyard {

namespace {

constexpr const char* kErrorPrefix = "[TOutboundConnection]: ";
constexpr const char* kBadPort = "Cannot use port number ";
constexpr const char* kUnknownHost = "Unknown/Invalid host: ";
constexpr const char* kInvalidSocket = "Invalid socket";
constexpr const char* kConnectFailed = "Connect failed";
constexpr const char* kErrorReading = "Error reading socket";
constexpr const char* kErrorWriting = "Error writing to socket";
constexpr const char* kTimedOutReading = "Timed out reading socket";
constexpr const char* kSendMailError = "SendMail error: ";
constexpr const char* kServerToClient = "S->C: ";
constexpr const char* kClientToServer = "C->S: ";
constexpr const char* kSendFailedMark = " <-FAILED!";
constexpr const char* kSmtpErrorMark = " ERROR:";
constexpr const char* kLocalhost = "localhost";
constexpr const char* kSmtpCrlf = "\r\n";
constexpr std::uint16_t kErrorLevel = 2;
constexpr std::uint16_t kTraceLevel = 4;
constexpr int kGreetingCode = 220;
constexpr int kDataCode = 354;
constexpr int kNoCode = 500;
// One receive takes at most this much; a reply or line longer than the cap is handed on as it is.
constexpr std::size_t kReceiveChunk = 1033;
constexpr std::size_t kMaxReply = 64 * 1024;

using TClock = std::chrono::steady_clock;
using TAddrInfoList = std::unique_ptr<addrinfo, decltype(&freeaddrinfo)>;

std::string WithoutLineEnd(std::string text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

int TimevalMs(std::chrono::milliseconds timeout, timeval& value) {
  value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
  value.tv_usec = static_cast<suseconds_t>(timeout.count() % 1000 * 1000);
  return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Reply and data texts
// ---------------------------------------------------------------------------------------------

int SmtpReplyCode(std::string_view reply) {
  if (reply.size() < 3 || !IsAsciiDigit(reply[0]) || !IsAsciiDigit(reply[1]) ||
      !IsAsciiDigit(reply[2]))
    return kNoCode;
  return (reply[0] - '0') * 100 + (reply[1] - '0') * 10 + (reply[2] - '0');
}

bool SmtpReplyComplete(std::string_view received) {
  if (received.empty() || received.back() != '\n') return false;
  std::string_view body = received.substr(0, received.size() - 1);
  const std::size_t previous = body.rfind('\n');
  const std::string_view last = previous == std::string_view::npos ? body : body.substr(previous + 1);
  return last.size() < 4 || last[3] != '-';
}

std::string SmtpDataText(std::string_view data) {
  std::string out;
  out.reserve(data.size() + data.size() / 32 + 8);
  std::size_t lineStart = 0;
  auto endLine = [&](std::size_t lineEnd) {
    if (lineEnd > lineStart && data[lineStart] == '.') out += '.';
    out.append(data.substr(lineStart, lineEnd - lineStart));
    out += kSmtpCrlf;
  };
  for (std::size_t index = 0; index < data.size(); ++index) {
    if (data[index] != '\r' && data[index] != '\n') continue;
    endLine(index);
    if (data[index] == '\r' && index + 1 < data.size() && data[index + 1] == '\n') ++index;
    lineStart = index + 1;
  }
  if (lineStart < data.size()) endLine(data.size());
  out += ".";
  out += kSmtpCrlf;
  return out;
}

// ---------------------------------------------------------------------------------------------
// TOutboundConnection
// ---------------------------------------------------------------------------------------------

TOutboundConnection::TOutboundConnection(std::string host, int port,
                                         std::chrono::milliseconds receiveTimeout)
    : TOutboundConnection(TConnectLater{}, std::move(host), port, receiveTimeout) {
  ConnectTo(FHost, FPort);
}

TOutboundConnection::TOutboundConnection(TConnectLater, std::string host, int port,
                                         std::chrono::milliseconds receiveTimeout)
    : FHost(std::move(host)), FPort(port), FReceiveTimeout(receiveTimeout) {
  SocketsStartup();
}

TOutboundConnection::~TOutboundConnection() {
  Disconnect();
  SocketsCleanup();
}

void TOutboundConnection::SetError(const std::string& text, int socketError) {
  FErrMsg = kErrorPrefix + text;
  if (socketError != 0) FErrMsg += " (Winsock error " + std::to_string(socketError) + ")";
  HandleError(FErrMsg);
}

void TOutboundConnection::Disconnect() {
  FSocket.Reset();
  FConnected = false;
}

bool TOutboundConnection::ConnectTo(const std::string& host, int port) {
  const std::string hostCopy = host;  // `host` may be FHost itself
  FHost = hostCopy;
  FPort = port;
  Disconnect();
  if (port <= 0 || port > 65535) {
    SetError(kBadPort + std::to_string(port));
    return false;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const int lookup = hostCopy.find('\0') != std::string::npos
                         ? EAI_NONAME
                         : getaddrinfo(hostCopy.c_str(), nullptr, &hints, &found);
  TAddrInfoList addresses(found, &freeaddrinfo);
  if (lookup != 0 || !addresses) {
    SetError(kUnknownHost + hostCopy, WinsockErrorFromLookup(lookup == 0 ? EAI_NONAME : lookup));
    return false;
  }
  TSockaddr address;
  std::memcpy(&address.Any, addresses->ai_addr,
              std::min<std::size_t>(addresses->ai_addrlen, sizeof(sockaddr_in6)));
  if (address.IsV6())
    address.V6.sin6_port = htons(static_cast<std::uint16_t>(port));
  else
    address.V4.sin_port = htons(static_cast<std::uint16_t>(port));

  TScopedFd socketFd(::socket(address.Any.sa_family, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socketFd) {
    SetError(kInvalidSocket, SocketLastError());
    return false;
  }
  timeval sendTimeout{};
  TimevalMs(FReceiveTimeout, sendTimeout);
  ::setsockopt(socketFd.Get(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);
  if (!DoConnect(socketFd.Get(), &address.Any, address.Length())) {
    SetError(kConnectFailed, SocketLastError());
    return false;
  }
  FSocket = std::move(socketFd);
  FConnected = AfterConnect();
  if (!FConnected) FSocket.Reset();
  return FConnected;
}

bool TOutboundConnection::DoConnect(int socket, const sockaddr* address, unsigned addressLength) {
  // Connect without blocking and wait at most the receive time-out for the answer, so that a
  // host that drops the packets cannot hold the caller for minutes.
  const int flags = ::fcntl(socket, F_GETFL);
  if (flags < 0 || ::fcntl(socket, F_SETFL, flags | O_NONBLOCK) < 0) return false;
  int error = 0;
  if (::connect(socket, address, addressLength) != 0) {
    if (errno != EINPROGRESS && errno != EINTR) return false;
    pollfd waiting{socket, POLLOUT, 0};
    const TClock::time_point deadline = TClock::now() + FReceiveTimeout;
    for (;;) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
      if (left.count() <= 0) {
        errno = ETIMEDOUT;
        return false;
      }
      const int ready = ::poll(&waiting, 1, static_cast<int>(left.count()));
      if (ready > 0) break;
      if (ready < 0 && errno != EINTR) return false;
    }
    socklen_t length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return false;
    if (error != 0) {
      errno = error;
      return false;
    }
  }
  if (::fcntl(socket, F_SETFL, flags) < 0) return false;
  return true;
}

bool TOutboundConnection::WaitReadable(TClock::time_point deadline, int& error) {
  pollfd waiting{FSocket.Get(), POLLIN, 0};
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - TClock::now());
    const int ready = ::poll(&waiting, 1, static_cast<int>(std::max<std::int64_t>(left.count(), 0)));
    if (ready > 0) return true;
    if (ready == 0) {
      error = kWSAETIMEDOUT;
      return false;
    }
    if (errno != EINTR) {
      error = SocketLastError();
      return false;
    }
  }
}

std::string TOutboundConnection::ReadResponse() {
  std::string received;
  if (!FSocket) {
    FLastReadError = kWSAENOTCONN;
    SetError(kErrorReading, kWSAENOTCONN);
    return received;
  }
  FLastReadError = 0;
  const TClock::time_point deadline = TClock::now() + FReceiveTimeout;
  char buffer[kReceiveChunk];
  for (;;) {
    int error = 0;
    if (!WaitReadable(deadline, error)) {
      if (!received.empty()) return received;
      FLastReadError = error;
      SetError(kErrorReading, error);
      return received;
    }
    const ssize_t count = RetryOnEintr([&] { return ::recv(FSocket.Get(), buffer, sizeof buffer, 0); });
    if (count < 0) {
      FLastReadError = SocketLastError();
      SetError(kErrorReading, FLastReadError);
      return std::string();
    }
    if (count == 0) return received;  // the server closed
    received.append(buffer, static_cast<std::size_t>(count));
    if (SmtpReplyComplete(received) || received.size() >= kMaxReply) return received;
  }
}

std::string TOutboundConnection::ReadLine() {
  std::string line;
  if (!FSocket) {
    SetError(kErrorReading, kWSAENOTCONN);
    return line;
  }
  const TClock::time_point deadline = TClock::now() + FReceiveTimeout;
  char buffer[kReceiveChunk];
  while (line.size() < kMaxReply) {
    int error = 0;
    if (!WaitReadable(deadline, error)) {
      SetError(kErrorReading, error);
      return std::string();
    }
    const ssize_t peeked =
        RetryOnEintr([&] { return ::recv(FSocket.Get(), buffer, sizeof buffer, MSG_PEEK); });
    if (peeked < 0) {
      SetError(kErrorReading, SocketLastError());
      return std::string();
    }
    if (peeked == 0) return line;  // the server closed
    const std::string_view view(buffer, static_cast<std::size_t>(peeked));
    std::size_t take = view.size();
    bool ended = false;
    if (!line.empty() && line.back() == '\r' && view[0] == '\n') {
      take = 1;  // the LF of a CR taken in the previous pass
      ended = true;
    } else if (const std::size_t crlf = view.find(kSmtpCrlf); crlf != std::string_view::npos) {
      take = crlf + 2;
      ended = true;
    }
    const ssize_t taken = RetryOnEintr([&] { return ::recv(FSocket.Get(), buffer, take, 0); });
    if (taken != static_cast<ssize_t>(take)) {
      SetError(kErrorReading, SocketLastError());
      return std::string();
    }
    line.append(buffer, take);
    if (ended) return line;
  }
  return line;
}

bool TOutboundConnection::SendText(const std::string& text, bool addCrlf) {
  const std::string bytes = addCrlf ? text + kSmtpCrlf : text;
  std::size_t sent = 0;
  while (FSocket && sent < bytes.size()) {
    const ssize_t count = RetryOnEintr([&] {
      return ::send(FSocket.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    });
    if (count <= 0) break;
    sent += static_cast<std::size_t>(count);
  }
  if (sent < bytes.size()) {
    SetError(kErrorWriting, FSocket ? SocketLastError() : kWSAENOTCONN);
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------------
// TSmtpOutbound
// ---------------------------------------------------------------------------------------------

TSmtpOutbound::TSmtpOutbound(std::string host, int port, std::chrono::milliseconds receiveTimeout)
    : TOutboundConnection(TConnectLater{}, std::move(host), port, receiveTimeout) {
  ConnectTo(Host(), Port());
}

TSmtpOutbound::~TSmtpOutbound() = default;

void TSmtpOutbound::SetHeloID(const std::string& value) {
  FHeloID = Trim(value);
  if (FHeloID.empty()) FHeloID = kLocalhost;
}

void TSmtpOutbound::SetLogHandler(TLogHandler handler, std::string prefix) {
  FLogHandler = std::move(handler);
  FLogPrefix = std::move(prefix);
}

void TSmtpOutbound::Trace(const std::string& line) {
  if (FLogHandler) FLogHandler(FLogPrefix + " " + line, kTraceLevel);
}

void TSmtpOutbound::HandleError(const std::string& text) {
  if (FLogHandler) FLogHandler(FLogPrefix + kSmtpErrorMark + text, kErrorLevel);
}

bool TSmtpOutbound::DoConnect(int socket, const sockaddr* address, unsigned addressLength) {
  timeval receiveTimeout{};
  TimevalMs(ReceiveTimeout(), receiveTimeout);
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &receiveTimeout, sizeof receiveTimeout);
  return TOutboundConnection::DoConnect(socket, address, addressLength);
}

bool TSmtpOutbound::AfterConnect() {
  return CheckReply(kGreetingCode);
}

std::string TSmtpOutbound::ReadResponse() {
  std::string reply = TOutboundConnection::ReadResponse();
  Trace(kServerToClient + WithoutLineEnd(reply));
  return reply;
}

bool TSmtpOutbound::SendText(const std::string& text, bool addCrlf) {
  const bool sent = TOutboundConnection::SendText(text, addCrlf);
  Trace(kClientToServer + WithoutLineEnd(text) + (sent ? "" : kSendFailedMark));
  return sent;
}

bool TSmtpOutbound::CheckReply(int expected) {
  const std::string reply = ReadResponse();
  if (reply.empty()) {
    SetError(kTimedOutReading, LastReadError());
    return false;
  }
  const int code = SmtpReplyCode(reply);
  if (expected != 0 ? code == expected : code >= 200 && code <= 399) return true;
  SetError(kSendMailError + WithoutLineEnd(reply));
  return false;
}

bool TSmtpOutbound::SendMail(const std::string& data, const std::string& mailFrom,
                             const std::string& rcptTo) {
  return SendMailTo(data, mailFrom, {rcptTo}, false);
}

bool TSmtpOutbound::SendMail(const std::string& data, const std::string& mailFrom,
                             const TStringList& rcptTo) {
  std::vector<std::string> recipients;
  for (int index = 0; index < rcptTo.Count(); ++index)
    if (!rcptTo[index].empty()) recipients.push_back(rcptTo[index]);
  return SendMailTo(data, mailFrom, recipients, true);
}

bool TSmtpOutbound::SendMailTo(const std::string& data, const std::string& mailFrom,
                               const std::vector<std::string>& recipients, bool listForm) {
  if (!Connected()) return false;
  std::vector<std::string> values{FHeloID, mailFrom};
  values.insert(values.end(), recipients.begin(), recipients.end());
  for (const std::string& value : values) {
    if (!IsSafeEMailHeaderValue(value)) {
      SetError(InvalidEMailHeaderText(value));
      Disconnect();
      return false;
    }
  }
  bool ok = SendText("HELO " + FHeloID, true) && CheckReply(0) &&
            SendText("MAIL FROM: " + mailFrom, true) && CheckReply(0);
  if (ok && !listForm) {
    ok = SendText("RCPT TO: " + recipients.front(), true) && CheckReply(0);
  } else if (ok) {
    // A refused recipient leaves only its error; the message goes to the others.
    int accepted = 0;
    for (const std::string& recipient : recipients) {
      if (!SendText("RCPT TO: " + recipient, true)) break;
      if (CheckReply(0)) ++accepted;
    }
    ok = accepted > 0;
  }
  ok = ok && SendText("DATA", true) && CheckReply(kDataCode) &&
       SendText(SmtpDataText(data), false) && CheckReply(0) && SendText("QUIT", true) &&
       CheckReply(0);
  Disconnect();
  return ok;
}

}  // namespace halyard
