// A minimal blocking SMTP client that hands one message straight to a mail exchanger: the TCP
// client connection with reply and line reading (TOutboundConnection) and the dialogue HELO,
// MAIL FROM, RCPT TO, DATA, QUIT with a client/server trace (TSmtpOutbound).
#pragma once

#include <sys/socket.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/ScopedFd.h"

namespace halyard {

class TStringList;

inline constexpr int kSmtpPort = 25;
// The default name given with HELO: the provider's mail domain.
inline constexpr const char* kDefaultHeloID = "mail.quandrel.example";
// Reads wait this long for the server (and a connect as long for its answer).
inline constexpr std::chrono::milliseconds kSmtpReceiveTimeout{30000};

// A TCP client connection. Failures do not raise: the operation answers false, LastErrorMsg says
// why ("[TOutboundConnection]: " and the error) and HandleError hears of it.
class TOutboundConnection {
 public:
  // Connects at once; see Connected and LastErrorMsg for the outcome.
  TOutboundConnection(std::string host, int port,
                      std::chrono::milliseconds receiveTimeout = kSmtpReceiveTimeout);
  virtual ~TOutboundConnection();
  TOutboundConnection(const TOutboundConnection&) = delete;
  TOutboundConnection& operator=(const TOutboundConnection&) = delete;

  bool ConnectTo(const std::string& host, int port);
  bool Reconnect() { return ConnectTo(FHost, FPort); }
  void Disconnect();

  const std::string& Host() const { return FHost; }
  int Port() const { return FPort; }
  bool Connected() const { return FConnected; }
  const std::string& LastErrorMsg() const { return FErrMsg; }

  // What the server sends next: one whole reply (up to the line that does not continue with
  // "ddd-"), or what came before the server closed. Empty after an error or when nothing came in
  // time ("Error reading socket").
  virtual std::string ReadResponse();
  // Up to and including the next CRLF; what came before the server closed; empty on an error.
  virtual std::string ReadLine();
  // Sends `text`, with CRLF when asked; false with "Error writing to socket" when it fails.
  virtual bool SendText(const std::string& text, bool addCrlf);

 protected:
  struct TConnectLater {};
  // For derived classes, which connect in their own constructor once their overrides are in place.
  TOutboundConnection(TConnectLater, std::string host, int port,
                      std::chrono::milliseconds receiveTimeout);

  virtual bool DoConnect(int socket, const sockaddr* address, unsigned addressLength);
  virtual void HandleError(const std::string& /*text*/) {}
  virtual bool AfterConnect() { return true; }

  // Records `text` as the last error (with " (Winsock error N)" when `socketError` is not 0) and
  // reports it to HandleError.
  void SetError(const std::string& text, int socketError = 0);
  int Socket() const { return FSocket.Get(); }
  std::chrono::milliseconds ReceiveTimeout() const { return FReceiveTimeout; }
  // The socket error of the last ReadResponse that failed; 0 after one that ended otherwise.
  int LastReadError() const { return FLastReadError; }

 private:
  // Waits until the socket can be read; false (with the socket error in `error`) on time-out.
  bool WaitReadable(std::chrono::steady_clock::time_point deadline, int& error);

  std::string FHost;
  int FPort = 0;
  bool FConnected = false;
  std::string FErrMsg;
  TScopedFd FSocket;
  std::chrono::milliseconds FReceiveTimeout;
  int FLastReadError = 0;
};

// Receives each trace line and error with its level (2 errors, 4 the trace).
using TLogHandler = std::function<void(const std::string& message, std::uint16_t level)>;

class TSmtpOutbound : public TOutboundConnection {
 public:
  // Connects at once and reads the greeting, which must be 220.
  TSmtpOutbound(std::string host, int port = kSmtpPort,
                std::chrono::milliseconds receiveTimeout = kSmtpReceiveTimeout);
  ~TSmtpOutbound() override;

  const std::string& HeloID() const { return FHeloID; }
  // The value trimmed, or "localhost" when that is empty.
  void SetHeloID(const std::string& value);
  void SetLogHandler(TLogHandler handler, std::string prefix);

  // Runs the dialogue for one recipient; true when the server took the message and QUIT
  // succeeded. The connection is closed afterwards, whatever the outcome. The sender is sent as
  // given, without angle brackets added; a sender, recipient or HELO name holding CR, LF or NUL
  // is refused before anything is sent.
  bool SendMail(const std::string& data, const std::string& mailFrom, const std::string& rcptTo);
  // The same for a list of recipients (empty entries skipped); the message goes on when at
  // least one of them was accepted.
  bool SendMail(const std::string& data, const std::string& mailFrom, const TStringList& rcptTo);

  std::string ReadResponse() override;
  bool SendText(const std::string& text, bool addCrlf) override;

 protected:
  bool DoConnect(int socket, const sockaddr* address, unsigned addressLength) override;
  void HandleError(const std::string& text) override;
  bool AfterConnect() override;

 private:
  bool SendMailTo(const std::string& data, const std::string& mailFrom,
                  const std::vector<std::string>& recipients, bool listForm);
  // Reads a reply and checks its code: `expected`, or any success (200 to 399) for 0.
  bool CheckReply(int expected);
  void Trace(const std::string& line);

  std::string FHeloID = kDefaultHeloID;
  std::string FLogPrefix;
  TLogHandler FLogHandler;
};

// The code in the first three characters of a reply; 500 when they are not three digits.
int SmtpReplyCode(std::string_view reply);
// True when `received` ends with the last line of a reply: a line ended by LF whose fourth
// character is not "-".
bool SmtpReplyComplete(std::string_view received);
// `data` as sent after DATA: every line ended by CRLF (a lone CR or LF counts as a line end),
// a line beginning with "." given one more, then the final "." line.
std::string SmtpDataText(std::string_view data);

}  // namespace halyard
