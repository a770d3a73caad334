/*
 * Tracks which pages of an open editor hold unsaved edits, supplies pages with their framework and
 * configuration objects, and creates pages by class name. A page reports through SetEdited to its
 * controller, which keeps the list of edited pages and switches the Apply button to match.
 * Registration fills a process-wide map that the creation, naming and AddEditor functions read.
 * That map and the installed configuration source each have their own mutex, and entries are
 * copied out so that callbacks run unlocked. A page needs its controller before SetEdited has any
 * effect and before BeforeSetFocus is called.
 */
#include "ui/ConfigurationFrame.h"

#include <QAbstractButton>
#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "core/Exception.h"
#include "core/ebCommon.h"
#include "core/ebFrame.h"

namespace halyard {

namespace {

struct TConfigurationFrameClass {
  TConfigurationFrameFactory Factory;
  std::string ConfigurationName;
  TCanAddEditor CanAddEditor;
};

// The lock and the map are function-local statics, built on first use, so a registration made
// during the static initialisation of another source file still finds them ready.
std::mutex& FrameClassesLock() {
  static std::mutex lock;
  return lock;
}
std::map<std::string, TConfigurationFrameClass>& FrameClasses() {
  static std::map<std::string, TConfigurationFrameClass> classes;
  return classes;
}
// Hands out a copy made under the lock. Callers then run the factory or the CanAddEditor callback
// with the lock released, so these may use the registry themselves without deadlock, and a
// concurrent unregister cannot pull the entry away. On a miss `found` is left as it was.
bool FindFrameClass(const std::string& className, TConfigurationFrameClass& found) {
  std::lock_guard<std::mutex> guard(FrameClassesLock());
  auto entry = FrameClasses().find(className);
  if (entry == FrameClasses().end()) return false;
  found = entry->second;
  return true;
}

std::mutex& FrameworkConfigSourceLock() {
  static std::mutex lock;
  return lock;
}
TFrameworkConfigSource& FrameworkConfigSourceSlot() {
  static TFrameworkConfigSource source;
  return source;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void TConfigController::HaveEdits(const void* sender) {
  // Senders are compared by address and never dereferenced. The check keeps repeated edits of one
  // page from inflating EditedCount.
  if (!IsEdited(sender)) FEditedList.push_back(sender);
  UpdateApplyButton();
}

void TConfigController::NoEdits(const void* sender) {
  FEditedList.erase(std::remove(FEditedList.begin(), FEditedList.end(), sender),
                    FEditedList.end());
  UpdateApplyButton();
}

void TConfigController::ClearEdits() {
  // Only the controller's list is emptied; each page's own Edited flag stays as it was.
  FEditedList.clear();
  UpdateApplyButton();
}

bool TConfigController::IsEdited(const void* sender) const {
  return std::find(FEditedList.begin(), FEditedList.end(), sender) != FEditedList.end();
}

void TConfigController::UpdateApplyButton() {
  // The button is a QPointer, so this test covers both a button that was never set and one already
  // destroyed with its window.
  if (ApplyButton) ApplyButton->setEnabled(!FEditedList.empty());
}

// ---------------------------------------------------------------------------------------------

void SetFrameworkConfigSource(TFrameworkConfigSource source) {
  std::lock_guard<std::mutex> guard(FrameworkConfigSourceLock());
  FrameworkConfigSourceSlot() = std::move(source);
}

TConfigurationFrameBase::TConfigurationFrameBase(QWidget* parent) : QWidget(parent) {}
TConfigurationFrameBase::~TConfigurationFrameBase() = default;

TRef<IFramework> TConfigurationFrameBase::FrameFramework() const {
  // The process framework is looked up on each call and not stored, so FFramework stays null until
  // one is assigned.
  return FFramework ? FFramework : Framework();
}

void TConfigurationFrameBase::SetFrameFramework(const TRef<IFramework>& framework) {
  FFramework = framework;
  FFrameworkConfig = nullptr;
}

TRef<IInterface> TConfigurationFrameBase::FrameworkConfig() {
  // Only a non-null result is kept: a read before a source is installed returns null and the next
  // read tries again. Installing another source later does not replace objects already cached
  // here.
  if (!FFrameworkConfig) {
    TFrameworkConfigSource source;
    {
      // The source is copied under the lock and called after it is released, so it may itself call
      // SetFrameworkConfigSource.
      std::lock_guard<std::mutex> guard(FrameworkConfigSourceLock());
      source = FrameworkConfigSourceSlot();
    }
    if (source) FFrameworkConfig = source(FrameFramework());
  }
  return FFrameworkConfig;
}

void TConfigurationFrameBase::SetEdited(bool value) {
  if (!FController) return;
  FEdited = value;
  if (value) {
    // The address listed is that of the TConfigurationFrameBase part. An IConfigEditor pointer to
    // the same page holds a different address, so passing one to IsEdited or NoEdits would not
    // match.
    FController->HaveEdits(this);
  } else {
    FController->NoEdits(this);
  }
}

void TConfigurationFrameBase::AssignController(TConfigController* controller) {
  SetController(controller);
}

TRef<IFramework> TConfigurationFrameBase::ObtainFramework() { return FrameFramework(); }

void TConfigurationFrameBase::AssignFramework(const TRef<IFramework>& framework) {
  SetFrameFramework(framework);
}

void TConfigurationFrameBase::BeforeSetFocus() {
  // Every editor window gives its pages a controller before showing them.
  if (!FController) throw EAssertionFailed("TConfigurationFrameBase.BeforeSetFocus: no controller");
  if (FController->HelpButton) FController->HelpButton->setEnabled(false);
}

// ---------------------------------------------------------------------------------------------

void TConfigurationFrame::SetModel(const TRef<IInterface>& model) {
  // Stored before Load runs, so a page's Load can already read it through Model().
  FModel = model;
  Load();
}

bool TConfigurationFrame::CanAddEditor(const std::string& className,
                                       const TRef<IFramework>& framework) {
  TConfigurationFrameClass frameClass;
  // An unregistered class is not refused; AddEditor then lists it with an empty configuration
  // name.
  if (!FindFrameClass(className, frameClass)) return true;
  return !frameClass.CanAddEditor || frameClass.CanAddEditor(framework);
}

void TConfigurationFrame::AddEditor(const std::string& className,
                                    const TRef<IFramework>& framework) {
  // Null is resolved first, so the registration's callback is asked about the framework that will
  // really get the editor.
  TRef<IFramework> target = framework ? framework : Framework();
  if (!CanAddEditor(className, target)) return;
  target->Config()->AddEditor(className, RegisteredConfigurationName(className), nullptr);
}

// ---------------------------------------------------------------------------------------------

void RegisterConfigurationFrame(const std::string& className, TConfigurationFrameFactory factory,
                                const std::string& configurationName,
                                TCanAddEditor canAddEditor) {
  std::lock_guard<std::mutex> guard(FrameClassesLock());
  FrameClasses()[className] = {std::move(factory), configurationName, std::move(canAddEditor)};
}

void UnregisterConfigurationFrame(const std::string& className) {
  std::lock_guard<std::mutex> guard(FrameClassesLock());
  FrameClasses().erase(className);
}

bool ConfigurationFrameRegistered(const std::string& className) {
  TConfigurationFrameClass frameClass;
  return FindFrameClass(className, frameClass);
}

std::string RegisteredConfigurationName(const std::string& className) {
  TConfigurationFrameClass frameClass;
  return FindFrameClass(className, frameClass) ? frameClass.ConfigurationName : std::string();
}

QWidget* CreateConfigurationWidget(const std::string& className, QWidget* parent) {
  TConfigurationFrameClass frameClass;
  if (!FindFrameClass(className, frameClass) || !frameClass.Factory) return nullptr;
  return frameClass.Factory(parent);
}

TConfigurationFrame* CreateConfigurationFrame(const std::string& className, QWidget* parent) {
  QWidget* widget = CreateConfigurationWidget(className, parent);
  auto* frame = dynamic_cast<TConfigurationFrame*>(widget);
  // The factory may return any QWidget. One of the wrong type is deleted here, which also takes it
  // out of `parent`; after a failed creation the pointer is null and the delete does nothing.
  if (!frame) delete widget;
  return frame;
}

}  // namespace halyard
