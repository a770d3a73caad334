// The data repository, the record cache, the index and their state-store values.
#include "config/DataRepositoryConfig.h"

#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "core/CharClass.h"
#include "core/StringList.h"

namespace halyard {
namespace {

using DataRepositoryTest = ConfigTest;

TEST_F(DataRepositoryTest, UpdateIntervalIsAtLeastOneMinute) {
  struct Case {
    const char* stored;  // null: not stored
    int read;
  };
  const Case cases[] = {{nullptr, 30}, {"0", 1}, {"-5", 1}, {"1", 1}, {"45", 45}, {"often", 30}};
  TRef<IDataRepositoryConfig> repository = Config()->DataRepositoryConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? c.stored : "(none)");
    FStore->Global()->Clear();
    if (c.stored) FStore->Global()->Set("DATA_REPOSITORY", "updateIntervalMinutes", c.stored);
    EXPECT_EQ(repository->GetUpdateIntervalMinutes(), c.read);
  }
  for (int value : {0, -7}) {
    repository->SetUpdateIntervalMinutes(value);
    EXPECT_EQ(FStore->Global()->ReadString("DATA_REPOSITORY", "updateIntervalMinutes", ""), "1");
  }
  repository->ResetUpdateIntervalMinutes();
  EXPECT_EQ(FStore->Global()->ReadString("DATA_REPOSITORY", "updateIntervalMinutes", ""), "30");
}

TEST_F(DataRepositoryTest, SubscribedTablesAreAppendedCommaText) {
  TRef<IDataRepositoryConfig> repository = Config()->DataRepositoryConfig();
  TStringList tables;
  tables.Add("PATIENTS");
  tables.Add("Lab Codes");
  repository->SaveSubscribedTables(tables);
  EXPECT_EQ(FStore->Global()->ReadString("DATA_REPOSITORY", "SUBSCRIBED_TABLES", ""),
            "PATIENTS,\"Lab Codes\"");
  TStringList loaded;
  loaded.Add("ALREADY");
  repository->LoadSubscribedTables(loaded);
  EXPECT_EQ(std::vector<std::string>(loaded.begin(), loaded.end()),
            (std::vector<std::string>{"ALREADY", "PATIENTS", "Lab Codes"}));
}

TEST_F(DataRepositoryTest, CacheNamesCompareWithLetterCase) {
  struct Case {
    const char* key;
    const char* stored;
    int ordinal;
  };
  const Case cases[] = {
      {"PERSISTENCE_STRATEGY", "SQLITE",
       static_cast<int>(TVMRCachePersistenceStrategy::vmrPersistSQLite)},
      {"PERSISTENCE_STRATEGY", "sqlite",
       static_cast<int>(TVMRCachePersistenceStrategy::vmrPersistNone)},
      {"PERSISTENCE_STRATEGY", "BJSON",
       static_cast<int>(TVMRCachePersistenceStrategy::vmrPersistBJSON)},
      {"PERSISTENCE_STRATEGY", "vmrPersistCouchDB",
       static_cast<int>(TVMRCachePersistenceStrategy::vmrPersistNone)},
      {"VMREncoding", "JSONv2_inline",
       static_cast<int>(TVMRCacheVMREncoding::vmrEncodingJSONv2_inline)},
      {"VMREncoding", "GelloLiteralCompressed",
       static_cast<int>(TVMRCacheVMREncoding::vmrEncodingGelloLiteralCompressed)},
      {"VMREncoding", "Protobuf", static_cast<int>(TVMRCacheVMREncoding::vmrEncodingDefault)},
      {"VMREncoding", "xml", static_cast<int>(TVMRCacheVMREncoding::vmrEncodingDefault)},
  };
  TRef<IVMRCacheConfig> cache = Config()->VMRCacheConfig();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.stored);
    FStore->Global()->Set("VMRCACHE", c.key, c.stored);
    const int read = std::string(c.key) == "VMREncoding"
                         ? static_cast<int>(cache->GetVMREncoding())
                         : static_cast<int>(cache->GetPersistenceStrategy());
    EXPECT_EQ(read, c.ordinal);
  }
  cache->SetPersistenceStrategy(TVMRCachePersistenceStrategy::vmrPersistCouchDB);
  cache->SetVMREncoding(TVMRCacheVMREncoding::vmrEncodingXML);
  EXPECT_EQ(FStore->Global()->ReadString("VMRCACHE", "PERSISTENCE_STRATEGY", ""), "COUCHDB");
  EXPECT_EQ(FStore->Global()->ReadString("VMRCACHE", "VMREncoding", ""), "XML");
  EXPECT_EQ(cache->GetPersistenceStrategy(), TVMRCachePersistenceStrategy::vmrPersistCouchDB);
}

TEST_F(DataRepositoryTest, MemoryCacheLengthIsTheClasssOwnSetting) {
  TRef<TVMRCacheConfig> cache = MakeRef<TVMRCacheConfig>(Framework());
  EXPECT_EQ(cache->GetMaxMemCacheLength(), 100);
  cache->SetMaxMemCacheLength(250);
  EXPECT_EQ(FStore->Global()->ReadString("VMRCACHE", "MaxMemCacheLength", ""), "250");
  EXPECT_EQ(cache->GetMaxMemCacheLength(), 250);
}

TEST_F(DataRepositoryTest, RunValuesAreNotReadFromTheGlobalStore) {
  for (const auto& [section, key] : std::vector<std::pair<const char*, const char*>>{
           {"DATA_REPOSITORY", "LAST_DATABASE_IDENTIFIER"},
           {"DATA_REPOSITORY", "LAST_DATA_REPOSITORY_ORPHAN_CHECK"},
           {"SQLITEINDEX", "DELETE_CHECK_DATE"},
           {"SQLITEINDEX", "OBRID"},
           {"SQLITEINDEX", "REFID"}})
    FStore->Global()->Set(section, key, "77");
  TRef<IDataRepositoryConfig> repository = Config()->DataRepositoryConfig();
  TRef<IIndexConfig> index = Config()->IndexConfig();
  EXPECT_EQ(repository->GetLastDatabaseIdentifier(), "");
  EXPECT_EQ(repository->GetLastDataRepositoryOrphanCheck(), 0);
  EXPECT_NE(index->GetOBRDeletedCheckDate(), "77");
  EXPECT_EQ(index->GetOBRIndexID(), 0);
  EXPECT_EQ(index->GetREFIndexID(), 0);
  index->SetOBRIndexID(12);
  EXPECT_EQ(FStore->State()->ReadString("SQLITEINDEX", "OBRID", ""), "12");
  EXPECT_EQ(FStore->Global()->ReadString("SQLITEINDEX", "OBRID", ""), "77");
}

TEST_F(DataRepositoryTest, DeletedCheckDateDefaultsToTheCurrentTimeWithoutWritingIt) {
  TRef<IIndexConfig> index = Config()->IndexConfig();
  const std::string now = index->GetOBRDeletedCheckDate();
  ASSERT_EQ(now.size(), 19u) << now;  // yyyymmddhhnnss and +hhmm or -hhmm
  for (std::size_t at = 0; at < 14; ++at) EXPECT_TRUE(IsAsciiDigit(now[at])) << now;
  EXPECT_TRUE(now[14] == '+' || now[14] == '-') << now;
  EXPECT_FALSE(FStore->State()->ValueExists("SQLITEINDEX", "DELETE_CHECK_DATE"));
  index->SetOBRDeletedCheckDate("20240102030405+1000");
  EXPECT_EQ(index->GetOBRDeletedCheckDate(), "20240102030405+1000");
}

}  // namespace
}  // namespace halyard
