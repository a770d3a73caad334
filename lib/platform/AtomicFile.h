// Files replaced whole: the new content goes to a temporary file beside the target, reaches the
// disk, and is renamed over the target, so a reader (or a crash) sees either the old file or the
// whole new one, never a mixture.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/ScopedFd.h"
#include "core/Streams.h"

namespace halyard {

// Raises the failure of a step (the system's error number); a writer may carry its own, so that
// its users see the exception class and message their callers expect. It must not return.
using TAtomicFileErrorRaiser = void (*)(const std::string& fileName, int error);

// A stream onto the temporary file. Commit makes it the target; a writer destroyed without a
// successful Commit removes the temporary file and leaves the target as it was.
//
// The temporary file is ".<name>.<12 hex digits>.tmp" beside the target, held with an exclusive
// advisory lock (flock) until it is renamed or removed. Before making its own, a writer removes
// the temporary files of the same target that no live writer holds: those of writers that were
// killed half-way.
//
// The temporary file is 0600 while it is written. The new file gets `mode` when given (exactly,
// whatever the umask); otherwise the mode of the file it replaces, or 0666 less the umask for a
// new file. Failures raise EFCreateError "Cannot
// create file "<target>". <system message>" or EWriteError "Cannot write file "<target>".
// <system message>" unless the writer has its own raiser. A failed Write (of TStream) raises the
// same way, and Commit then refuses.
// What a writer knows of its target. A target that is replaced again and again looks for a
// killed writer's temporary of the same name each time (a listing of the folder). A name used
// once (a saved or archived message) is never written again, so nothing would find such a
// temporary: its writers skip the look, and the folder is swept once per process instead
// (SweepWriterTemporariesOnce), which keeps a folder of thousands of files cheap to write into.
enum class TAtomicTarget { Replaced, NameUsedOnce };

class TAtomicFileWriter : public TStream {
 public:
  explicit TAtomicFileWriter(const std::string& fileName,
                             std::optional<unsigned> mode = std::nullopt,
                             TAtomicFileErrorRaiser raiser = nullptr,
                             TAtomicTarget target = TAtomicTarget::Replaced);
  ~TAtomicFileWriter() override;

  std::int64_t Read(void* buffer, std::int64_t count) override;
  std::int64_t Write(const void* buffer, std::int64_t count) override;
  std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
  std::int64_t Size() override;
  void SetSize(std::int64_t newSize) override;

  // Flushes the content to the disk, renames the temporary file over the target and makes the
  // rename durable. Raises when any step (or an earlier write) failed; the target is then
  // unchanged.
  void Commit();
  // Gives the content the name `fileName`, in the target's folder, only when no file has that
  // name: false (nothing changed, the writer still open) when one has, so that the caller may try
  // another name. Raises as Commit does for any other failure.
  bool CommitAsNewFile(const std::string& fileName);

  // A read-only descriptor of the file being written, opened through the writer's own descriptor
  // and never by name: after Commit it is the target's file, whatever later takes that name.
  // Raises as a failed create does. Only before Commit (the writer's descriptor is then closed).
  TScopedFd OpenForReading();

  const std::string& FileName() const { return FFileName; }
  const std::string& TempFileName() const { return FTempName; }
  bool Committed() const { return FCommitted; }

 private:
  [[noreturn]] void Raise(int error, bool creating);

  std::string FFileName;
  std::string FTempName;
  unsigned FMode = 0600;  // the target's, given to the temporary file at Commit
  TAtomicFileErrorRaiser FRaiser;
  TScopedFd FFile;
  TScopedFd FHold;      // a second descriptor that keeps the lock until the rename
  int FWriteError = 0;  // the first failed write's error number
  bool FCommitted = false;
  bool FSynced = false;  // CommitAsNewFile has flushed the content already
};

// Replaces the file with `bytes` through a TAtomicFileWriter.
void WriteFileAtomically(const std::string& fileName, std::string_view bytes,
                         std::optional<unsigned> mode = std::nullopt,
                         TAtomicFileErrorRaiser raiser = nullptr,
                         TAtomicTarget target = TAtomicTarget::Replaced);

// ---------------------------------------------------------------------------------------------
// Temporary files beside their target

// The target's name of a writer's temporary file name (".<name>.<12 hex digits>.tmp"); empty
// for any other name.
std::string_view TemporaryFileTarget(std::string_view entry);
// Takes the exclusive advisory lock on a temporary file just made under `name` (waiting while a
// sweeper looks at it). False when a sweeper removed the name meanwhile: the caller makes
// another.
bool HoldTemporaryFile(int fd, const std::string& name);
// Removes the entries of `folder` that `isTemporary` accepts by name, that are regular files and
// that no live process holds with HoldTemporaryFile's lock.
// With `minimumAge`, a file changed less than that long ago stays too: one that another running
// copy has only just made, before it could take its lock.
void RemoveUnheldTemporaryFiles(const std::string& folder,
                                const std::function<bool(std::string_view)>& isTemporary,
                                std::chrono::seconds minimumAge = std::chrono::seconds(0));
// The first time this process asks for `folder`: removes every writer's temporary file there that
// no live process holds. Writers of names used once (archived and saved messages) never write
// their target again, so nothing else would clear what a killed writer left.
void SweepWriterTemporariesOnce(const std::string& folder);
// Removes the writers' temporary files of `folder` that no live process holds and that were last
// changed at least `minimumAge` ago: what writers killed in an earlier run left. Meant for the
// start of the program, before anything writes there; a missing folder is nothing to do.
void RemoveStaleWriterTemporaries(const std::string& folder, std::chrono::seconds minimumAge);

}  // namespace halyard
