// Helpers every test executable shares: checking that a call raises one exception class with an
// exact message, waiting for a condition with the suite's one set of time-outs, a memory
// stream's bytes as text, and work done in a forked child process.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "core/Exception.h"
#include "core/Streams.h"

namespace halyard {

// Whether this build runs under a sanitizer (address or thread), whose shadow memory takes an
// address space far past any limit a test would set.
bool SanitizedBuild();

// The suite's time-outs. Sanitizer builds run several times slower, and a loaded machine slower
// again (HALYARD_TEST_SLOWDOWN, which scripts/test.sh sets), so every bound is scaled up there
// instead of each test guessing its own margin.
struct TestTimeouts {
  static int Scale();
  // A condition that should hold almost at once (a thread starting, a queue draining).
  static std::chrono::milliseconds Short() { return std::chrono::milliseconds(2000) * Scale(); }
  // Work that takes real time (a pool filling up, a child process answering).
  static std::chrono::milliseconds Long() { return std::chrono::milliseconds(10000) * Scale(); }
};

// The whole content of `stream` as bytes, wherever its position stands.
// The segments of ER7 `text` (CR ends each), empty lines left out.
inline std::vector<std::string> ER7SegmentLines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\r', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

inline std::string StreamText(TMemoryStream& stream) {
  return std::string(stream.Memory(), static_cast<std::size_t>(stream.Size()));
}

// Polls `condition` until it holds or `timeout` passes; answers whether it held.
bool WaitUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = TestTimeouts::Short());

// Runs `work` in a child process forked from this one and answers the text it returned, "raised:
// " and the message of an exception it raised, or how the child ended otherwise ("ended with code
// 3", "ended by signal 9"). For what a test cannot undo in its own process, such as lowering a
// hard resource limit. The child ends with _exit, so the test program's exit work never runs
// there; it is given TestTimeouts::Long() twice over before SIGALRM ends it.
std::string InForkedChild(const std::function<std::string()>& work);

// Expects `call` to raise exactly class E (or a descendant) with message `message`.
template <class E>
void ExpectRaises(const std::function<void()>& call, const std::string& message) {
  try {
    call();
    ADD_FAILURE() << "nothing raised, expected " << typeid(E).name() << " \"" << message << "\"";
  } catch (const Exception& e) {
    // One handler, so that E = Exception itself is not a second handler for the same class; for
    // E = Exception every class raised is one, and no cast is asked (GCC would take the else
    // branch of a cast that cannot fail as a null exception).
    if constexpr (std::is_same_v<E, Exception>) {
      EXPECT_EQ(e.Message(), message);
    } else if (const E* raised = dynamic_cast<const E*>(&e)) {
      EXPECT_EQ(raised->Message(), message);
    } else {
      ADD_FAILURE() << "raised " << e.ClassName() << " \"" << e.Message() << "\", expected \""
                    << message << "\"";
    }
  }
}

// Expects `call` to raise class E (or a descendant) whose message starts with `prefix`; for
// assertions, whose messages end with the source file and line.
template <class E>
void ExpectRaisesPrefix(const std::function<void()>& call, const std::string& prefix) {
  try {
    call();
    ADD_FAILURE() << "nothing raised, expected " << typeid(E).name() << " \"" << prefix << "...\"";
  } catch (const Exception& e) {
    const E* raised = nullptr;
    if constexpr (std::is_same_v<E, Exception>) {
      raised = &e;  // every class raised is one: no cast asked (see ExpectRaises)
    } else {
      raised = dynamic_cast<const E*>(&e);
      if (raised == nullptr) {
        ADD_FAILURE() << "raised " << e.ClassName() << " \"" << e.Message() << "\", expected \""
                      << prefix << "...\"";
        return;
      }
    }
    EXPECT_EQ(raised->Message().substr(0, prefix.size()), prefix) << raised->Message();
  }
}

// Expects `call` to raise an exception of exactly the class named `className` (the program's
// base class Exception included) with message `message`.
void ExpectRaisesClass(const std::function<void()>& call, const std::string& className,
                       const std::string& message);

}  // namespace halyard
