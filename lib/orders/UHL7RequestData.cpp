/*
 * Loads the request form's catalogues and serves them to readers while a load is going on. Load on
 * the caller's thread and DoThreadedLoad through the pool both end in Run, which holds FLoadLock
 * for the whole load. LoadLists then builds the laboratory, clinical, radiology and combined lists
 * in that order, swapping each in under FLock and announcing it before it starts the next. FLock
 * is held only for short reads and swaps, so getters don't wait for file reading. The process-wide
 * instance at the end has a lock of its own.
 */
#include "orders/UHL7RequestData.h"

#include "collections/ebPxaPool.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/OrderConfig.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "logging/ebStatusManager.h"
#include "orders/LOINCRequestLists.h"
#include "repository/ebAUSPathList.h"

namespace halyard {

namespace {

constexpr int kLoadFailedLogLevel = 1;
constexpr const char* kLoadFailed = "Request data load failed";

// A null thread means the load runs on its caller's own thread, and such a load is never stopped.
bool Stopped(TPxaThread* thread) {
  return thread && thread->Terminated();
}

// The rows of a freshly built, unfiltered list.
std::vector<std::string> RowsOf(const TAusPathList& list) {
  std::vector<std::string> rows;
  for (std::int32_t line = 2; line < list.LineCount(); ++line) rows.push_back(list.Line(line));
  return rows;
}

std::shared_ptr<TAusPathList> ListFromText(const std::string& text) {
  auto list = std::make_shared<TAusPathList>();
  list->LoadasString(text);
  return list;
}

}  // namespace

TRequestDataSettings ReadRequestDataSettings() {
  TRequestDataSettings settings;
  TRef<IOrderConfig> order = FrameworkConfig()->OrderConfig();
  settings.CompositeCodeCSVFilename = order->GetCompositeCodeCSVFilename();
  settings.NEHTAPathCodes = order->GetNEHTAPathCodes();
  return settings;
}

THL7RequestData::THL7RequestData(bool loadValues, TRef<IFileManager> files,
                                 TRequestDataSettingsReader settings)
    : FLaboratory(std::make_shared<TAusPathList>()),
      FClinical(std::make_shared<TAusPathList>()),
      FRadiology(std::make_shared<TAusPathList>()),
      FAll(std::make_shared<TAusPathList>()),
      FCompositeCodeList(MakeRef<TCompositeCodeList>()),
      FFiles(std::move(files)),
      FSettings(settings ? std::move(settings)
                         : TRequestDataSettingsReader(ReadRequestDataSettings)) {
  FMRUList = std::make_shared<TAusPathMRUList>(FLaboratory.get(), kMRUMaxEntries);
  if (HasMainThreadDispatcherFactory()) FDispatcher = CreateMainThreadDispatcher();
  if (loadValues) DoThreadedLoad();
}

// Defined here because the header only forward-declares IMainThreadDispatcher, and destroying the
// unique_ptr to it needs the full type.
THL7RequestData::~THL7RequestData() = default;

// The lock covers the copying of the pointer, not the list's contents. The caller's copy keeps its
// list alive after a load has swapped in another.
std::shared_ptr<TAusPathList> THL7RequestData::Clinical() {
  std::lock_guard<std::mutex> guard(FLock);
  return FClinical;
}

std::shared_ptr<TAusPathList> THL7RequestData::All() {
  std::lock_guard<std::mutex> guard(FLock);
  return FAll;
}

std::shared_ptr<TAusPathList> THL7RequestData::Laboratory() {
  std::lock_guard<std::mutex> guard(FLock);
  return FLaboratory;
}

std::shared_ptr<TAusPathMRUList> THL7RequestData::MRUList() {
  std::lock_guard<std::mutex> guard(FLock);
  return FMRUList;
}

std::shared_ptr<TAusPathList> THL7RequestData::Radiology() {
  std::lock_guard<std::mutex> guard(FLock);
  return FRadiology;
}

// Returns a copy so that Notify can call it with FLock free. The mutex is not recursive, so a
// callback that used a getter while the lock was held would deadlock.
TRequestDataChanged THL7RequestData::DataChangedCallback() {
  std::lock_guard<std::mutex> guard(FLock);
  return FDataChangedCallback;
}

void THL7RequestData::SetDataChangedCallback(TRequestDataChanged value) {
  std::lock_guard<std::mutex> guard(FLock);
  FDataChangedCallback = std::move(value);
}

TRef<ICompositeCodeList> THL7RequestData::CompositeCodeList() {
  std::lock_guard<std::mutex> guard(FLock);
  return FCompositeCodeList;
}

void THL7RequestData::DoThreadedLoad() {
  // Requests made before the first load completes each queue a load of their own; FLoadLock makes
  // them run one after another.
  if (FLoaded.load()) return;
  {
    // Made here, on the main thread, when the instance came before the user interface did.
    std::lock_guard<std::mutex> guard(FLock);
    if (!FDispatcher && HasMainThreadDispatcherFactory())
      FDispatcher = CreateMainThreadDispatcher();
  }
  // The reference handed over keeps this object alive while the pool holds it.
  DispatchToGlobalThreadPool(TRef<IPxaThreadHandler>(this));
}

void THL7RequestData::Load() {
  // FLoaded is not looked at here, so calling this after a completed load builds the lists afresh.
  // With no thread, the notices run directly on the caller's thread.
  Run(nullptr);
}

void THL7RequestData::ExecuteInThread(TPxaThread& thread) {
  // The top of a pooled load: the flag stays clear, so the next request tries again.
  RunHandingFailureOn(
      kLoadFailed, [&] { Run(&thread); },
      [](const Exception& error) {
        if (TRef<IebLog> log = FrameworkLog())
          log->SendString(kLoadFailedLogLevel, kLoadFailed, error.Message());
      });
}

void THL7RequestData::Run(TPxaThread* thread) {
  std::lock_guard<std::mutex> load(FLoadLock);
  // When the data repository has the order codes table, no files are read and the lists stay as
  // they are, yet the load counts as done.
  if (!DataRepositoryTableExists(kOrderCodesTable)) LoadLists(thread);
  FLoaded.store(true);
}

TRef<IFileManager> THL7RequestData::Files() {
  return FFiles ? FFiles : GetClientHL7Files();
}

// The swap leaves the old list in the parameter, which outlives the guard, so a last reference to
// it is released after FLock has been given up.
void THL7RequestData::Publish(std::shared_ptr<TAusPathList>& slot,
                              std::shared_ptr<TAusPathList> list) {
  std::lock_guard<std::mutex> guard(FLock);
  slot.swap(list);
}

void THL7RequestData::Notify(TPxaThread* thread) {
  // The notice may run long after the load has ended, so it holds its own reference to the object.
  TRef<THL7RequestData> self(this);
  auto notice = [self] {
    // The callback is fetched when the notice runs, not when it is posted; that is how clearing it
    // silences notices still in the queue.
    if (TRequestDataChanged callback = self->DataChangedCallback()) callback(*self);
  };
  if (!thread) {
    notice();
    return;
  }
  std::lock_guard<std::mutex> guard(FLock);
  // Without a dispatcher a pooled load gives no notice, since the callback must not run on a
  // worker thread.
  if (FDispatcher) FDispatcher->Post(std::move(notice));
}

void THL7RequestData::LoadLists(TPxaThread* thread) {
  // Read once per load, so a changed order set-up takes effect at the next load, and one load
  // works with the same settings throughout.
  const TRequestDataSettings settings = FSettings();
  TRef<IFileManager> files = Files();

  // Composite codes.
  TRef<ICompositeCodeList> composites;
  if (!settings.CompositeCodeCSVFilename.empty()) {
    composites = LoadCompositeCodeList(settings.CompositeCodeCSVFilename);
    // Taken only after the file has been read. With no file name set, `composites` stays null and
    // the earlier composite list is kept.
    std::lock_guard<std::mutex> guard(FLock);
    FCompositeCodeList = composites;
  }

  // Laboratory text and its coding scheme.
  std::string scheme = kAusPathCodingScheme;
  std::string text;
  if (settings.NEHTAPathCodes) text = files->LoadFileAsString(kNEHTAPathFile);
  // The analytes join the national list only when there is one: on their own their first two
  // lines would be taken for the list's headings.
  if (!text.empty()) {
    scheme = kNEHTAPathCodingScheme;
    // Without a closing line end the first analyte would be glued to the last row of the national
    // list.
    if (text.back() != '\n' && text.back() != '\r') text += "\r\n";
    if (composites)
      for (std::int32_t i = 0; i < composites->Count(); ++i)
        text += composites->GetItem(i)->Analytes()->AsCompositeString();
  } else {
    text = files->LoadFileAsString(kAusPathFile);
  }

  // When neither file gives any text, the laboratory list in force and its saved rows stay, and no
  // notice goes out for it.
  if (!text.empty()) {
    std::shared_ptr<TAusPathList> laboratory = ListFromText(text);
    laboratory->SetCodingScheme(scheme);
    laboratory->AddComposite(kBuiltInCompositeCode, kBuiltInCompositeDescription, "",
                             kBuiltInCompositeCodes);
    // The composites themselves are added under either coding scheme; only their analytes depend
    // on the national list.
    if (composites)
      for (std::int32_t i = 0; i < composites->Count(); ++i) {
        const TRef<ICompositeCode> composite = composites->GetItem(i);
        laboratory->AddComposite(composite->Code(), composite->Description(), "",
                                 composite->Analytes()->AsValueString());
      }
    // The rows must be copied before publishing: afterwards a reader may filter the list, and
    // `laboratory` has been moved from.
    FLaboratoryRows = RowsOf(*laboratory);
    Publish(FLaboratory, std::move(laboratory));
    // A list swapped in just before a stop stays in force but is not announced.
    if (Stopped(thread)) return;
    Notify(thread);
  }

  if (Stopped(thread)) return;
  std::shared_ptr<TAusPathList> clinical = LoadSideList(*files, kClinicalFile, true);
  FClinicalRows = RowsOf(*clinical);
  Publish(FClinical, std::move(clinical));
  if (Stopped(thread)) return;
  Notify(thread);

  std::shared_ptr<TAusPathList> radiology = LoadSideList(*files, kRadiologyFile, false);
  FRadiologyRows = RowsOf(*radiology);
  Publish(FRadiology, std::move(radiology));
  if (Stopped(thread)) return;
  Notify(thread);

  // The combined list has its own headings: without them its first two rows would be read as
  // headings and drop out of it.
  auto all = std::make_shared<TAusPathList>();
  all->AddHeaders();
  for (const std::vector<std::string>* rows : {&FLaboratoryRows, &FClinicalRows, &FRadiologyRows})
    for (const std::string& row : *rows) all->AddItem(row);
  Publish(FAll, std::move(all));
  if (Stopped(thread)) return;
  Notify(thread);
}

std::shared_ptr<TAusPathList> THL7RequestData::LoadSideList(IFileManager& files,
                                                            const char* virtualFile,
                                                            bool clinical) {
  const std::string text = files.LoadFileAsString(virtualFile);
  if (!text.empty()) return ListFromText(text);
  std::string fileName;
  std::string hash;
  TRef<ILOINCRequestLists> loinc = LOINCRequestLists();
  // Besides returning the text, the builder fills in `fileName` and `hash`, which the registration
  // below needs.
  const std::string built = clinical ? loinc->BuildLOINCClinicalList(fileName, hash)
                                     : loinc->BuildLOINCRadiologyList(fileName, hash);
  // A name registered before whose disk file has gone reads as empty; registering it again
  // would be refused as a duplicate and end the load.
  if (!built.empty() && files.Indexof(virtualFile) < 0)
    files.AddVirtualFile(virtualFile, fileName, hash);
  // Empty text still gives a list object, never null, and LoadLists relies on that when it
  // dereferences the result.
  return ListFromText(built);
}

// ---- The process's instance

namespace {

// A function-local static is made on first use, and the language makes that thread-safe.
std::mutex& RequestDataLock() {
  static std::mutex lock;
  return lock;
}

TRef<IHL7RequestData>& RequestDataInstance() {
  static TRef<IHL7RequestData> instance;
  return instance;
}

}  // namespace

TRef<IHL7RequestData> GetHL7RequestData() {
  std::lock_guard<std::mutex> guard(RequestDataLock());
  // Passing false starts no load: whoever needs the lists has to call DoThreadedLoad or Load.
  if (!RequestDataInstance()) RequestDataInstance() = MakeRef<THL7RequestData>(false);
  return RequestDataInstance();
}

void ReleaseHL7RequestData() {
  TRef<IHL7RequestData> released;
  {
    std::lock_guard<std::mutex> guard(RequestDataLock());
    // Swapped out so that the lock is free when the callback is cleared and the reference dropped.
    released.swap(RequestDataInstance());
  }
  // A pooled load may still hold its own reference and outlive this call; with the callback
  // emptied, its later notices do nothing.
  if (released) released->SetDataChangedCallback({});
}

}  // namespace halyard
