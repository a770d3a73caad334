// The EHR form's prescribing calls: the script history asked of the fake messaging server on the
// loopback, answered on the main thread with the prescriptions or the failure's reason, and
// nothing after the form let go; the operations not built yet say so.
#include "prescribing_ui/EHRPrescribingSeams.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <thread>
#include <vector>

#include "ScriptHistoryTestSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "ui/ebMainThreadDispatcher.h"

namespace halyard {
namespace {

using script_history_test::HistoryPatientPID;
using script_history_test::HistoryReplyER7;

// What the form's handlers were given, and on which thread.
struct TRecordedRetrieval {
  std::vector<std::pair<int, int>> Progress;
  TRef<IInterface> Prescriptions;
  int Completions = 0;
  std::vector<std::string> Failures;
  bool OffTheMainThread = false;

  TEHRHistoryRetrievalEvents Events() {
    const std::thread::id main = std::this_thread::get_id();
    TEHRHistoryRetrievalEvents events;
    events.Progress = [this, main](int parts, int total) {
      OffTheMainThread |= std::this_thread::get_id() != main;
      Progress.emplace_back(parts, total);
    };
    events.Complete = [this, main](const TRef<IInterface>& prescriptions) {
      OffTheMainThread |= std::this_thread::get_id() != main;
      Prescriptions = prescriptions;
      ++Completions;
    };
    events.Failed = [this, main](const std::string& reason) {
      OffTheMainThread |= std::this_thread::get_id() != main;
      Failures.push_back(reason);
    };
    return events;
  }
  bool Ended() const { return Completions > 0 || !Failures.empty(); }
};

class EHRPrescribingSeams : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    EnsureApplication();
    InstallTestPrescriptionParts();
    Prescribing->SetHistoryDispatcherFactory(
        [] { return std::unique_ptr<IMainThreadDispatcher>(new TQtMainThreadDispatcher()); });
  }
  void TearDown() override {
    SetPrescriptionParts({});
    THL7LoopbackTest::TearDown();
  }
  TRef<IPID> Patient() {
    TRef<IPID> pid;
    EXPECT_TRUE(THL7ComboBase::SegmentFromString("PID", HistoryPatientPID(), pid));
    return pid;
  }
  bool Wait(const TRecordedRetrieval& recorded) {
    return WaitUntil([&] {
      QCoreApplication::processEvents();
      return recorded.Ended();
    });
  }

  TRef<TEHRPrescribing> Prescribing = MakeRef<TEHRPrescribing>();
};

TEST_F(EHRPrescribingSeams, TheHistoryComesFromTheServerAndEndsOnTheMainThread) {
  Script("QRY", HistoryReplyER7());
  TRecordedRetrieval recorded;
  TRef<IEHRHistoryRetrieval> retrieval =
      Prescribing->RetrievePrescriptionHistory(Patient(), TDateRangeFilter::dr12Months,
                                               recorded.Events());
  ASSERT_TRUE(Wait(recorded));
  EXPECT_TRUE(recorded.Failures.empty()) << recorded.Failures.front();
  EXPECT_EQ(recorded.Completions, 1);
  EXPECT_FALSE(recorded.OffTheMainThread);
  ASSERT_FALSE(recorded.Progress.empty());
  EXPECT_EQ(recorded.Progress.back().first, recorded.Progress.back().second);
  const TRef<IQDPrescriptionDataList> prescriptions =
      Supports<IQDPrescriptionDataList>(recorded.Prescriptions);
  ASSERT_TRUE(prescriptions);
  const TRef<IQDMedicationItemList> items = prescriptions->GetMedications();
  ASSERT_EQ(items->GetCount(), 3);
  EXPECT_EQ(items->GetMedication(0)->GetName(), "Amoxil 500 mg capsule");
  EXPECT_EQ(items->GetMedication(2)->GetName(), "Sorbolene cream");
  const std::vector<std::string> bodies = Bodies();
  ASSERT_EQ(bodies.size(), 1u);
  EXPECT_NE(bodies[0].find("|QRY^R0R|"), std::string::npos) << bodies[0];
}

TEST_F(EHRPrescribingSeams, AFailingServerEndsWithTheReasonAndNoCompletion) {
  GoSilent();
  TRecordedRetrieval recorded;
  TRef<IEHRHistoryRetrieval> retrieval = Prescribing->RetrievePrescriptionHistory(
      Patient(), TDateRangeFilter::drAll, recorded.Events());
  ASSERT_TRUE(Wait(recorded));
  EXPECT_EQ(recorded.Completions, 0);
  ASSERT_EQ(recorded.Failures.size(), 1u);
  EXPECT_FALSE(recorded.Failures[0].empty());
  EXPECT_FALSE(recorded.OffTheMainThread);
}

TEST_F(EHRPrescribingSeams, NothingReachesTheFormAfterItLetGo) {
  Script("QRY", HistoryReplyER7());
  TRecordedRetrieval dropped;
  Prescribing->RetrievePrescriptionHistory(Patient(), TDateRangeFilter::dr12Months,
                                           dropped.Events());
  // Released at once: stopped and waited for here.
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
  EXPECT_FALSE(dropped.Ended());
  EXPECT_TRUE(dropped.Progress.empty());

  // Released from inside its own completion handler: no wait there, and it still goes.
  TRef<IEHRHistoryRetrieval> held;
  bool completed = false;
  TEHRHistoryRetrievalEvents events;
  events.Complete = [&](const TRef<IInterface>&) {
    completed = true;
    held = nullptr;
  };
  held = Prescribing->RetrievePrescriptionHistory(Patient(), TDateRangeFilter::dr12Months, events);
  ASSERT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    return completed;
  }));
  EXPECT_FALSE(held);
  for (int round = 0; round < 20; ++round) QCoreApplication::processEvents();
}

// The form asks for the branding and the splash screen while it is built: neither may raise.
TEST_F(EHRPrescribingSeams, BrandingAndSplashScreenShowNothingYet) {
  EXPECT_TRUE(Prescribing->Branding().Label.empty());
  EXPECT_TRUE(Prescribing->Branding().LogoPNG.empty());
  Prescribing->ShowSplashScreen();
}

}  // namespace
}  // namespace halyard
