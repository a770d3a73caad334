// The PKI settings of section "PKI" of a framework's global settings store: the key-ring file and
// its pass phrase, the default key, signing switches, signature kinds and verification options.
// A TPKIConfig reads the store once when made; its setters change memory only and Save writes.
// The key-ring pass phrase is stored enciphered with the installation's machine key (a plain
// stored value is still read). A first load for the process framework creates a missing key ring.
#pragma once

#include <mutex>
#include <string>

#include "PKI/PKIObjects.h"
#include "core/ebFrame.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

inline constexpr const char* kPKISection = "PKI";
inline constexpr const char* kPKIKeyRingKey = "KEYRING";
inline constexpr const char* kPKIKeyRing2Key = "KEYRING2";
inline constexpr const char* kPKIPasswordKey = "PASSWORD";
inline constexpr const char* kPKIDefaultKeyKey = "DEFAULT KEY";
inline constexpr const char* kPKISignMessagesKey = "SIGN MESSAGES";
inline constexpr const char* kPKISignReferralsKey = "SIGN_REFERRALS";
inline constexpr const char* kPKIDefaultHashKey = "DEFAULT HASH";
inline constexpr const char* kPKIDefaultSignatureKey = "DEFAULT SIGNATURE";
inline constexpr const char* kPKIConversionCheckedKey = "CONVERSION_CHECKED";
// The file name of the key ring in the data folder when no other is set.
inline constexpr const char* kPKIKeyRingFileName = "PKIKeyring.pfx";

// Where the machine-wide default of the key-ring pass phrase lives (writable by administrators
// only); without a value there the program's historic pass phrase is used, so key rings made
// under it keep opening.
inline constexpr const char* kPKIDefaultPassPhraseKey = "SOFTWARE\\Quandrel\\PKI";
inline constexpr const char* kPKIDefaultPassPhraseValue = "DefaultPassphrase";
std::string DefaultKeyRingPassPhrase();

class IPKIConfig : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{5C0F1B6E-3A34-4E0B-9E61-2B1F0D7A8C43}";
  virtual bool GetPKIConversionChecked() = 0;
  virtual std::string GetPKI_Keyring_Filename() = 0;
  virtual std::string GetPKI_KeyRing_Password() = 0;
  virtual void SetPKI_Keyring_Filename(const std::string& value) = 0;
  virtual void SetPKI_KeyRing_Password(const std::string& value) = 0;
  virtual void Save() = 0;
  virtual std::string GetPKI_DefaultKeyName() = 0;
  virtual void SetPKI_DefaultKeyName(const std::string& value) = 0;
  virtual bool GetPKI_SignMessages() = 0;
  virtual void SetPKI_SignMessages(bool value) = 0;
  virtual TSignatureType GetPKI_SignatureType() = 0;
  virtual void SetPKI_SignatureType(TSignatureType value) = 0;
  virtual TSignatureType GetPKI_DefaultHash() = 0;
  virtual TPKI_Options GetPKI_Options() = 0;
  virtual bool GetPKI_Sign_Referrals() = 0;
  virtual void SetPKIConversionChecked(bool value) = 0;
  virtual void SetPKI_DefaultHash(TSignatureType value) = 0;
  virtual void SetPKI_Options(TPKI_Options value) = 0;
  virtual void SetPKI_Sign_Referrals(bool value) = 0;
  // Sets PKI_Sign_Referrals and writes that one setting to the store at once.
  virtual void KeepPKI_Sign_Referrals(bool value) = 0;
};

// Every read and write holds the object's own lock for its duration, not the PKI lock, so the
// main thread can read the settings while a worker holds the PKI lock through a prompt.
class TPKIConfig : public TebInterfacedObject, public virtual IPKIConfig {
 public:
  // Settings of the process framework, loaded.
  static TRef<TPKIConfig> Create();
  // Settings of `framework` (another installation's, for the configuration frames), loaded. A
  // framework other than the process one never gets a key ring created.
  static TRef<TPKIConfig> CreateForFramework(const TRef<IFramework>& framework);

  // Reads the store. A failure while creating a missing key ring reaches the caller.
  void Load();

  bool GetPKIConversionChecked() override;
  std::string GetPKI_Keyring_Filename() override;
  std::string GetPKI_KeyRing_Password() override;
  void SetPKI_Keyring_Filename(const std::string& value) override;
  void SetPKI_KeyRing_Password(const std::string& value) override;
  // Writes every setting but "KEYRING"; the pass phrase enciphered. Raises EConfigSecretError
  // when the installation has no usable machine key (nothing after "KEYRING2" is written then).
  void Save() override;
  std::string GetPKI_DefaultKeyName() override;
  void SetPKI_DefaultKeyName(const std::string& value) override;
  bool GetPKI_SignMessages() override;
  void SetPKI_SignMessages(bool value) override;
  TSignatureType GetPKI_SignatureType() override;
  void SetPKI_SignatureType(TSignatureType value) override;
  TSignatureType GetPKI_DefaultHash() override;
  TPKI_Options GetPKI_Options() override;
  bool GetPKI_Sign_Referrals() override;
  void SetPKIConversionChecked(bool value) override;
  void SetPKI_DefaultHash(TSignatureType value) override;
  void SetPKI_Options(TPKI_Options value) override;
  void SetPKI_Sign_Referrals(bool value) override;
  void KeepPKI_Sign_Referrals(bool value) override;

  TRef<IFramework> Framework() const { return FFramework; }

  // Not loaded yet: use Create or CreateForFramework.
  explicit TPKIConfig(const TRef<IFramework>& framework);

 private:
  void CreateMissingKeyRing(const std::string& fileName, const std::string& passPhrase);

  TRef<IFramework> FFramework;
  std::mutex FLock;  // guards the fields below
  bool FPKIConversionChecked = false;
  std::string FPKI_Keyring_Filename;
  std::string FPKI_KeyRing_Password;
  std::string FPKI_DefaultKeyName;
  bool FPKI_SignMessages = false;
  bool FPKI_SignReferrals = true;
  TSignatureType FPKI_DefaultHash = TSignatureType::sgNone;
  TPKI_Options FPKI_Options = 0;
  TSignatureType FPKI_SignatureType = TSignatureType::sgETAV1;
};

}  // namespace halyard
