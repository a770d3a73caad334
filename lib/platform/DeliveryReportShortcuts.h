// The seam to the desktop shortcuts that open a server's delivery report: the command line asks
// for them through here, and they do nothing until their unit installs itself.
#pragma once

#include <memory>
#include <string>

namespace halyard {

class IDeliveryReportShortcuts {
 public:
  virtual ~IDeliveryReportShortcuts() = default;
  virtual void DeleteShortcuts() = 0;
  // Makes the shortcut a server's code names (the "-cap_shortcut" switch's value).
  virtual void ProcessCapShortCut(const std::string& code) = 0;
};

// Installs (or, with nullptr, removes) the shortcuts; safe from any thread.
void SetDeliveryReportShortcuts(std::shared_ptr<IDeliveryReportShortcuts> shortcuts);
// Through the installed shortcuts; nothing happens without them.
void DeleteDeliveryReportShortcuts();
void ProcessDeliveryReportCapShortcut(const std::string& code);

}  // namespace halyard
