// One running copy of Halyard per user: the copy holds a local command name; a new start hands
// it a PDF to send, or asks it to stop and takes the name over.
#pragma once

#include <sys/types.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/LocalRequestChannel.h"

namespace halyard {

// Commands the running copy serves.
inline constexpr const char* kHalyardShutdownCommand = "shutdown";
inline constexpr const char* kHalyardOpenPDFCommand = "open-pdf ";
// Texts for the user.
inline constexpr const char* kHalyardStillRunningText = "Another copy of Halyard is still running";
inline constexpr const char* kHalyardNotAPDFText = "Not a PDF file: %s";
// How long a new start waits for the old copy to free the name.
inline constexpr int kHalyardTakeOverWaitMs = 15000;
// How long a forwarded PDF may take the running copy (it may ask the user about the document).
inline constexpr int kHalyardForwardTimeoutMs = 120000;

// "halyard-" + uid + "-" + the program's file name.
std::string HalyardInstanceName(uid_t uid, const std::string& programName);
// The name of this process's user and program.
std::string HalyardInstanceName();

// The listener belongs to this user and runs a program of the file name `programName` (from any
// folder).
bool IsRunningCopyOf(const TLocalPeer& peer, const std::string& programName);

// The file starts with "%PDF-".
bool FileStartsAsPDF(const std::string& path);

// What the running copy does with the commands it takes.
class IHalyardInstanceTarget {
 public:
  virtual ~IHalyardInstanceTarget() = default;
  // Ends the application.
  virtual void Shutdown() = 0;
  // Opens the PDF for sending; true when it took it.
  virtual bool OpenPDF(const std::string& path) = 0;
};

// The commands' target from the moment the copy holds its name: until the tray application runs,
// a document is refused and a shutdown kept, to be served as soon as the application is attached
// (a copy asked to stop while it still starts stops once it runs, instead of never). Safe to call
// from the listener's thread while the main thread attaches.
class THalyardStartingTarget : public IHalyardInstanceTarget {
 public:
  void Shutdown() override;
  bool OpenPDF(const std::string& path) override;
  // From now on the commands go to `application` (a kept shutdown at once); null detaches it.
  void Attach(IHalyardInstanceTarget* application);
  bool ShutdownKept() const;

 private:
  mutable std::mutex FLock;
  IHalyardInstanceTarget* FApplication = nullptr;
  bool FShutdownKept = false;
};

// Serves one command: "shutdown" stops the copy (true); "open-pdf <path>" hands the path to the
// target when it names a PDF file; anything else is refused (false).
bool ServeHalyardCommand(const std::string& command, IHalyardInstanceTarget& target);

// Asks the running copy of `programName` listening as `name` to open `path`. Empty when there is
// no such copy; false when it refused the document. Raises EOSError when it could not be asked.
std::optional<bool> ForwardPDFToHalyardCopy(const std::string& name, const std::string& programName,
                                            const std::string& path,
                                            int timeoutMs = kHalyardForwardTimeoutMs);
// The new start's side of forwarding: true when the running copy took `path`, and when it refused
// it (the user is then shown "Not a PDF file: <path>"); false when no copy runs. Raises EOSError
// as ForwardPDFToHalyardCopy does.
bool ForwardPDFOrReport(const std::string& name, const std::string& programName,
                        const std::string& path);
// Asks the running copy to stop, without waiting for its end; false when there is none.
bool PostShutdownToHalyardCopy(const std::string& name, const std::string& programName);

// Listens as `name` with `handler`; when the name is held, asks its holder to stop and tries
// again every `pollMs` until `waitMs` have passed. Empty when the name is still held then.
std::unique_ptr<TLocalCommandListener> TakeOverHalyardName(const std::string& name,
                                                           const std::string& programName,
                                                           TLocalCommandHandler handler,
                                                           int waitMs = kHalyardTakeOverWaitMs,
                                                           int pollMs = 50);

}  // namespace halyard
