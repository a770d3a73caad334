// The kinds of message signature carried in OBX segments: what each signs with, how it writes
// the signature OBX, reads a received one, judges it and shows the verdict.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "PKI/PKIObjects.h"
#include "core/ebInterface.h"

namespace halyard {

class IOBX;
class IHL7Message;

using TPKISignatureBytes = std::vector<std::uint8_t>;

// What the PKI strategies ask of the PKI: the tokens, the default key, signing keys, detached
// signatures and their checks, and the token wait dialog. The default works through a PKI
// component (TPKI), which takes the PKI lock for each call; tests install their own.
class IPKISigningServices : public virtual IInterface {
 public:
  // The number of tokens present (polled).
  virtual int TokenCount() = 0;
  virtual TRef<IPKIToken> Token(int index) = 0;
  virtual std::string DefaultKeyName() = 0;
  // The key name of a token, from its label and serial number.
  virtual std::string TokenKeyName(const TRef<IPKIToken>& token) = 0;
  // The signing certificate (with its private key) of the key name.
  virtual bool FindSigningCertificate(const std::string& keyName,
                                      TRef<IPKICertificate>& certificate) = 0;
  // Logs the token in with the pass phrase; a refused one raises EPKIQDException.
  virtual void LogIn(const TRef<IPKIToken>& token, const std::string& passPhrase) = 0;
  // Reads the keys of a token again (after a log-in, or when a key was not found).
  virtual void RefreshTokenKeys(const TRef<IPKIToken>& token) = 0;
  virtual TPKISignatureBytes SignDetached(const TPKISignatureBytes& message,
                                          const TRef<IPKICertificate>& certificate) = 0;
  // Whether `signature` holds over `message`; the signer's name and the signing time as text.
  virtual bool SignatureOK(const TPKISignatureBytes& message, const TPKISignatureBytes& signature,
                           std::string& signer, std::string& signingTime) = 0;
  // The token wait dialog: true when it closed because a token arrived or the user chose to
  // send without a signature.
  virtual bool WaitForToken() = 0;
};

// Installs the services; null restores the default.
void SetPKISigningServices(const TRef<IPKISigningServices>& services);
TRef<IPKISigningServices> PKISigningServices();
// The token wait dialog the default services show; the dialog library installs it. Without one
// the wait counts as refused.
void SetTokenWaitPrompt(std::function<bool()> prompt);

// Logs a token in: a refusal of the card (EPKIException) becomes EPKIQDException with its
// message, the PKI's log-in error, after which the user may try again.
void LogInToToken(const TRef<IPKIToken>& token, const std::string& passPhrase);

inline constexpr const char* kTokenRequestRefused = "PKI Token request refused.";
inline constexpr const char* kSignatureString = "Signature String";

// The no-signature kind and the base of the others.
class TSignatureStrategy {
 public:
  TSignatureStrategy() = default;
  virtual ~TSignatureStrategy() = default;
  TSignatureStrategy(const TSignatureStrategy&) = delete;
  TSignatureStrategy& operator=(const TSignatureStrategy&) = delete;

  TSignatureType SignatureType() const { return FSignatureType; }
  const std::string& SignerName() const { return FSignerName; }

  virtual void PrepareSegment(const TRef<IOBX>& obx) {}
  virtual void PrepareMessage(const TRef<IHL7Message>& message) {}
  virtual void ExtractSignature(const TRef<IOBX>& obx) {}
  virtual bool CheckSignatureIntegrity(const std::string& signatureData) { return false; }
  virtual bool InitializeForSignature(const TRef<IPKICertificate>& pkiCertificate) { return false; }
  virtual void AddSignature(const TRef<IOBX>& obx, const std::string& signatureData);
  virtual void AlterSignatureOBXForDisplay(const TRef<IOBX>& obx) {}
  virtual void Clear() { FSignerName = "Unknown"; }
  virtual bool CanCheckSignature() { return true; }
  virtual std::string Headertext() { return {}; }
  // Turns the last verdict into a failure whose signer name ends with `reason` (a check of the
  // signer beyond the signature itself failed).
  virtual void Refuse(const std::string& reason) { FSignerName += reason; }

 protected:
  TSignatureType FSignatureType = TSignatureType::sgNone;
  std::string FSignerName;
};

// Version 1: a detached PKI signature, radix-64 armoured in an FT value; values signed decoded.
class TQDV1Strategy : public TSignatureStrategy {
 public:
  TQDV1Strategy();
  void ExtractSignature(const TRef<IOBX>& obx) override;
  bool CheckSignatureIntegrity(const std::string& signatureData) override;
  bool InitializeForSignature(const TRef<IPKICertificate>& pkiCertificate) override;
  void AddSignature(const TRef<IOBX>& obx, const std::string& signatureData) override;
  void AlterSignatureOBXForDisplay(const TRef<IOBX>& obx) override;
  void Clear() override;
  std::string Headertext() override;
  void Refuse(const std::string& reason) override;
  const TPKISignatureBytes& Signature() const { return FSignature; }

 protected:
  TPKISignatureBytes FSignature;
  TRef<IPKICertificate> FSigningCertificate;
  bool FSignatureOK = false;
};

// ETAV1: the detached signature in an ED value ("AUSETAV1"); values signed raw.
class TQDV2Strategy : public TQDV1Strategy {
 public:
  TQDV2Strategy();
  void PrepareSegment(const TRef<IOBX>& obx) override;
  void PrepareMessage(const TRef<IHL7Message>& message) override;
  void ExtractSignature(const TRef<IOBX>& obx) override;
  void AddSignature(const TRef<IOBX>& obx, const std::string& signatureData) override;
  void AlterSignatureOBXForDisplay(const TRef<IOBX>& obx) override;

 protected:
  virtual const char* Identifier() const { return "AUSETAV1"; }
};

// ETAV2: as ETAV1 with the identifier "AUSETAV2" (its signing text has other separators).
class TQDV3Strategy : public TQDV2Strategy {
 public:
  TQDV3Strategy();

 protected:
  const char* Identifier() const override { return "AUSETAV2"; }
};

// A plain digest in an ST value; no key.
class THashStrategy : public TSignatureStrategy {
 public:
  void PrepareSegment(const TRef<IOBX>& obx) override;
  void PrepareMessage(const TRef<IHL7Message>& message) override;
  void ExtractSignature(const TRef<IOBX>& obx) override;
  bool CheckSignatureIntegrity(const std::string& signatureData) override;
  bool InitializeForSignature(const TRef<IPKICertificate>& pkiCertificate) override { return true; }
  void AddSignature(const TRef<IOBX>& obx, const std::string& signatureData) override;
  void AlterSignatureOBXForDisplay(const TRef<IOBX>& obx) override;
  void Clear() override;
  void Refuse(const std::string& reason) override;
  const std::string& Signature() const { return FSignature; }

 protected:
  virtual std::string Digest(const std::string& signatureData) const = 0;
  virtual bool SameDigest(const std::string& a, const std::string& b) const = 0;
  virtual const char* Identifier() const = 0;
  virtual const char* Name() const = 0;

  std::string FSignature;
  bool FHashOK = false;
};

// MD5 as 32 lower-case hexadecimal digits, compared without regard to case.
class TMD5Strategy : public THashStrategy {
 public:
  TMD5Strategy();

 protected:
  std::string Digest(const std::string& signatureData) const override;
  bool SameDigest(const std::string& a, const std::string& b) const override;
  const char* Identifier() const override { return "AUSMD5HASH"; }
  const char* Name() const override { return "MD5"; }
};

// SHA-1 as base64, compared exactly: base64 letters in another case are another digest.
class TSHA1Strategy : public THashStrategy {
 public:
  TSHA1Strategy();

 protected:
  std::string Digest(const std::string& signatureData) const override;
  bool SameDigest(const std::string& a, const std::string& b) const override { return a == b; }
  const char* Identifier() const override { return "AUSSHA1HASH"; }
  const char* Name() const override { return "SHA1"; }
};

}  // namespace halyard
