// The capture backend's work: take the job, hand it to the program of the job's user over the
// capture pipe, and print the answered job (or the job itself when no answer comes) on the
// forward queue named in the device URI.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace halyard {

// The backend's exit codes, as CUPS reads them.
inline constexpr int kBackendOk = 0;
inline constexpr int kBackendFailed = 1;
// The URI scheme the backend answers to.
inline constexpr const char* kCaptureBackendScheme = "halyard-capture";
// The name the program's receiver listens under, with the user id of the job's user.
inline constexpr const char* kCaptureReceiverName = "HALYARD";
// A reply takes at most this long (the user may be busy with the captured order).
inline constexpr int kReplyTimeoutMs = 120000;
// Why a job went on as it came when nobody listened for it.
inline constexpr const char* kReceiverNotRunning = "Halyard was not running";
// Jobs beyond this are never held in memory: they go to the forward queue as they are.
inline constexpr std::int64_t kBackendMaxJobBytes = 64 * 1024 * 1024;

// The forward queue of "halyard-capture:/?forward=<queue>"; empty when the URI names none or a
// name with other characters than letters, digits, '_', '-' and '.'.
std::string ForwardQueueOfURI(const std::string& uri);

// What one job needs.
struct TCaptureJob {
  std::uint32_t JobId = 0;
  std::string User;
  std::string Title;
  std::string Options;
  int Copies = 1;
  // The job's file; the job is read from standard input when empty.
  std::string File;
  std::string ForwardQueue;
  // The target name of the receiver to ask (empty: the receiver of the job's user).
  std::string TargetName;
  int ReplyTimeoutMs = kReplyTimeoutMs;
};

// Where messages for CUPS go ("INFO: ...", "ERROR: ..."), one line each.
using TBackendLog = std::function<void(const std::string& line)>;

// The answered job: the reply's page in place of the job's first page, or empty with `reason`
// telling why the job goes unchanged.
std::string CaptureJobThroughReceiver(const TCaptureJob& job, const std::string& data,
                                      std::string& reason);

// Makes this process the job's user `user` for the rest of the job. The installed backend (mode
// 0700, so that CUPS runs it as root) becomes that user before it reads a byte of the job: the
// receiver's socket lies in the user's private folder, which only the user reaches, and the
// receiver takes nobody else. The runtime folder is $XDG_RUNTIME_DIR when it is the user's
// private folder, else /run/user/<uid> when that is, else the program's own under /tmp. False,
// with `reason`, when the user is unknown or the switch fails; not run as root, the process can
// only stay the user it is (true when that is the job's user).
bool BecomeJobUser(const std::string& user, std::string& reason);

// Runs one job to its end; the exit code for CUPS. A job passed on as it came leaves a note for
// the program of its user (ForwardedJobNotes), when the backend runs as that user and the
// session has a runtime folder.
int RunCaptureBackend(const TCaptureJob& job, const TBackendLog& log);

}  // namespace halyard
