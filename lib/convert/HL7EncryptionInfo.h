// Which encipherment, recipient key and signing key a destination gets: a fixed answer, or the
// messaging server's answer per provider or practice kept for a day.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "core/ebInterfaceBase.h"
#include "util/ebEncryptionTypes.h"

namespace halyard {

class IHL7HD;
class IZDL;

inline constexpr const char* kNoKeyForUser = "Cound not find key for user";
inline constexpr const char* kNoKeyForServer = "Cound not find key for server: %s";
inline constexpr const char* kNoUsableKey = "No usable key %s on the key ring";

class IProvideEncryptionInfo : public virtual IInterface {
 public:
  virtual void EncryptionForProvider(const std::string& providerID,
                                     TEncryptionType& encryptionType, std::string& keyname,
                                     std::string& signer) = 0;
  virtual void EncryptionForPractice(const TRef<IHL7HD>& practice,
                                     TEncryptionType& encryptionType, std::string& keyname,
                                     std::string& signer) = 0;
  // A destination whose encipherment failed is asked of the server again next time. The fixed
  // answer has nothing to forget.
  virtual void ForgetProvider(const std::string& providerID) { (void)providerID; }
  virtual void ForgetPractice(const TRef<IHL7HD>& practice) { (void)practice; }
};

class TSingleDestinationEncryption : public TebInterfacedObject,
                                     public virtual IProvideEncryptionInfo {
 public:
  TSingleDestinationEncryption(TEncryptionType encryptionType, std::string destinationKeyName,
                               std::string signer);
  void EncryptionForProvider(const std::string& providerID, TEncryptionType& encryptionType,
                             std::string& keyname, std::string& signer) override;
  void EncryptionForPractice(const TRef<IHL7HD>& practice, TEncryptionType& encryptionType,
                             std::string& keyname, std::string& signer) override;

 private:
  std::string FDestinationKey;
  TEncryptionType FEncryptionType;
  std::string FSigner;
};

// What the cache asks of the outside world; an empty member takes the real one (the server on
// connection "DEFAULT", the PKI key ring, the encryption manager's engines, the clock).
struct TEncryptionInfoSources {
  // The provider's key row: false when the server has none.
  std::function<bool(const std::string& providerID, std::string& keyName, std::string& publicKey,
                     TEncryptionType& encryptionType)>
      KeyForUser;
  // The practice's routing record; null when the reply has none.
  std::function<TRef<IZDL>(const TRef<IHL7HD>& practice)> ServerRecord;
  // Whether a key that the server names may be used: PKI keys must be on the key ring and
  // validate against its trusted CAs; other engines must hold the key already.
  std::function<bool(TEncryptionType type, const std::string& keyName)> KeyUsable;
  // The name of the local signing key of that engine.
  std::function<std::string(TEncryptionType type)> DefaultSigner;
  std::function<double()> Now;
};

struct TEncryptionInfoRecord {
  TEncryptionType EncryptionType = etNone;
  std::string Recipient;
  std::string Signer;
};

// Answers per provider ID or practice key (namespace ID "^" universal ID "^" type), keys
// compared in any letter case. An answer is kept for 24 hours and then asked again.
class TEncryptionInfoCache {
 public:
  static constexpr double kLifetimeDays = 1.0;

  explicit TEncryptionInfoCache(TEncryptionInfoSources sources = {});

  void Clear() { FEntries.clear(); }
  int Count() const { return static_cast<int>(FEntries.size()); }
  TEncryptionInfoRecord GetEncryptionRecord(const std::string& providerID);
  TEncryptionInfoRecord GetServerRecord(const TRef<IHL7HD>& practiceID);
  void Forget(const std::string& key);

  static std::string PracticeKey(const TRef<IHL7HD>& practice);

 private:
  struct TEntry {
    std::string Key;
    TEncryptionInfoRecord Record;
    double Loaded = 0;
  };

  const TEncryptionInfoRecord* Find(const std::string& key);
  TEncryptionInfoRecord Checked(TEncryptionType type, const std::string& keyName);
  const TEncryptionInfoRecord& Add(const std::string& key, TEncryptionInfoRecord record);

  TEncryptionInfoSources FSources;
  std::vector<TEntry> FEntries;
};

class TRoutingEncryptionQuery : public TebInterfacedObject, public virtual IProvideEncryptionInfo {
 public:
  explicit TRoutingEncryptionQuery(TEncryptionInfoSources sources = {});
  void EncryptionForProvider(const std::string& providerID, TEncryptionType& encryptionType,
                             std::string& keyname, std::string& signer) override;
  void EncryptionForPractice(const TRef<IHL7HD>& practice, TEncryptionType& encryptionType,
                             std::string& keyname, std::string& signer) override;
  void ForgetProvider(const std::string& providerID) override;
  void ForgetPractice(const TRef<IHL7HD>& practice) override;

  TEncryptionInfoCache& Cache() { return FCache; }

 private:
  TEncryptionInfoCache FCache;
};

}  // namespace halyard
