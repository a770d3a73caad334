// The SNOMED Lite database: a local SQLite copy of the SNOMED CT concepts the server's
// "SNOMED_LITE" query offers ("QDSNOMED.db3" in the "SNOMED"/"TablePath" folder), built from
// ".rdt" distribution files, searched by text and by parent through pooled connections, and used
// as a staging area that turns RF2 release files into RF1 files.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "collections/ebPoolMan.h"
#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "store/SQLiteDB.h"

namespace halyard {

class THL7ComboBase;
class THL7Translator;

inline constexpr const char* kSnomedLiteFile = "QDSNOMED.db3";
inline constexpr const char* kSnomedLiteFallbackFolder = "SMLOCAL/";
inline constexpr const char* kDatabaseBeingBuilt = "Database already being built";
inline constexpr const char* kDatabaseBeingBuiltOrExported =
    "Database already being built or exported";
inline constexpr const char* kSnomedFileStatus = "Snomed File %s - %d of %d";
inline constexpr const char* kSnomedBuildFinished = "Finished building Snomed database";
inline constexpr const char* kErrorOpeningSnomedDatabase = "Error opening Snomed Database";
inline constexpr const char* kFTS3Unavailable = "no such module: FTS3";
inline constexpr std::int32_t kSnomedLitePoolSize = 10;
inline constexpr std::int32_t kSnomedLitePoolTimeoutMs = 3000;
inline constexpr std::int32_t kSnomedLiteSearchLimit = 100;
// HaveData answers from its last test for this many minutes.
inline constexpr std::int32_t kHaveDataMinutes = 100;
inline constexpr const char* kRF1ConceptsFile = "RF1Concepts.txt";
inline constexpr const char* kRF1DescriptionsFile = "RF1Descriptions.txt";
inline constexpr const char* kRF1RelationshipsFile = "RF1Relationships.txt";

enum class TSnomedDBType : std::int32_t { sdbMain, sdbAMT };

class ISnomedLiteProcessor;

class ISnomedLiteManager : public virtual IInterface {
 public:
  // Opens the manager's own connection unless it is open.
  virtual void Checkdatabase() = 0;
  // Adds the concepts of every "*.rdt" file of the folder (name order), one transaction a file.
  virtual void BuildDatabase(const std::string& inputFolder) = 0;
  // Writes "RF1Concepts.txt", "RF1Descriptions.txt" and "RF1Relationships.txt".
  virtual void ExportRF1(const std::string& outputFolder) = 0;
  // Whether a test search finds the content; never raises.
  virtual bool HaveData(TSnomedDBType dataType) = 0;
  // The rows stored from the four files (the language file may be "" or missing).
  virtual std::int32_t ImportRF2(const std::string& conceptsFilename,
                                 const std::string& descriptionsFilename,
                                 const std::string& relationshipFilename,
                                 const std::string& languageFile) = 0;
  // Borrows a pooled connection; `token` gives it back.
  virtual TSQLiteDatabase* LockDB(TPooledItem*& token) = 0;
  virtual TRef<ISnomedLiteProcessor> Processor() = 0;
  // Stores every ZSN segment of the message as a concept (one transaction).
  virtual void ProcessZSNSegments(THL7Translator& translator) = 0;
  virtual void Shutdown() = 0;
  virtual void UnLockDB(TPooledItem* token) = 0;
};

class ISnomedLiteProcessor : public virtual IInterface {
 public:
  // A full-text search (SQLite FTS3 syntax) of at most 100 concepts, in `outputFormat`: "" or
  // "hl7", "json", "html", anything else XML (case ignored). Top level 0 searches everything.
  virtual std::string SimpleSearch(const std::string& searchString,
                                   std::int64_t topLevelConceptID,
                                   const std::string& outputFormat) = 0;
  // Every concept below one of the comma-separated parents (matching the text when one is given).
  virtual std::string ChildofSearch(const std::string& searchString,
                                    const std::string& parentKeys,
                                    const std::string& outputFormat) = 0;
  virtual std::int32_t GetCount() = 0;
  // Adds an MSH ("SNO") and one ZSN per concept found to the container; the count.
  virtual std::int32_t PerformDatabaseSearch(THL7ComboBase& combo,
                                             const std::string& searchString,
                                             std::int32_t topLevelConceptID) = 0;
  virtual std::int32_t PerformDatabaseSearchByID(THL7ComboBase& combo,
                                                 const std::string& contentID,
                                                 std::int32_t topLevelConceptID) = 0;
};

// One pooled connection, opened on the first read of DB.
class TSQLiteDBConnection : public TPooledItem {
 public:
  explicit TSQLiteDBConnection(std::int32_t position) : TPooledItem(position, 0) {}
  TSQLiteDatabase& DB();

 private:
  std::unique_ptr<TSQLiteDatabase> FDB;
};

class TSnomedLiteManager : public TebInterfacedObject, public virtual ISnomedLiteManager {
 public:
  TSnomedLiteManager();
  ~TSnomedLiteManager() override;

  // A missing file is made with its schema; a file that cannot be opened (locked, damaged, no
  // database) raises and is left as it is.
  void Checkdatabase() override;
  void BuildDatabase(const std::string& inputFolder) override;
  void ExportRF1(const std::string& outputFolder) override;
  bool HaveData(TSnomedDBType dataType) override;
  std::int32_t ImportRF2(const std::string& conceptsFilename,
                         const std::string& descriptionsFilename,
                         const std::string& relationshipFilename,
                         const std::string& languageFile) override;
  TSQLiteDatabase* LockDB(TPooledItem*& token) override;
  TRef<ISnomedLiteProcessor> Processor() override;
  // A concept already stored (same ZSN-1) has its rows replaced.
  void ProcessZSNSegments(THL7Translator& translator) override;
  void Shutdown() override;
  void UnLockDB(TPooledItem* token) override;

  // The database file the manager's own connection opens.
  std::string DatabaseFileName();

 private:
  // Sets the building flag or raises `busyMessage`; the guard clears it.
  class TBuildingGuard;
  std::int32_t ImportFile(const std::string& fileName, const std::string& table);

  std::recursive_mutex FDBLock;  // guards DB and FDBOpen
  TSQLiteDatabase DB;
  std::unique_ptr<TSemaphoreQueue> FPool;
  bool FDBOpen = false;
  std::atomic<bool> FBuilding{false};
  std::mutex FHaveDataLock;  // guards the two fields below
  TDateTime FHaveDataCheck = 0;
  bool FHaveData = false;
};

class TSnomedLiteProcessor : public TebInterfacedObject, public virtual ISnomedLiteProcessor {
 public:
  explicit TSnomedLiteProcessor(TRef<ISnomedLiteManager> manager)
      : FManager(std::move(manager)) {}

  std::string SimpleSearch(const std::string& searchString, std::int64_t topLevelConceptID,
                           const std::string& outputFormat) override;
  std::string ChildofSearch(const std::string& searchString, const std::string& parentKeys,
                            const std::string& outputFormat) override;
  std::int32_t GetCount() override { return FCount; }
  std::int32_t Count() const { return FCount; }
  std::int32_t PerformDatabaseSearch(THL7ComboBase& combo, const std::string& searchString,
                                     std::int32_t topLevelConceptID) override;
  std::int32_t PerformDatabaseSearchByID(THL7ComboBase& combo, const std::string& contentID,
                                         std::int32_t topLevelConceptID) override;

 private:
  std::int32_t FCount = 0;
  TRef<ISnomedLiteManager> FManager;
};

// "QDSNOMED.db3" in the "SNOMED"/"TablePath" folder, or in "<base folder>/SMLOCAL/" when that
// folder does not exist; the manager and its pooled connections open the same file.
std::string SnomedLiteFileName();

// The reply message of a search rendered as the output form asks.
std::string SnomedLiteOutput(THL7ComboBase& combo, const std::string& outputFormat);
// Moves exact and prefix matches of the search text to the top of the reply.
void SnomedLiteRelevanceOrder(THL7ComboBase& combo, const std::string& searchText);

// The process's manager, made on first use; released by ReleaseSnomedLiteManager.
TRef<ISnomedLiteManager> SnomedLiteManager();
void ReleaseSnomedLiteManager();

}  // namespace halyard
