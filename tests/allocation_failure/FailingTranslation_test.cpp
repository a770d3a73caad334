// Memory that runs out where a handler of every failure stands: a rule's metadata read raises it
// as it came, never as a syntax error of the text, and a thread whose work fails while memory
// stays short ends with the failure of memory made in advance, the process going on.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "allocation_failure/AllocationSweep.h"
#include "cds/repository/ebGelloDSRepository.h"
#include "core/FailureKit.h"
#include "core/Thread.h"
#include "gello/Gello_rev2a_norwReduce.h"
#include "iso21090/iso_21090_datatypesImpl.h"
#include "ocl/ebOCLImpl.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard {
namespace {

using namespace alloctest;

constexpr const char* kMetadata =
    "let metadata = Tuple {\n  identifier = 'GELLOLIB:Dosing',\n  title = 'Dosing helpers',\n"
    "  version = 2,\n  revision = 'auto',\n  purpose = 'shared dose rules',\n"
    "  author = 'A. Writer',\n  date = '20240105',\n  keywords = Sequence{'dose', 'renal'}\n}\n";

class FailingTranslation : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  }
};

class FailingMetadata : public FailingTranslation {
 protected:
  void SetUp() override {
    FailingTranslation::SetUp();
    RegisterISO21090();
    CreateOCLRegistry();
    RegisterGello();
  }
  void TearDown() override { ReleaseOCLRegistry(); }
};

// How one read of the metadata ended with its allocations failing as `arm` says: "whole", "out
// of memory", or the message of the program's exception.
std::string ReadMetadata(void (*arm)(std::uint64_t), std::uint64_t k) {
  bool made = false;
  const std::string ended = Failing(
      [&] { made = static_cast<bool>(TGelloMetadataHandler::BuildMetaData(kMetadata)); }, arm, k);
  return !ended.empty() ? ended : made ? "whole" : "none";
}

// Every allocation of the read failing once and from k on: the read is whole or raises memory
// that ran out, never "syntax error parsing gello metadata" for a text that has none.
TEST_F(FailingMetadata, ARuleMetadataReadIsWholeOrRaisesMemoryNeverASyntaxError) {
  ASSERT_EQ(ReadMetadata(FailFrom, UINT64_MAX), "whole");
  const std::uint64_t total =
      AllocationsOf([] { TGelloMetadataHandler::BuildMetaData(kMetadata); });
  ASSERT_GT(total, 0u);
  Sweep("a rule's metadata read", total, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    const std::string ended = ReadMetadata(arm, k);
    EXPECT_TRUE(ended == "whole" || ended == "out of memory") << ended;
    return ended;
  });
}

// Its work allocates until memory runs out, and memory stays short to its end.
class TShortOfMemoryThread : public TThread {
 public:
  TShortOfMemoryThread(void (*arm)(std::uint64_t), std::uint64_t k)
      : TThread(true), FArm(arm), FK(k) {}
  ~TShortOfMemoryThread() override { TerminateAndWait(); }

  std::uint64_t Allocations() const { return FAllocations; }
  bool Failed() const { return FFailed; }

 protected:
  void Execute() override {
    // Armed on this thread only: the counting allocator counts the thread that arms it. Its
    // figures are kept however the work ends.
    struct TKept {
      TShortOfMemoryThread& Thread;
      ~TKept() {
        Thread.FAllocations = alloctest::Allocations();
        Thread.FFailed = alloctest::Failed();
      }
    } kept{*this};
    FArm(FK);
    std::vector<std::unique_ptr<std::string>> held;
    for (int i = 0; i < 1000; ++i) held.push_back(std::make_unique<std::string>(64, 'x'));
    Disarm();
    throw EArgumentException("the work ended whole");
  }

 private:
  void (*FArm)(std::uint64_t);
  std::uint64_t FK;
  std::uint64_t FAllocations = 0;
  bool FFailed = false;
};

// A thread whose work fails while memory stays short ends, the process goes on, and its fatal
// exception is the failure of memory made in advance: "EOutOfMemory", "Out of memory". Memory
// failing once keeps the same failure.
TEST_F(FailingTranslation, AThreadWhoseWorkFailsWhileMemoryStaysShortKeepsOutOfMemory) {
  std::uint64_t allocations = 0;
  {
    TShortOfMemoryThread counted([](std::uint64_t) { CountOnly(); }, 0);
    counted.Start();
    counted.WaitFor();
    allocations = counted.Allocations();
  }
  bool failed = false;
  Sweep(
      "a thread's work", allocations,
      [&](void (*arm)(std::uint64_t), std::uint64_t k) {
        TShortOfMemoryThread thread(arm, k);
        thread.Start();
        thread.WaitFor();
        failed = thread.Failed();
        const std::shared_ptr<const Exception> fatal = thread.FatalException();
        const std::string ended =
            fatal ? fatal->ClassName() + ": " + fatal->Message() : std::string("ended whole");
        EXPECT_EQ(ended, "EOutOfMemory: Out of memory");
        return ended;
      },
      [&] { return failed; });
}

}  // namespace
}  // namespace halyard
