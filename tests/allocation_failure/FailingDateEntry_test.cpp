// A date typed while memory is short: read, checked or saved from the record's date field with
// every allocation failing once and from k on, it is read whole or raises memory that ran out;
// never "no date" with advice to type it another way, and the stored date of birth is never
// replaced with empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "allocation_failure/AllocationSweep.h"
#include "controls_ui/HL7DateEdit.h"
#include "editing/EditingTestSupport.h"
#include "parsers/DateEditParser.h"
#include "parsers/RegisterParsers.h"
#include "support/alloc/FailingAllocations.h"
#include "ui/ClientErrHnd.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

using namespace alloctest;

constexpr const char* kStoredPID = "PID|1||123||SMITH^John||19700102|F";
constexpr const char* kStoredBirth = "19700102";
constexpr const char* kTyped = "13/6/1981";
constexpr const char* kTypedTS = "19810613";

class FailingDateEntry : public TEditingTest {
 protected:
  void SetUp() override {
    if (!kAllocationsCanFail) GTEST_SKIP() << kWhyAllocationsCannotFail;
    EnsureApplication();
    RegisterParsers();
    TEditingTest::SetUp();
  }
};

// A typed date read and checked with memory failing: its value, or memory that ran out; never
// refused with advice, never read as no date.
TEST_F(FailingDateEntry, ATypedDateIsReadWholeOrRaisesMemory) {
  THL7DateEdit edit;
  edit.setText(QString::fromUtf8(kTyped));
  std::string ts;
  bool checked = false;
  auto read = [&] {
    checked = edit.CheckEntry();
    ts = edit.HL7DateTime();
  };
  read();
  ASSERT_TRUE(checked);
  ASSERT_EQ(ts, kTypedTS);
  Sweep("a typed date read", AllocationsOf(read), [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    ts = "unread";
    checked = false;
    const std::string thrown = Failing(read, arm, k);
    const bool whole = thrown.empty() && checked && ts == kTypedTS;
    EXPECT_TRUE(whole || thrown == "out of memory")
        << (thrown.empty() ? "read as '" + ts + "', refused: " + edit.EntryProblem() : thrown);
    return whole ? std::string("whole") : thrown;
  });
}

// The record's date of birth saved from its field with memory failing: the typed date is
// stored, or the save raises memory that ran out and the field holds the stored date or the typed
// one whole, never empty or a part.
TEST_F(FailingDateEntry, TheRecordsDateSavedIsStoredOrRaisesWithTheStoredDateUnchanged) {
  auto bound = [](THL7EditingModel& model) {
    auto edit = std::make_unique<THL7DateEdit>();
    edit->SetHL7Model(&model);
    edit->SetHL7Segment(THL7SegmentType::sPID);
    edit->SetHL7Fieldname("Date_Of_Birth");
    edit->SetHL7MaximumMask("YYYYMMDD");
    return edit;
  };
  // Counted on a second save, once the first has made what a save makes once in a run.
  std::uint64_t total = 0;
  for (int save = 0; save < 2; ++save) {
    THL7EditingModel model;
    model.SetPID_Text(kStoredPID);
    auto edit = bound(model);
    edit->setText(QString::fromUtf8(kTyped));
    total = AllocationsOf([&] { edit->DoHL7Save(); });
    ASSERT_EQ(model.PID()->GetDate_Of_Birth(), kTypedTS);
  }
  Sweep("the record's date saved", total, [&](void (*arm)(std::uint64_t), std::uint64_t k) {
    THL7EditingModel model;
    model.SetPID_Text(kStoredPID);
    TRzErrorHandler errors;
    model.SetErrorHandler(&errors);
    auto edit = bound(model);
    edit->setText(QString::fromUtf8(kTyped));
    const std::string thrown = Failing([&] { edit->DoHL7Save(); }, arm, k);
    const std::string stored = model.PID()->GetDate_Of_Birth();
    // Memory that runs out after the date is stored whole (while the other controls are told)
    // raises with the typed date in place; never anything else in the field.
    const bool sound = (thrown.empty() && stored == kTypedTS) ||
                       (thrown == "out of memory" && (stored == kStoredBirth || stored == kTypedTS));
    EXPECT_TRUE(sound) << "thrown '" << thrown << "', stored '" << stored << "'";
    return thrown.empty() ? std::string("stored")
                          : thrown + (stored == kTypedTS ? ", the typed date in place" : ", the stored date kept");
  });
}

}  // namespace
}  // namespace halyard
