// The process-wide status manager, which logs status reports and hands them to the registered
// status clients, and the seam through which code without a user interface reaches the main
// thread.
#pragma once

#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <vector>

#include "core/ebLogIntf.h"
#include "core/ebStatusIntf.h"

namespace halyard {

// Log tags of the reports.
inline constexpr const char* kStatusLogText = "StatusLog:Text";
inline constexpr const char* kStatusLogGlyph = "StatusLog:Glyph";
inline constexpr const char* kStatusLogEvent = "StatusLog:Event";

// The log the manager writes its reports to.
using TStatusLogAccessor = std::function<TRef<IebLog>()>;

// Broadcasts status reports. Reports from several threads share the read lock, so clients are
// called concurrently and must only queue; registering waits for reports in progress. An
// exception from the log or a client ends the report there and reaches the reporter.
class TStatusManager : public TebInterfacedObject, public virtual IStatusManager {
 public:
  // Logs to the framework's log.
  TStatusManager();
  explicit TStatusManager(TStatusLogAccessor log);
  ~TStatusManager() override;

  void SetText(const std::string& newValue) override;
  void SetStatusGylph(const std::string& newMessage, int target, int glyphNumber) override;
  void SetStatusText(const std::string& newMessage, int panel) override;
  void RegisterStatusClient(const TRef<IStatusClient>& client) override;
  void SetStatusGylph(const std::string& newMessageFmt, const TArgs& newMessageArgs, int target,
                      int glyphNumber) override;
  void SetStatusText(const std::string& newMessageFmt, const TArgs& newMessageArgs,
                     int panel) override;
  void UnregisterStatusClient(const TRef<IStatusClient>& client) override;
  void TriggerStatusEvent(int eventType, const std::string& stringParam, int newValue,
                          TObject* object) override;
  void TriggerStatusEvent(int eventType, const std::string& stringParamFmt,
                          const TArgs& stringParamArgs, int newValue, TObject* object) override;

  int ClientCount();

 private:
  void Log(const std::string& tag, const std::string& text);
  void Log(const std::string& tag, const std::string& fmt, const TArgs& args);
  void ForEachClient(const std::function<void(IStatusClient&)>& call);

  TStatusLogAccessor FLog;
  std::shared_mutex FCS;
  std::vector<TRef<IStatusClient>> FClientList;
};

// Registers TStatusManager as "IStatusManager" under "ANY".
void RegisterStatusManagerClasses();
void UnregisterStatusManagerClasses();

// Work made ready to post before it is known when (IMainThreadDispatcher::Prepare).
class TPreparedWork {
 public:
  virtual ~TPreparedWork() = default;
};

// Runs work on the main thread. Work posted from any thread runs later on the main thread in the
// order it was posted; work not yet run when the dispatcher is destroyed is dropped. Destroy a
// dispatcher on the main thread.
class IMainThreadDispatcher {
 public:
  virtual ~IMainThreadDispatcher() = default;
  virtual void Post(std::function<void()> work) = 0;
  // Makes `work` ready to post later, with what posting it needs made now: a job's word to its
  // asker, made before the job runs, reaches the asker when memory has run out by then. The
  // default keeps the work for Post.
  virtual std::unique_ptr<TPreparedWork> Prepare(std::function<void()> work);
  // Posts what this dispatcher's Prepare made (null: nothing). A dispatcher that makes its posts
  // ready in Prepare asks for no memory here; the default posts through Post.
  virtual void PostPrepared(std::unique_ptr<TPreparedWork> prepared);
};

using TMainThreadDispatcherFactory = std::function<std::unique_ptr<IMainThreadDispatcher>()>;
// The user-interface layer installs the factory of its dispatchers; an empty factory removes it.
void SetMainThreadDispatcherFactory(TMainThreadDispatcherFactory factory);
bool HasMainThreadDispatcherFactory();
// A new dispatcher from the installed factory; raises EQDException "No main-thread dispatcher is
// installed" without one.
std::unique_ptr<IMainThreadDispatcher> CreateMainThreadDispatcher();

}  // namespace halyard
