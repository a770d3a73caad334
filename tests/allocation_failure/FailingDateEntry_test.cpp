// A date typed while memory is short: read, checked or saved from the record's date field with
// every allocation failing once and from k on, it is read whole or raises memory that ran out;
// never "no date" with advice to type it another way, and the stored date of birth is never
// replaced with empty.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <new>
#include <string>

#include "allocation_failure/FailingSteps.h"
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
  const std::uint64_t total = AllocationsOf(read);
  int wrong = 0;
  for (auto arm : {FailOnce, FailFrom}) {
    for (std::uint64_t k = 1; k <= total && wrong < 5; ++k) {
      ts = "unread";
      checked = false;
      const std::string thrown = Failing(read, arm, k);
      const bool whole = thrown.empty() && checked && ts == kTypedTS;
      if (!whole && thrown != "out of memory") {
        ++wrong;
        ADD_FAILURE() << (arm == FailOnce ? "once at " : "from ") << k << ": "
                      << (thrown.empty() ? "read as '" + ts + "', refused: " + edit.EntryProblem()
                                         : thrown);
      }
    }
  }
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
  std::uint64_t total = 0;
  {
    THL7EditingModel model;
    model.SetPID_Text(kStoredPID);
    auto edit = bound(model);
    edit->setText(QString::fromUtf8(kTyped));
    total = AllocationsOf([&] { edit->DoHL7Save(); });
    ASSERT_EQ(model.PID()->GetDate_Of_Birth(), kTypedTS);
  }
  int wrong = 0;
  for (auto arm : {FailOnce, FailFrom}) {
    for (std::uint64_t k = 1; k <= total && wrong < 5; ++k) {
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
      const bool sound =
          (thrown.empty() && stored == kTypedTS) ||
          (thrown == "out of memory" && (stored == kStoredBirth || stored == kTypedTS));
      if (!sound) {
        ++wrong;
        ADD_FAILURE() << (arm == FailOnce ? "once at " : "from ") << k << ": thrown '" << thrown
                      << "', stored '" << stored << "'";
      }
    }
  }
}

}  // namespace
}  // namespace halyard
