// The thumbnail downloads and the link through which they come back.
#include "images/ImageDownloads.h"

#include <memory>
#include <utility>

#include "collections/ebPxaPool.h"
#include "core/Exception.h"
#include "core/FailureKit.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"

namespace halyard {

TNotifyObject::TNotifyObject(TCallback callback) : FDoCallback(std::move(callback)) {
  HALYARD_ASSERT(static_cast<bool>(FDoCallback), "TNotifyObject needs a callback");
}

void TNotifyObject::DoCallback(TImageDownload& download) {
  if (FDoCallback) FDoCallback(download);
}

TImageDownloadQueue::TImageDownloadQueue(TRef<INotifyEvent> link, TImageFetch fetch,
                                         std::unique_ptr<IMainThreadDispatcher> mainThread)
    : FLink(std::move(link)), FFetch(std::move(fetch)), FMainThread(std::move(mainThread)) {}

void TImageDownloadQueue::Start(const std::string& id, const std::string& url) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FCancelled) return;
  FWaiting.push_back({id, url});
  StartWaiting();
}

void TImageDownloadQueue::StartWaiting() {
  while (!FCancelled && FMainThread && FRunning < kMaxImageDownloads && !FWaiting.empty()) {
    const TPending& next = FWaiting.front();
    TReport report;
    report.Download = std::make_shared<TImageDownload>(TImageDownload{next.ID, next.URL, {}, false});
    // The link is read on the main thread: a window cut in the meantime is not touched.
    report.Post = FMainThread->Prepare(
        [link = FLink, download = report.Download] {
          if (link) link->DoCallback(*download);
        });
    auto thread = MakeRef<TImageThread>(TRef<TImageDownloadQueue>(this), std::move(report));
    // Taken off the line only once made: one that cannot be made waits for a later turn.
    FWaiting.pop_front();
    ++FRunning;
    if (!DispatchToGlobalThreadPool(thread)) --FRunning;
  }
}

void TImageDownloadQueue::Cancel() {
  TRef<INotifyEvent> link;
  std::unique_ptr<IMainThreadDispatcher> mainThread;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FCancelled = true;
    FWaiting.clear();
    link = FLink;
    mainThread = std::move(FMainThread);
  }
  if (link) link->FormGoingDown();
}

std::size_t TImageDownloadQueue::Running() {
  std::lock_guard<std::mutex> guard(FLock);
  return FRunning;
}

std::size_t TImageDownloadQueue::Waiting() {
  std::lock_guard<std::mutex> guard(FLock);
  return FWaiting.size();
}

void TImageDownloadQueue::Finished(TReport& report) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FRunning > 0) --FRunning;
  if (!FCancelled && FMainThread && report.Post) FMainThread->PostPrepared(std::move(report.Post));
  // What waits starts when memory allows; what cannot start yet waits for a later turn.
  RunWithoutRaising("TImageThread.Execute", [&] { StartWaiting(); });
}

TImageThread::TImageThread(TRef<TImageDownloadQueue> queue, TImageDownloadQueue::TReport report)
    : FQueue(std::move(queue)), FReport(std::move(report)) {}

void TImageThread::ExecuteInThread(TPxaThread&) {
  TImageDownload& download = *FReport.Download;
  // The top of the download: a failure is logged and the download handed on as failed.
  RunHandingFailureOn(
      "TImageThread.Execute",
      [&] {
        download.Image = FQueue->FFetch(download.URL);
        download.Succeeded = true;
      },
      [&](const Exception& failure) {
        if (TRef<IebLog> log = FrameworkLog())
          log->SendException(failure, "TImageThread.Execute", true);
      });
  FQueue->Finished(FReport);
}

}  // namespace halyard
