// The thumbnail downloads and the link through which they come back.
#include "images/ImageDownloads.h"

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
                                         TMainThreadPost post)
    : FLink(std::move(link)), FFetch(std::move(fetch)), FPost(std::move(post)) {}

void TImageDownloadQueue::Start(const std::string& id, const std::string& url) {
  std::lock_guard<std::mutex> guard(FLock);
  if (FCancelled) return;
  FWaiting.push_back({id, url});
  StartWaiting();
}

void TImageDownloadQueue::StartWaiting() {
  while (!FCancelled && FRunning < kMaxImageDownloads && !FWaiting.empty()) {
    TPending next = std::move(FWaiting.front());
    FWaiting.pop_front();
    ++FRunning;
    if (!DispatchToGlobalThreadPool(
            MakeRef<TImageThread>(TRef<TImageDownloadQueue>(this), next.ID, next.URL)))
      --FRunning;
  }
}

void TImageDownloadQueue::Cancel() {
  TRef<INotifyEvent> link;
  {
    std::lock_guard<std::mutex> guard(FLock);
    FCancelled = true;
    FWaiting.clear();
    link = FLink;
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

void TImageDownloadQueue::Finished(TImageDownload download) {
  TRef<INotifyEvent> link;
  {
    std::lock_guard<std::mutex> guard(FLock);
    if (FRunning > 0) --FRunning;
    StartWaiting();
    if (FCancelled) return;
    link = FLink;
  }
  TRef<TImageDownloadQueue> self(this);
  FPost([self, link, download]() mutable {
    // The link is read on the main thread: a window cut in the meantime is not touched.
    if (link) link->DoCallback(download);
  });
}

TImageThread::TImageThread(TRef<TImageDownloadQueue> queue, std::string id, std::string url)
    : FQueue(std::move(queue)), FID(std::move(id)), FURL(std::move(url)) {}

void TImageThread::ExecuteInThread(TPxaThread&) {
  TImageDownload download{FID, FURL, {}, false};
  // The top of the download: a failure is logged and the download handed on as failed.
  RunHandingFailureOn(
      "TImageThread.Execute",
      [&] {
        download.Image = FQueue->FFetch(FURL);
        download.Succeeded = true;
      },
      [](const Exception& failure) {
        if (TRef<IebLog> log = FrameworkLog())
          log->SendException(failure, "TImageThread.Execute", true);
      });
  FQueue->Finished(std::move(download));
}

}  // namespace halyard
