/*
 * Checks the pages of referral messages, rendered by the referral adapter itself and through the
 * proxy rendering of the result adapter. Acquiring a referral adapter makes a new one each time,
 * so whatever a test wants to inspect must be taken from it before the release. The proxy route
 * holds the result adapter, uses a referral adapter inside the call and gives it back, even when
 * the rendering fails. Both routes allow one holder at a time and use the same configurable wait.
 */
#include "html/generators/ebHTMLREFAdapter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "PKI/RegisterPKI.h"
#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "core/Exception.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/HTMLExceptions.h"
#include "html/ReportPageTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

constexpr const char* kAdapterReferralHead =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
    "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
    "PRD|RP^Referrer|REFERRING^DOCTOR|||||2540617F\r"
    "PID|1||P1^^^AUTH||CITIZEN^JANE||19800101|F\r";
// Kept apart from the head so that tests can leave the result group out, or put another segment
// before it.
constexpr const char* kAdapterReferralGroup =
    "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101\r"
    "OBX|1|NM|NA^Sodium||140|mmol/L|135-145||||F\r";

class REFAdapterTest : public ReportPageTest {
 protected:
  void SetUp() override {
    ReportPageTest::SetUp();
    RegisterPKI();
  }
  void TearDown() override {
    SetReportAdapterWait(std::chrono::seconds(30));
    FreeORXReportAdapter();
    Referrals.clear();
    ReportPageTest::TearDown();
  }
  TRef<IMESSAGE_REF> Referral(const std::string& text) {
    TRef<IREFAccess> access = CreateREFAccess(text);
    // The local reference ends with this function, so the fixture keeps the access object until
    // TearDown while tests use its message.
    Referrals.push_back(access);
    return access->GetREF();
  }
  // The page of the referral through a held referral adapter, released afterwards; the
  // display parameters the rendering left.
  std::string Render(const std::string& text, TMediaType medium,
                     TRef<IHTMLDisplayParams>* used = nullptr,
                     const std::function<void(TdmHTMLREFReportAdapter&)>& prepare = {}) {
    TdmHTMLREFReportAdapter& adapter = AcquireREFReportAdapter();
    std::string page;
    try {
      if (prepare) prepare(adapter);
      // Here the message goes to the rendering call, not to the acquire as with the result
      // adapter.
      page = adapter.RenderHTML(Referral(text), nullptr, medium, true);
      // Must be read before the release, because a later acquire brings a new adapter with other
      // parameters. The counted reference keeps this object usable for the caller.
      if (used) *used = adapter.GetDisplayParams();
    } catch (...) {
      // Gives the adapter back before passing the exception on; otherwise the next acquire on this
      // thread would raise EAssertionFailed.
      ReleaseREFReportAdapter();
      throw;
    }
    ReleaseREFReportAdapter();
    return page;
  }
  // The page of the referral through the result adapter's proxy rendering.
  std::string Proxy(const TRef<IMESSAGE_REF>& ref, TMediaType medium,
                    const std::function<void(TdmHTMLORXReportAdapter&)>& prepare = {}) {
    // Acquired without a result message, since the proxy rendering takes the referral as an
    // argument.
    TdmHTMLORXReportAdapter& adapter = AcquireORXReportAdapter(nullptr);
    std::string page;
    try {
      if (prepare) prepare(adapter);
      page = adapter.RenderHTMLForProxyREF(nullptr, ref, medium, false, true);
    } catch (...) {
      ReleaseORXReportAdapter();
      throw;
    }
    ReleaseORXReportAdapter();
    return page;
  }

  std::vector<TRef<IREFAccess>> Referrals;
};

TEST_F(REFAdapterTest, EachAcquireMakesANewAdapter) {
  TdmHTMLREFReportAdapter& first = AcquireREFReportAdapter();
  EXPECT_TRUE(first.GetShowHeader());
  EXPECT_TRUE(first.GetShowMessageFileName());
  EXPECT_TRUE(first.GetLinkTypes().Empty());
  // These values differ from the defaults, so finding the defaults again after the next acquire
  // shows that nothing was carried over.
  first.SetActiveDisplayTypes("1");
  first.SetLinkTypes(TLinkTypes{TLinkType::ltPark});
  // Holding this reference keeps the first parameters alive, so their address can't be reused and
  // the inequality below proves that the second object is new.
  const TRef<IHTMLDisplayParams> firstParams = first.GetDisplayParams();
  EXPECT_THROW(AcquireREFReportAdapter(), EAssertionFailed);
  ReleaseREFReportAdapter();
  EXPECT_THROW(ReleaseREFReportAdapter(), EAssertionFailed);
  TdmHTMLREFReportAdapter& second = AcquireREFReportAdapter();
  EXPECT_NE(second.GetDisplayParams(), firstParams);
  EXPECT_EQ(second.GetActiveDisplayTypes(), "");
  EXPECT_TRUE(second.GetLinkTypes().Empty());
  ReleaseREFReportAdapter();
}

TEST_F(REFAdapterTest, MediumDecidesLinksAndPrinter) {
  struct Case {
    const char* name;
    TMediaType medium;
    bool links;
  };
  const Case cases[] = {
      {"screen", TMediaType::mtScreen, true},
      {"both is the screen", TMediaType::mtBoth, true},
      {"printer", TMediaType::mtPrinter, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IHTMLDisplayParams> used;
    // The page and the parameters come from the same rendering; the parameters are handed out
    // through the third argument.
    TReadPage page(
        Render(std::string(kAdapterReferralHead) + kAdapterReferralGroup, c.medium, &used));
    EXPECT_EQ(used->GetForPrinter(), c.medium == TMediaType::mtPrinter);
    EXPECT_EQ(page.Count("//h:div[@class='actions']"), c.links ? 1 : 0);
    EXPECT_EQ(page.Count("//h:div[@class='patientHeader']"), 1);
    EXPECT_EQ(page.Count("//h:div[@class='reportContainer']"), 1);
  }
}

TEST_F(REFAdapterTest, LongURIReferenceLabelWidensThePage) {
  // The label read is "Report link: https://lab.example/files/report.pdf", 49 characters.
  const std::string text = std::string(kAdapterReferralHead) +
                           "OBR|1||F11^LAB^1.2.3^ISO|ELEC^Electrolytes^L|||20260101\r"
                           "OBX|1|RP|REP^Report link^L||report.pdf^&https://lab.example/files/"
                           "&URI^TEXT^PDF\r";
  struct Case {
    int configured;
    bool showAsText;
    int expected;
  };
  // The label needs 49 times 9, which is 441: more than 300, so the page widens, but less than
  // 850, which stays. When the link is not shown as text, its label does not affect the width.
  const Case cases[] = {{300, true, 441}, {850, true, 850}, {300, false, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.configured);
    FrameworkConfig()->HTMLConfig()->SetRenderWidth(c.configured);
    TRef<IHTMLDisplayParams> used;
    // The flag has to be set on the adapter being used, since a new one is made for each case.
    Render(text, TMediaType::mtScreen, &used, [&](TdmHTMLREFReportAdapter& adapter) {
      adapter.GetDisplayParams()->SetShowRPLinkAsText(c.showAsText);
    });
    EXPECT_EQ(used->GetRenderWidth(), c.expected);
  }
}

TEST_F(REFAdapterTest, SecondThreadGivesUpAfterTheWait) {
  SetReportAdapterWait(std::chrono::milliseconds(20));
  AcquireREFReportAdapter();
  // A second thread is needed to see the busy error: a repeated acquire on the holding thread
  // raises EAssertionFailed instead.
  std::thread impatient([&] {
    ExpectRaises<EHTMLAdapterBusy>([] { AcquireREFReportAdapter(); }, "Report adapter busy");
  });
  impatient.join();
  ReleaseREFReportAdapter();
  // After the release another thread can acquire at once. It also releases the adapter itself, so
  // the hold begins and ends on the same thread.
  std::thread patient([&] {
    EXPECT_NO_THROW(AcquireREFReportAdapter());
    ReleaseREFReportAdapter();
  });
  patient.join();
}

TEST_F(REFAdapterTest, ProxyReferralThroughTheResultAdapter) {
  // A null referral gives a fixed page and raises nothing.
  EXPECT_EQ(Proxy(nullptr, TMediaType::mtScreen),
            "<html><body>No Ref message to display</body></html>");

  const TRef<IMESSAGE_REF> referral =
      Referral(std::string(kAdapterReferralHead) + kAdapterReferralGroup);
  std::vector<std::int32_t> calls;
  // Starts with a link type in it, so the final check for emptiness passes only if the value was
  // really replaced.
  TLinkTypes linkTypesAfter{TLinkType::ltPark};
  TReadPage page(Proxy(referral, TMediaType::mtBoth, [&](TdmHTMLORXReportAdapter& adapter) {
    adapter.SetLinkTypes(TLinkTypes{TLinkType::ltPark});
    // The handler is set on the result adapter but is called while the referral is rendered. The
    // one expected call, with index 0, belongs to the only result group, and the link it adds
    // appears in the actions element.
    adapter.SetOnBuildLinksEvent(
        [&](TXMLNode* div, const TRef<IHTMLDisplayParams>&, std::int32_t index) {
          calls.push_back(index);
          div->NodeNew("a")->AttributeAdd("href", "action=Park");
        });
  }));
  EXPECT_EQ(calls, std::vector<std::int32_t>{0});
  EXPECT_EQ(page.Text("//h:div[@class='actions']/h:a/@href"), "action=Park");
  EXPECT_EQ(page.Count("//h:div[@class='patientHeader']"), 1);
  // The result adapter takes the new referral adapter's (empty) link types.
  linkTypesAfter = AcquireORXReportAdapter(nullptr).GetLinkTypes();
  ReleaseORXReportAdapter();
  EXPECT_TRUE(linkTypesAfter.Empty());

  TReadPage printed(Proxy(referral, TMediaType::mtPrinter));
  EXPECT_EQ(printed.Count("//h:div[@class='actions']"), 0);
  EXPECT_EQ(printed.Count("//h:div[@class='patientHeader']"), 1);
}

TEST_F(REFAdapterTest, ProxyFailureIsAnErrorPageOnlyWhenPrinted) {
  // A referral without a result group cannot be rendered.
  const TRef<IMESSAGE_REF> empty = Referral(kAdapterReferralHead);
  // In print the exception becomes a page with its class name and message run together, here
  // "EHL7ParameterError" and "Invalid OBR Index".
  EXPECT_EQ(Proxy(empty, TMediaType::mtPrinter),
            "<html><body> <b>Error</b><hr>EHL7ParameterErrorInvalid OBR Index</body></html>");
  // On screen the same exception reaches the caller. Proxy releases the result adapter on the way,
  // so the next call can acquire it.
  ExpectRaises<Exception>([&] { Proxy(empty, TMediaType::mtScreen); }, "Invalid OBR Index");
  // This referral has its result group, so the failure comes from the date "x2025" in the
  // diagnosis segment and shows a second exception class on the error page.
  const TRef<IMESSAGE_REF> badDate = Referral(std::string(kAdapterReferralHead) +
                                              "DG1|1||I10^X^I10||x2025\r" + kAdapterReferralGroup);
  EXPECT_EQ(Proxy(badDate, TMediaType::mtPrinter),
            "<html><body> <b>Error</b><hr>EHL7DateTimeConversionThe date is invalid</body></html>");
  // The referral adapter was given back each time.
  EXPECT_NO_THROW(AcquireREFReportAdapter());
  ReleaseREFReportAdapter();
}

}  // namespace
}  // namespace halyard
