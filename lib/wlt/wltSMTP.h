// The SMTP client: sends one RFC 822 message per connection with HELO, STARTTLS (by default),
// MAIL FROM, RCPT TO for every recipient and copy recipient, DATA and QUIT. A refused recipient
// does not stop the message; it is recorded in RefusedRecipients and logged.
#pragma once

#include <string>
#include <vector>

#include "wlt/wltClientStartTLS.h"
#include "wlt/wltMessage.h"

namespace halyard {

class TwltTextConnection;

inline constexpr const char* kSMTPEndOfFile = "end of file on SMTP connection.";
inline constexpr const char* kSMTPInvalidAddress = "Invalid mail address";
inline constexpr const char* kSMTPRecipientRefused = "SMTP recipient refused: %s (%d)";
inline constexpr int kSMTPMaxReplyLine = 4096;

// Reads one reply, continuation lines ("250-...") included, after flushing what is queued: the
// code of the last line and, in `text`, that line after the code. EwltTextSocketEOF
// "end of file on SMTP connection." when the server closes first.
int SMTPReadReply(TwltTextConnection& connection, std::string& text);
// SMTPReadReply; a code other than `expected` raises EwltProtocolReplyError with code and text.
void SMTPExpectReply(TwltTextConnection& connection, int expected);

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
  // The recipients the server refused during the last Send.
  const std::vector<TSMTPRefusal>& RefusedRecipients() const { return FRefusedRecipients; }

  // The whole dialogue for `msg` on a new connection (or the open one); the connection is closed
  // after "quit". An unexpected reply raises EwltProtocolReplyError and leaves it open.
  void Send(TwltRFC822Message& msg);
  // A message to one recipient from `from` with `body` split at its line breaks, sent to `host`.
  void QuickSend(const std::string& host, const std::string& subject, const std::string& to,
                 const std::string& from, const std::string& body);

 private:
  void Command(const std::string& line, int expected);

  bool FUseStartTLS = true;
  std::vector<TSMTPRefusal> FRefusedRecipients;
};

}  // namespace halyard
