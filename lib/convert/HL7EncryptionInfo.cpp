// Destination encryption information and its cache.
#include "convert/HL7EncryptionInfo.h"

#include <utility>

#include "PKI/IPKI.h"
#include "PKI/PKIGlobal.h"
#include "collections/HDValue.h"
#include "core/DateUtils.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "encrypt/EncryptionEngineIntf.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "util/UtilExceptions.h"

namespace halyard {

namespace {

constexpr const char* kDefaultConnection = "DEFAULT";

bool ServerKeyForUser(const std::string& providerID, std::string& keyName, std::string& publicKey,
                      TEncryptionType& encryptionType) {
  TMFQCreate query;
  return query.GetEncryptionKeyForUser(providerID, keyName, publicKey, encryptionType,
                                       kDefaultConnection);
}

TRef<IZDL> ServerRoutingRecord(const TRef<IHL7HD>& practice) {
  TMFQCreate query;
  const std::int32_t index = query.GetSpecificServer(practice, kDefaultConnection, false);
  return index < 0 ? nullptr : Supports<IZDL>(query.HL7Decoder().GetSegment(index));
}

// The certificate enciphering picks for that name must chain to a CA the key ring trusts, be in
// date and not be revoked. Nothing from the server's reply is imported or certified: a reply
// cannot make its own key trusted.
bool KeyRingKeyUsable(TEncryptionType type, const std::string& keyName) {
  if (type == etNone) return true;
  if (type == etPKI || type == etPKICA) {
    TPKILockBracket lock;
    TRef<IPKI> pki = GetPKI();
    TRef<IPKICertificate> certificate;
    return pki->FindCertificate(keyName, TPKICertificateType::ctEncryption, certificate) &&
           certificate && pki->VerifyCertificateFast(certificate);
  }
  return GetEncryptionManager()->GetEncryptionEngine(type)->AcceptUser(keyName, "");
}

std::string EngineSigner(TEncryptionType type) {
  return GetEncryptionManager()->GetEncryptionEngine(type)->DefaultKeyName();
}

}  // namespace

// ---- TSingleDestinationEncryption

TSingleDestinationEncryption::TSingleDestinationEncryption(TEncryptionType encryptionType,
                                                           std::string destinationKeyName,
                                                           std::string signer)
    : FDestinationKey(std::move(destinationKeyName)),
      FEncryptionType(encryptionType),
      FSigner(std::move(signer)) {}

void TSingleDestinationEncryption::EncryptionForProvider(const std::string&,
                                                         TEncryptionType& encryptionType,
                                                         std::string& keyname,
                                                         std::string& signer) {
  encryptionType = FEncryptionType;
  keyname = FDestinationKey;
  signer = FSigner;
}

void TSingleDestinationEncryption::EncryptionForPractice(const TRef<IHL7HD>&,
                                                         TEncryptionType& encryptionType,
                                                         std::string& keyname,
                                                         std::string& signer) {
  EncryptionForProvider({}, encryptionType, keyname, signer);
}

// ---- TEncryptionInfoCache

TEncryptionInfoCache::TEncryptionInfoCache(TEncryptionInfoSources sources)
    : FSources(std::move(sources)) {
  if (!FSources.KeyForUser) FSources.KeyForUser = ServerKeyForUser;
  if (!FSources.ServerRecord) FSources.ServerRecord = ServerRoutingRecord;
  if (!FSources.KeyUsable) FSources.KeyUsable = KeyRingKeyUsable;
  if (!FSources.DefaultSigner) FSources.DefaultSigner = EngineSigner;
  if (!FSources.Now) FSources.Now = [] { return Now(); };
}

std::string TEncryptionInfoCache::PracticeKey(const TRef<IHL7HD>& practice) {
  if (!practice) return "^^";
  return practice->GetNameSpaceID() + "^" + practice->GetUniversalID() + "^" +
         practice->GetUniversalIDType();
}

const TEncryptionInfoRecord* TEncryptionInfoCache::Find(const std::string& key) {
  const double now = FSources.Now();
  for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
    if (!SameText(it->Key, key)) continue;
    if (now - it->Loaded >= kLifetimeDays || now < it->Loaded) {
      FEntries.erase(it);
      return nullptr;
    }
    return &it->Record;
  }
  return nullptr;
}

void TEncryptionInfoCache::Forget(const std::string& key) {
  for (auto it = FEntries.begin(); it != FEntries.end(); ++it) {
    if (SameText(it->Key, key)) {
      FEntries.erase(it);
      return;
    }
  }
}

TEncryptionInfoRecord TEncryptionInfoCache::Checked(TEncryptionType type,
                                                    const std::string& keyName) {
  // The engine must exist before anything is kept ("%s Encryption not available").
  TEncryptionInfoRecord record;
  record.EncryptionType = type;
  record.Recipient = keyName;
  if (!FSources.KeyUsable(type, keyName))
    throw EHL7RoutingException(Format(kNoUsableKey, {keyName}));
  record.Signer = FSources.DefaultSigner(type);
  return record;
}

const TEncryptionInfoRecord& TEncryptionInfoCache::Add(const std::string& key,
                                                       TEncryptionInfoRecord record) {
  FEntries.push_back({key, std::move(record), FSources.Now()});
  return FEntries.back().Record;
}

TEncryptionInfoRecord TEncryptionInfoCache::GetEncryptionRecord(const std::string& providerID) {
  if (const TEncryptionInfoRecord* found = Find(providerID)) return *found;
  std::string keyName;
  std::string publicKey;
  TEncryptionType type = etNone;
  if (!FSources.KeyForUser(providerID, keyName, publicKey, type))
    throw EHL7RoutingException(kNoKeyForUser);
  return Add(providerID, Checked(type, keyName));
}

TEncryptionInfoRecord TEncryptionInfoCache::GetServerRecord(const TRef<IHL7HD>& practiceID) {
  const std::string key = PracticeKey(practiceID);
  if (const TEncryptionInfoRecord* found = Find(key)) return *found;
  TRef<IZDL> zdl = FSources.ServerRecord(practiceID);
  if (!zdl) throw EHL7RoutingException(Format(kNoKeyForServer, {key}));
  return Add(key, Checked(StrToEncryptionType(zdl->GetEncryption_Type()), zdl->GetKey_name()));
}

// ---- TRoutingEncryptionQuery

TRoutingEncryptionQuery::TRoutingEncryptionQuery(TEncryptionInfoSources sources)
    : FCache(std::move(sources)) {}

void TRoutingEncryptionQuery::EncryptionForProvider(const std::string& providerID,
                                                    TEncryptionType& encryptionType,
                                                    std::string& keyname, std::string& signer) {
  const TEncryptionInfoRecord record = FCache.GetEncryptionRecord(providerID);
  encryptionType = record.EncryptionType;
  keyname = record.Recipient;
  signer = record.Signer;
}

void TRoutingEncryptionQuery::EncryptionForPractice(const TRef<IHL7HD>& practice,
                                                    TEncryptionType& encryptionType,
                                                    std::string& keyname, std::string& signer) {
  const TEncryptionInfoRecord record = FCache.GetServerRecord(practice);
  encryptionType = record.EncryptionType;
  keyname = record.Recipient;
  signer = record.Signer;
}

void TRoutingEncryptionQuery::ForgetProvider(const std::string& providerID) {
  FCache.Forget(providerID);
}

void TRoutingEncryptionQuery::ForgetPractice(const TRef<IHL7HD>& practice) {
  FCache.Forget(TEncryptionInfoCache::PracticeKey(practice));
}

}  // namespace halyard
