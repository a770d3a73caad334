// The configuration editor's service, and the one-page tabbed editors that callers below the
// user interface open through it.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IFramework;

// The pages of the configuration editor, registered by frame class name with their captions,
// and the editor windows over them.
class IEditConfig : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9BFD5B00-B4CF-11D5-88ED-0010A497C634}";
  // A screen position for an editor window's top-left corner.
  struct TPosition {
    int Left = 0;
    int Top = 0;
  };
  // The main editor over every page; true when closed with OK.
  virtual bool Edit() = 0;
  // The same, opened at the page of class `configClassName` (without regard to case); an editor
  // without such a page opens as Edit does.
  virtual bool EditAt(const std::string& configClassName) {
    (void)configClassName;
    return Edit();
  }
  // Lists the page of class `frameClassName` under `tabName`, handed `model` (may be null) when
  // made; a class listed already keeps its first caption.
  virtual void AddEditor(const std::string& frameClassName, const std::string& tabName,
                         const TRef<IInterface>& model) = 0;
  // The one-page editor of the page whose class name matches without regard to case.
  virtual bool EditSpecific(const std::string& configClassName) = 0;
  // The tabbed editor over every page, at `position` when given (captioned "Edit Property"),
  // else in its own place.
  virtual bool EditTabbed(std::optional<TPosition> position) = 0;
};

// Makes the private page lists of EditConfigTabbed; the editor's library installs it.
using TEditConfigListFactory = std::function<TRef<IEditConfig>(const TRef<IFramework>& framework)>;
void SetEditConfigListFactory(TEditConfigListFactory factory);
bool EditConfigListAvailable();

inline constexpr const char* kNoEditConfigList = "Configuration editor not available";
inline constexpr int kEditConfigOriginOffset = 30;

// Opens the tabbed editor over one page in a list of its own for `framework`, so the page never
// joins the framework's editor. Raises Exception "Configuration editor not available" when no
// editor library is installed.
bool EditConfigTabbed(const std::string& className, const std::string& tabName,
                      const TRef<IInterface>& model, const TRef<IFramework>& framework);
// The same, with the window placed 30 pixels up and left of `origin` (a screen point) when one
// is given.
bool EditConfigTabbedAt(const std::string& className, const std::string& tabName,
                        const TRef<IInterface>& model,
                        std::optional<IEditConfig::TPosition> origin,
                        const TRef<IFramework>& framework);

}  // namespace halyard
