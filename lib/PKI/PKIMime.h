// S/MIME mail on the program's side of OpenSSL: the message being composed, the decoding result,
// and the MIME entity reader that splits a decoded entity into its parts. The S/MIME layers
// themselves (enveloped, multipart/signed or opaque signed) are OpenSSL's (SMIME_write_CMS,
// SMIME_read_CMS); the service's MimeEncode and MimeDecode join the two.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "PKI/IPKI.h"

namespace halyard {

inline constexpr const char* kMimeNotEncoded = "Message not encoded. No action done.";
inline constexpr const char* kMimeDecodeFailed = "MimeDecode failed. EL_status=%d, Message=%s";
inline constexpr const char* kMimeNoValidData = "Decoder did not return valid data";
inline constexpr const char* kMimeNoTrustedSigner = "No trusted signer certificate found";
inline constexpr const char* kMimeInvalidHeader = "Invalid e-mail header value: %s";
// The parser status of a failed decoding.
inline constexpr int kMimeStatusFailed = 8;

// One MIME entity: its header fields (names in lower case, folded lines joined) and its body.
struct TMimeEntity {
  std::vector<std::pair<std::string, std::string>> Headers;
  std::string Body;
  // The first field of that (lower-case) name, or "".
  std::string Header(std::string_view name) const;
  // "type/subtype" of Content-Type in lower case; "text/plain" when there is none.
  std::string ContentType() const;
};

// Splits `text` at its first empty line into header fields and body. Line ends may be CRLF or LF.
TMimeEntity ReadMimeEntity(std::string_view text);
// The value of `parameter` in a header value ("multipart/mixed; boundary=\"b1\""), unquoted, or
// "". Parameter names compare without regard to case.
std::string MimeHeaderParameter(std::string_view value, std::string_view parameter);
// The leaf parts of an entity, in order: the sub-parts of multipart bodies (at most 8 levels,
// 1000 parts), otherwise the entity itself; each body decoded from base64 or quoted-printable.
std::vector<TMimePart> MimeLeafParts(std::string_view text);
// Whether the entity's content type is an S/MIME layer OpenSSL reads.
bool IsSMimeEntity(const TMimeEntity& entity);

class TPKIMimeMessage : public TebInterfacedObject, public virtual IPKIMimeMessage {
 public:
  struct TAttachment {
    std::string Data;
    std::string FileName;
    std::string ContentType;
  };

  void AddAttachment(const std::string& text, const std::string& fileName,
                     const std::string& contentType) override;
  void AddAttachmentBytes(const std::string& data, const std::string& fileName,
                          const std::string& contentType) override;
  std::string Parts(int index) override;
  void SetParts(int index, const std::string& data) override;
  int PartCount() override { return static_cast<int>(FAttachments.size()); }
  void AddRecipient(const TRef<IPKICertificate>& certificate) override;
  TRef<IPKICertificate> Recipient(int index) override;
  int RecipientCount() override { return static_cast<int>(FRecipients.size()); }
  TRef<IPKICertificate> SigningKey() override { return FSigningKey; }
  void SetSigningKey(const TRef<IPKICertificate>& certificate) override;
  std::string AddressedTo() override { return FAddressedTo; }
  void SetAddressedTo(const std::string& address) override { FAddressedTo = address; }
  std::string From() override { return FFrom; }
  void SetFrom(const std::string& value) override { FFrom = value; }
  std::string Subject() override { return FSubject; }
  void SetSubject(const std::string& value) override { FSubject = value; }

  const std::vector<TAttachment>& Attachments() const { return FAttachments; }
  // The inner entity: the attachments (multipart/mixed when there are several) with the mail
  // headers in front when `withHeaders`. CRLF line ends. Raises EPKIException
  // "Invalid e-mail header value: %s" for a header value holding CR, LF or NUL.
  std::string Entity() const;
  std::string MailHeaders() const;

 private:
  std::vector<TAttachment> FAttachments;
  std::vector<TRef<IPKICertificate>> FRecipients;
  TRef<IPKICertificate> FSigningKey;
  std::string FAddressedTo;
  std::string FFrom;
  std::string FSubject;
};

class TPKIMimeResult : public TebInterfacedObject, public virtual IPKIMimeResult {
 public:
  void AddPart(const std::string& part, const std::string& fileName,
               const std::string& encoding) override;
  void AddCertificate(X509* certificate) override;
  void AddSignature(const std::string& signerName, const TPKIBytes& certificate) override;
  const TMimePart& GetPart(int index) override;
  TRef<IPKICertificate> GetCertificate(int index) override;
  TRef<IPKIName> GetSignature(int index) override;
  int PartCount() override { return static_cast<int>(FParts.size()); }
  int CertificateCount() override { return static_cast<int>(FCertificates.size()); }
  int SignatureCount() override { return FSignatures.Count(); }

 private:
  std::vector<TMimePart> FParts;
  std::vector<TRef<IPKICertificate>> FCertificates;
  // Names by common name, each with its TPKINameManager (held through FSignerNames).
  TStringList FSignatures;
  std::vector<TRef<TPKINameManager>> FSignerNames;
};

}  // namespace halyard
