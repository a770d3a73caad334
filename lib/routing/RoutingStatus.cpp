// Status texts and logged failures of the routing services.
#include "routing/RoutingStatus.h"

#include <typeinfo>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"

namespace halyard {

// Shows status texts, logs failures and words them for messages on behalf of the routing services.
// Showing and logging quietly do nothing when the framework, its status manager or its log is
// absent.
void ShowRoutingStatus(const std::string& format, const TArgs& args) {
  TRef<IFramework> framework = Framework();
  if (!framework) return;
  if (TRef<IStatusManager> status = framework->StatusManager()) {
    if (args.empty())
      status->SetStatusText(format, 0);
    else
      status->SetStatusText(format, args, 0);
  }
}

void LogRoutingException(const std::exception& error, const std::string& place) {
  TRef<IebLog> log = FrameworkLog();
  if (!log) return;
  if (const auto* own = dynamic_cast<const Exception*>(&error))
    log->SendException(*own, place, true);
  else
    log->SendString(2, place, error.what());
}

std::string ExceptionClassAndMessage(const std::exception& error, const std::string& separator) {
  const auto* own = dynamic_cast<const Exception*>(&error);
  // A foreign exception has no ClassName, so typeid names it; that text depends on the compiler
  // and may be mangled.
  const std::string name = own ? own->ClassName() : std::string(typeid(error).name());
  return name + separator + error.what();
}

}  // namespace halyard
