// The String field of the generated classes: its String made on first read, once, on any thread,
// and a first read that fails for want of memory leaving the field and the texts it shares whole.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "iso21090/isoStringField.h"
#include "ocl/OCLText.h"
#include "support/alloc/FailingAllocations.h"

namespace halyard {
namespace {

std::string TextOf(const TIsoStringField& field) {
  IOCLString* string = field.get();
  return string ? string->GetasString() : std::string("<null>");
}

// Empty, in place (up to seven bytes, the most) and in blocks (eight bytes and more).
const char* const kTexts[] = {"", "mmol/L", "1234567", "12345678", "mmol/L of plasma, fasting"};

TEST(IsoStringField, AFirstReadThatFailsLeavesTheTextForTheNextRead) {
  if (!alloctest::kAllocationsCanFail) GTEST_SKIP() << alloctest::kWhyAllocationsCannotFail;
  for (const char* text : kTexts) {
    SCOPED_TRACE(text);
    TIsoStringField field;
    field.SetText(text);
    {
      alloctest::TArmed armed;
      alloctest::FailOnce(1);
      EXPECT_THROW(field.get(), std::bad_alloc);
    }
    EXPECT_TRUE(field.HoldsTextAlone());
    // A block freed by the failed read would be the one this text takes.
    const TOCLText other(std::string(std::string_view(text).size(), '#'));
    EXPECT_EQ(TextOf(field), text);
    EXPECT_FALSE(field.HoldsTextAlone());
    EXPECT_EQ(field.get(), field.get());
  }
}

TEST(IsoStringField, AFailedFirstReadTakesNoCountFromTheFieldsSharingItsBlock) {
  if (!alloctest::kAllocationsCanFail) GTEST_SKIP() << alloctest::kWhyAllocationsCannotFail;
  const std::string text = "glucose, fasting";
  TIsoStringField failing;
  TIsoStringField neighbour;
  {
    TOCLTextSharing sharing;
    failing.SetText(text);
    neighbour.SetText(text);
    {
      alloctest::TArmed armed;
      alloctest::FailOnce(1);
      EXPECT_THROW(failing.get(), std::bad_alloc);
    }
    EXPECT_EQ(TextOf(failing), text);
  }
  // The table's count has gone; the neighbour's and the String's remain. Had the failed read
  // dropped one, this drop frees the block under the String, and the next text of its size takes
  // its place.
  neighbour = nullptr;
  const TOCLText other(std::string(text.size(), '#'));
  EXPECT_EQ(TextOf(failing), text);
}

TEST(IsoStringField, ThreadsReadingFirstAtOnceShareOneString) {
  constexpr int kFields = 2000;
  constexpr int kThreads = 4;
  std::vector<TIsoStringField> fields(kFields);
  for (int k = 0; k < kFields; ++k) fields[k].SetText(k % 2 ? "a text of its block" : "short");
  std::atomic<int> waiting{kThreads};
  std::vector<std::vector<IOCLString*>> seen(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) std::this_thread::yield();
      for (const TIsoStringField& field : fields) seen[t].push_back(field.get());
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int k = 0; k < kFields; ++k) {
    SCOPED_TRACE(k);
    for (int t = 1; t < kThreads; ++t) ASSERT_EQ(seen[t][k], seen[0][k]);
    EXPECT_EQ(seen[0][k]->GetasString(), k % 2 ? "a text of its block" : "short");
  }
}

}  // namespace
}  // namespace halyard
