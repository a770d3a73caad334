// Notes of jobs the capture printer passed on as they came.
#include "capture/ForwardedJobNotes.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>

#include "core/DateUtils.h"
#include "core/Exception.h"
#include "core/ScopedFd.h"
#include "core/SysError.h"
#include "core/Utf8.h"
#include "platform/AtomicFile.h"
#include "platform/LocalSocketName.h"
#include "platform/Paths.h"
#include "platform/SetAsideFiles.h"

namespace halyard {

namespace {

constexpr const char* kNotesFolderName = "capture-notes";
constexpr const char* kNoteSuffix = ".note";
constexpr const char* kNoteTimeFormat = "yyyy-mm-dd hh:nn";

// The notes' names, in the order they were left (a name begins with its time, zero-padded).
std::vector<std::string> NoteNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* directory = ::opendir(folder.c_str());
  if (!directory) return names;
  while (const dirent* entry = ::readdir(directory)) {
    const std::string name = entry->d_name;
    if (name[0] != '.' && name.ends_with(kNoteSuffix)) names.push_back(name);
  }
  ::closedir(directory);
  std::sort(names.begin(), names.end());
  return names;
}

// The note's text, or false with why when the file is no note of this user (a link, too large,
// another owner's) or has not its three lines.
bool ReadNote(const std::string& path, TForwardedPrintJob& job, std::string& why) {
  TScopedFd file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (!file) {
    why = ErrnoText(errno);
    return false;
  }
  struct stat info {};
  if (::fstat(file.Get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    why = "no file of this user";
    return false;
  }
  why = "larger than a note can be";
  if (info.st_size > static_cast<off_t>(kMaxForwardedJobNoteBytes)) return false;
  std::string text(kMaxForwardedJobNoteBytes + 1, '\0');
  std::size_t have = 0;
  for (;;) {
    const ssize_t got = ::read(file.Get(), text.data() + have, text.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      why = ErrnoText(errno);
      return false;
    }
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
    if (have > kMaxForwardedJobNoteBytes) return false;
  }
  text.resize(have);
  std::vector<std::string> lines;
  std::size_t at = 0;
  why = "not the three lines of a note";
  while (at < text.size()) {
    const std::size_t end = text.find('\n', at);
    if (end == std::string::npos) return false;
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.size() != 3) return false;
  job.When = ForwardedJobNoteField(lines[0]);
  job.Title = ForwardedJobNoteField(lines[1]);
  job.Reason = ForwardedJobNoteField(lines[2]);
  return true;
}

}  // namespace

std::string ForwardedJobNotesFolder() {
  const std::string folder = LocalSocketFolder() + PathDelim + kNotesFolderName;
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw EOSError("Cannot create folder \"" + folder + "\". " + ErrnoText(errno));
  struct stat info {};
  // Inside the private socket folder only this user makes anything; a link is still no folder.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    throw EOSError("Cannot use folder \"" + folder + "\"");
  return folder;
}

std::string ForwardedJobNoteField(const std::string& text) {
  std::string field = Utf8Sanitize(text);
  for (char& c : field)
    if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f') c = ' ';
  return Utf8TruncateBytes(field, kMaxForwardedJobNoteField);
}

bool LeaveForwardedJobNote(const TForwardedPrintJob& job, std::string& error) {
  static std::atomic<unsigned> made{0};
  try {
    const std::string folder = ForwardedJobNotesFolder();
    if (NoteNames(folder).size() >= kMaxForwardedJobNotes) {
      error = "the folder \"" + folder + "\" holds " + std::to_string(kMaxForwardedJobNotes) +
              " notes the program has not taken";
      return false;
    }
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    char stem[64];
    std::snprintf(stem, sizeof(stem), "%020lld-%d-%u", static_cast<long long>(micros),
                  static_cast<int>(::getpid()), made.fetch_add(1));
    const std::string name = folder + PathDelim + stem + kNoteSuffix;
    const std::string text = ForwardedJobNoteField(job.When.empty()
                                                       ? FormatDateTime(kNoteTimeFormat, Now())
                                                       : job.When) +
                             "\n" + ForwardedJobNoteField(job.Title) + "\n" +
                             ForwardedJobNoteField(job.Reason) + "\n";
    // Written under a hidden name and then renamed: the program never reads half a note.
    TAtomicFileWriter file(name, 0600, nullptr, TAtomicTarget::NameUsedOnce);
    file.Write(text.data(), static_cast<std::int64_t>(text.size()));
    file.Commit();
    return true;
  } catch (const Exception& e) {
    error = e.Message();
    return false;
  }
}

std::vector<TForwardedPrintJob> TakeForwardedJobNotes() {
  std::vector<TForwardedPrintJob> jobs;
  std::string folder;
  try {
    folder = ForwardedJobNotesFolder();
  } catch (const Exception&) {
    return jobs;
  }
  for (const std::string& name : NoteNames(folder)) {
    const std::string path = folder + PathDelim + name;
    TForwardedPrintJob job;
    std::string why;
    if (ReadNote(path, job, why)) {
      ::unlink(path.c_str());
      jobs.push_back(job);
    } else {
      // Not lost unread: kept beside under a name no later taking lists, and the person told.
      SetAsideUnreadableFile(path, why, "TakeForwardedJobNotes");
    }
  }
  return jobs;
}

}  // namespace halyard
