/*
 * Runs the configuration editor windows over a list of pages and saves each opened page as a unit.
 * An item builds its page's widget on first use, inside the parent given to Setup, and hands it
 * the framework, the controller and the model. A save runs inside the framework's write bracket,
 * and a failure is rolled back before the error goes on to the caller. The list owns the items,
 * opens the windows modally and builds the search index. The opener for help addresses is shared
 * state behind a lock.
 */
#include "config_ui/ebconf.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLayout>
#include <QPushButton>
#include <algorithm>
#include <exception>
#include <map>
#include <mutex>
#include <utility>

#include "config_ui/ConfigPageDescription.h"
#include "config_ui/frmConfigEdit.h"
#include "config_ui/frmOskelConfigEdit.h"
#include "config_ui/frmSingleConfigEdit.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"
#include "core/ebInterface.h"
#include "core/ebRegistrar.h"
#include "core/ebSecurityIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/metadata/ProductIdentity.h"
#include "platform/ebWinExec.h"
#include "ui/placement/ScreenRule.h"
#include "ui/placement/WindowOwner.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The stored values of one settings store, section by section, to put back after a page's save
// failed half-way.
class TConfigStoreSnapshot {
 public:
  // FTaken stays false after a failed read, so Restore leaves the store alone instead of taking
  // unread sections for added ones and erasing them.
  explicit TConfigStoreSnapshot(TRef<IebStorage> storage) : FStorage(std::move(storage)) {
    if (!FStorage) return;
    try {
      TStringList sections;
      FStorage->ReadSections(sections);
      for (int index = 0; index < sections.Count(); ++index) {
        TStringList lines;
        FStorage->ReadSectionValues(sections[index], lines);
        FSections[sections[index]] = Values(lines);
      }
      FTaken = true;
    } catch (const std::exception&) {
      PassOnOutOfMemory();
      // A store that cannot be read whole is left as it is.
    }
  }

  // Writes back what differs and removes what the save added.
  void Restore() {
    if (!FTaken) return;
    TStringList sections;
    FStorage->ReadSections(sections);
    for (int index = 0; index < sections.Count(); ++index) {
      const std::string& section = sections[index];
      auto before = FSections.find(section);
      if (before == FSections.end()) {
        FStorage->EraseSection(section);
        continue;
      }
      TStringList lines;
      FStorage->ReadSectionValues(section, lines);
      for (const auto& [key, value] : Values(lines))
        if (!before->second.count(key)) FStorage->DeleteKey(section, key);
    }
    for (const auto& [section, values] : FSections) {
      // The default given to ReadString differs from the saved value, so a deleted key is noticed:
      // with 5 saved and the key gone the read gives 5#, and 5 is written again. Unchanged values
      // are not written.
      for (const auto& [key, value] : values)
        if (FStorage->ReadString(section, key, value + "#") != value)
          FStorage->WriteString(section, key, value);
    }
  }

 private:
  using TValues = std::map<std::string, std::string>;
  // Splits at the first equals sign, so Path=a=b gives the key Path and the value a=b; lines
  // without one are skipped.
  static TValues Values(const TStringList& lines) {
    TValues values;
    for (int index = 0; index < lines.Count(); ++index) {
      const std::string& line = lines[index];
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      values[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
  }

  TRef<IebStorage> FStorage;
  std::map<std::string, TValues> FSections;
  bool FTaken = false;
};

// One storage write bracket around a page's save. A store that keeps transactions takes the
// page's changes in one, committed only when the whole page is saved; of any other store the
// values are taken first, to be written back when the save fails. Both happen inside the bracket,
// so that what is rolled back to is no other writer's.
class TConfigSaveBracket {
 public:
  explicit TConfigSaveBracket(const TRef<IFramework>& framework)
      : FSync(framework ? framework->StorageSync() : nullptr) {
    if (FSync) FSync->BeginWrite();
    if (!framework) return;
    try {
      Take(framework->GlobalStorage());
      Take(framework->UserStorage());
      Take(TRef<IebStorage>(framework->SharedStorage()));
    } catch (...) {
      // No destructor runs for an object whose constructor raises, so the transactions already
      // begun and the write bracket have to be ended here.
      End(false);
      if (FSync) FSync->EndWrite();
      throw;
    }
  }
  // After Commit or RollBack no transaction is left and End does nothing here. The write bracket
  // is released last, so a rollback still happens inside it.
  ~TConfigSaveBracket() {
    End(false);
    if (FSync) FSync->EndWrite();
  }
  TConfigSaveBracket(const TConfigSaveBracket&) = delete;
  TConfigSaveBracket& operator=(const TConfigSaveBracket&) = delete;

  // The page is saved: its changes take effect together.
  void Commit() { End(true); }

  void RollBack() {
    End(false);
    for (TConfigStoreSnapshot& snapshot : FSnapshots) {
      try {
        snapshot.Restore();
      } catch (const std::exception&) {
        // The page's own error is the one the user sees.
      }
    }
  }

 private:
  // Each store goes into one of the two lists; one that offers transactions but cannot begin one
  // now gets a snapshot instead.
  void Take(const TRef<IebStorage>& storage) {
    if (!storage) return;
    const TRef<IebStorageTransaction> transaction = Supports<IebStorageTransaction>(storage);
    if (transaction && transaction->BeginTransaction())
      FTransactions.push_back(transaction);
    else
      FSnapshots.emplace_back(storage);
  }
  // Ends the open transactions, the last first; a failed commit rolls back the ones after it and
  // raises.
  void End(bool commit) {
    std::exception_ptr failure;
    while (!FTransactions.empty()) {
      const TRef<IebStorageTransaction> transaction = FTransactions.back();
      // Taken off the list before it is ended, so a transaction that raises is not ended a second
      // time by the destructor.
      FTransactions.pop_back();
      try {
        // With A, B and C begun in that order, C is committed first; if B then raises, A is ended
        // with false and B's error is raised after the loop.
        transaction->EndTransaction(commit && !failure);
      } catch (...) {
        std::exception_ptr current = std::current_exception();
        if (!failure) failure = std::move(current);
      }
    }
    // Without commit a failure is dropped, because End(false) also runs in the destructor and
    // while the page's own error is being handled.
    if (failure && commit) std::rethrow_exception(failure);
  }

  TRef<ISync> FSync;
  std::vector<TRef<IebStorageTransaction>> FTransactions;
  std::vector<TConfigStoreSnapshot> FSnapshots;
};

std::mutex& ConfigWikiOpenerLock() {
  static std::mutex lock;
  return lock;
}
// Made on first use, so it exists however early an opener is set. Callers hold
// ConfigWikiOpenerLock while they touch it.
TConfigWiki::TOpener& ConfigWikiOpener() {
  static TConfigWiki::TOpener opener;
  return opener;
}

// The modal result of an editor window as the opening call answers it.
bool ConfigEditorAnswer(int modalResult) {
  if (modalResult == QDialog::Accepted) return true;
  if (modalResult == QDialog::Rejected) return false;
  throw Exception(kUnhandledExitStrategy);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

TConfigItem::TConfigItem(std::string frameClassName, std::string tabName, TRef<IInterface> model,
                         TRef<IFramework> framework)
    : FFrameClassName(std::move(frameClassName)),
      FTabName(std::move(tabName)),
      FModel(std::move(model)),
      FFramework(std::move(framework)),
      FMinSecurityLevelMask(EmptyUserLevel()) {}

TConfigItem::~TConfigItem() {
  ReleaseFrame();
}

// Has to run before the page is first created; CreateFrame raises without a parent and a
// controller.
void TConfigItem::Setup(QWidget* parent, TConfigController* controller) {
  FParent = parent;
  FController = controller;
}

void TConfigItem::CreateFrame() {
  if (FFrame) return;
  if (!FParent || !FController) throw EAssertionFailed("TConfigItem.Setup was not called");
  QWidget* frame = CreateConfigurationWidget(FFrameClassName, FParent);
  if (!frame) throw EQDException(Format(kConfigClassNotFound, {FFrameClassName}));
  frame->setParent(FParent);
  if (FParent->layout()) FParent->layout()->addWidget(frame);
  // Centred across the parent: a frame 600 wide in a parent 800 wide goes to x = 100, and one
  // wider than its parent starts at 0.
  frame->move(std::max(0, (FParent->width() - frame->width()) / 2), frame->y());
  frame->setVisible(false);
  FFrame = frame;
  auto* editor = dynamic_cast<IConfigEditor*>(frame);
  if (!editor) throw EQDException(Format(kConfigEditorNotSupported, {FFrameClassName}));
  FConfigIntf = editor;
  editor->AssignFramework(FFramework);
  editor->AssignController(FController);
  editor->SetModel(FModel);
  // Set last, so SaveIfNeeded and AfterApply pass over a page whose set-up raised.
  FFrameCreated = true;
}

void TConfigItem::Show() {
  CreateFrame();
  FConfigIntf->BeforeSetFocus();
  FFrame->setVisible(true);
}

void TConfigItem::Hide() {
  if (!FFrame) return;
  // When this raises, the page stays visible and the caller gets the error.
  if (FConfigIntf) FConfigIntf->BeforeLoseFocus();
  FFrame->setVisible(false);
}

// Asking for the interface builds the page when there is none yet, so this is no test for whether
// a page has been opened.
IConfigEditor* TConfigItem::ConfigIntf() {
  CreateFrame();
  return FConfigIntf;
}

void TConfigItem::SetFrameCreated(bool value) {
  if (value) {
    CreateFrame();
  } else {
    ReleaseFrame();
  }
}

// Edits not yet saved are lost with the frame. FConfigIntf points into the frame, so it is cleared
// along with it; deleting a null frame does nothing, so the call may be repeated.
void TConfigItem::ReleaseFrame() {
  FConfigIntf = nullptr;
  delete FFrame.data();
  FFrame = nullptr;
  FFrameCreated = false;
}

// A page that was never opened has nothing to save and is skipped. The bracket stands outside the
// try so that the write bracket is still held while RollBack runs. An error from Commit takes the
// same path as one from Save: the snapshots are written back and the error is passed on.
void TConfigItem::SaveIfNeeded() {
  if (!FFrameCreated || !FConfigIntf) return;
  TConfigSaveBracket bracket(FFramework ? FFramework : halyard::Framework());
  try {
    FConfigIntf->Save();
    bracket.Commit();
  } catch (...) {
    bracket.RollBack();
    throw;
  }
}

void TConfigItem::AfterApply() {
  if (!FFrameCreated) return;
  // The notification is optional; a page that does not implement IConfigAfterApply is skipped.
  if (auto* notify = dynamic_cast<IConfigAfterApply*>(FFrame.data())) notify->AfterApply();
}

// Without an active login the level stays empty, so only pages whose mask asks for nothing are
// seen. Otherwise one capability shared by mask and level is enough.
bool UserMaySeeConfigItem(const TConfigItem& item, const TRef<IFramework>& framework) {
  TUserLevel level = EmptyUserLevel();
  TRef<IebLogin> security = framework ? framework->Security() : nullptr;
  if (security && security->GetActive()) level = security->UserLevel();
  const TUserLevel& mask = item.MinSecurityLevelMask();
  return UserLevelHasNoCapabilities(mask) || UserLevelIsNotEmpty(IntersectUserLevels(mask, level));
}

// ---------------------------------------------------------------------------------------------

TConfigItemList::TConfigItemList() : TConfigItemList(nullptr) {}

TConfigItemList::TConfigItemList(TRef<IFramework> parentFramework)
    : FFramework(std::move(parentFramework)) {}

// A list made without a framework follows the global one at the time of each call.
TRef<IFramework> TConfigItemList::Framework() const {
  return FFramework ? FFramework : halyard::Framework();
}

TConfigItemList::~TConfigItemList() {
  Clear();
}

void TConfigItemList::SetOffset(int left, int top) {
  FOffsetForm = true;
  FLeft = left;
  FTop = top;
}

TConfigItem& TConfigItemList::GetItems(int index) const {
  if (index < 0 || index >= Count()) throw EAssertionFailed("TConfigItemList.GetItems");
  return *FList[static_cast<std::size_t>(index)];
}

void TConfigItemList::Clear() {
  while (!FList.empty()) FList.pop_back();
}

// Deletes the item together with its frame; the indexes of the later items move down by one.
void TConfigItemList::Delete(int index) {
  if (index < 0 || index >= Count()) throw EAssertionFailed("TConfigItemList.Delete");
  FList.erase(FList.begin() + index);
}

// Appends without looking for duplicates, which AddEditor does. Gives the new item's index, or -1
// when the item could not be made.
int TConfigItemList::Add(const std::string& className, const std::string& tabName,
                         const TRef<IInterface>& model) {
  try {
    FList.push_back(std::make_unique<TConfigItem>(className, tabName, model, FFramework));
    return Count() - 1;
  } catch (const std::exception&) {
    PassOnOutOfMemory();
    return -1;
  }
}

int TConfigItemList::IndexOfClass(const std::string& className) const {
  for (int index = 0; index < Count(); ++index)
    if (CompareText(FList[static_cast<std::size_t>(index)]->FrameClassName(), className) == 0)
      return index;
  return -1;
}

void TConfigItemList::AddEditor(const std::string& frameClassName, const std::string& tabName,
                                const TRef<IInterface>& model) {
  if (IndexOfClass(frameClassName) < 0) Add(frameClassName, tabName, model);
}

bool TConfigItemList::Edit() { return EditAt(""); }

bool TConfigItemList::EditAt(const std::string& configClassName) {
  TRef<IFramework> framework = Framework();
  TOskelConfigEditForm form;
  form.Framework = framework;
  form.OpenAtClass = configClassName;
  if (FOffsetForm) {
    form.setWindowTitle(kEditPropertyCaption);
    PlaceWithinScreen(form, QRect(QPoint(FLeft, FTop), form.size()));
  }
  form.ConfigItemList = this;
  std::string application, displayName, frameworkType;
  {
    // The read bracket covers just the values for the caption and is closed before exec, so it is
    // not held for as long as the user keeps the window open.
    TRef<ISync> sync = framework->StorageSync();
    if (sync) sync->BeginRead();
    try {
      application = ProductDisplayName(ProductKindFromExecutable());
      const std::string title = QCoreApplication::applicationName().toStdString();
      TRef<IebStorage> global = framework->GlobalStorage();
      displayName = global ? global->ReadString("SERVER", "DISPLAYNAME", title) : title;
      frameworkType = FrameworkTypeToString(framework->FrameworkType());
    } catch (...) {
      if (sync) sync->EndRead();
      throw;
    }
    if (sync) sync->EndRead();
  }
  form.SetCaptionDetails(application, displayName, frameworkType);
  BelongToWindow(form, DialogOwnerWindow());
  return ConfigEditorAnswer(form.exec());
}

bool TConfigItemList::EditSpecific(const std::string& configClassName) {
  const int index = IndexOfClass(configClassName);
  // A class missing from the list is an error here, while EditAt hands the name to its window
  // unchecked.
  if (index < 0) throw EQDException(kCannotFindConfigClass);
  TSingleConfigEditForm form;
  form.SetConfigItem(&GetItems(index));
  if (FOffsetForm) {
    form.setWindowTitle(kEditPropertyCaption);
    PlaceWithinScreen(form, QRect(QPoint(FLeft, FTop), form.size()));
  }
  form.btnHelp->setEnabled(true);
  BelongToWindow(form, DialogOwnerWindow());
  return ConfigEditorAnswer(form.exec());
}

bool TConfigItemList::EditTabbed(std::optional<TPosition> position) {
  // The position is kept in the list, so its later windows are placed there too.
  if (position) SetOffset(position->Left, position->Top);
  TConfigEditForm form;
  form.Framework = FFramework;
  if (FOffsetForm) {
    form.setWindowTitle(kEditPropertyCaption);
    PlaceWithinScreen(form, QRect(QPoint(FLeft, FTop), form.size()));
  }
  form.ConfigItemList = this;
  form.btnHelp->setEnabled(true);
  // The pages are set up before the window runs, so "No configuration tabs available" reaches
  // the caller instead of an empty window.
  form.FormShow();
  BelongToWindow(form, DialogOwnerWindow());
  return ConfigEditorAnswer(form.exec());
}

// Built from the items present at the first call and reused afterwards.
TRef<IConfigurationSearch> TConfigItemList::ConfigurationSearch() {
  if (FConfigurationSearch) return FConfigurationSearch;
  TRef<IConfigurationSearch> search = NewConfigurationSearch();
  for (const auto& item : FList) {
    // Only a class the search cannot index by its name alone has its page made and described from
    // the widgets.
    if (!search->AddToIndex(item->FrameClassName())) {
      TRef<IDFMObject> description = DescribeConfigurationPage(item->FrameClassName());
      if (description) search->AddToIndex(item->FrameClassName(), description);
    }
    search->AddToIndex(item->FrameClassName(), item->TabName(), "");
  }
  // Stored once complete, so an error above leaves no partial index and the next call starts anew.
  FConfigurationSearch = search;
  return FConfigurationSearch;
}

// ---------------------------------------------------------------------------------------------

std::string TConfigWiki::BaseAddress() {
  TRef<IebStorage> global = halyard::Framework()->GlobalStorage();
  std::string base =
      global ? global->ReadString(kConfigWikiSection, kConfigWikiKey, kConfigWikiDefault)
             : std::string(kConfigWikiDefault);
  // An empty setting counts as a missing one; back() below also needs at least one character.
  if (base.empty()) base = kConfigWikiDefault;
  if (base.back() != '/') base += '/';
  return base;
}

std::string TConfigWiki::ApplicationName() {
  // Only the last suffix is dropped: Tool.Setup.exe gives Tool.Setup.
  return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
}

// Spaces become underscores and other characters that are not ASCII letters or digits are dropped:
// the tab X-Ray & Lab gives XRay__Lab. For the application App that makes App/XRay__Lab, or
// App/Sub/XRay__Lab with the subdirectory Sub. With both names empty the path is just App.
std::string TConfigWiki::HelpPath(const std::string& application, const std::string& tabName,
                                  const std::string& subDirName) {
  std::string tab;
  for (char c : tabName) {
    if (c == ' ') {
      tab += '_';
    } else if (IsAsciiAlnum(c)) {
      tab += c;
    }
  }
  if (!subDirName.empty()) return application + "/" + subDirName + "/" + tab;
  if (!tabName.empty()) return application + "/" + tab;
  return application;
}

void TConfigWiki::launch(const std::string& tabName, const std::string& subDirName) {
  TConfigWiki().run(tabName, subDirName);
}

void TConfigWiki::run(const std::string& tabName, const std::string& subDirName) {
  const std::string address = BaseAddress() + HelpPath(ApplicationName(), tabName, subDirName);
  TOpener opener;
  {
    std::lock_guard<std::mutex> guard(ConfigWikiOpenerLock());
    // Copied under the lock and called after its release, so an opener may itself call SetOpener
    // without a deadlock.
    opener = ConfigWikiOpener();
  }
  if (opener) {
    opener(address);
  } else {
    ShellOpen(address);
  }
}

// An empty opener brings back ShellOpen.
void TConfigWiki::SetOpener(TOpener opener) {
  std::lock_guard<std::mutex> guard(ConfigWikiOpenerLock());
  ConfigWikiOpener() = std::move(opener);
}

// ---------------------------------------------------------------------------------------------

void RegisterConfigItemList() {
  RegisterCreatableObject<TConfigItemList>(kConfigItemListClass);
  Registrar().RegisterObject("IEditConfig", kConfigItemListClass, "ANY", TBaseClass::bcebObject);
  SetEditConfigListFactory([](const TRef<IFramework>& framework) -> TRef<IEditConfig> {
    return MakeRef<TConfigItemList>(framework);
  });
}

void UnregisterConfigItemList() {
  // The factory goes before the class leaves the registrar, the reverse of the order in which they
  // were registered.
  SetEditConfigListFactory(nullptr);
  Registrar().UnRegisterObject("IEditConfig", kConfigItemListClass, "ANY", TBaseClass::bcebObject);
}

}  // namespace halyard
