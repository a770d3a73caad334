#include "platform/DeliveryReportShortcuts.h"

#include <mutex>

namespace halyard {

namespace {

std::mutex& ReportShortcutsLock() {
  static std::mutex lock;
  return lock;
}

std::shared_ptr<IDeliveryReportShortcuts>& ReportShortcutsSlot() {
  static std::shared_ptr<IDeliveryReportShortcuts> shortcuts;
  return shortcuts;
}

std::shared_ptr<IDeliveryReportShortcuts> InstalledReportShortcuts() {
  std::lock_guard<std::mutex> guard(ReportShortcutsLock());
  return ReportShortcutsSlot();
}

}  // namespace

void SetDeliveryReportShortcuts(std::shared_ptr<IDeliveryReportShortcuts> shortcuts) {
  std::lock_guard<std::mutex> guard(ReportShortcutsLock());
  ReportShortcutsSlot() = std::move(shortcuts);
}

void DeleteDeliveryReportShortcuts() {
  if (auto shortcuts = InstalledReportShortcuts()) shortcuts->DeleteShortcuts();
}

void ProcessDeliveryReportCapShortcut(const std::string& code) {
  if (auto shortcuts = InstalledReportShortcuts()) shortcuts->ProcessCapShortCut(code);
}

}  // namespace halyard
