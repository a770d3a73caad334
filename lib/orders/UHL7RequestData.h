// The request catalogues of the pathology request form: the laboratory, clinical, radiology and
// combined lists and the user's often-ordered tests, loaded in the background from the virtual
// files, the LOINC catalogue and the order set-up's composite test file. One instance serves the
// process; the request selector reads it and is told when a list has changed.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/ebPxaThread.h"
#include "orders/UCSVCompositeCodes.h"

namespace halyard {

class IFileManager;
class IMainThreadDispatcher;
class TAusPathList;
class TAusPathMRUList;

inline constexpr const char* kOrderCodesTable = "Order Codes";
inline constexpr const char* kAusPathFile = "AUSPATH";
inline constexpr const char* kNEHTAPathFile = "NEHTAPATH";
inline constexpr const char* kClinicalFile = "CLINICAL";
inline constexpr const char* kRadiologyFile = "RADIOLOGY";
inline constexpr const char* kNEHTAPathCodingScheme = "SCT";
inline constexpr const char* kBuiltInCompositeCode = "ELFTS";
inline constexpr const char* kBuiltInCompositeDescription = "Electrolytes and LFT";
inline constexpr const char* kBuiltInCompositeCodes = "UEC;LFT;CAPHOS;URAT";
inline constexpr const char* kHL7RequestDataUnit = "HL7RequestData";
inline constexpr int kHL7RequestDataShutdownPriority = 100;
inline constexpr int kMRUMaxEntries = 20;

class IHL7RequestData;
using TRequestDataChanged = std::function<void(IHL7RequestData& sender)>;

// The lists are published whole: a getter hands out the list in force, and a load builds each
// list aside and swaps it in, so a reader keeps working on the snapshot it took. The lists are
// for the main thread.
class IHL7RequestData : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{0C862BA5-1DFA-4D6E-9609-F0BA43A37117}";
  virtual std::shared_ptr<TAusPathList> Clinical() = 0;
  // Hands a load to the global thread pool unless one has completed; returns at once.
  virtual void DoThreadedLoad() = 0;
  virtual std::shared_ptr<TAusPathList> All() = 0;
  virtual std::shared_ptr<TAusPathList> Laboratory() = 0;
  virtual std::shared_ptr<TAusPathMRUList> MRUList() = 0;
  virtual std::shared_ptr<TAusPathList> Radiology() = 0;
  virtual TRequestDataChanged DataChangedCallback() = 0;
  // Empty stops the notices, also those already on their way.
  virtual void SetDataChangedCallback(TRequestDataChanged value) = 0;
  virtual bool DataRepositorySource() = 0;
  virtual void SetDataRepositorySource(bool value) = 0;
  // Loads on the calling thread; failures reach the caller.
  virtual void Load() = 0;
  virtual bool Loaded() = 0;
};

// What the load reads of the order set-up.
struct TRequestDataSettings {
  std::string CompositeCodeCSVFilename;
  bool NEHTAPathCodes = false;
};
using TRequestDataSettingsReader = std::function<TRequestDataSettings()>;
// "ORDER_SETUP" "ORDER_COMPOSITE" and "USENEHTAPATHREQUEST" of the framework's configuration.
TRequestDataSettings ReadRequestDataSettings();

class THL7RequestData : public TPxaThreadHandler, public virtual IHL7RequestData {
 public:
  // Null `files` reads the client's virtual files, an empty reader the framework's order
  // set-up. The often-ordered list is read from the settings store here.
  explicit THL7RequestData(bool loadValues, TRef<IFileManager> files = nullptr,
                           TRequestDataSettingsReader settings = {});
  ~THL7RequestData() override;

  std::shared_ptr<TAusPathList> Clinical() override;
  void DoThreadedLoad() override;
  std::shared_ptr<TAusPathList> All() override;
  std::shared_ptr<TAusPathList> Laboratory() override;
  std::shared_ptr<TAusPathMRUList> MRUList() override;
  std::shared_ptr<TAusPathList> Radiology() override;
  TRequestDataChanged DataChangedCallback() override;
  void SetDataChangedCallback(TRequestDataChanged value) override;
  bool DataRepositorySource() override { return FDataRepositorySource.load(); }
  void SetDataRepositorySource(bool value) override { FDataRepositorySource.store(value); }
  void Load() override;
  bool Loaded() override { return FLoaded.load(); }

  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return "THL7RequestData"; }

  TRef<ICompositeCodeList> CompositeCodeList();

 private:
  void Run(TPxaThread* thread);
  void LoadLists(TPxaThread* thread);
  // Builds a list from a virtual file, else from the LOINC catalogue (registering the built file).
  std::shared_ptr<TAusPathList> LoadSideList(IFileManager& files, const char* virtualFile,
                                             bool clinical);
  void Publish(std::shared_ptr<TAusPathList>& slot, std::shared_ptr<TAusPathList> list);
  void Notify(TPxaThread* thread);
  TRef<IFileManager> Files();

  std::mutex FLock;  // guards the published lists, the composites, the callback, the dispatcher
  std::mutex FLoadLock;  // one load at a time; guards the lines below
  std::shared_ptr<TAusPathList> FLaboratory;
  std::shared_ptr<TAusPathList> FClinical;
  std::shared_ptr<TAusPathList> FRadiology;
  std::shared_ptr<TAusPathList> FAll;
  std::shared_ptr<TAusPathMRUList> FMRUList;
  // The rows of each list as last built, for the combined list (the published ones may be
  // filtered by their readers meanwhile).
  std::vector<std::string> FLaboratoryRows;
  std::vector<std::string> FClinicalRows;
  std::vector<std::string> FRadiologyRows;
  TRef<ICompositeCodeList> FCompositeCodeList;
  TRequestDataChanged FDataChangedCallback;
  std::atomic<bool> FLoaded{false};
  std::atomic<bool> FDataRepositorySource{false};
  TRef<IFileManager> FFiles;
  TRequestDataSettingsReader FSettings;
  std::unique_ptr<IMainThreadDispatcher> FDispatcher;
};

// The process's instance, made empty on first use (call on the main thread).
TRef<IHL7RequestData> GetHL7RequestData();
// Drops the instance (the shut-down procedure "HL7RequestData"); the next call makes a new one.
void ReleaseHL7RequestData();

}  // namespace halyard
