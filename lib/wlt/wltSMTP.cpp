#include "wlt/wltSMTP.h"

#include <memory>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "wlt/WltExceptions.h"
#include "wlt/wltSockAddr.h"
#include "wlt/wltUtil.h"

namespace halyard {

namespace {

constexpr int kSMTPPort = 25;

// The address a message is sent from: the Sender when it has a text, else From.
std::string EnvelopeSender(TwltRFC822Message& msg) {
  return msg.Sender().Text().empty() ? msg.From().Address() : msg.Sender().Address();
}

}  // namespace

int SMTPReadReply(TwltTextConnection& connection, std::string& text) {
  connection.flush();
  std::string line;
  for (;;) {
    if (connection.eof()) throw EwltTextSocketEOF(kSMTPEndOfFile);
    connection.readln(line, kSMTPMaxReplyLine);
    if (line.size() < 4 || line[3] != '-') break;
  }
  const int code = LeadingNumber(line);
  text = line;
  return code;
}

void SMTPExpectReply(TwltTextConnection& connection, int expected) {
  std::string text;
  const int code = SMTPReadReply(connection, text);
  if (code != expected) throw EwltProtocolReplyError(code, text);
}

void CheckMailAddress(const std::string& address) {
  if (address.find_first_of("\r\n<>") != std::string::npos)
    throw EwltException(kSMTPInvalidAddress);
}

TwltSMTPClient::TwltSMTPClient(TComponent* owner) : TwltStartTLSTCPClientSession(owner) {
  SetPort(kSMTPPort);
}

void TwltSMTPClient::Command(const std::string& line, int expected) {
  Sess()->writeln(line);
  SMTPExpectReply(*Sess(), expected);
}

void TwltSMTPClient::Send(TwltRFC822Message& msg) {
  FRefusedRecipients.clear();
  // Everything that goes into a command line is checked before the first byte is written.
  const std::string helo = "HELO " + LocalHostName();
  CheckMailAddress(helo.substr(5));
  const std::string sender = EnvelopeSender(msg);
  CheckMailAddress(sender);
  std::vector<std::string> recipients;
  for (int i = 0; i < msg.Recipients().Count(); ++i)
    recipients.push_back(msg.Recipients().Items(i).Address());
  for (int i = 0; i < msg.CCList().Count(); ++i)
    recipients.push_back(msg.CCList().Items(i).Address());
  for (const std::string& address : recipients) CheckMailAddress(address);

  if (!Connected()) Connect();
  SMTPExpectReply(*Sess(), 220);
  Command(helo, 250);
  if (FUseStartTLS) {
    Command("STARTTLS", 220);
    StartTLS();
    Command(helo, 250);
  }
  Command("mail from: <" + sender + ">", 250);
  for (const std::string& address : recipients) {
    try {
      Command("rcpt to: <" + address + ">", 250);
    } catch (const EwltProtocolReplyError& e) {
      FRefusedRecipients.push_back({address, e.ReplyErrorCode(), e.Message()});
      if (TRef<IebLog> log = FrameworkLog()) {
        log->SendString(llError, Format(kSMTPRecipientRefused, {address, e.ReplyErrorCode()}),
                        e.Message());
      }
    }
  }
  Command("data", 354);
  msg.send(*Sess());
  Command(".", 250);
  Command("quit", 221);
  Disconnect();
}

void TwltSMTPClient::QuickSend(const std::string& host, const std::string& subject,
                               const std::string& to, const std::string& from,
                               const std::string& body) {
  auto msg = std::make_unique<TwltRFC822Message>();
  msg->SetSubject(subject);
  msg->Recipients().Add(to);
  msg->From().SetText(from);
  TStringList lines;
  lines.SetText(body);
  msg->SetBody(lines);
  SetHost(host);
  Send(*msg);
}

}  // namespace halyard
