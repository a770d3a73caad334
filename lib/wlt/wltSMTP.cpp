#include "wlt/wltSMTP.h"

#include <algorithm>
#include <memory>

#include "core/FrameworkLog.h"
#include "core/SysUtils.h"
#include "core/ebLogIntf.h"
#include "wlt/WltExceptions.h"
#include "wlt/ssl/SBWlt_IOHandler.h"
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

int SMTPReadReply(TwltTextConnection& connection, std::string& text,
                  std::chrono::milliseconds timeout) {
  using TClock = std::chrono::steady_clock;
  connection.flush();
  const int receiveTimeout = connection.HasTransport() ? connection.recv_timeout() : 0;
  if (receiveTimeout > 0) timeout = std::min(timeout, std::chrono::milliseconds(receiveTimeout));
  const TClock::time_point deadline = TClock::now() + timeout;
  std::string firstLine;
  std::string line;
  auto fail = [&](const char* fmt, int limit) {
    const int code = LeadingNumber(firstLine.empty() ? line : firstLine);
    throw EwltProtocolReplyError(code, Format(fmt, {limit}));
  };
  // One byte, from the read buffer when it holds any, else waiting no later than the deadline;
  // false at the end of the stream.
  auto readByte = [&](std::uint8_t& ch) {
    const TwltTextBuffer& buffered = connection.InBuffer();
    if (buffered.Allocated() && buffered.BufPos < buffered.BufEnd) {
      connection.read_buffer(&ch, 1);
      return true;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TClock::now());
    if (left.count() <= 0) fail(kSMTPReplyTimedOut, static_cast<int>(timeout.count()));
    try {
      if (connection.readch(ch, static_cast<int>(left.count()))) return true;
    } catch (const EwltSocketEOF&) {
      return false;
    } catch (const EwltException& e) {
      // Over TLS the wait's end is the TLS transport's read time-out.
      if (e.Message() != kSSLReadTimedOut) throw;
    }
    fail(kSMTPReplyTimedOut, static_cast<int>(timeout.count()));
    return false;
  };
  int received = 0;
  for (int lineCount = 0;; ++lineCount) {
    if (lineCount > kSMTPMaxReplyContinuations) {
      fail(kSMTPReplyTooManyLines, kSMTPMaxReplyContinuations);
    }
    line.clear();
    bool any = false;
    std::uint8_t ch = 0;
    while (readByte(ch)) {
      any = true;
      if (++received > kSMTPMaxReplyBytes) fail(kSMTPReplyTooLong, kSMTPMaxReplyBytes);
      if (ch == '\n') break;
      if (ch != '\r' && line.size() < static_cast<std::size_t>(kSMTPMaxReplyLine)) {
        line.push_back(static_cast<char>(ch));
      }
    }
    if (!any) throw EwltTextSocketEOF(kSMTPEndOfFile);
    if (lineCount == 0) firstLine = line;
    if (line.size() < 4 || line[3] != '-') break;
  }
  const int code = LeadingNumber(line);
  text = line;
  return code;
}

void SMTPExpectReply(TwltTextConnection& connection, int expected,
                     std::chrono::milliseconds timeout) {
  std::string text;
  const int code = SMTPReadReply(connection, text, timeout);
  if (code != expected) throw EwltProtocolReplyError(code, text);
}

void CheckMailAddress(const std::string& address) {
  if (address.find_first_of("\r\n<>") != std::string::npos)
    throw EwltException(kSMTPInvalidAddress);
}

TwltSMTPClient::TwltSMTPClient(TComponent* owner) : TwltStartTLSTCPClientSession(owner) {
  SetPort(kSMTPPort);
}

void TwltSMTPClient::Command(const std::string& line, int expected,
                             std::chrono::milliseconds timeout) {
  Sess()->writeln(line);
  SMTPExpectReply(*Sess(), expected, timeout.count() > 0 ? timeout : FReplyTimeout);
}

void TwltSMTPClient::Greet(const std::string& localName) {
  Sess()->writeln("EHLO " + localName);
  std::string text;
  const int code = SMTPReadReply(*Sess(), text, FReplyTimeout);
  if (code == 250) return;
  // A server of the old protocol knows no EHLO.
  if (code < 500 || code > 599) throw EwltProtocolReplyError(code, text);
  Command("HELO " + localName, 250);
}

void TwltSMTPClient::Send(TwltRFC822Message& msg) {
  FRefusedRecipients.clear();
  // Everything that goes into a command line is checked before the first byte is written.
  const std::string localName = LocalHostName();
  CheckMailAddress(localName);
  const std::string sender = EnvelopeSender(msg);
  CheckMailAddress(sender);
  std::vector<std::string> recipients;
  for (int i = 0; i < msg.Recipients().Count(); ++i)
    recipients.push_back(msg.Recipients().Items(i).Address());
  for (int i = 0; i < msg.CCList().Count(); ++i)
    recipients.push_back(msg.CCList().Items(i).Address());
  for (const std::string& address : recipients) CheckMailAddress(address);

  if (!Connected()) Connect();
  SMTPExpectReply(*Sess(), 220, FReplyTimeout);
  if (FUseStartTLS) {
    Greet(localName);
    Command("STARTTLS", 220);
    StartTLS();
    Greet(localName);
  } else {
    Command("HELO " + localName, 250);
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
  Command(".", 250, 2 * FReplyTimeout);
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
