// One running copy of Halyard per user: the copy holds a local command name; a new start hands
// it a PDF to send, or asks it to stop and takes the name over.
#pragma once

#include <sys/types.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/LocalRequestChannel.h"

namespace halyard {

// Commands the running copy serves.
inline constexpr const char* kHalyardShutdownCommand = "shutdown";
inline constexpr const char* kHalyardOpenPDFCommand = "open-pdf ";
// Texts for the user.
inline constexpr const char* kHalyardStillRunningText = "Another copy of Halyard is still running";
inline constexpr const char* kHalyardNotAnsweringText =
    "Another copy of Halyard is still running and is not answering";
inline constexpr const char* kHalyardNotAPDFText = "Not a PDF file: %s";
// How long a new start waits for the old copy to free the name once the old copy's process is
// gone (a copy that ends frees it as its process ends).
inline constexpr int kHalyardTakeOverWaitMs = 15000;
// How long a forwarded PDF may take the running copy (it may ask the user about the document).
inline constexpr int kHalyardForwardTimeoutMs = 120000;
// A copy asked to stop over a record with changes asks its user first. The question waits this
// long for an answer; unanswered, it counts as "No" and the copy stays.
inline constexpr int kHalyardStopQuestionMs = 60000;
// The copy's listener waits this much longer for the question's end, and the new start longer
// again for the copy's answer, so that an answer given at the last moment still arrives.
inline constexpr int kHalyardStopAnswerSlackMs = 5000;
inline constexpr int kHalyardStopAnswerMs = kHalyardStopQuestionMs + 2 * kHalyardStopAnswerSlackMs;

// "halyard-" + uid + "-" + the program's file name.
std::string HalyardInstanceName(uid_t uid, const std::string& programName);
// The name of this process's user and program.
std::string HalyardInstanceName();

// The listener belongs to this user and runs a program of the file name `programName` (from any
// folder).
bool IsRunningCopyOf(const TLocalPeer& peer, const std::string& programName);

// The file starts with "%PDF-".
bool FileStartsAsPDF(const std::string& path);

// The answer to a request to stop, given once from any thread (a later one is dropped): whether
// the copy ends. Copies share one answer.
class THalyardStopReply {
 public:
  THalyardStopReply();
  void Give(bool ends) const;
  // The answer, once given within `timeoutMs`; empty otherwise.
  std::optional<bool> Wait(int timeoutMs) const;

 private:
  struct TState {
    std::mutex Lock;
    std::condition_variable Given;
    std::optional<bool> Ends;
  };
  std::shared_ptr<TState> FState;
};

// What the running copy does with the commands it takes.
class IHalyardInstanceTarget {
 public:
  virtual ~IHalyardInstanceTarget() = default;
  // Asked to end: ends the application unless its user keeps it (a record with changes is
  // asked about first, as the program's own Shutdown asks); `reply` is given whether it ends.
  // May return before the answer is given.
  virtual void Shutdown(THalyardStopReply reply) = 0;
  // Opens the PDF for sending; true when it took it.
  virtual bool OpenPDF(const std::string& path) = 0;
};

// The commands' target from the moment the copy holds its name: until the tray application runs,
// a document is refused and a shutdown kept, to be served as soon as the application is attached
// (a copy asked to stop while it still starts stops once it runs, instead of never); once the
// program has decided to end (ApplicationEnding) or the application has ended (detached), a
// shutdown is answered "ends" at once, whatever thread the application's own loop is in. Safe to
// call from the listener's thread while the main thread attaches.
class THalyardStartingTarget : public IHalyardInstanceTarget {
 public:
  // Kept shutdowns are answered: the copy ends.
  ~THalyardStartingTarget() override;
  void Shutdown(THalyardStopReply reply) override;
  bool OpenPDF(const std::string& path) override;
  // From now on the commands go to `application` (kept shutdowns at once); null detaches it for
  // good: the application has ended.
  void Attach(IHalyardInstanceTarget* application);
  bool ShutdownKept() const;

 private:
  mutable std::mutex FLock;
  IHalyardInstanceTarget* FApplication = nullptr;
  bool FEnded = false;
  std::vector<THalyardStopReply> FKept;
};

// Serves one command: "shutdown" asks the target to stop and answers whether it ends (waiting up
// to `stopAnswerMs`; no answer by then counts as staying); "open-pdf <path>" hands the path to
// the target when it names a PDF file; anything else is refused (false).
bool ServeHalyardCommand(const std::string& command, IHalyardInstanceTarget& target,
                         int stopAnswerMs = kHalyardStopQuestionMs + kHalyardStopAnswerSlackMs);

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
// What a running copy asked to stop answered.
enum class THalyardStopAnswer {
  NoCopy,  // none runs
  Ends,    // it ends (its name is freed once its threads have drained)
  Ending,  // it closed its end unanswered: it is on its way out
  Stays,   // its user kept it (a question unanswered in its own time counts as its No)
  NotAnswering,  // it gave no answer within the wait (hung, or busy past it), or none could be had
};
// Asks the running copy to stop and waits up to `answerMs` for its answer (its user may be asked
// about a record with changes first), not for its end. `holder`, when given, gets the copy's
// process (0 when none was reached).
THalyardStopAnswer PostShutdownToHalyardCopy(const std::string& name, const std::string& programName,
                                             int answerMs = kHalyardStopAnswerMs,
                                             pid_t* holder = nullptr);

// Whether the copy asked is on its way out (or there was none): not kept, not silent.
bool HalyardCopyGoes(THalyardStopAnswer answer);

// Listens as `name` with `handler`; when the name is held, asks its holder to stop and tries
// again every `pollMs`. Empty at once when the holder stays or does not answer within
// `answerMs`. A holder that ends (or closed its end unanswered) is waited for while its process
// lives, and `waitMs` longer once it is gone, never more than the longer of `answerMs` and
// `waitMs` after its answer; a name held by no copy is waited for `waitMs`. Empty when the name
// is still held then.
std::unique_ptr<TLocalCommandListener> TakeOverHalyardName(const std::string& name,
                                                           const std::string& programName,
                                                           TLocalCommandHandler handler,
                                                           int waitMs = kHalyardTakeOverWaitMs,
                                                           int pollMs = 50,
                                                           int answerMs = kHalyardStopAnswerMs);

}  // namespace halyard
