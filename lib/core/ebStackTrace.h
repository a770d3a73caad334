// Call stacks as text: snapshots of the calling thread's return addresses resolved later, and
// stack reports of the calling thread or another thread under a short header.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

// The return addresses of a snapshot; unused entries are null.
using TStackTrace = std::vector<void*>;

// Records the calling thread's stack now and turns it into text later.
class ICallStackSnapshot : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{D2035E1E-853F-4951-9F01-2A301C2284B7}";
  virtual void ClearSnapshot() = 0;
  virtual void SnapshotStack() = 0;
  virtual void SnapshotStack(std::uint32_t depth, std::uint32_t skipFrameLevels) = 0;
  // Empty text when no snapshot is held; otherwise the report of the snapshot.
  virtual std::string StackTraceAsString() = 0;
};

// A stack snapshot. One thread at a time takes and reads a given snapshot; it is not locked.
class TCallStackSnapshot : public TebInterfacedObject, public virtual ICallStackSnapshot {
 public:
  // Takes no snapshot yet.
  TCallStackSnapshot(std::uint32_t depth, std::uint32_t skipFrameLevels);

  void ClearSnapshot() override { FStackBuffer.clear(); }
  // With the stored depth and skip count.
  void SnapshotStack() override;
  // Stores the depth (not the skip count) and records the stack: depth + 1 entries, those not
  // captured and the last one always null.
  void SnapshotStack(std::uint32_t depth, std::uint32_t skipFrameLevels) override;
  std::string StackTraceAsString() override;

  const TStackTrace& StackBuffer() const { return FStackBuffer; }

 private:
  void Record(std::uint32_t depth, std::uint32_t skipFrameLevels);

  std::uint32_t FDepth;
  TStackTrace FStackBuffer;
  std::uint32_t FSkipFrameLevels;
};

// The size of the buffer a snapshot's text is resolved into; a longer text is cut after the last
// whole line that fits.
inline constexpr std::size_t kStackTextBufferSize = 32768;

// The report: "date/time" and "madExcept version" lines, a line per name-list entry
// ("name|value" gives "name.mad"; entries without a value give none), an empty line and the
// stack text, each label padded to 19 characters ("%-19s: %s") and lines ended by CR LF. An
// empty stack text gives an empty report.
std::string FormatStackReport(const std::string& stackText,
                              const std::vector<std::string>& nameList);

// `dumbTrace` is the log's tracing-mode setting; this stack walker has one mode only and ignores
// it.
//
// The report of the calling thread's stack, from its caller on, where it handles an exception. The
// stack of the throw itself is gone by then; the handler's frames show where it was caught.
std::string StackTraceReport(bool dumbTrace);
// The report of a thread's current stack: 0 (or the calling thread's system id) for the calling
// thread, otherwise the system thread id (gettid) of another thread of this process. A thread
// that does not answer within a second gives a report saying so.
std::string ThreadStackReport(bool dumbTrace, std::uint32_t threadID);
// The system id of the calling thread, as ThreadStackReport takes it.
std::uint32_t SystemThreadId();

// Records up to framesToCapture return addresses of the calling thread, skipping framesToSkip
// frames above the caller; returns how many were recorded.
int CaptureStack(void** buffer, int framesToCapture, int framesToSkip);
// Writes one line per address into the buffer (NUL-terminated, cut after the last whole line
// that fits) and fills the name list; returns the position after the last character written.
std::size_t StackAddressesToText(void* const* addresses, int count, char* buffer,
                                 std::size_t bufferSize, std::vector<std::string>& nameList);

}  // namespace halyard
