/*
 * Checks the one shared adapter that turns result messages into HTML pages: how it is acquired and
 * released, what the medium changes, how the page width grows and how threads wait for each other.
 * A thread acquires the adapter with a message, renders and releases it. The object and its
 * display parameters survive the release, so tests acquire it again with a null message just to
 * read what the last rendering left. Freeing it in TearDown gives the next test a new one.
 */
#include "html/generators/ebHTMLORXAdapter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "PKI/RegisterPKI.h"
#include "core/Exception.h"
#include "html/HTMLExceptions.h"
#include "html/ReportPageTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kAdapterPatient =
    "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r"
    "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101\r";
constexpr const char* kAdapterSodium = "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";
constexpr const char* kAdapterPotassium = "OBX|2|NM|K^Potassium||4.1|mmol/L|3.5-5.2||||F\r";
// Adding this observation makes the report count as a scanned document, which loses its patient
// header in print unless the configuration asks for it.
constexpr const char* kAdapterScanTitle = "OBX|3|ST|QD_IMAGE_TITLE^Title||Scanned Document\r";

class ORXAdapterTest : public ReportPageTest {
 protected:
  void SetUp() override {
    ReportPageTest::SetUp();
    RegisterPKI();
  }
  void TearDown() override {
    // The wait outlives a single test, so the 20 milliseconds set by the thread test must be
    // undone here.
    SetReportAdapterWait(std::chrono::seconds(30));
    FreeORXReportAdapter();
    ReportPageTest::TearDown();
  }
  // The page of `observations` rendered through the shared adapter, released afterwards.
  std::string Render(const std::string& observations, TMediaType medium, bool showHeader = true,
                     bool forWeb = false,
                     const std::function<void(TdmHTMLORXReportAdapter&)>& prepare = {}) {
    TdmHTMLORXReportAdapter& adapter = AcquireORXReportAdapter(Result(kAdapterPatient +
                                                                      observations));
    std::string page;
    try {
      // Runs after the acquire and before the rendering, so its changes act on the adapter that is
      // about to render.
      if (prepare) prepare(adapter);
      page = adapter.RenderHTML(nullptr, medium, showHeader, forWeb, false, "user");
    } catch (...) {
      // Without this release the thread would still hold the adapter after a failed rendering, and
      // its next acquire would raise EAssertionFailed.
      ReleaseORXReportAdapter();
      throw;
    }
    ReleaseORXReportAdapter();
    return page;
  }
};

TEST_F(ORXAdapterTest, AcquireHandsOutTheSameAdapterWithItsMessage) {
  TRef<IMESSAGE_ORX> first = Result(std::string(kAdapterPatient) + kAdapterSodium);
  TdmHTMLORXReportAdapter* held = &AcquireORXReportAdapter(first);
  EXPECT_EQ(held->GetORX(), first);
  EXPECT_TRUE(held->GetShowHeader());
  EXPECT_TRUE(held->GetShowMessageFileName());
  EXPECT_FALSE(held->GetShowNoLinks());
  // A second acquire on the holding thread fails at once instead of waiting, so acquires must not
  // be nested.
  EXPECT_THROW(AcquireORXReportAdapter(first), EAssertionFailed);
  ReleaseORXReportAdapter();
  // The release drops the message but keeps the adapter, which is why the old pointer can still be
  // read and the next acquire returns the same address.
  EXPECT_EQ(held->GetORX(), nullptr);
  EXPECT_THROW(ReleaseORXReportAdapter(), EAssertionFailed);
  EXPECT_EQ(&AcquireORXReportAdapter(first), held);
  ReleaseORXReportAdapter();
}

TEST_F(ORXAdapterTest, SingleObservationOnScreenTurnsTheAlternateViewOnForGood) {
  const std::string one = kAdapterSodium;
  const std::string two = one + kAdapterPotassium;
  Render(two, TMediaType::mtScreen);
  EXPECT_FALSE(AcquireORXReportAdapter(nullptr).GetDisplayParams()->GetUseAlternateView());
  ReleaseORXReportAdapter();
  // The fifth argument marks a web rendering. It leaves the alternate view off although there is
  // just one observation.
  Render(one, TMediaType::mtScreen, true, true);
  EXPECT_FALSE(AcquireORXReportAdapter(nullptr).GetDisplayParams()->GetUseAlternateView());
  ReleaseORXReportAdapter();
  Render(one, TMediaType::mtScreen);
  // The flag was set by the single observation before this call and stays set, although two
  // observations alone did not set it earlier.
  Render(two, TMediaType::mtScreen);
  EXPECT_TRUE(AcquireORXReportAdapter(nullptr).GetDisplayParams()->GetUseAlternateView());
  ReleaseORXReportAdapter();
}

TEST_F(ORXAdapterTest, MediumDecidesLinksPrinterAndTheScannedDocumentHeader) {
  struct Case {
    const char* name;
    std::string observations;
    TMediaType medium;
    bool headerWhenScanPrinting;
    bool links;
    bool patientHeader;
  };
  const std::string plain = kAdapterSodium;
  const std::string scan = plain + kAdapterScanTitle;
  const Case cases[] = {
      {"screen", plain, TMediaType::mtScreen, false, true, true},
      {"both is the screen", plain, TMediaType::mtBoth, false, true, true},
      {"printer", plain, TMediaType::mtPrinter, false, false, true},
      {"scanned document on screen", scan, TMediaType::mtScreen, false, true, true},
      {"scanned document printed, header not asked for", scan, TMediaType::mtPrinter, false,
       false, false},
      {"scanned document printed, header asked for", scan, TMediaType::mtPrinter, true, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FrameworkConfig()->HTMLConfig()->SetShowPatientHeaderWhenScanDocPrinting(
        c.headerWhenScanPrinting);
    TReadPage page(Render(c.observations, c.medium));
    // Render has already released the adapter, so the printer flag is read through a new acquire.
    const bool forPrinter = AcquireORXReportAdapter(nullptr).GetDisplayParams()->GetForPrinter();
    ReleaseORXReportAdapter();
    EXPECT_EQ(forPrinter, c.medium == TMediaType::mtPrinter);
    EXPECT_EQ(page.Count("//h:div[@class='actions']"), c.links ? 1 : 0);
    EXPECT_EQ(page.Count("//h:div[@class='patientHeader']"), c.patientHeader ? 1 : 0);
  }
}

TEST_F(ORXAdapterTest, LongURIReferenceLabelWidensThePage) {
  // The label read is "Report link: https://lab.example/files/report.pdf", 49 characters.
  const std::string report =
      "OBX|1|RP|REP^Report link^L||report.pdf^&https://lab.example/files/&URI^TEXT^PDF\r";
  struct Case {
    int configured;
    bool showAsText;
    int expected;
  };
  // The width needed is 441, which is 49 characters at 9 each. It replaces 300 but not the larger
  // 850, and with the link not shown as text the configured 300 stays.
  const Case cases[] = {{300, true, 441}, {850, true, 850}, {300, false, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    FrameworkConfig()->HTMLConfig()->SetRenderWidth(c.configured);
    Render(report, TMediaType::mtScreen, true, false, [&](TdmHTMLORXReportAdapter& adapter) {
      adapter.GetDisplayParams()->SetShowRPLinkAsText(c.showAsText);
    });
    const int width = AcquireORXReportAdapter(nullptr).GetDisplayParams()->GetRenderWidth();
    ReleaseORXReportAdapter();
    EXPECT_EQ(width, c.expected);
  }
}

TEST_F(ORXAdapterTest, SecondThreadWaitsForTheHolderAndGivesUpAfterTheWait) {
  TRef<IMESSAGE_ORX> orx = Result(std::string(kAdapterPatient) + kAdapterSodium);
  AcquireORXReportAdapter(orx);
  // Atomic because the waiting thread writes it while this thread reads it.
  std::atomic<bool> acquired{false};
  std::thread waiter([&] {
    AcquireORXReportAdapter(nullptr);
    acquired = true;
    ReleaseORXReportAdapter();
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // Holds however slowly the other thread starts, since this thread has not released the adapter
  // yet. The sleep only gives the waiter time to reach its acquire.
  EXPECT_FALSE(acquired);
  // The release must come before the join, or the waiter could not get the adapter while this
  // thread waits for it.
  ReleaseORXReportAdapter();
  waiter.join();
  EXPECT_TRUE(acquired);

  SetReportAdapterWait(std::chrono::milliseconds(20));
  AcquireORXReportAdapter(orx);
  // The attempt needs a second thread, because on the holding thread the acquire raises
  // EAssertionFailed and not EHTMLAdapterBusy. Joining before the release keeps the adapter held
  // for the whole attempt.
  std::thread impatient([&] {
    ExpectRaises<EHTMLAdapterBusy>([] { AcquireORXReportAdapter(nullptr); },
                                   "Report adapter busy");
  });
  impatient.join();
  ReleaseORXReportAdapter();
}

}  // namespace
}  // namespace halyard
