#include "orders/LOINCRequestLists.h"

#include <mutex>

#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

constexpr int kNotAvailableLogLevel = 2;

class TNullLOINCRequestLists : public TebInterfacedObject, public virtual ILOINCRequestLists {
 public:
  std::string BuildLOINCClinicalList(std::string& fileName, std::string& hash) override {
    return NotAvailable(kClinicalListNotAvailable, fileName, hash);
  }
  std::string BuildLOINCRadiologyList(std::string& fileName, std::string& hash) override {
    return NotAvailable(kRadiologyListNotAvailable, fileName, hash);
  }

 private:
  static std::string NotAvailable(const char* line, std::string& fileName, std::string& hash) {
    fileName.clear();
    hash.clear();
    // A log that fails must not end the load.
    LogWithoutRaising([&] {
      if (TRef<IebLog> log = FrameworkLog()) log->SendString(kNotAvailableLogLevel, line, "");
    });
    return {};
  }
};

std::mutex& LOINCListsLock() {
  static std::mutex lock;
  return lock;
}

TRef<ILOINCRequestLists>& InstalledLOINCLists() {
  static TRef<ILOINCRequestLists> lists;
  return lists;
}

}  // namespace

void SetLOINCRequestLists(const TRef<ILOINCRequestLists>& lists) {
  std::lock_guard<std::mutex> guard(LOINCListsLock());
  InstalledLOINCLists() = lists;
}

TRef<ILOINCRequestLists> LOINCRequestLists() {
  std::lock_guard<std::mutex> guard(LOINCListsLock());
  // The null builder is made afresh for each call and not stored, so a builder installed later is
  // picked up by the next call.
  if (!InstalledLOINCLists()) return MakeRef<TNullLOINCRequestLists>();
  return InstalledLOINCLists();
}

}  // namespace halyard
