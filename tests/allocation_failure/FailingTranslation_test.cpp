// Memory that runs out where a handler of every failure stands: a rule's metadata read raises it
// as it came, never as a syntax error of the text, and a thread whose work fails while memory
// stays short ends with the failure of memory made in advance, the process going on.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "allocation_failure/FailingSteps.h"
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
  int wrong = 0;
  for (auto arm : {FailOnce, FailFrom}) {
    for (std::uint64_t k = 1; k <= total; ++k) {
      const std::string ended = ReadMetadata(arm, k);
      if (ended != "whole" && ended != "out of memory") {
        ++wrong;
        ADD_FAILURE() << (arm == FailOnce ? "once at " : "from ") << k << ": " << ended;
        if (wrong > 5) return;
      }
    }
  }
}

// Its work allocates until memory runs out, and memory stays short to its end.
class TShortOfMemoryThread : public TThread {
 public:
  TShortOfMemoryThread(void (*arm)(std::uint64_t), std::uint64_t k)
      : TThread(true), FArm(arm), FK(k) {}
  ~TShortOfMemoryThread() override { TerminateAndWait(); }

 protected:
  void Execute() override {
    // Armed on this thread only: the counting allocator counts the thread that arms it.
    FArm(FK);
    std::vector<std::unique_ptr<std::string>> kept;
    for (int i = 0; i < 1000; ++i) kept.push_back(std::make_unique<std::string>(64, 'x'));
    Disarm();
    throw EArgumentException("the work ended whole");
  }

 private:
  void (*FArm)(std::uint64_t);
  std::uint64_t FK;
};

// A thread whose work fails while memory stays short ends, the process goes on, and its fatal
// exception is the failure of memory made in advance: "EOutOfMemory", "Out of memory". Memory
// failing once keeps the same failure.
TEST_F(FailingTranslation, AThreadWhoseWorkFailsWhileMemoryStaysShortKeepsOutOfMemory) {
  for (auto arm : {FailFrom, FailOnce}) {
    for (std::uint64_t k : {1, 2, 3, 10, 100, 500}) {
      TShortOfMemoryThread thread(arm, k);
      thread.Start();
      thread.WaitFor();
      const std::shared_ptr<const Exception> fatal = thread.FatalException();
      ASSERT_NE(fatal, nullptr) << k;
      EXPECT_EQ(fatal->ClassName() + ": " + fatal->Message(), "EOutOfMemory: Out of memory") << k;
    }
  }
}

}  // namespace
}  // namespace halyard
