// Routing connections that need no messaging server's HL7 endpoint: TEMailConnection mails each
// message enciphered for the destination and answers at once with an acknowledgement made here;
// TMIMEConnection posts each message of a batch as its own S/MIME message over HTTP and answers
// with an acknowledgement batch made here, one MSA per message.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "routing/RoutingConnectionIntf.h"

namespace halyard {

class IConnectionProperties;
class IEncryptionEngine;
class IHttpComs;
class IPKICertificate;
class IZDL;
class THL7RoutingEmail;
struct TRoutingEmailOptions;

inline constexpr const char* kBlankSenderAddress = "Sender EMail Address is blank!";
inline constexpr const char* kMIMENeedsPKI = "MIME send requires PKI Encryption";
inline constexpr const char* kPITNotAvailable = "HL7 to PIT conversion is not available";
inline constexpr const char* kKeyMailSubject = "Quandrel Server Key";
inline constexpr const char* kKeyMailError = "Error Sending Public Key via Email - %s";
inline constexpr const char* kSMimeNoBatchEnvelope = "S/MIME No Batch";
inline constexpr const char* kSMimeBatchEnvelope = "S/MIME Batch";
inline constexpr const char* kHTTPClientNil = "HTTP Client is nil";
inline constexpr const char* kBlankMIMEMessage = "Blank message to send via MIME";
inline constexpr const char* kNoDefaultKeyStatus = "Error: No default PKI Key - for SMIME Routing";
inline constexpr const char* kNoDefaultKey = "No default PKI Key defined";
inline constexpr const char* kRecipientKeyAbsent = "Error: Encryption Key absent: \"%s\"";
inline constexpr const char* kRecipientKeyLoadFailed = "Error getting Encryption Key \"%s\"";
inline constexpr const char* kCouldNotLoadCertificate = "Could not load PKI Certificate: \"%s\"";
inline constexpr const char* kMIMESendError = "Error sending MIME Message";
inline constexpr const char* kBadResponseCode = "Bad resonse code: %d";
inline constexpr const char* kMIMEContentType = "application/x-qh-smime";
inline constexpr const char* kMIMESubject = "Quandrel MIME Encoded HL7";
inline constexpr const char* kMIMERoutingTo = "MIME Routing connection to: %s";
inline constexpr int kMIMEPostTimeoutSeconds = 120;

// The HL7 to PIT converter of the laboratory conversions, as routing calls it (lib/pit gives its
// other forms).
class IHL72PIT : public virtual IInterface {
 public:
  // The PIT text of `message`; may change `fileName`.
  virtual std::string Convert(const std::string& message, std::string& fileName,
                              const std::string& practiceNamespaceID) = 0;
};
// The converter for a laboratory name and run number; raises
// EHL7RoutingInsufficientConfiguration "HL7 to PIT conversion is not available" while none is
// installed.
TRef<IHL72PIT> CreateHL72PIT(const std::string& laboratoryName, int runNumber);
using THL72PITMaker = std::function<TRef<IHL72PIT>(const std::string&, int)>;
void SetHL72PITMaker(THL72PITMaker maker);

// `name` with "_<index>" put before its extension: abc.hl7 gives abc_0.hl7.
std::string NumberedFileName(const std::string& name, int index);
// The messages of an HL7 text (a batch or one message), each from its MSH to the next header.
std::vector<std::string> SplitHL7Messages(const std::string& text);

class TEMailConnection : public TebInterfacedObject, public virtual IRoutingConnection {
 public:
  // Raises the engine's errors when the record's e-mail engine is missing or lacks its key.
  TEMailConnection(const TRef<IZDL>& zdl, const std::string& senderEmailAddress,
                   const TRoutingEmailOptions* mailOptions = nullptr);
  ~TEMailConnection() override;

  std::string SendHL7Message(const std::string& message) override;
  // Mails the installation's public key; "OK".
  std::string SendAdminMessage(const std::string& queryString,
                               const std::string& inMessage) override;
  std::string DestinationKeyName() override;
  bool BatchesAllowed() override { return FBatchesAllowed; }
  std::string RESTMethod(const std::string&, std::string& contentType, bool) override {
    contentType.clear();
    return {};
  }
  bool ServerAlive() override { return true; }
  std::string URL() override { return {}; }

  // The acknowledgement of `inMessage` made here.
  std::string AutoACK(const std::string& inMessage);

 private:
  TRef<THL7RoutingEmail> NewMail();
  // Enciphers one part (its bytes) with the record's engine and mails it.
  void SendEncryptedPart(const std::string& bytes, const std::string& fileName,
                         THL7RoutingEmail& mail);

  bool FBatchesAllowed = true;
  TRef<IEncryptionEngine> FEncryptionHandler;
  TRef<IZDL> FConfig;
  std::string FSenderEMailaddress;
  std::unique_ptr<TRoutingEmailOptions> FMailOptions;
};

class TMIMEConnection : public TebInterfacedObject, public virtual IRoutingConnection {
 public:
  // Raises EHL7RoutingInsufficientConfiguration "MIME send requires PKI Encryption" unless the
  // record's e-mail Encryption_Type is exactly "PKI".
  explicit TMIMEConnection(const TRef<IZDL>& zdl);
  ~TMIMEConnection() override;

  // Posts each message of the batch by itself; the acknowledgement batch made here has "AA" for
  // each message posted and "AE" with the error for each that failed. Key errors raise before
  // anything is posted. A recipient certificate (the e-mail Public_Key_Name) missing from the key
  // ring is imported from the certificate directory, and so kept; when the directory cannot
  // supply it, EHL7RoutingEncryptionError "Could not load PKI Certificate: "<Key_name>"" (the
  // directory's reason is logged).
  std::string SendHL7Message(const std::string& message) override;
  std::string SendAdminMessage(const std::string&, const std::string&) override { return "OK"; }
  std::string DestinationKeyName() override;
  bool BatchesAllowed() override { return FBatchesAllowed; }
  std::string RESTMethod(const std::string&, std::string& contentType, bool) override {
    contentType.clear();
    return {};
  }
  bool ServerAlive() override { return true; }
  std::string URL() override { return MIMEURL(); }
  std::string MIMEURL();

  const TRef<IConnectionProperties>& ConnectionProperties() const { return FConnectionProperties; }

 private:
  void FindCertificates();
  void PostSMIME(const std::string& message, const std::string& controlID,
                 const std::string& providerID);
  std::string BuildSMIMEMessage(const std::string& message, const std::string& controlID,
                                const std::string& providerID);

  bool FBatchesAllowed = true;
  TRef<IConnectionProperties> FConnectionProperties;
  TRef<IHttpComs> FHTTP;
  TRef<IPKICertificate> FRecipient;
  TRef<IPKICertificate> FSigner;
  TRef<IZDL> FZDL;
};

}  // namespace halyard
