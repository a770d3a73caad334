// Smart-card tokens: one token per card found in a card reader, its valid certificates put into
// the key ring's index by reference while the card is present, and the list the PKI service
// hands out (Tokens, PollTokens, TokenByName, TokenBySerialNumber).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "PKI/PKCS11Readers.h"
#include "PKI/PKIObjects.h"

typedef struct x509_st X509;
typedef struct evp_pkey_st EVP_PKEY;

namespace halyard {

// Where the certificates of present cards are indexed (the key ring's index), by reference: the
// token keeps the certificate alive until it has been removed again.
class IPKITokenCertificateSink {
 public:
  virtual void AddReference(X509* certificate) = 0;
  virtual void RemoveReference(X509* certificate) = 0;

 protected:
  ~IPKITokenCertificateSink() = default;
};

// Whether a card's certificate is valid enough to be indexed (the service validates it against
// the key ring, without allowances, now).
using TPKITokenCertificateCheck = std::function<bool(X509* certificate)>;

class TPKIToken : public TebInterfacedObject, public virtual IPKIToken {
 public:
  TPKIToken(TRef<IPKICardReaders> readers, const TPKICardReader& reader);
  ~TPKIToken() override;

  void* PsiObject() override { return nullptr; }
  std::string SerialNumber() override { return FSerialNumber; }
  std::string Model() override { return {}; }
  std::string ALabel() override { return FALabel; }
  std::string Vendor() override { return {}; }
  std::string SlotID() override { return FSlotID; }
  std::string IsLoggedIn() override { return {}; }
  std::string IsHardwareToken() override { return {}; }
  std::string IsRemoveableToken() override { return {}; }
  std::string IsWriteProtected() override { return {}; }
  std::string IsUserLoginRequired() override { return {}; }
  std::string IsUserPINSet() override { return {}; }
  std::string IsProtected() override { return {}; }
  std::string MaximumSessions() override { return {}; }
  std::string OpenSessions() override { return {}; }
  std::string MaximumPINLength() override { return {}; }
  std::string MinimumPINLength() override { return {}; }
  std::string TotalPublicMemory() override { return {}; }
  std::string FreePublicMemory() override { return {}; }
  std::string HardwareVersion() override { return {}; }
  std::string FirmwareVersion() override { return {}; }
  // "Serial Number", "Label", "Slot ID", set by name (an empty value leaves its line out).
  void ValueList(TStringList& list) override;
  std::string FreePrivateMemory() override { return {}; }
  std::string TotalPrivateMemory() override { return {}; }
  bool Connected() override { return FConnected; }
  // Logs in to the card with `pin` (a refused PIN raises and leaves the token disconnected).
  void Connect(std::string_view pin) override;
  void Disconnect() override;

  // A new reference to the card's private key of `certificate`, for one operation (freed by the
  // caller while the log-in lasts). Raises EPKITokenNotLoggedin, naming the label, before
  // Connect, and EPKIException when the card holds no key for the certificate.
  EVP_PKEY* PrivateKey(X509* certificate);
  // Whether `certificate` is one of the card's indexed certificates.
  bool Holds(X509* certificate) const;

  void SetALabel(std::string label) { FALabel = std::move(label); }
  // The card's certificates that were indexed.
  const std::vector<TRef<TPKIX509Certificate>>& Certificates() const { return FCertificates; }
  void AddCertificate(TRef<TPKIX509Certificate> certificate);

 private:
  TRef<IPKICardReaders> FReaders;
  std::string FALabel;
  std::string FSlotID;
  std::string FSerialNumber;
  bool FConnected = false;
  std::vector<TRef<TPKIX509Certificate>> FCertificates;
};

class TPKITokens : public TebInterfacedObject, public virtual IPKITokens {
 public:
  // `sink` must outlive the list.
  TPKITokens(TRef<IPKICardReaders> readers, IPKITokenCertificateSink& sink,
             TPKITokenCertificateCheck accept);
  // Takes every indexed card certificate out of the sink again.
  ~TPKITokens() override;

  TRef<IPKIToken> GetToken(int index) override;
  int Count() override { return static_cast<int>(FTokens.size()); }

  // Reads the readers; when the cards present (reader and serial) differ from those seen at the
  // last poll, rebuilds the tokens. The result is the number of cards present.
  int PollTokens();
  // Drops the tokens of cards no longer present (their certificates leave the sink), then makes
  // a token for each newly present card, indexing its accepted certificates.
  void Rebuild();
  // The last token whose label, respectively serial number, equals the text without regard to
  // case; null when none. A name that is no token's label also finds the last token holding an
  // indexed certificate of that common name, since keys are named by their common name.
  TRef<IPKIToken> TokenByName(const std::string& commonName);
  TRef<IPKIToken> TokenBySerialNumber(const std::string& serialNumber);
  // Changing a card's PIN is not offered: raises EPKIException.
  [[noreturn]] void ChangeTokenPassword(int tokenIndex);
  const std::vector<TRef<TPKIToken>>& Items() const { return FTokens; }
  // The token that holds `certificate` among its indexed certificates; null when none does.
  TPKIToken* TokenOf(X509* certificate) const;

 private:
  void Rebuild(const std::vector<TPKICardReader>& readers);
  void Drop(TPKIToken& token);

  TRef<IPKICardReaders> FReaders;
  IPKITokenCertificateSink& FSink;
  TPKITokenCertificateCheck FAccept;
  std::vector<TRef<TPKIToken>> FTokens;
  bool FPolled = false;
  std::vector<TPKICardReader> FLastCards;
};

}  // namespace halyard
