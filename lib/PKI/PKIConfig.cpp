/*
 * Keeps the PKI settings in memory between the framework's global settings store and the code that
 * asks for them. Load reads the store under the storage lock, releases that lock, may create a
 * missing key ring, and then publishes the file name and pass phrase. Save and
 * KeepPKI_Sign_Referrals write back, the first the settings as a set, the second one switch. The
 * accessors generated by macro at the end copy a field in or out under FLock. An object built
 * directly holds only the header's defaults until Load has run.
 */
#include "PKI/PKIConfig.h"

#include <filesystem>
#include <utility>

#include "PKI/PKIGlobal.h"
#include "PKI/PKIService.h"
#include "config/ConfigValues.h"
#include "core/ebStorageIntf.h"
#include "platform/KeyStore.h"

namespace halyard {

namespace {

// The pass phrase of key rings made before it became a machine-wide setting.
constexpr const char* kHistoricPassPhrase = "PoRtUlA-nEsKiVe";

// One row ties a store key to its option bit and to the value assumed when the store has none.
// Load and Save both walk the same table, so a new row is read and written without further code.
struct TOptionKey {
  const char* Key;
  TPKI_OptionFlags Flag;
  bool Default;
};

// In the order they are read and written.
constexpr TOptionKey kOptionKeys[] = {
    {"OPTIONS_ALLOW_EXPIRED_CERTS", TPKI_OptionFlags::pkio_AllowExpiredCerts, true},
    {"OPTIONS_ALLOW_EXPIRED_CRL", TPKI_OptionFlags::pkio_AllowExpiredCRL, false},
    {"OPTIONS_DISABLE_CHAIN_CHECKING", TPKI_OptionFlags::pkio_DisableChainChecking, false},
    {"OPTIONS_ALLOW_NO_CRL", TPKI_OptionFlags::pkio_AllowNoCRL, false},
    {"OPTIONS_SECURITY_TOKEN_ENABLED", TPKI_OptionFlags::pkio_SecurityTokenEnabled, false},
};

// Only the low eight bits of the stored integer survive: 2 stays 2, 258 also becomes 2, and -1
// becomes 255.
TSignatureType SignatureTypeOf(int value) {
  return static_cast<TSignatureType>(static_cast<std::uint8_t>(value));
}

}  // namespace

// The historic phrase serves twice: as the default handed to ReadString, and as the answer when
// the read throws an Exception.
std::string DefaultKeyRingPassPhrase() {
  try {
    return TKeyStore(krLocalMachine)
        .ReadString(kPKIDefaultPassPhraseKey, kPKIDefaultPassPhraseValue, kHistoricPassPhrase);
  } catch (const Exception&) {
    return kHistoricPassPhrase;  // an unreadable machine store leaves the historic default
  }
}

TPKIConfig::TPKIConfig(const TRef<IFramework>& framework) : FFramework(framework) {}

TRef<TPKIConfig> TPKIConfig::Create() {
  return CreateForFramework(halyard::Framework());
}

// If Load throws, the reference goes out of scope here and the caller receives no half-loaded
// object.
TRef<TPKIConfig> TPKIConfig::CreateForFramework(const TRef<IFramework>& framework) {
  TRef<TPKIConfig> config = MakeRef<TPKIConfig>(framework);
  config->Load();
  return config;
}

void TPKIConfig::Load() {
  std::string passPhrase = DefaultKeyRingPassPhrase();
  // The two names are joined without a separator, so the base directory has to end in one.
  std::string fileName = FFramework->Base_Directory() + kPKIKeyRingFileName;
  {
    // The inner block ends the hold on the storage before the key ring is created and before FLock
    // is taken.
    TSyncBracket bracket(FFramework->StorageSync(), false);
    TRef<IebStorage> storage = FFramework->GlobalStorage();
    // The older key is read first and its result becomes the default for the newer one. With only
    // KEYRING set to a.pfx the name is a.pfx; once KEYRING2 holds b.pfx, b.pfx wins.
    fileName = storage->ReadString(kPKISection, kPKIKeyRingKey, fileName);
    fileName = storage->ReadString(kPKISection, kPKIKeyRing2Key, fileName);
    passPhrase = storage->ReadString(kPKISection, kPKIPasswordKey, passPhrase);
    // rfind with position 0 can match only at the very start, so this tests for a prefix. A value
    // without the marker is used as the pass phrase as it stands.
    if (passPhrase.rfind(kSecretSettingMarker, 0) == 0) {
      passPhrase = ReadSecretSetting(*storage, kPKISection, kPKIPasswordKey, "",
                                     MachineKeyFileOf(*storage));
    }
    FPKI_DefaultKeyName = storage->ReadString(kPKISection, kPKIDefaultKeyKey, "");
    FPKI_SignMessages = storage->ReadBool(kPKISection, kPKISignMessagesKey, false);
    FPKI_SignReferrals = storage->ReadBool(kPKISection, kPKISignReferralsKey, true);
    FPKI_DefaultHash = SignatureTypeOf(storage->ReadInteger(kPKISection, kPKIDefaultHashKey, 0));
    FPKI_SignatureType =
        SignatureTypeOf(storage->ReadInteger(kPKISection, kPKIDefaultSignatureKey, 2));
    // The bits are rebuilt from nothing, so a second Load keeps no option that has since been
    // switched off. With none of the keys stored, only the pkio_AllowExpiredCerts bit ends up set.
    FPKI_Options = 0;
    for (const TOptionKey& option : kOptionKeys) {
      if (storage->ReadBool(kPKISection, option.Key, option.Default))
        FPKI_Options |= PKIOption(option.Flag);
    }
    FPKIConversionChecked = storage->ReadBool(kPKISection, kPKIConversionCheckedKey, false);
  }
  // The qualifier matters: inside this class a bare Framework() is the member that returns
  // FFramework, and the test would compare the field with itself and always hold.
  if (FFramework == halyard::Framework() && PKIAvailable())
    CreateMissingKeyRing(fileName, passPhrase);
  // Taken only now, so getters are not held up while the key ring is made under the PKI lock. If
  // that step throws, file name and pass phrase keep their earlier values.
  std::lock_guard<std::mutex> guard(FLock);
  FPKI_Keyring_Filename = std::move(fileName);
  FPKI_KeyRing_Password = std::move(passPhrase);
}

void TPKIConfig::CreateMissingKeyRing(const std::string& fileName, const std::string& passPhrase) {
  std::error_code error;
  // The error_code overload keeps a file system error from throwing. This first test spares the
  // PKI lock when the file is there; the second, under the lock, catches a ring made by another
  // thread while this one waited.
  if (std::filesystem::exists(fileName, error)) return;
  TPKILockBracket lock;
  if (std::filesystem::exists(fileName, error)) return;
  TRef<TPKIService> maker = MakeRef<TPKIService>();
  maker->CreateKeyRing(fileName, passPhrase);
  maker->InitializeKeyRing();
  maker->AddAvailableModules();
}

void TPKIConfig::Save() {
  // FLock comes before the storage lock, here and in KeepPKI_Sign_Referrals. Load never holds both
  // at once, so the order cannot be reversed there; keep it so, or two threads can wait for each
  // other.
  std::lock_guard<std::mutex> guard(FLock);
  TSyncBracket bracket(FFramework->StorageSync(), true);
  TRef<IebStorage> storage = FFramework->GlobalStorage();
  storage->WriteString(kPKISection, kPKIKeyRing2Key, FPKI_Keyring_Filename);
  WriteSecretSetting(*storage, kPKISection, kPKIPasswordKey, FPKI_KeyRing_Password,
                     MachineKeyFileOf(*storage));
  storage->WriteString(kPKISection, kPKIDefaultKeyKey, FPKI_DefaultKeyName);
  storage->WriteBool(kPKISection, kPKISignMessagesKey, FPKI_SignMessages);
  storage->WriteBool(kPKISection, kPKISignReferralsKey, FPKI_SignReferrals);
  storage->WriteInteger(kPKISection, kPKIDefaultHashKey, static_cast<int>(FPKI_DefaultHash));
  storage->WriteInteger(kPKISection, kPKIDefaultSignatureKey,
                        static_cast<int>(FPKI_SignatureType));
  for (const TOptionKey& option : kOptionKeys)
    storage->WriteBool(kPKISection, option.Key, HasPKIOption(FPKI_Options, option.Flag));
  storage->WriteBool(kPKISection, kPKIConversionCheckedKey, FPKIConversionChecked);
}

void TPKIConfig::KeepPKI_Sign_Referrals(bool value) {
  std::lock_guard<std::mutex> guard(FLock);
  // Memory changes before the store, so a failed write leaves the new value in the field. Changes
  // made through the other setters stay unsaved.
  FPKI_SignReferrals = value;
  TSyncBracket bracket(FFramework->StorageSync(), true);
  FFramework->GlobalStorage()->WriteBool(kPKISection, kPKISignReferralsKey, value);
}

// Returning by value matters for the strings: the copy is made while the lock is held, whereas a
// reference would be read after its release.
#define HALYARD_PKI_CONFIG_GETTER(Type, Name, Field) \
  Type TPKIConfig::Name() {                          \
    std::lock_guard<std::mutex> guard(FLock);        \
    return Field;                                    \
  }
// FLock is not recursive, so a method that already holds it must use the fields directly, as Save
// does, and not these accessors.
#define HALYARD_PKI_CONFIG_SETTER(Type, Name, Field) \
  void TPKIConfig::Name(Type value) {                \
    std::lock_guard<std::mutex> guard(FLock);        \
    Field = value;                                   \
  }

// A new persistent setting needs its accessor lines here and also a read in Load and a write in
// Save.
HALYARD_PKI_CONFIG_GETTER(bool, GetPKIConversionChecked, FPKIConversionChecked)
HALYARD_PKI_CONFIG_GETTER(std::string, GetPKI_Keyring_Filename, FPKI_Keyring_Filename)
HALYARD_PKI_CONFIG_GETTER(std::string, GetPKI_KeyRing_Password, FPKI_KeyRing_Password)
HALYARD_PKI_CONFIG_GETTER(std::string, GetPKI_DefaultKeyName, FPKI_DefaultKeyName)
HALYARD_PKI_CONFIG_GETTER(bool, GetPKI_SignMessages, FPKI_SignMessages)
HALYARD_PKI_CONFIG_GETTER(TSignatureType, GetPKI_SignatureType, FPKI_SignatureType)
HALYARD_PKI_CONFIG_GETTER(TSignatureType, GetPKI_DefaultHash, FPKI_DefaultHash)
HALYARD_PKI_CONFIG_GETTER(TPKI_Options, GetPKI_Options, FPKI_Options)
HALYARD_PKI_CONFIG_GETTER(bool, GetPKI_Sign_Referrals, FPKI_SignReferrals)
HALYARD_PKI_CONFIG_SETTER(const std::string&, SetPKI_Keyring_Filename, FPKI_Keyring_Filename)
HALYARD_PKI_CONFIG_SETTER(const std::string&, SetPKI_KeyRing_Password, FPKI_KeyRing_Password)
HALYARD_PKI_CONFIG_SETTER(const std::string&, SetPKI_DefaultKeyName, FPKI_DefaultKeyName)
HALYARD_PKI_CONFIG_SETTER(bool, SetPKI_SignMessages, FPKI_SignMessages)
HALYARD_PKI_CONFIG_SETTER(TSignatureType, SetPKI_SignatureType, FPKI_SignatureType)
HALYARD_PKI_CONFIG_SETTER(bool, SetPKIConversionChecked, FPKIConversionChecked)
HALYARD_PKI_CONFIG_SETTER(TSignatureType, SetPKI_DefaultHash, FPKI_DefaultHash)
HALYARD_PKI_CONFIG_SETTER(TPKI_Options, SetPKI_Options, FPKI_Options)
HALYARD_PKI_CONFIG_SETTER(bool, SetPKI_Sign_Referrals, FPKI_SignReferrals)

#undef HALYARD_PKI_CONFIG_GETTER
#undef HALYARD_PKI_CONFIG_SETTER

}  // namespace halyard
