// Direct e-mail of enciphered messages: THL7RoutingEmail writes the whole RFC 822 text of the
// message itself, finds the recipient domain's mail exchangers by an MX look-up (or takes a
// fixed relay) and hands the message over with TSmtpOutbound, host after host in order of
// preference.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "tcp/DnsResolver.h"
#include "tcp/RoutingEmailIntf.h"
#include "tcp/SmtpOutbound.h"

namespace halyard {

// Subject of a message sent without one.
inline constexpr const char* kDefaultRoutingEmailSubject = "Encrypted Medical Data";
// The boundary between the two parts of a message with an attachment.
inline constexpr const char* kRoutingEmailBoundary = "======================_8414339==_";

// Where the mail goes and how long it may take. The defaults are the real ones; tests point the
// ports, the system DNS servers and the mail-host look-up at servers of their own.
struct TRoutingEmailOptions {
  int SmtpPort = kSmtpPort;
  // The port of the DNSOverride server.
  int DnsOverridePort = kDnsPort;
  TDnsServerSource DnsServers;
  std::chrono::milliseconds SmtpReceiveTimeout = kSmtpReceiveTimeout;
  // The text of the Date header; RFC822DateTimeNow when empty.
  std::function<std::string()> DateText;
  // The addresses of a domain's mail hosts in the order to try them; the MX look-up through
  // THostResolver when empty.
  std::function<void(const std::string& domain, TStringList& hosts)> MailHosts;
};

// One object per message: set the addresses, the subject and optionally a relay or a DNS server,
// then call one send operation.
class THL7RoutingEmail : public TebInterfacedObject, public virtual IRoutingEmail {
 public:
  explicit THL7RoutingEmail(TRoutingEmailOptions options = {});

  std::string DNSOverride() const override { return FDNSOverride; }
  std::string FixedMailServerIP() const override { return FFixedMailServerIP; }
  std::string Recipient() const override { return FRecipient; }
  // The sender when no reply-to address is set.
  std::string ReplyTo() const override;
  // "Encrypted Medical Data" when no subject is set.
  std::string Subject() const override;
  std::string Sender() const override { return FSender; }

  void SendEncryptedTextAsAttachment(const std::string& encryptedText,
                                     const std::string& aFilename,
                                     const std::string& x_ContentType) override;
  // A text of two characters or fewer is not sent; the text gets a final CRLF when it has none.
  void SendEncryptedTextInBody(const std::string& encryptedText,
                               const std::string& x_ContentType) override;
  void SendEncryptionKey(const std::string& keyText, const std::string& contentType) override;
  // Sends the text as it stands as the whole message.
  void SendMIMEMessage(const std::string& mimeMessage) override;
  // SendGeneric as "text/html".
  void SendPatientChallenge(const std::string& aMessage) override;
  void SendGeneric(const std::string& aMIMEType, const std::string& aMessage) override;
  // The message (not empty) as an S/MIME enveloped-data attachment in base64.
  void SendPKCSMessageasMIME(const std::string& pkcsMessage) override;
  void SendEncryptedText(const std::string& encryptedText, bool asAttachment,
                         const std::string& attachmentFilename, const std::string& x_ContentType);

  // Kept only when `value` is a dotted IPv4 address.
  void SetDNSOverride(const std::string& value) override;
  // An IPv4 address is kept as given, a host name as its first IPv4 address (EHostResolveError
  // "HostNameToAddr (<name>)" when it has none); an empty value removes the relay.
  void SetFixedMailServerIP(const std::string& value) override;
  void SetRecipient(const std::string& value) override { FRecipient = value; }
  void SetReplyTo(const std::string& value) override { FReplyTo = value; }
  void SetSender(const std::string& value) override { FSender = value; }
  void SetSubject(const std::string& value) override { FSubject = value; }

  // The name given with HELO (the provider's mail domain by default).
  const std::string& HeloID() const { return FHeloID; }
  void SetHeloID(const std::string& value) { FHeloID = value; }

  // The RFC 822 text of the last message sent.
  const std::string& DataText() const { return FDataText; }
  // The SMTP session's log lines of the last send; LogLevel gives the level of each.
  const TStringList& LogList() const { return FLogList; }
  int LogLevel(int index) const;

 private:
  // Checks the addresses, finds the mail hosts and runs the SMTP dialogue for DataText.
  void SendData();
  void MailHosts(TStringList& hosts) const;
  // The lines Return-Path (optional), From, Subject and To, each value checked to stay on its
  // line.
  std::string AddressHeaders(bool withReturnPath) const;
  std::string DateText() const;

  TRoutingEmailOptions FOptions;
  std::string FDNSOverride;
  std::string FFixedMailServerIP;
  std::string FRecipient;
  std::string FReplyTo;
  std::string FSender;
  std::string FSubject;
  std::string FHeloID = kDefaultHeloID;
  std::string FDataText;
  TStringList FLogList;
};

// The domain of an address: the text after its first "@" (empty without one).
std::string EmailDomain(const std::string& address);

}  // namespace halyard
