// The stores' notices to the person.
#include "core/StoreNotices.h"
#include "core/FailureKit.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"

namespace halyard {

namespace {

struct TStoreNotices {
  std::mutex Lock;
  // File name -> the kinds it has told since its trouble last ended.
  std::map<std::string, std::set<std::string>> Told;
  TStoreNoticePresenter Presenter;
  TStoreNoticePresenter Hook;
};

TStoreNotices& Notices() {
  static TStoreNotices notices;
  return notices;
}

void Tell(const TStoreNoticePresenter& show, const std::string& name, const std::string& title,
          const std::string& text, const std::string& location) {
  // Told from the stores' own failure paths: neither the log nor the notification area may turn
  // a failure that is being reported into another one.
  // NOLINT(bugprone-empty-catch): the notice still goes to the notification area
  LogWithoutRaising([&] {
    if (TRef<IebLog> log = FrameworkLog()) log->SendString(llError, location, text);
  });
  try {
    if (show) show(name, title, text);
  } catch (...) {  // NOLINT(bugprone-empty-catch): the log holds it
  }
}

TStoreNoticePresenter CurrentPresenter() {
  return Notices().Hook ? Notices().Hook : Notices().Presenter;
}

}  // namespace

bool TellStoreTrouble(const std::string& fileName, const std::string& kind,
                      const std::string& title, const std::string& text,
                      const std::string& location) {
  TStoreNoticePresenter show;
  {
    std::lock_guard<std::mutex> guard(Notices().Lock);
    if (!Notices().Told[fileName].insert(kind).second) return false;
    show = CurrentPresenter();
  }
  Tell(show, "StoreTrouble:" + fileName + ":" + kind, title, text, location);
  return true;
}

void TellStoreEvent(const std::string& fileName, const std::string& title, const std::string& text,
                    const std::string& location) {
  TStoreNoticePresenter show;
  {
    std::lock_guard<std::mutex> guard(Notices().Lock);
    show = CurrentPresenter();
  }
  Tell(show, "StoreEvent:" + fileName + ":" + text, title, text, location);
}

void StoreTroubleEnded(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(Notices().Lock);
  Notices().Told.erase(fileName);
}

bool StoreTroubleTold(const std::string& fileName) {
  std::lock_guard<std::mutex> guard(Notices().Lock);
  const auto found = Notices().Told.find(fileName);
  return found != Notices().Told.end() && !found->second.empty();
}

void SetStoreNoticePresenter(TStoreNoticePresenter presenter) {
  std::lock_guard<std::mutex> guard(Notices().Lock);
  Notices().Presenter = std::move(presenter);
}

void SetStoreNoticeHook(TStoreNoticePresenter hook) {
  std::lock_guard<std::mutex> guard(Notices().Lock);
  Notices().Hook = std::move(hook);
}

void ForgetStoreNotices() {
  std::lock_guard<std::mutex> guard(Notices().Lock);
  Notices().Told.clear();
}

}  // namespace halyard
