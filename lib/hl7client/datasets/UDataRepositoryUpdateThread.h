// The work item that brings the local data repository up to date on a worker of the global
// thread pool, shown with the thread manager while it runs.
#pragma once

#include <string>

#include "core/ebPxaThread.h"

namespace halyard {

inline constexpr const char* kUpdateDataRepositoryTask = "Update Data Repository";

// One update of the repository; only the subscribed tables, or all of them.
class TUpdateDataRepositoryThread : public TPxaThreadHandler {
 public:
  explicit TUpdateDataRepositoryThread(bool onlySubscribedTables);
  // Never raises an exception of the program's family: a failure is logged, shown as status
  // text and reported to the thread manager as an unsuccessful run.
  void ExecuteInThread(TPxaThread& thread) override;

 private:
  bool FOnlySubscribedTables;
};

}  // namespace halyard
