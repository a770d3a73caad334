// The capture backend: the job through the program's receiver, then onto the forward queue.
#include "HalyardCaptureBackend/HalyardCaptureBackend.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <vector>

#include "capture/CapturePDFPages.h"
#include "capture/ForwardedJobNotes.h"
#include "capture/QDPrnProtocolServer.h"
#include "capture/QdPrnReceiverSettings.h"
#include "capture/UNamedPipeCommon.h"
#include "core/CharClass.h"
#include "core/Exception.h"
#include "core/ScopedFd.h"

namespace halyard {

namespace {

constexpr const char* kForwardKey = "forward=";
constexpr const char* kPDFSignature = "%PDF-";
constexpr std::size_t kReadPiece = 65536;

bool QueueNameCharacter(char c) {
  return IsAsciiAlnum(c) || c == '_' || c == '-' || c == '.';
}

// The job's bytes, at most `limit` + 1 of them (one more tells that the job is larger).
bool ReadJob(int fd, std::int64_t limit, std::string& data) {
  std::vector<char> piece(kReadPiece);
  for (;;) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    data.append(piece.data(), static_cast<std::size_t>(got));
    if (static_cast<std::int64_t>(data.size()) > limit) return true;
  }
}

// Copies the rest of `fd` after `head` into a private temporary file that has no name: a
// backend killed or cancelled half-way leaves nothing behind in TMPDIR (a job may be tens of MB).
// The open file, read from its start, or none.
TScopedFd SpoolToTemporaryFile(const std::string& head, int fd) {
  const char* folder = std::getenv("TMPDIR");
  std::string path = std::string(folder && *folder ? folder : "/tmp") + "/halyard-capture-XXXXXX";
  TScopedFd file(::mkstemp(path.data()));
  if (!file) return TScopedFd();
  ::unlink(path.c_str());
  ::fchmod(file.Get(), 0600);
  auto writeAll = [&](const char* bytes, std::size_t count) {
    while (count > 0) {
      const ssize_t written = ::write(file.Get(), bytes, count);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
    return true;
  };
  bool ok = writeAll(head.data(), head.size());
  std::vector<char> piece(kReadPiece);
  while (ok && fd >= 0) {
    const ssize_t got = ::read(fd, piece.data(), piece.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok = got == 0;
      break;
    }
    ok = writeAll(piece.data(), static_cast<std::size_t>(got));
  }
  if (!ok || ::lseek(file.Get(), 0, SEEK_SET) != 0) return TScopedFd();
  return file;
}

bool StartsWithPDF(const std::string& data) {
  return data.compare(0, std::strlen(kPDFSignature), kPDFSignature) == 0;
}

// Submits `file` to the forward queue as the job's user; raises with CUPS's text on failure.
void SubmitToForwardQueue(const TCaptureJob& job, const std::string& file) {
  cups_option_t* options = nullptr;
  int count = cupsParseOptions(job.Options.c_str(), 0, &options);
  if (job.Copies > 1)
    count = cupsAddOption("copies", std::to_string(job.Copies).c_str(), count, &options);
  if (!job.User.empty()) cupsSetUser(job.User.c_str());
  const int id =
      cupsPrintFile(job.ForwardQueue.c_str(), file.c_str(), job.Title.c_str(), count, options);
  cupsFreeOptions(count, options);
  if (id == 0) throw std::runtime_error(cupsLastErrorString());
}

// The job's user's program hears of a job passed on as it came when it runs next: a note in the
// user's runtime folder, left only by the backend running as that user in a session that has one.
void LeaveNoteForTheProgram(const TCaptureJob& job, const std::string& reason,
                            const TBackendLog& log) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwnam_r(job.User.c_str(), &entry, buffer, sizeof(buffer), &found) != 0 || !found ||
      found->pw_uid != ::geteuid() || !std::getenv("XDG_RUNTIME_DIR"))
    return;
  TForwardedPrintJob note;
  note.Title = job.Title;
  note.Reason = reason == kReceiverNotRunning ? reason : "Halyard did not take it (" + reason + ")";
  std::string error;
  if (!LeaveForwardedJobNote(note, error))
    log("INFO: Halyard capture: no note for the program (" + ForwardedJobNoteField(error) + ")");
}

}  // namespace

std::string ForwardQueueOfURI(const std::string& uri) {
  const std::size_t query = uri.find('?');
  if (query == std::string::npos) return std::string();
  std::size_t at = query + 1;
  while (at < uri.size()) {
    const std::size_t end = std::min(uri.find('&', at), uri.size());
    const std::string pair = uri.substr(at, end - at);
    if (pair.compare(0, std::strlen(kForwardKey), kForwardKey) == 0) {
      std::string queue;
      if (!PercentDecode(pair.substr(std::strlen(kForwardKey)), queue)) return std::string();
      if (queue.empty() || queue.size() > 127) return std::string();
      for (char c : queue)
        if (!QueueNameCharacter(c)) return std::string();
      return queue;
    }
    at = end + 1;
  }
  return std::string();
}

// A folder of `uid` that nobody else may enter.
bool PrivateFolderOf(const char* folder, uid_t uid) {
  struct stat info {};
  return folder != nullptr && folder[0] == '/' && ::lstat(folder, &info) == 0 &&
         S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & 077) == 0;
}

bool BecomeJobUser(const std::string& user, std::string& reason) {
  passwd entry{};
  passwd* found = nullptr;
  char buffer[4096];
  if (::getpwnam_r(user.c_str(), &entry, buffer, sizeof(buffer), &found) != 0 || !found) {
    reason = "no such user \"" + user + "\"";
    return false;
  }
  const uid_t uid = found->pw_uid;
  if (::geteuid() == 0) {
    if (::initgroups(found->pw_name, found->pw_gid) != 0 ||
        ::setresgid(found->pw_gid, found->pw_gid, found->pw_gid) != 0 ||
        ::setresuid(uid, uid, uid) != 0) {
      reason = "cannot become user \"" + user + "\": " + std::strerror(errno);
      return false;
    }
  } else if (::geteuid() != uid) {
    reason = "the backend runs as user " + std::to_string(::geteuid()) + ", not as \"" + user +
             "\" (installed without mode 0700?)";
    return false;
  }
  if (!PrivateFolderOf(std::getenv("XDG_RUNTIME_DIR"), uid)) {
    const std::string session = "/run/user/" + std::to_string(uid);
    if (PrivateFolderOf(session.c_str(), uid))
      ::setenv("XDG_RUNTIME_DIR", session.c_str(), 1);
    else
      ::unsetenv("XDG_RUNTIME_DIR");
  }
  return true;
}

std::string CaptureJobThroughReceiver(const TCaptureJob& job, const std::string& data,
                                      std::string& reason) {
  uid_t uid = 0;
  std::string target = job.TargetName;
  {
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (::getpwnam_r(job.User.c_str(), &entry, buffer, sizeof(buffer), &found) != 0 || !found) {
      reason = "no such user \"" + job.User + "\"";
      return std::string();
    }
    uid = found->pw_uid;
  }
  // Only the job's user reaches the folder of its program's socket.
  if (::geteuid() != uid) {
    reason = "the backend does not run as \"" + job.User + "\"";
    return std::string();
  }
  if (target.empty()) target = PrintTargetName(kCaptureReceiverName, uid);
  try {
    TQdPrnProtocolClient client(target, static_cast<int>(kReadPiece));
    // Only the job's own user's program gets the job: a name taken by anyone else is refused.
    try {
      client.Connect(5000, [uid](const TLocalPeer& peer) { return peer.Uid == uid; });
    } catch (const EPipeError& e) {
      if (e.ErrorCode() != PipeErrorCode(ENOENT)) throw;
      reason = kReceiverNotRunning;
      return std::string();
    }
    client.SendJob(job.JobId, data);
    const std::string reply = client.ReceiveReplyJob(job.ReplyTimeoutMs);
    try {
      client.Goodbye(false);
    } catch (const Exception&) {
      // The reply is in; the receiver going away now loses nothing.
    }
    if (!StartsWithPDF(data)) return reply;
    if (!StartsWithPDF(reply)) {
      reason = "the reply is no PDF page";
      return std::string();
    }
    return CaptureReplaceFirstPDFPage(data, reply);
  } catch (const Exception& e) {
    reason = e.Message();
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    reason = e.what();
  }
  return std::string();
}

int RunCaptureBackend(const TCaptureJob& job, const TBackendLog& log) {
  if (job.ForwardQueue.empty()) {
    log("ERROR: Halyard capture: the device URI names no forward queue");
    return kBackendFailed;
  }
  TScopedFd input(job.File.empty() ? ::dup(STDIN_FILENO) : ::open(job.File.c_str(), O_RDONLY));
  if (!input) {
    log("ERROR: Halyard capture: cannot read the job");
    return kBackendFailed;
  }
  std::string data;
  if (!ReadJob(input.Get(), kBackendMaxJobBytes, data)) {
    log("ERROR: Halyard capture: cannot read the job");
    return kBackendFailed;
  }
  std::string reason;
  std::string answered;
  if (static_cast<std::int64_t>(data.size()) > kBackendMaxJobBytes)
    reason = "the job is larger than " + std::to_string(kBackendMaxJobBytes) + " bytes";
  else
    answered = CaptureJobThroughReceiver(job, data, reason);
  TScopedFd file;
  if (answered.empty()) {
    // CUPS reads one message a line.
    for (char& c : reason)
      if (c == '\n' || c == '\r') c = ' ';
    log("INFO: Halyard capture: forwarded unchanged (" + reason + ")");
    LeaveNoteForTheProgram(job, reason, log);
    file = SpoolToTemporaryFile(data, input.Get());
  } else {
    file = SpoolToTemporaryFile(answered, -1);
  }
  if (!file) {
    log("ERROR: Halyard capture: cannot write the job for the forward queue");
    return kBackendFailed;
  }
  int result = kBackendOk;
  try {
    // CUPS opens the file by name: the process's own link to the open file is one.
    SubmitToForwardQueue(job, "/proc/self/fd/" + std::to_string(file.Get()));
    log("INFO: Halyard capture: sent to \"" + job.ForwardQueue + "\"");
  } catch (const std::exception& e) {
    PassOnOutOfMemory(e);
    log("ERROR: Halyard capture: cannot print on \"" + job.ForwardQueue + "\": " + e.what());
    result = kBackendFailed;
  }
  return result;
}

}  // namespace halyard
