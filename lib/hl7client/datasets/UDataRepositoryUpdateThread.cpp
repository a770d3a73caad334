// The data-repository update work item.
#include "hl7client/datasets/UDataRepositoryUpdateThread.h"

#include "core/Exception.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"
#include "core/ebThreadManagerIntf.h"
#include "hl7client/datasets/DataRepositoryFiles.h"
#include "core/SysUtils.h"

namespace halyard {

TUpdateDataRepositoryThread::TUpdateDataRepositoryThread(bool onlySubscribedTables)
    : FOnlySubscribedTables(onlySubscribedTables) {}

void TUpdateDataRepositoryThread::ExecuteInThread(TPxaThread& thread) {
  std::string status = kUpdateDataRepositoryTask;
  bool success = true;
  TRef<IThreadManager> threads = Framework()->ThreadManager();
  if (threads) threads->RegisterThread(&thread, status);
  try {
    if (FOnlySubscribedTables)
      UpdateSubscribedDataRepository();
    else
      UpdateDataRepository();
    status += " Completed";
  } catch (const Exception& e) {
    success = false;
    status += Format(" error: %s: %s", {e.ClassName(), std::string(e.what())});
    if (TRef<IebLog> log = Framework()->Log())
      log->SendException(e, "TUpdateDataRepositoryThread.ExecuteInThread", true);
    if (TRef<IStatusManager> statusManager = Framework()->StatusManager())
      statusManager->SetStatusText(status, 0);
  }
  if (threads) threads->UnRegisterThread(&thread, success, status);
}

}  // namespace halyard
