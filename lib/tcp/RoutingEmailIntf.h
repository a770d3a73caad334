// The interface of an object that e-mails one enciphered message, an encryption key or a short
// notice to one recipient, straight to the recipient's mail exchanger or through a fixed relay.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

// Every send operation raises EHL7RoutingException when the message could not be delivered.
class IRoutingEmail : public virtual IInterface {
 public:
  virtual std::string DNSOverride() const = 0;
  virtual std::string FixedMailServerIP() const = 0;
  virtual std::string Recipient() const = 0;
  virtual std::string ReplyTo() const = 0;
  virtual std::string Sender() const = 0;
  virtual std::string Subject() const = 0;

  virtual void SendEncryptedTextAsAttachment(const std::string& encryptedText,
                                             const std::string& aFilename,
                                             const std::string& x_ContentType) = 0;
  virtual void SendEncryptedTextInBody(const std::string& encryptedText,
                                       const std::string& x_ContentType) = 0;
  virtual void SendEncryptionKey(const std::string& keyText, const std::string& contentType) = 0;
  virtual void SendMIMEMessage(const std::string& mimeMessage) = 0;
  virtual void SendPatientChallenge(const std::string& aMessage) = 0;
  virtual void SendGeneric(const std::string& aMIMEType, const std::string& aMessage) = 0;
  virtual void SendPKCSMessageasMIME(const std::string& pkcsMessage) = 0;

  virtual void SetDNSOverride(const std::string& value) = 0;
  virtual void SetFixedMailServerIP(const std::string& value) = 0;
  virtual void SetRecipient(const std::string& value) = 0;
  virtual void SetReplyTo(const std::string& value) = 0;
  virtual void SetSender(const std::string& value) = 0;
  virtual void SetSubject(const std::string& value) = 0;
};

}  // namespace halyard
