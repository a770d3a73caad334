// The EHR form's prescribing calls: the script history asked of the fake messaging server on the
// loopback, answered on the main thread with the prescriptions or the failure's reason, and
// nothing after the form let go; the drug database's branding over the fake drug server and its
// splash screen.
#include "prescribing_ui/EHRPrescribingSeams.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QImage>
#include <QPointer>

#include <string>
#include <thread>
#include <vector>

#include "ScriptHistoryTestSupport.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/MedicationsIntf.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "medication/MedicationTestSupport.h"
#include "medication_ui/UFrmMIMSSplashScreen.h"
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
// The branding over the fake drug server on "DEFAULT".
class EHRPrescribingBranding : public TDrugServerTest {
 protected:
  void SetUp() override {
    TDrugServerTest::SetUp();
    EnsureApplication();
  }
  TRef<TEHRPrescribing> Prescribing = MakeRef<TEHRPrescribing>();
};

// An integration whose edition cannot be had at all.
class TRaisingBrandingIntegration : public TebInterfacedObject, public virtual IMIMSIntegration {
 public:
  const TMimsLogoBitmap& GetImageBitmap() override { return FBitmap; }
  TMemoryStream& GetImageStream() override { return FStream; }
  std::string GetVersion() override { throw Exception("Drug database offline"); }
  std::string GetHint() override { return GetVersion(); }
  void LoadLogoImage() override {}

 private:
  TMimsLogoBitmap FBitmap;
  TMemoryStream FStream;
};

TEST_F(EHRPrescribingBranding, TheLogoAndTheEditionOfTheDrugData) {
  const TEHRDrugDatabaseBranding branding = Prescribing->Branding();
  EXPECT_EQ(branding.Label, "June 2024");
  EXPECT_EQ(branding.Hint, "MIMS: June 2024");
  QImage logo;
  ASSERT_TRUE(logo.loadFromData(reinterpret_cast<const uchar*>(branding.LogoPNG.data()),
                                static_cast<int>(branding.LogoPNG.size()), "PNG"));
  const TMimsLogoBitmap& bitmap = MIMSIntegration()->GetImageBitmap();
  ASSERT_EQ(logo.size(), QSize(bitmap.Width, bitmap.Height));
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{bitmap.Width / 2, bitmap.Height / 2},
                             std::pair{bitmap.Width - 1, bitmap.Height - 1}})
    EXPECT_EQ(logo.convertToFormat(QImage::Format_ARGB32).pixel(x, y),
              bitmap.Pixels[static_cast<std::size_t>(y) * bitmap.Width + x])
        << x << "," << y;
}

TEST_F(EHRPrescribingBranding, AnUnreachableDrugDatabaseIsUnavailableAndAskedAgain) {
  Server.SetAllModes(testnet::TFakeDrugServer::TMode::Drop);
  TEHRDrugDatabaseBranding branding = Prescribing->Branding();
  EXPECT_EQ(branding.Label, "Unavailable");
  EXPECT_EQ(branding.Hint, "MIMS: Unavailable");
  EXPECT_FALSE(branding.LogoPNG.empty()) << "the logo is the program's own";

  Server.SetAllModes(testnet::TFakeDrugServer::TMode::Answer);
  branding = Prescribing->Branding();
  EXPECT_EQ(branding.Label, "June 2024");
}

TEST_F(EHRPrescribingBranding, AFailingIntegrationLeavesTheBrandingEmptyAndIsLoggedOnce) {
  Prescribing->SetBrandingIntegration(
      [] { return TRef<IMIMSIntegration>(MakeRef<TRaisingBrandingIntegration>()); });
  for (int form = 0; form < 2; ++form) {
    const TEHRDrugDatabaseBranding branding = Prescribing->Branding();
    EXPECT_TRUE(branding.Label.empty());
    EXPECT_TRUE(branding.Hint.empty());
    EXPECT_TRUE(branding.LogoPNG.empty());
  }
  const std::vector<TLoggedCall> logged = Log->CallsWith(llError, "TEHRPrescribing.Branding");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].Value.find("Drug database offline"), std::string::npos) << logged[0].Value;
}

TEST_F(EHRPrescribingBranding, TheSplashScreenShowsTheLogoAndGoesByItself) {
  Prescribing->ShowSplashScreen();
  QPointer<TFrmMIMSSplashScreen> splash;
  for (QWidget* top : QApplication::topLevelWidgets())
    if (auto* candidate = dynamic_cast<TFrmMIMSSplashScreen*>(top))
      if (candidate->isVisible()) splash = candidate;
  ASSERT_TRUE(splash);
  EXPECT_FALSE(splash->parentWidget()) << "shown without an owner";
  EXPECT_TRUE(splash->SplashTimer().isActive());
  ASSERT_TRUE(splash->Logo());
  EXPECT_FALSE(splash->Logo()->pixmap().isNull());
  EXPECT_TRUE(WaitUntil([&] {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return splash.isNull();
  }));
}

}  // namespace
}  // namespace halyard
