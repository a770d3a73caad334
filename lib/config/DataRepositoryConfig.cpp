// Data repository, record cache, index and recent orders.
#include "config/DataRepositoryConfig.h"

#include <iterator>

#include "config/ConfigDelimitedText.h"
#include "core/StringList.h"
#include "hl7/types/HL7DateTime.h"

namespace halyard {

namespace {

constexpr const char* kDataRepositorySection = "DATA_REPOSITORY";
constexpr const char* kUpdateIntervalMinutes = "updateIntervalMinutes";
constexpr const char* kSubscribedTables = "SUBSCRIBED_TABLES";
constexpr const char* kVMRCacheSection = "VMRCACHE";
constexpr const char* kPersistenceStrategy = "PERSISTENCE_STRATEGY";
constexpr const char* kVMREncoding = "VMREncoding";
constexpr const char* kClusterBaseURLs = "CouchDBServerClusterBaseURLs";

const char* const kPersistenceStrategyNames[] = {"NONE", "SQLITE", "COUCHDB", "BJSON"};
const char* const kVMREncodingNames[] = {"Default", "GelloLiteral", "GelloLiteralCompressed",
                                         "JSONv1",  "JSONv2",       "JSONv2_inline",
                                         "XML",     "BJSON"};

static_assert(std::size(kPersistenceStrategyNames) == kTVMRCachePersistenceStrategyCount);
static_assert(std::size(kVMREncodingNames) == kTVMRCacheVMREncodingCount);

// The first member whose name equals `name` exactly; the first member when none does.
template <class E, std::size_t N>
E MemberNamed(const std::string& name, const char* const (&names)[N]) {
  for (std::size_t ordinal = 0; ordinal < N; ++ordinal)
    if (name == names[ordinal]) return static_cast<E>(ordinal);
  return static_cast<E>(0);
}

template <std::size_t N>
const char* NameOf(std::int32_t ordinal, const char* const (&names)[N]) {
  return ordinal >= 0 && ordinal < static_cast<std::int32_t>(N) ? names[ordinal] : "";
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// TDataRepositoryConfig

int TDataRepositoryConfig::GetUpdateIntervalMinutes() {
  TConfigBracket bracket(false);
  const int minutes = ConfigStorage(TConfigStore::csGlobal)
                          ->ReadInteger(kDataRepositorySection, kUpdateIntervalMinutes,
                                        kDefaultUpdateIntervalMinutes);
  return minutes < 1 ? 1 : minutes;
}

void TDataRepositoryConfig::SetUpdateIntervalMinutes(int value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteInteger(kDataRepositorySection, kUpdateIntervalMinutes, value < 1 ? 1 : value);
}

void TDataRepositoryConfig::ResetUpdateIntervalMinutes() {
  SetUpdateIntervalMinutes(kDefaultUpdateIntervalMinutes);
}

void TDataRepositoryConfig::LoadSubscribedTables(TStringList& tables) {
  std::string text;
  {
    TConfigBracket bracket(false);
    text = ConfigStorage(TConfigStore::csGlobal)
               ->ReadString(kDataRepositorySection, kSubscribedTables, "");
  }
  AddConfigDelimitedItems(tables, text);
}

void TDataRepositoryConfig::SaveSubscribedTables(const TStringList& tables) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kDataRepositorySection, kSubscribedTables, ConfigDelimitedText(tables));
}

// ---------------------------------------------------------------------------------------------
// TVMRCacheConfig

const char* VMRPersistenceStrategyName(TVMRCachePersistenceStrategy value) {
  return NameOf(static_cast<std::int32_t>(value), kPersistenceStrategyNames);
}

const char* VMREncodingName(TVMRCacheVMREncoding value) {
  return NameOf(static_cast<std::int32_t>(value), kVMREncodingNames);
}

TVMRCachePersistenceStrategy TVMRCacheConfig::GetPersistenceStrategy() {
  TConfigBracket bracket(false);
  return MemberNamed<TVMRCachePersistenceStrategy>(
      ConfigStorage(TConfigStore::csGlobal)
          ->ReadString(kVMRCacheSection, kPersistenceStrategy, "NONE"),
      kPersistenceStrategyNames);
}

void TVMRCacheConfig::SetPersistenceStrategy(TVMRCachePersistenceStrategy value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kVMRCacheSection, kPersistenceStrategy, VMRPersistenceStrategyName(value));
}

TVMRCacheVMREncoding TVMRCacheConfig::GetVMREncoding() {
  TConfigBracket bracket(false);
  return MemberNamed<TVMRCacheVMREncoding>(
      ConfigStorage(TConfigStore::csGlobal)->ReadString(kVMRCacheSection, kVMREncoding, "Default"),
      kVMREncodingNames);
}

void TVMRCacheConfig::SetVMREncoding(TVMRCacheVMREncoding value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)
      ->WriteString(kVMRCacheSection, kVMREncoding, VMREncodingName(value));
}

void TVMRCacheConfig::GetCouchDBServerClusterBaseURLs(TStringList& values) {
  values.Clear();
  ReadSectionValueList(kClusterBaseURLs, values);
}

void TVMRCacheConfig::SetCouchDBServerClusterBaseURLs(const TStringList& values) {
  WriteIndexedList(kClusterBaseURLs, values);
}

int TVMRCacheConfig::GetMaxMemCacheLength() {
  TConfigBracket bracket(false);
  return ConfigStorage(TConfigStore::csGlobal)
      ->ReadInteger(kVMRCacheSection, "MaxMemCacheLength", 100);
}

void TVMRCacheConfig::SetMaxMemCacheLength(int value) {
  TConfigBracket bracket(true);
  ConfigStorage(TConfigStore::csGlobal)->WriteInteger(kVMRCacheSection, "MaxMemCacheLength", value);
}

// ---------------------------------------------------------------------------------------------
// TIndexConfig

std::string TIndexConfig::NowAsTS() {
  return NowAsHL7TS(5, true);
}

}  // namespace halyard
