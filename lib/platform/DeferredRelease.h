// Large buffers given back to the system off the caller's path.
//
// Returning a buffer of tens of megabytes to the system unmaps every one of its pages, which
// costs milliseconds: a message store loading one large text after another would wait for the
// previous text's release inside each load. A buffer handed to ReleaseLater is freed by one
// background thread instead; small buffers, which the allocator keeps and reuses, are freed at
// once.
#pragma once

#include <cstddef>
#include <string>

namespace halyard {

// Buffers of at least this many bytes of capacity are released on the background thread.
inline constexpr std::size_t kDeferredReleaseSize = std::size_t(8) << 20;

// Takes `buffer`'s memory and leaves it empty. The memory is freed on the release thread when
// the buffer is large, else at once; also at once while the thread is busy with more than a few
// buffers (memory stays bounded), in a process forked from this one, and when no thread can be
// started. Safe from any thread.
void ReleaseLater(std::string& buffer) noexcept;

// Waits until every buffer handed over so far has been freed (for measurements and tests).
void WaitForReleases() noexcept;

}  // namespace halyard
