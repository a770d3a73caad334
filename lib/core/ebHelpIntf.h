// The help service: shows HTML help pages.
#pragma once

#include <string>

#include "core/ebInterfaceBase.h"

namespace halyard {

class TStringList;
class TStream;

// Shows HTML help pages (user-interface services). The operations never raise: failures are
// shown to the user in a message box.
class IProvideHelp : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{7A9E8580-B77A-11D5-88ED-0010A497C634}";
  virtual void ShowHTMLHelp(const std::string& url) = 0;
  // Shows the list's lines as one HTML page; a null list fails an assertion.
  virtual void ShowLocalHTML(const TStringList* list) = 0;
  virtual void LoadImage(const std::string& url, TStream& stream) = 0;
};

}  // namespace halyard
