// The thumbnail downloads of the image client: at most four at once on the global thread pool,
// each with a transport of its own; a finished one reaches its window through a shared link that
// the window cuts when it goes, so a late download touches nothing.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "core/ebInterfaceBase.h"
#include "core/ebPxaThread.h"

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

// Runs a function on the main thread later (queued, never at once).
using TMainThreadPost = std::function<void(std::function<void()> call)>;
// Fetches the bytes at a URL on a worker thread; a failure raises.
using TImageFetch = std::function<std::string(const std::string& url)>;

// Downloads held back beyond the limit wait in order; Cancel drops those still waiting.
class TImageDownloadQueue : public TebInterfacedObject {
 public:
  TImageDownloadQueue(TRef<INotifyEvent> link, TImageFetch fetch, TMainThreadPost post);

  void Start(const std::string& id, const std::string& url);
  // Drops the downloads not yet started and cuts the link (on the main thread).
  void Cancel();
  std::size_t Running();
  std::size_t Waiting();

 private:
  friend class TImageThread;
  struct TPending {
    std::string ID;
    std::string URL;
  };
  // Starts waiting downloads while fewer than the limit run; call with the lock held.
  void StartWaiting();
  void Finished(TImageDownload download);

  std::mutex FLock;
  TRef<INotifyEvent> FLink;
  TImageFetch FFetch;
  TMainThreadPost FPost;
  std::deque<TPending> FWaiting;
  std::size_t FRunning = 0;
  bool FCancelled = false;
};

// One download on a pool worker.
class TImageThread : public TPxaThreadHandler {
 public:
  TImageThread(TRef<TImageDownloadQueue> queue, std::string id, std::string url);
  void ExecuteInThread(TPxaThread& thread) override;
  std::string MyClassname() override { return "TImageThread"; }

 private:
  TRef<TImageDownloadQueue> FQueue;
  std::string FID;
  std::string FURL;
};

}  // namespace halyard
