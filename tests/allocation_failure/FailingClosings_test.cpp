// Windows closed while memory is short: what a window saves on its way out may fail for want of
// memory, and the window still closes, the program going on; once memory is back, the next
// window saves as before. The store arms the allocator for its own write, so that what fails is
// the window's save, not the toolkit's own teardown around it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QComboBox>

#include <cstdint>
#include <memory>
#include <string>

#include "allocation_failure/AllocationSweep.h"
#include "dialogs_ui/lookups/FAdvancedPatientSearch.h"
#include "platform/LocalSocketName.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "support/alloc/FailingAllocations.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

using namespace alloctest;

// A user store whose writes run with this thread's allocations failing as a test arms it.
class TShortOfMemoryStorage : public TFakeStorage {
 public:
  void WriteInteger(const std::string& section, const std::string& ident, int value) override {
    if (!Arm) return TFakeStorage::WriteInteger(section, ident, value);
    TArmed armed;
    Arm(K);
    TFakeStorage::WriteInteger(section, ident, value);
  }
  void (*Arm)(std::uint64_t) = nullptr;
  std::uint64_t K = 0;
};

class FailingClosings : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
    EnsureApplication();
    StartTestFramework();
    RunningTestFramework().FUserStorage = FUser;
  }
  void TearDown() override {
    if (!kAllocationsCanFail) return;
    RunningTestFramework().FUserStorage = nullptr;
    StopTestFramework();
  }
  int SavedKind() {
    return FUser->ReadInteger(kAdvancedSearchSection, kAdvancedSearchMatchKey, -1);
  }
  TRef<TShortOfMemoryStorage> FUser = MakeRef<TShortOfMemoryStorage>();
};

// The advanced patient search closed with any allocation of its closing failing, or every one
// from it on: it closes without raising, and a search opened afterwards keeps the kind chosen in
// it when it closes.
TEST_F(FailingClosings, TheAdvancedPatientSearchClosesWhileMemoryIsShort) {
  auto open = [](int kind) {
    auto search = std::make_unique<TfrmAdvancedPatientSearch>();
    search->cbxMatch->setCurrentIndex(kind);
    return search;
  };
  // Closes a search with the write to a store that holds nothing yet armed as `arm` says from k.
  auto close = [&](std::unique_ptr<TfrmAdvancedPatientSearch>& search, void (*arm)(std::uint64_t),
                   std::uint64_t k) {
    FUser = MakeRef<TShortOfMemoryStorage>();
    RunningTestFramework().FUserStorage = FUser;
    FUser->Arm = arm;
    FUser->K = k;
    const std::string thrown = Thrown([&] { search.reset(); });
    FUser->Arm = nullptr;
    return thrown;
  };
  std::unique_ptr<TfrmAdvancedPatientSearch> counted = open(1);
  ASSERT_EQ(close(counted, [](std::uint64_t) { CountOnly(); }, 0), "");
  const std::uint64_t allocations = Allocations();
  ASSERT_EQ(SavedKind(), 1);
  Sweep("closing the advanced patient search", allocations,
        [&](void (*arm)(std::uint64_t), std::uint64_t k) {
          std::unique_ptr<TfrmAdvancedPatientSearch> search = open(0);
          EXPECT_EQ(close(search, arm, k), "");
          const bool saved = SavedKind() == 0;
          std::unique_ptr<TfrmAdvancedPatientSearch> next = open(2);
          next.reset();
          EXPECT_EQ(SavedKind(), 2) << "the next search keeps its kind";
          return std::string(saved ? "closed, its kind kept" : "closed, its kind lost");
        });
}


// A listening name let go while memory is short: its socket and lock files are removed and the
// process goes on (run in a child, since a destructor that asked for memory would end it).
TEST(FailingListenerClosing, AListeningNameIsLetGoWhileMemoryIsShort) {
  if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
  const std::string name = "failing-closing-" + std::to_string(::getpid());
  EXPECT_EQ(InForkedChild([&] {
              std::string path;
              {
                auto listener = std::make_unique<TLocalListeningSocket>();
                if (listener->Open(name, 4) != 0) return std::string("not opened");
                path = listener->Path();
                TArmed armed;
                FailFrom(1);
                listener.reset();
                Disarm();
              }
              const bool gone = ::access(path.c_str(), F_OK) != 0 &&
                                ::access((path + ".lock").c_str(), F_OK) != 0;
              return std::string(gone ? "removed" : "left behind");
            }),
            "removed");
}

}  // namespace
}  // namespace halyard
