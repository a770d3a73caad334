#include "tcp/HL7RoutingEmail.h"

#include <cstdint>

#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "tcp/EMailHeaderValue.h"
#include "tcp/IPAddressCheck.h"
#include "util/UtilExceptions.h"
#include "util/ebBase64.h"
#include "util/ebMailUtils.h"

namespace halyard {
namespace {

constexpr const char* kCrlf = "\r\n";
constexpr const char* kLogPrefix = "smtp";
constexpr const char* kErrorMark = "ERROR:";
constexpr const char* kInvalidSender = "Invalid sender address: %s";
constexpr const char* kInvalidRecipient = "Invalid recipient: %s";
constexpr const char* kSenderStatus = "Sender Email Address Invalid: \"%s\"";
constexpr const char* kRecipientStatus = "Invalid Recipient EMail Address: \"%s\"";
constexpr const char* kNoMX = "Could not get a MX record for %s";
constexpr const char* kNoConnection = "Could not connect to SMTP server";
constexpr const char* kEmailSendFailed = "FAILED Email Send: %s";

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The value as it goes into a header line; CR, LF or NUL would start a line of its own.
const std::string& HeaderValue(const std::string& value) {
  if (!IsSafeEMailHeaderValue(value)) throw EHL7RoutingException(InvalidEMailHeaderText(value));
  return value;
}

std::string Line(const std::string& text) {
  return text + kCrlf;
}

// "From: "/"To: " and the address as display name and as address.
std::string AddressLine(const char* label, const std::string& address) {
  const std::string& value = HeaderValue(address);
  return Line(label + Quoted(value) + " <" + value + ">");
}

// The framework's log and status manager, when the framework runs.
void Log(int level, const std::string& message, const std::string& value) {
  if (IsFrameworkStopped()) return;
  if (TRef<IebLog> log = Framework()->Log()) log->SendString(level, message, value);
}

void ShowStatus(const std::string& text) {
  if (IsFrameworkStopped()) return;
  if (TRef<IStatusManager> status = Framework()->StatusManager()) status->SetStatusText(text, 0);
}

std::string Format1(const char* fmt, const std::string& value) {
  std::string text = fmt;
  text.replace(text.find("%s"), 2, value);
  return text;
}

}  // namespace

std::string EmailDomain(const std::string& address) {
  const auto at = address.find('@');
  return at == std::string::npos ? std::string() : address.substr(at + 1);
}

THL7RoutingEmail::THL7RoutingEmail(TRoutingEmailOptions options) : FOptions(std::move(options)) {}

std::string THL7RoutingEmail::ReplyTo() const {
  return FReplyTo.empty() ? FSender : FReplyTo;
}

std::string THL7RoutingEmail::Subject() const {
  return FSubject.empty() ? std::string(kDefaultRoutingEmailSubject) : FSubject;
}

void THL7RoutingEmail::SetDNSOverride(const std::string& value) {
  if (IsValidIPAddress(value)) FDNSOverride = value;
}

void THL7RoutingEmail::SetFixedMailServerIP(const std::string& value) {
  if (value.empty() || IsValidIPAddress(value))
    FFixedMailServerIP = value;
  else
    FFixedMailServerIP = ResolveHostAddress(value);
}

int THL7RoutingEmail::LogLevel(int index) const {
  return static_cast<int>(reinterpret_cast<std::intptr_t>(FLogList.Objects(index)));
}

std::string THL7RoutingEmail::DateText() const {
  return FOptions.DateText ? FOptions.DateText() : RFC822DateTimeNow();
}

std::string THL7RoutingEmail::AddressHeaders(bool withReturnPath) const {
  std::string text;
  if (withReturnPath) text += Line("Return-Path: <" + HeaderValue(ReplyTo()) + ">");
  text += AddressLine("From: ", FSender);
  text += Line("Subject: " + HeaderValue(Subject()));
  text += AddressLine("To: ", FRecipient);
  return text;
}

void THL7RoutingEmail::SendEncryptedText(const std::string& encryptedText, bool asAttachment,
                                         const std::string& attachmentFilename,
                                         const std::string& x_ContentType) {
  const std::string boundary = kRoutingEmailBoundary;
  std::string text = AddressHeaders(true);
  if (asAttachment) {
    text += Line("Content-Type: multipart/mixed;");
    text += Line("  boundary=" + Quoted(boundary));
    text += Line("MIME-Version: 1.0");
    text += Line("X-SNP-Content: Attachment");
  } else {
    text += Line("Content-Type: text/plain; charset=us-ascii");
    if (!x_ContentType.empty()) text += Line("X-Content-Type: " + HeaderValue(x_ContentType) + ";");
    text += Line("Content-Transfer-Encoding: 7bit");
    text += Line("X-SNP-Content: Body");
  }
  text += Line("Date: " + DateText());
  text += kCrlf;
  if (asAttachment) {
    const std::string& name = HeaderValue(attachmentFilename);
    text += Line("--" + boundary);
    text += Line("Content-Type: text/plain; charset=us-ascii;");
    text += Line("Content-Transfer-Encoding: quoted-printable");
    text += kCrlf;
    text += Line("Data is an Attachment");
    text += kCrlf;
    text += Line("--" + boundary);
    text += Line("Content-Type: " + HeaderValue(x_ContentType) + "; name=" + Quoted(name));
    text += Line("Content-Disposition: attachment; filename=" + Quoted(name));
    text += Line("Content-Transfer-Encoding: base64");
    text += kCrlf;
    text += Line(Base64EncodeString(encryptedText));
    text += Line("--" + boundary + "--");
  } else {
    text += encryptedText;
  }
  FDataText = std::move(text);
  SendData();
}

void THL7RoutingEmail::SendEncryptedTextAsAttachment(const std::string& encryptedText,
                                                     const std::string& aFilename,
                                                     const std::string& x_ContentType) {
  SendEncryptedText(encryptedText, true, aFilename, x_ContentType);
}

void THL7RoutingEmail::SendEncryptedTextInBody(const std::string& encryptedText,
                                               const std::string& x_ContentType) {
  if (encryptedText.size() <= 2) return;
  std::string body = encryptedText;
  if (!body.ends_with(kCrlf)) body += kCrlf;
  SendEncryptedText(body, false, "", x_ContentType);
}

void THL7RoutingEmail::SendEncryptionKey(const std::string& keyText,
                                         const std::string& contentType) {
  SendEncryptedTextInBody(keyText, contentType);
}

void THL7RoutingEmail::SendMIMEMessage(const std::string& mimeMessage) {
  FDataText = mimeMessage;
  SendData();
}

void THL7RoutingEmail::SendPatientChallenge(const std::string& aMessage) {
  SendGeneric("text/html", aMessage);
}

void THL7RoutingEmail::SendGeneric(const std::string& aMIMEType, const std::string& aMessage) {
  std::string text = AddressLine("To: ", FRecipient);
  text += Line("MIME-Version: 1.0");
  text += AddressLine("From: ", FSender);
  text += Line("Subject: " + HeaderValue(Subject()));
  text += Line("Date: " + DateText());
  text += Line("Content-Type: " + HeaderValue(aMIMEType) + "; charset=" + Quoted("us-ascii"));
  text += kCrlf;
  text += aMessage;
  FDataText = std::move(text);
  SendData();
}

void THL7RoutingEmail::SendPKCSMessageasMIME(const std::string& pkcsMessage) {
  HALYARD_ASSERT(!pkcsMessage.empty(), "PKCS message is empty");
  std::string text = AddressHeaders(true);
  text += Line("MIME-Version: 1.0");
  text += Line("Date: " + DateText());
  text += Line("Content-Type: application/pkcs7-mime; smime-type=" + Quoted("enveloped-data") +
               "; filename=" + Quoted("smime.p7m"));
  text += Line("Content-Disposition: attachment;");
  text += Line("  filename=" + Quoted("smime.p7m"));
  text += Line("Content-Transfer-Encoding: base64");
  text += kCrlf;
  text += Line(Base64EncodeString(pkcsMessage));
  FDataText = std::move(text);
  SendData();
}

void THL7RoutingEmail::MailHosts(TStringList& hosts) const {
  const std::string domain = EmailDomain(FRecipient);
  if (FOptions.MailHosts) {
    FOptions.MailHosts(domain, hosts);
    return;
  }
  THostResolver resolver(FOptions.DnsServers);
  if (!FDNSOverride.empty()) resolver.AddDnsServer(FDNSOverride, FOptions.DnsOverridePort);
  resolver.ResolveMX(domain, hosts);
}

void THL7RoutingEmail::SendData() {
  if (!IsPlausibleEmailAddress(FSender)) {
    ShowStatus(Format1(kSenderStatus, FSender));
    throw EHL7RoutingException(kInvalidSender, {FSender});
  }
  if (!IsPlausibleEmailAddress(FRecipient)) {
    ShowStatus(Format1(kRecipientStatus, FRecipient));
    throw EHL7RoutingException(kInvalidRecipient, {FRecipient});
  }
  HALYARD_ASSERT(!FDataText.empty(), "E-mail data text is empty");
  // Each send has its own log: lines of an earlier send say nothing about this one.
  FLogList.Clear();

  TStringList hosts;
  if (!FFixedMailServerIP.empty()) {
    Log(llInfo, "Sending email to: " + FRecipient + " using a fixed relay server: ",
        FFixedMailServerIP);
    hosts.Add(FFixedMailServerIP);
  } else {
    MailHosts(hosts);
  }
  if (hosts.Count() == 0) throw EHL7RoutingException(kNoMX, {FRecipient});

  Log(llInfo, "Sending email to", FRecipient);
  Log(llInfo, "Creating Outbound Smtp for", FRecipient + " [" + hosts[0] + "]");
  TSmtpOutbound smtp(hosts[0], FOptions.SmtpPort, FOptions.SmtpReceiveTimeout);
  smtp.SetHeloID(FHeloID);
  if (!smtp.Connected()) Log(llError, "SMTP connection failed", smtp.LastErrorMsg());
  smtp.SetLogHandler(
      [this](const std::string& message, std::uint16_t level) {
        FLogList.AddObject(message, reinterpret_cast<void*>(static_cast<std::intptr_t>(level)));
      },
      kLogPrefix);
  // Where the lines of the session that delivers (or of the last attempt) begin: connection
  // failures of hosts tried before are only logged.
  int sessionStart = FLogList.Count();
  for (int i = 1; i < hosts.Count() && !smtp.Connected(); ++i) {
    Log(llInfo, "Retry SMTP: " + hosts[i], std::to_string(FOptions.SmtpPort));
    sessionStart = FLogList.Count();
    if (!smtp.ConnectTo(hosts[i], FOptions.SmtpPort))
      Log(llError, "SMTP connection failed", smtp.LastErrorMsg());
  }
  if (!smtp.Connected()) throw EHL7RoutingException(kNoConnection);

  Log(llInfo, "Connected to", smtp.Host());
  if (!smtp.SendMail(FDataText, FSender, FRecipient))
    throw EHL7RoutingException(kEmailSendFailed, {smtp.LastErrorMsg()});
  Log(llInfo, "Email send", "SUCCESS!");

  for (int i = sessionStart; i < FLogList.Count(); ++i)
    if (FLogList[i].find(kErrorMark) != std::string::npos)
      throw EHL7RoutingException(FLogList[i]);
}

}  // namespace halyard
