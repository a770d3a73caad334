// The pages of the configuration editor: the controller through which an open editor's pages
// report unsaved edits, the page protocol the editor windows drive, the page base classes, and
// the registry that makes pages by class name.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "core/ebCommon.h"
#include "core/ebEditConfigIntf.h"

class QAbstractButton;

namespace halyard {


// The four buttons of an open editor window and the pages that hold unsaved edits: Apply is
// enabled exactly while at least one page is listed.
class TConfigController {
 public:
  QPointer<QAbstractButton> OKButton;
  QPointer<QAbstractButton> CancelButton;
  QPointer<QAbstractButton> HelpButton;
  QPointer<QAbstractButton> ApplyButton;

  // Lists `sender` once.
  void HaveEdits(const void* sender);
  void NoEdits(const void* sender);
  void ClearEdits();
  int EditedCount() const { return static_cast<int>(FEditedList.size()); }
  bool IsEdited(const void* sender) const;

 private:
  void UpdateApplyButton();
  std::vector<const void*> FEditedList;
};

// What an editor window asks of a page. A page is owned by its host control; holding this
// interface does not keep it alive.
class IConfigEditor {
 public:
  virtual void Save() = 0;
  virtual void Cancel() = 0;
  virtual void Help() = 0;
  virtual void AssignController(TConfigController* controller) = 0;
  virtual void BeforeSetFocus() = 0;
  virtual void BeforeLoseFocus() = 0;
  virtual TRef<IFramework> ObtainFramework() = 0;
  virtual void AssignFramework(const TRef<IFramework>& framework) = 0;
  virtual void SetModel(const TRef<IInterface>& model) = 0;

 protected:
  ~IConfigEditor() = default;
};

// Told after Apply, by a page that wants to know.
class IConfigAfterApply {
 public:
  virtual void AfterApply() = 0;

 protected:
  ~IConfigAfterApply() = default;
};

// The configuration objects of a framework, as the configuration library makes them; installed
// by the editor's library (this floor sits below the configuration objects).
using TFrameworkConfigSource = std::function<TRef<IInterface>(const TRef<IFramework>& framework)>;
void SetFrameworkConfigSource(TFrameworkConfigSource source);

// A page's framework, its configuration objects and its link to the open editor's controller.
class TConfigurationFrameBase : public QWidget {
  Q_OBJECT

 public:
  explicit TConfigurationFrameBase(QWidget* parent = nullptr);
  ~TConfigurationFrameBase() override;

  // The framework given by the editor, else the process framework.
  TRef<IFramework> FrameFramework() const;
  // Drops the cached configuration objects, so the next read is the new framework's.
  void SetFrameFramework(const TRef<IFramework>& framework);
  // Made on first read for FrameFramework() and kept until the framework changes; null when no
  // source is installed.
  TRef<IInterface> FrameworkConfig();

  TConfigController* Controller() const { return FController; }
  void SetController(TConfigController* controller) { FController = controller; }
  bool Edited() const { return FEdited; }
  // Without a controller nothing changes; otherwise the controller lists or unlists the page.
  void SetEdited(bool value);

  virtual void AssignController(TConfigController* controller);
  virtual TRef<IFramework> ObtainFramework();
  virtual void AssignFramework(const TRef<IFramework>& framework);
  virtual void SetModel(const TRef<IInterface>& model) = 0;
  virtual void Cancel() {}
  virtual void Help() {}
  // Needs a controller: disables its Help button.
  virtual void BeforeSetFocus();
  virtual void BeforeLoseFocus() {}

 private:
  TRef<IFramework> FFramework;
  TRef<IInterface> FFrameworkConfig;
  TConfigController* FController = nullptr;
  bool FEdited = false;
};

// A configuration page: loads its settings when the editor hands it its model, saves them when
// told, and registers its class with the framework's editor.
class TConfigurationFrame : public TConfigurationFrameBase, public IConfigEditor {
  Q_OBJECT

 public:
  using TConfigurationFrameBase::TConfigurationFrameBase;

  // A page reads its settings into its controls and ends with SetEdited(false).
  virtual void Load() {}
  // A page writes its settings only while Edited, then SetEdited(false).
  void Save() override {}
  // The page's caption.
  virtual std::string ConfigurationName() { return {}; }
  // Ignores the model and loads.
  void SetModel(const TRef<IInterface>& model) override;
  TRef<IInterface> Model() const { return FModel; }

  void Cancel() override { TConfigurationFrameBase::Cancel(); }
  void Help() override { TConfigurationFrameBase::Help(); }
  void AssignController(TConfigController* controller) override {
    TConfigurationFrameBase::AssignController(controller);
  }
  void BeforeSetFocus() override { TConfigurationFrameBase::BeforeSetFocus(); }
  void BeforeLoseFocus() override { TConfigurationFrameBase::BeforeLoseFocus(); }
  TRef<IFramework> ObtainFramework() override { return TConfigurationFrameBase::ObtainFramework(); }
  void AssignFramework(const TRef<IFramework>& framework) override {
    TConfigurationFrameBase::AssignFramework(framework);
  }

  // Class-level: whether the registered class `className` joins `framework`'s editor (its
  // registration's answer; true when it gave none).
  static bool CanAddEditor(const std::string& className, const TRef<IFramework>& framework);
  // Class-level: lists the registered class `className` under its configuration name with the
  // editor of `framework` (the process framework when null). A class listed already keeps its
  // first item.
  static void AddEditor(const std::string& className, const TRef<IFramework>& framework = nullptr);

 private:
  TRef<IInterface> FModel;
};

using TConfigurationFrameFactory = std::function<QWidget*(QWidget* parent)>;
using TCanAddEditor = std::function<bool(const TRef<IFramework>& framework)>;
// A page class by name (compared exactly); a second registration replaces the first.
void RegisterConfigurationFrame(const std::string& className, TConfigurationFrameFactory factory,
                                const std::string& configurationName = {},
                                TCanAddEditor canAddEditor = nullptr);
void UnregisterConfigurationFrame(const std::string& className);
bool ConfigurationFrameRegistered(const std::string& className);
std::string RegisteredConfigurationName(const std::string& className);
// A new page widget, or null for a class that is not registered.
QWidget* CreateConfigurationWidget(const std::string& className, QWidget* parent);
// A new page, or null for a class that is not registered or makes no TConfigurationFrame.
TConfigurationFrame* CreateConfigurationFrame(const std::string& className, QWidget* parent);

}  // namespace halyard
