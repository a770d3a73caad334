// The thumbnail downloads of the image client: at most four at once on the global thread pool,
// each with a transport of its own; a finished one reaches its window through a shared link that
// the window cuts when it goes, so a late download touches nothing.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/ebInterfaceBase.h"
#include "core/ebPxaThread.h"
#include "logging/ebStatusManager.h"

namespace halyard {

inline constexpr std::size_t kMaxImageDownloads = 4;

// One finished download: the image identifier, the URL it came from and its bytes (empty when
// the download failed; the failure was logged).
struct TImageDownload {
  std::string ID;
  std::string URL;
  std::string Image;
  bool Succeeded = false;
};

class INotifyEvent : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{0169FFBC-6816-4851-A7EC-D47CD2B80119}";
  // Passes a finished download on; nothing once the link is cut.
  virtual void DoCallback(TImageDownload& download) = 0;
  // Cuts the link.
  virtual void FormGoingDown() = 0;
};

// The link; read and cut on the main thread only.
class TNotifyObject : public TebInterfacedObject, public virtual INotifyEvent {
 public:
  using TCallback = std::function<void(TImageDownload& download)>;
  // An unset callback is a programming error.
  explicit TNotifyObject(TCallback callback);
  void DoCallback(TImageDownload& download) override;
  void FormGoingDown() override { FDoCallback = nullptr; }
  bool Cut() const { return !FDoCallback; }

 private:
  TCallback FDoCallback;
};

// Fetches the bytes at a URL on a worker thread; a failure raises.
using TImageFetch = std::function<std::string(const std::string& url)>;

// Downloads held back beyond the limit wait in order; Cancel drops those still waiting. A
// download's way back to the link is made before it starts, so that handing it on asks for no
// memory: a download that fails while memory stays short still reaches its window.
class TImageDownloadQueue : public TebInterfacedObject {
 public:
  // `mainThread` carries finished downloads to the link; Cancel lets it go.
  TImageDownloadQueue(TRef<INotifyEvent> link, TImageFetch fetch,
                      std::unique_ptr<IMainThreadDispatcher> mainThread);

  // Queues the download; one that cannot be started for want of memory waits, and starts with a
  // later Start or at the end of another download.
  void Start(const std::string& id, const std::string& url);
  // Drops the downloads not yet started, cuts the link and lets the dispatcher go, with what
  // it had not yet run (on the main thread).
  void Cancel();
  std::size_t Running();
  std::size_t Waiting();

 private:
  friend class TImageThread;
  struct TPending {
    std::string ID;
    std::string URL;
  };
  // What a download hands on, and the post that carries it to the link, made together.
  struct TReport {
    std::shared_ptr<TImageDownload> Download;
    std::unique_ptr<TPreparedWork> Post;
  };
  // Starts waiting downloads while fewer than the limit run; call with the lock held. A download
  // that cannot be made for want of memory stays first in line and raises.
  void StartWaiting();
  // Hands `report` on and starts what waits; asks for no memory to hand it on.
  void Finished(TReport& report);

  std::mutex FLock;
  TRef<INotifyEvent> FLink;
  TImageFetch FFetch;
  std::unique_ptr<IMainThreadDispatcher> FMainThread;
  std::deque<TPending> FWaiting;
  std::size_t FRunning = 0;
  bool FCancelled = false;
};

// One download on a pool worker.
class TImageThread : public TPxaThreadHandler {
 public:
  TImageThread(TRef<TImageDownloadQueue> queue, TImageDownloadQueue::TReport report);
  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return "TImageThread"; }

 private:
  TRef<TImageDownloadQueue> FQueue;
  TImageDownloadQueue::TReport FReport;
};

}  // namespace halyard
