// The PKI component: what forms, the encryption engine, the signers and the configuration frames
// use the PKI through. It owns no key material: every key operation takes the PKI lock, gets the
// process-wide PKI (GetPKI) and forwards. On top it prepares the key ring when made, removes the
// obsolete "PKIKeyMap.txt" and loads the token map "PKITokenMap.txt", passes the settings' PKI
// options to deciphering, falls back on the HIC directory for a missing recipient, imports a
// party's certificates from the directory with warning e-mails, and answers the security-token
// questions (count, background status check, label to common name, pass-phrase change).
//
// Main thread: token queries only try the PKI lock there and answer the cached count when a
// worker holds it (a worker may hold the lock while the main thread shows its prompt).
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "PKI/IPKIKeys.h"
#include "core/Component.h"
#include "core/StringList.h"
#include "core/ebPxaThread.h"

namespace halyard {

inline constexpr const char* kPKIKeyMapFileName = "PKIKeyMap.txt";
inline constexpr const char* kPKITokenMapFileName = "PKITokenMap.txt";
inline constexpr int kTokenCountStatusEvent = 13;
inline constexpr int kTokenStateStatusEvent = 12;
inline constexpr const char* kTokenCountStatusText = "Token Count";
inline constexpr const char* kTokenFunctionalityDisabled = "Token functionality disabled.";
inline constexpr const char* kTokenKeyNamePrefix = "Medicare Australia PKI Key - ";

// How long a token count is kept, and how often the background check may start.
inline constexpr std::chrono::milliseconds kTokenCountCacheTime{1000};
inline constexpr std::chrono::milliseconds kTokenCheckInterval{10000};

// The token map file's text read into `map` (one name=value pair a line; blank lines dropped).
void ReadTokenMapText(std::string_view text, TStringList& map);

// Forms the PKI component opens; the user-interface libraries install them. The key manager
// shows itself modally; the pass-phrase change answers false when the user cancels.
using TKeyManagerForm = std::function<void()>;
using TChangePassPhraseForm = std::function<bool(std::string& oldPassPhrase,
                                                 std::string& newPassPhrase)>;
void SetKeyManagerForm(TKeyManagerForm form);
void SetChangePassPhraseForm(TChangePassPhraseForm form);

// The background token check: polls the tokens under the PKI lock and reports the count (status
// event 13) and each token's log-in state (event 12, the token's index as the event's object).
class TTokenChecker : public TPxaThreadHandler {
 public:
  static TRef<TTokenChecker> CreateForPKI();
  // True from the hand-over to the pool until the check has run.
  bool Active() const { return FActive.load(); }
  void SetActive(bool value) { FActive.store(value); }
  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return "TTokenChecker"; }

 private:
  std::atomic<bool> FActive{false};
};

class TPKI : public TInterfacedComponent, public virtual IPKIKeys {
 public:
  using TClock = std::function<std::chrono::steady_clock::time_point()>;

  explicit TPKI(TComponent* owner = nullptr);
  ~TPKI() override;

  // ---- IPKIKeys
  void OpenStore(const std::string& fileName, const std::string& password) override;
  TRef<IPKICRLs> CRLs() override;
  bool TokensAvailable(int& tokenCount) override;
  int TokenCount() override;
  void DeleteCertificate(const TRef<IPKICertificate>& certificate) override;
  std::vector<std::uint8_t> ExportCertificate(const TRef<IPKICertificate>& certificate) override;
  void ExportCertificate(const TRef<IPKICertificate>& certificate,
                         const std::string& fileName) override;
  std::vector<std::uint8_t> ExportP12(const TRef<IPKICertificate>& certificate,
                                      const std::string& password) override;
  bool FindCertificate(const std::string& commonName, TCertificateType certType,
                       TRef<IPKICertificate>& certificate) override;
  TRef<IPKICertificates> GetCertificates(TCertificateType certType) override;
  std::string GetDefaultKeyName() override;
  TRef<IPKIModules> GetModules() override;
  TRef<IPKISession> GetSession() override;
  TRef<IPKIStore> GetStore() override;
  TRef<IPKITokens> GetTokens() override;
  void ImportCRL(const TPKIBytes& crl) override;
  void ImportCertificateintoStore(const std::string& certificate,
                                  TPKI_KeyringSecurity_Options options) override;
  void ImportCertificateintoStore(const TPKIBytes& der,
                                  TPKI_KeyringSecurity_Options options) override;
  void ImportCertificateintoStore(X509* certificate,
                                  TPKI_KeyringSecurity_Options options) override;
  void KeyList(TKeyType keyType, TStringList& list) override;
  void SetDefaultKeyName(const std::string& value) override;
  TRef<IPKIToken> TokenByName(const std::string& commonName) override;
  bool FindCRL(const std::string& commonName) override;
  void ChangeTokenPassword(int tokenIndex) override;
  TRef<IPKICertificateVerification> VerifyCertificate(
      const TRef<IPKICertificate>& certificate) override;
  bool VerifyCertificateFast(const TRef<IPKICertificate>& certificate) override;
  std::string ExportPrivateKeyAsPEM(const TRef<IPKICertificate>& certificate,
                                    const std::string& passPhrase) override;
  bool FindCertificates(const std::string& commonName, TCertificateType certType,
                        TRef<IPKICertificateList>& certificates) override;
  void ImportP12IntoStore(const TPKIBytes& derP12, const std::string& password,
                          TPKI_KeyringSecurity_Options options) override;
  bool LoadCertificatesFromLDAP(const std::string& commonName) override;
  TRef<IPKIToken> TokenBySerialNumber(const std::string& serialNumber) override;
  std::string TokenLabeltoCommonName(const std::string& label,
                                     const std::string& tokenSerialNumber) override;
  bool VerifyCertificateFastAndIgnoreExpiredCRLandCert(
      const TRef<IPKICertificate>& certificate) override;

  // ---- key ring
  void OpenKeyRing(const std::string& fileName, const std::string& password);
  void CreateKeyRing(const std::string& fileName, const std::string& password);
  // The PKI's InitializeKeyRing (once per PKI) and AddAvailableModules, under the lock.
  void InitializeKeyRing();
  void AddAvailableModules();
  void BackupKeyRing(const std::string& backupFolder);
  // Opens the key manager (installed by the user interface); belongs to the main thread.
  void EditKeyRing();

  // ---- messages; deciphering passes the settings' PKI options as they are at the call.
  std::string DecryptMessage(const std::string& message, TStringList& attributes);
  std::string DecryptString(const std::string& input, TRef<IPKIName>& signer,
                            bool requireSignature);
  TPKIBytes DecryptString(const TPKIBytes& input, TRef<IPKIName>& signer, bool requireSignature);
  std::string EncryptMessage(const std::string& message, const TRef<IPKICertificate>& recipient,
                             const TRef<IPKICertificate>& signingCert);
  std::string EncryptMessage(const std::string& message, const TRef<IPKICertificates>& recipients,
                             const TRef<IPKICertificate>& signingCert);
  std::string EncryptString(const std::string& input, const TStringList& recipients,
                            const std::string& signingKey);
  // A recipient missing from the key ring is imported from the directory
  // (LoadCertificateFromLdap) and the call made once more.
  std::string EncryptString(const std::string& input, const std::string& recipient,
                            const std::string& signingKey);
  TPKIBytes EncryptString(const TPKIBytes& input, const std::string& recipient,
                          const std::string& signingKey);
  void MimeDecode(const std::string& message, TRef<IPKIMimeResult>& result);
  std::string MimeEncode(const TRef<IPKIMimeMessage>& message);
  TRef<IPKIMimeMessage> NewMimeMessage();
  void SignatureCheck(const TPKIBytes& message, const TPKIBytes& signature,
                      TStringList& attributes);
  TPKIBytes SignDetached(const TPKIBytes& message, const TRef<IPKICertificate>& certificate);
  std::string SignMessage(const std::string& message, const TRef<IPKICertificate>& certificate);
  bool SignatureOK(const TPKIBytes& message, const TPKIBytes& signature,
                   TRef<IPKICertificate>& signer, double& signingTime);
  void DecryptOutLookMessage(const std::string& message, TRef<IPKIMimeResult>& result);

  // ---- tokens
  // Starts a background token check when tokens are enabled, the last start is more than
  // kTokenCheckInterval ago and no earlier check is still on the pool.
  void CheckTokenStatusInThread();
  // For tests: the clock of the token cache and the check interval.
  void SetClock(TClock clock) { FClock = std::move(clock); }
  // For tests; not while another thread uses the component.
  const TStringList& TokenMap() const { return FLocationCache; }
  TRef<TTokenChecker> TokenChecker() const { return FTokenChecker; }

 private:
  std::chrono::steady_clock::time_point Now() const;
  bool TokensEnabled() const;
  void RebuildTokenMap(TStringList& tokenKeys);
  bool MappedName(const std::string& tokenSerialNumber, std::string& commonName);
  void SendLdapWarning(const std::string& commonName, const std::string& text);

  int FTokenAvailable = 0;
  std::chrono::steady_clock::time_point FLastTokenCheck;
  std::chrono::steady_clock::time_point FlastThreadedTokenCheck;
  TStringList FLocationCache;
  TRef<TTokenChecker> FTokenChecker;
  TClock FClock;
  std::mutex FTokenLock;  // the cache fields, for callers on several threads
  std::mutex FMapLock;    // the token map
};

}  // namespace halyard
