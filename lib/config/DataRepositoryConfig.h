// The program's local data: the data repository of server tables, the cache of virtual medical
// records, the SQLite index of results and referrals, and recently received orders. The values
// the program records about its own runs live in the state store.
#pragma once

#include <string>

#include "config/DataRepositoryConfigGen.h"
#include "config/IndexConfigGen.h"
#include "config/RecentInboundOrderConfigGen.h"
#include "config/VMRCacheConfigGen.h"

namespace halyard {

class TStringList;

inline constexpr int kDefaultUpdateIntervalMinutes = 30;

class IDataRepositoryConfig : public virtual IDataRepositoryConfigGen {
 public:
  // Appends the subscribed tables (comma text) to `tables` without clearing it.
  virtual void LoadSubscribedTables(TStringList& tables) = 0;
  virtual void SaveSubscribedTables(const TStringList& tables) = 0;
  // Sets the update interval to 30 minutes.
  virtual void ResetUpdateIntervalMinutes() = 0;
};

class TDataRepositoryConfig : public TDataRepositoryConfigGen,
                              public virtual IDataRepositoryConfig {
 public:
  using TDataRepositoryConfigGen::TDataRepositoryConfigGen;

  // Below 1 reads as 1 and is written as 1.
  int GetUpdateIntervalMinutes() override;
  void SetUpdateIntervalMinutes(int value) override;
  void LoadSubscribedTables(TStringList& tables) override;
  void SaveSubscribedTables(const TStringList& tables) override;
  void ResetUpdateIntervalMinutes() override;
};

// The stored names of the persistence strategies ("NONE", "SQLITE", "COUCHDB", "BJSON") and of
// the record encodings ("Default", "GelloLiteral", ...).
const char* VMRPersistenceStrategyName(TVMRCachePersistenceStrategy value);
const char* VMREncodingName(TVMRCacheVMREncoding value);

// MaxMemCacheLength is the class's alone; callers of the interface go without it.
class IVMRCacheConfig : public virtual IVMRCacheConfigGen {
 public:
  virtual void GetCouchDBServerClusterBaseURLs(TStringList& values) = 0;
  virtual void SetCouchDBServerClusterBaseURLs(const TStringList& values) = 0;
};

class TVMRCacheConfig : public TVMRCacheConfigGen, public virtual IVMRCacheConfig {
 public:
  using TVMRCacheConfigGen::TVMRCacheConfigGen;

  // The stored name compared with the names in order, letter case counting; one that matches
  // none reads as the first member.
  TVMRCachePersistenceStrategy GetPersistenceStrategy() override;
  void SetPersistenceStrategy(TVMRCachePersistenceStrategy value) override;
  TVMRCacheVMREncoding GetVMREncoding() override;
  void SetVMREncoding(TVMRCacheVMREncoding value) override;
  void GetCouchDBServerClusterBaseURLs(TStringList& values) override;
  void SetCouchDBServerClusterBaseURLs(const TStringList& values) override;
  // "MaxMemCacheLength", default 100.
  int GetMaxMemCacheLength();
  void SetMaxMemCacheLength(int value);
};

// OBRDeletedCheckDate reads the current time as HL7 TS to the second with the zone offset while
// nothing is stored; reading writes nothing.
class IIndexConfig : public virtual IIndexConfigGen {};

class TIndexConfig : public TIndexConfigGen, public virtual IIndexConfig {
 public:
  using TIndexConfigGen::TIndexConfigGen;

 protected:
  std::string NowAsTS() override;
};

class IRecentInboundOrderConfig : public virtual IRecentInboundOrderConfigGen {};

class TRecentInboundOrderConfig : public TRecentInboundOrderConfigGen,
                                  public virtual IRecentInboundOrderConfig {
 public:
  using TRecentInboundOrderConfigGen::TRecentInboundOrderConfigGen;
};

}  // namespace halyard
