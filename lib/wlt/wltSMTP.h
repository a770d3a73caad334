// The SMTP client: sends one RFC 822 message per connection with HELO, or EHLO around STARTTLS
// (by default), MAIL FROM, RCPT TO for every recipient and copy recipient, DATA and QUIT. A
// refused recipient does not stop the message; it is recorded in RefusedRecipients and logged.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "wlt/wltClientStartTLS.h"
#include "wlt/wltMessage.h"

namespace halyard {

class TwltTextConnection;

inline constexpr const char* kSMTPEndOfFile = "end of file on SMTP connection.";
inline constexpr const char* kSMTPInvalidAddress = "Invalid mail address";
inline constexpr const char* kSMTPRecipientRefused = "SMTP recipient refused: %s (%d)";
inline constexpr const char* kSMTPReplyTooLong = "SMTP reply longer than %d bytes";
inline constexpr const char* kSMTPReplyTooManyLines = "SMTP reply of more than %d lines";
inline constexpr const char* kSMTPReplyTimedOut = "No complete SMTP reply within %d ms";
inline constexpr int kSMTPMaxReplyLine = 4096;
// A reply's bounds: its bytes (line ends included) and its continuation lines.
inline constexpr int kSMTPMaxReplyBytes = 64 * 1024;
inline constexpr int kSMTPMaxReplyContinuations = 1000;
// RFC 5321's time-out for the greeting and the MAIL and RCPT replies; the reply to the end of the
// data gets twice that, the RFC's ten minutes.
inline constexpr std::chrono::milliseconds kSMTPReplyTimeout = std::chrono::minutes(5);

// Reads one reply, continuation lines ("250-...") included, after flushing what is queued: the
// code of the last line and, in `text`, that line after the code. EwltTextSocketEOF
// "end of file on SMTP connection." when the server closes first. The whole reply must arrive
// within `timeout`, or the connection's receive time-out when that is shorter, and within the
// bounds above; past any of them EwltProtocolReplyError with the code of the first line.
int SMTPReadReply(TwltTextConnection& connection, std::string& text,
                  std::chrono::milliseconds timeout = kSMTPReplyTimeout);
// SMTPReadReply; a code other than `expected` raises EwltProtocolReplyError with code and text.
void SMTPExpectReply(TwltTextConnection& connection, int expected,
                     std::chrono::milliseconds timeout = kSMTPReplyTimeout);

// One address of a command line: one holding CR, LF, "<" or ">" raises EwltException
// "Invalid mail address" (it could end the command or start another).
void CheckMailAddress(const std::string& address);

// A recipient the server refused: the address and the reply's code and text.
struct TSMTPRefusal {
  std::string Address;
  int Code = 0;
  std::string Reply;
};

class TwltSMTPClient : public TwltStartTLSTCPClientSession {
 public:
  // Port 25, STARTTLS on.
  explicit TwltSMTPClient(TComponent* owner = nullptr);

  bool UseStartTLS() const { return FUseStartTLS; }
  void SetUseStartTLS(bool value) { FUseStartTLS = value; }
  // The time a reply may take as a whole (the reply to the end of the data: twice that).
  std::chrono::milliseconds ReplyTimeout() const { return FReplyTimeout; }
  void SetReplyTimeout(std::chrono::milliseconds value) { FReplyTimeout = value; }
  // The recipients the server refused during the last Send.
  const std::vector<TSMTPRefusal>& RefusedRecipients() const { return FRefusedRecipients; }

  // The whole dialogue for `msg` on a new connection (or the open one); the connection is closed
  // after "quit". An unexpected reply raises EwltProtocolReplyError and leaves it open. With
  // UseStartTLS the client greets with EHLO before and after STARTTLS (servers that require
  // STARTTLS refuse HELO), and with HELO only when the server refuses EHLO with a 5xx code;
  // without it, with HELO alone.
  void Send(TwltRFC822Message& msg);
  // A message to one recipient from `from` with `body` split at its line breaks, sent to `host`.
  void QuickSend(const std::string& host, const std::string& subject, const std::string& to,
                 const std::string& from, const std::string& body);

 private:
  void Command(const std::string& line, int expected,
               std::chrono::milliseconds timeout = std::chrono::milliseconds(0));
  void Greet(const std::string& localName);

  bool FUseStartTLS = true;
  std::chrono::milliseconds FReplyTimeout = kSMTPReplyTimeout;
  std::vector<TSMTPRefusal> FRefusedRecipients;
};

}  // namespace halyard
