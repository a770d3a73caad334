// The configuration editor's registry and launcher: the pages registered as items by frame class
// name, the framework's editing service over them (opening the main, tabbed and one-page editor
// windows), the search index over the items' pages, and the on-line help of a page.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/ConfigurationSearch.h"
#include "core/ebEditConfigIntf.h"
#include "ebobj/ebUserLevel.h"
#include "ui/ConfigurationFrame.h"

class QWidget;

namespace halyard {

class IFramework;

inline constexpr const char* kConfigItemListClass = "TConfigItemList";
inline constexpr const char* kCannotFindConfigClass = "Cannot find Config Class";
inline constexpr const char* kUnhandledExitStrategy = "Unhandled exit strategy in TConfigItemList";
inline constexpr const char* kConfigEditorNotSupported =
    "IConfigEditor interface not supported by %s";
inline constexpr const char* kConfigClassNotFound = "Class %s not found";
inline constexpr const char* kEditPropertyCaption = "Edit Property";
inline constexpr const char* kConfigHelpSubFolder = "Configuration";

// One page of the editor: its class, caption and model, and the page instance while an editor
// window shows it.
class TConfigItem {
 public:
  TConfigItem(std::string frameClassName, std::string tabName, TRef<IInterface> model,
              TRef<IFramework> framework);
  ~TConfigItem();
  TConfigItem(const TConfigItem&) = delete;
  TConfigItem& operator=(const TConfigItem&) = delete;

  const std::string& FrameClassName() const { return FFrameClassName; }
  const std::string& TabName() const { return FTabName; }
  TRef<IInterface> Model() const { return FModel; }
  TRef<IFramework> Framework() const { return FFramework; }
  const TUserLevel& MinSecurityLevelMask() const { return FMinSecurityLevelMask; }
  void SetMinSecurityLevelMask(const TUserLevel& mask) { FMinSecurityLevelMask = mask; }

  // The host panel and controller of the window about to show the page.
  void Setup(QWidget* parent, TConfigController* controller);
  QWidget* Parent() const { return FParent; }
  TConfigController* Controller() const { return FController; }
  // Makes the page when needed, tells it it gets the focus and shows it.
  void Show();
  // Tells an existing page it loses the focus (which may raise to keep it) and hides it.
  void Hide();
  // Makes the page when needed.
  IConfigEditor* ConfigIntf();
  QWidget* Frame() const { return FFrame; }
  bool FrameCreated() const { return FFrameCreated; }
  void SetFrameCreated(bool value);
  void ReleaseFrame();
  // Saves a page that exists, inside one storage write bracket: a raise puts the stored values
  // back as they were before this page's save and passes on.
  void SaveIfNeeded();
  void AfterApply();

 private:
  void CreateFrame();

  std::string FFrameClassName;
  std::string FTabName;
  TRef<IInterface> FModel;
  TRef<IFramework> FFramework;
  TUserLevel FMinSecurityLevelMask;
  QPointer<QWidget> FParent;
  TConfigController* FController = nullptr;
  QPointer<QWidget> FFrame;
  IConfigEditor* FConfigIntf = nullptr;
  bool FFrameCreated = false;
};

// Whether the framework's user may see the page: the page asks for no capability, or the
// logged-in user has one of those it asks for.
bool UserMaySeeConfigItem(const TConfigItem& item, const TRef<IFramework>& framework);

// The framework's configuration-editing service: the pages in registration order.
class TConfigItemList : public TebInterfacedObject, public virtual IEditConfig {
 public:
  // Bound to the process framework.
  TConfigItemList();
  // Null: the process framework.
  explicit TConfigItemList(TRef<IFramework> parentFramework);
  ~TConfigItemList() override;

  // The framework given, else the process framework.
  TRef<IFramework> Framework() const;
  bool OffsetForm() const { return FOffsetForm; }
  void SetOffset(int left, int top);
  int Left() const { return FLeft; }
  int Top() const { return FTop; }

  int Count() const { return static_cast<int>(FList.size()); }
  TConfigItem& GetItems(int index) const;
  void Clear();
  void Delete(int index);
  // The new item's index, or -1 (nothing raised) when it could not be appended.
  int Add(const std::string& className, const std::string& tabName, const TRef<IInterface>& model);
  int IndexOfClass(const std::string& className) const;
  bool EditAt(const std::string& configClassName) override;

  bool Edit() override;
  void AddEditor(const std::string& frameClassName, const std::string& tabName,
                 const TRef<IInterface>& model) override;
  // Raises "Cannot find Config Class" for a class name that no item has.
  bool EditSpecific(const std::string& configClassName) override;
  // Raises "No configuration tabs available" when the user may see no page.
  bool EditTabbed(std::optional<TPosition> position) override;

  // The index over the pages listed when first read: each page's shipped description, else its
  // controls, then its caption.
  TRef<IConfigurationSearch> ConfigurationSearch();

 private:
  TRef<IFramework> FFramework;
  std::vector<std::unique_ptr<TConfigItem>> FList;
  bool FOffsetForm = false;
  int FLeft = 0;
  int FTop = 0;
  TRef<IConfigurationSearch> FConfigurationSearch;
};

// The help page of a configuration page on the configuration wiki.
class TConfigWiki {
 public:
  using TOpener = std::function<void(const std::string& address)>;
  // The base address (the host is a deployment setting); ends in "/index.php/".
  static std::string BaseAddress();
  // The running executable's name without folder and extension.
  static std::string ApplicationName();
  // The address after the base: App, App/Tab or App/SubDir/Tab, the tab name kept to ASCII
  // letters, digits and spaces, each space an "_".
  static std::string HelpPath(const std::string& application, const std::string& tabName,
                              const std::string& subDirName);
  static void launch(const std::string& tabName, const std::string& subDirName);
  void run(const std::string& tabName, const std::string& subDirName);
  // Tests put their own opener here; the default hands the address to the desktop and does not
  // wait for the browser.
  static void SetOpener(TOpener opener);
};

inline constexpr const char* kConfigWikiSection = "CONFIGURATION";
inline constexpr const char* kConfigWikiKey = "WIKIBASEADDRESS";
inline constexpr const char* kConfigWikiDefault = "http://wiki.halyard.local/index.php/";

// Registers TConfigItemList as "IEditConfig" ("ANY") and as the maker of private page lists.
void RegisterConfigItemList();
void UnregisterConfigItemList();

}  // namespace halyard
