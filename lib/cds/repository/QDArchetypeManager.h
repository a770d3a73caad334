// The archetype manager: the process-wide access point to archetypes kept in the local archetype
// store (lib/archetype's GetArchetypeStore) and in the messaging server's decision-support
// repository, where they are content of the type "TEMPLATE". It lists what the server offers,
// fetches archetypes by identifier, uploads archetype documents as MFN^M06 notifications with a
// ZDS segment, removes them, reports summaries and refreshes stored archetypes the server holds
// in a later version.
#pragma once

#include <cstdint>
#include <string>

#include "core/StringList.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IArchetypeCollection;
class IQDADLManager;
class IQDArchetypeItem;
class IQDArchetypeList;
class IQDIndexList;
class IReportArchetypes;

class IQDArchetypeManager : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{ED971DEE-84E8-48E9-A379-044A358E5E89}";

  // From the store when it holds the archetype and the remote repository is off, else
  // LoadFromRepository. False (and `collection` null) when it is found nowhere.
  virtual bool ArchetypeByID(const std::string& archetypeID,
                             TRef<IArchetypeCollection>& collection) = 0;
  // Straight from the server (the available archetypes are neither consulted nor changed),
  // then cached in the store. False, with an empty document, when the server has no content.
  virtual bool ArchetypeByIDFromServer(const std::string& archetypeID,
                                       TRef<IArchetypeCollection>& collection) = 0;
  // LoadArchetypes, then appends every available identifier in list order (the list is not
  // emptied first).
  virtual void ArchetypeList(TStringList& list, bool forceRemote) = 0;
  // The repository's key of the content as decimal text.
  virtual std::string ArchetypePrimaryKey(const std::string& archetypeInstanceID) = 0;
  // Empties the available archetypes; with `forceRemote` or the remote repository on, reads the
  // server's "TEMPLATE" index into them, otherwise has the store reload its cache.
  virtual void LoadArchetypes(bool forceRemote) = 0;
  virtual TRef<IQDArchetypeList> GetAvailableArchetypes() = 0;
  virtual TRef<IQDADLManager> GetStoredArchetypes() = 0;
  // Replaces stored archetypes the server holds in a later version and drops those it no longer
  // offers; a version or revision that is no integer raises the conversion error.
  virtual void RefreshArchetypes() = 0;
  // Adds the document to the store (cached) and has the store reload its cache.
  virtual void InstallArchetype(const TRef<IArchetypeCollection>& collection) = 0;
  // Reads the document, adds it to the available archetypes and uploads it.
  virtual void LoadFromFile(const std::string& fileName, bool saveToRepository) = 0;
  // From the store when it holds the archetype, else the available item's content fetched from
  // the server and cached. False, with an empty document, when neither has it.
  virtual bool LoadFromRepository(const std::string& archetypeID,
                                  TRef<IArchetypeCollection>& collection) = 0;
  // The searchable index: the server's with the remote repository on, else the store's.
  virtual TRef<IQDIndexList> LoadQDIndex() = 0;
  // Removes the available item and deletes the archetype on the server; nothing when the
  // available archetypes do not hold it.
  virtual void RemoveArchetype(const std::string& archetypeID) = 0;
  // With the remote repository off the store's report (the filter is not applied there either);
  // on, one summary per available archetype that can be found.
  virtual TRef<IReportArchetypes> ReportArchetypes(const std::string& filter) = 0;
  // Uploads the available item of that identifier (an identifier the list does not hold raises
  // the list's index error); the key of the last MFI of the reply, -1 without one.
  virtual std::int32_t SaveArchetype(const std::string& archetypeID) = 0;
  // Uploads the document's first archetype and adds the document to the available archetypes.
  virtual std::int32_t SaveArchetype(const TRef<IArchetypeCollection>& collection) = 0;
};

class TQDArchetypeManager : public TebInterfacedObject, public virtual IQDArchetypeManager {
 public:
  // Over `store` (the process-wide store when null), which reloads its cache now.
  explicit TQDArchetypeManager(TRef<IQDADLManager> store = nullptr);
  ~TQDArchetypeManager() override;

  bool ArchetypeByID(const std::string& archetypeID,
                     TRef<IArchetypeCollection>& collection) override;
  bool ArchetypeByIDFromServer(const std::string& archetypeID,
                               TRef<IArchetypeCollection>& collection) override;
  void ArchetypeList(TStringList& list, bool forceRemote) override;
  std::string ArchetypePrimaryKey(const std::string& archetypeInstanceID) override;
  void LoadArchetypes(bool forceRemote) override;
  TRef<IQDArchetypeList> GetAvailableArchetypes() override;
  TRef<IQDADLManager> GetStoredArchetypes() override;
  void RefreshArchetypes() override;
  void InstallArchetype(const TRef<IArchetypeCollection>& collection) override;
  void LoadFromFile(const std::string& fileName, bool saveToRepository) override;
  bool LoadFromRepository(const std::string& archetypeID,
                          TRef<IArchetypeCollection>& collection) override;
  TRef<IQDIndexList> LoadQDIndex() override;
  void RemoveArchetype(const std::string& archetypeID) override;
  TRef<IReportArchetypes> ReportArchetypes(const std::string& filter) override;
  std::int32_t SaveArchetype(const std::string& archetypeID) override;
  std::int32_t SaveArchetype(const TRef<IArchetypeCollection>& collection) override;

 private:
  // The available item's content from the server, kept in the item; false when the list does
  // not hold the identifier or the server has no content.
  bool FetchContent(const std::string& archetypeID);
  // Sends the item's values as an MFN^M06 on "DEFAULT"; the key of the reply's last MFI.
  std::int32_t Upload(IQDArchetypeItem& item);

  TRef<IQDArchetypeList> FAvailableArchetypes;
  TRef<IQDADLManager> FStoredArchetypes;
};

// The process-wide manager, made (and its available archetypes loaded) on first call.
TRef<IQDArchetypeManager> ArchetypeManager();
// Drops the process-wide manager; the next ArchetypeManager makes a new one. For tests and the
// library's shutdown.
void ReleaseArchetypeManager();
// Lets the archetype model's use-archetype elements find archetypes through the manager.
void InstallArchetypeManagerLookup();

}  // namespace halyard
