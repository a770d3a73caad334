// The configuration editor's service.
#pragma once

#include <optional>
#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

// The items of the configuration editor (application shell): frames listed by class name, each
// on a tab of its own, then shown together in one modal editor.
class IEditConfig : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{9BFD5B00-B4CF-11D5-88ED-0010A497C634}";
  // A screen position for the editor's top-left corner.
  struct TPosition {
    int Left = 0;
    int Top = 0;
  };
  // Lists the frame of class `frameClassName` on a tab captioned `caption`, editing `model`
  // (may be null).
  virtual void AddFrame(const std::string& frameClassName, const std::string& caption,
                        const TRef<IInterface>& model) = 0;
  // Shows the editor modally with the listed frames (at `position` when given, else in its
  // default place) and waits until it is closed; true when the user saved.
  virtual bool EditTabbed(std::optional<TPosition> position) = 0;
};

}  // namespace halyard
