// The string list kept in a server configuration section: fetched at most hourly, failures
// logged and retried, writes passed through.
#include "ebobj/ebRemoteableStringList.h"

#include <gtest/gtest.h>

#include "core/Exception.h"
#include "support/LinesLog.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Times are counted in days, so a minute is 1/1440 and an hour about 0.0417.
constexpr double kMinute = 1.0 / (24 * 60);

class RemoteStringListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The first callback plays the server's read, the second its write. A read is recorded before
    // it can fail, so failed fetches are counted; a write is recorded only when it succeeds.
    SetConfigSectionCalls({[this](const std::string& section) {
                             FRetrieved.push_back(section);
                             if (FFail) throw Exception("server unreachable");
                             return FServerText;
                           },
                           [this](const std::string& section, const std::string& value) {
                             if (FFail) throw Exception("server unreachable");
                             FSaved.emplace_back(section, value);
                           }});
  }
  // Both callbacks capture the fixture, so they must be gone before it is destroyed.
  void TearDown() override { SetConfigSectionCalls({}); }

  TRef<IRemoteableStringList> Make() {
    // The clock reads FNow at each call, so a test moves time by assigning to it.
    return TRemoteableStringlist::CreateValued("REFERRAL_REASONS", [this] { return FNow; });
  }

  double FNow = 45000.0;
  bool FFail = false;
  std::string FServerText = "Review\r\nUrgent\r\n";
  std::vector<std::string> FRetrieved;
  std::vector<std::pair<std::string, std::string>> FSaved;
};

TEST_F(RemoteStringListTest, FetchesAtMostOnceAnHour) {
  TRef<IRemoteableStringList> list = Make();
  EXPECT_EQ(list->GetSectionName(), "REFERRAL_REASONS");
  EXPECT_EQ(list->GetList().Count(), 2);
  EXPECT_EQ(FRetrieved, std::vector<std::string>{"REFERRAL_REASONS"});

  FServerText = "Changed\r\n";
  struct Step {
    double minutesLater;
    std::size_t fetches;
    const char* firstLine;
  };
  // Minutes count from the first fetch. At 60.5 the old text is still served, and at 61 a new
  // fetch is made. The last row is 120 minutes from the start but 59 from the second fetch, which
  // shows that the interval restarts with each fetch.
  const Step steps[] = {
      {30, 1, "Review"}, {60.5, 1, "Review"}, {61, 2, "Changed"}, {61 + 59, 2, "Changed"}};
  const double start = FNow;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.minutesLater);
    FNow = start + step.minutesLater * kMinute;
    EXPECT_EQ(list->GetList()[0], step.firstLine);
    EXPECT_EQ(FRetrieved.size(), step.fetches);
  }
}

// The clock stands still here, yet both calls fetch: a failure gives an empty list and does not
// start the hour.
TEST_F(RemoteStringListTest, AFailedFetchIsLoggedAndTriedAgainNextTime) {
  TRef<TLinesLog> log = MakeRef<TLinesLog>();
  TTestServices services;
  services.Log = log;
  StartTestFramework(services);
  // A destructor does the stopping because a failed ASSERT returns from the test early.
  struct TStop {
    ~TStop() { StopTestFramework(); }
  } stop;
  TRef<IRemoteableStringList> list = Make();
  FFail = true;
  EXPECT_EQ(list->GetList().Count(), 0);
  EXPECT_EQ(list->GetList().Count(), 0);
  EXPECT_EQ(FRetrieved.size(), 2u);
  const std::vector<TLoggedCall> calls = log->Calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].Message, "TRemoteableStringlist.GetList");
  EXPECT_EQ(calls[0].Value, "Exception: server unreachable");

  FFail = false;
  EXPECT_EQ(list->GetList().Count(), 2);
  EXPECT_EQ(FRetrieved.size(), 3u);
}

TEST_F(RemoteStringListTest, SetListSavesTheTextAndPassesErrorsOn) {
  TRef<IRemoteableStringList> list = Make();
  TStringList lines;
  lines.Add("One");
  lines.Add("Two");
  list->SetList(lines);
  ASSERT_EQ(FSaved.size(), 1u);
  EXPECT_EQ(FSaved[0],
            std::make_pair(std::string("REFERRAL_REASONS"), std::string("One\r\nTwo\r\n")));
  // Changing the caller's list after SetList must not change what GetList returns.
  lines.Add("Three");
  EXPECT_EQ(list->GetList().Count(), 2);

  FFail = true;
  EXPECT_THROW(list->SetList(lines), Exception);

  // With no callbacks set, saving throws instead of silently losing the text.
  SetConfigSectionCalls({});
  EXPECT_THROW(list->SetList(lines), Exception);
  try {
    TRemoteableStringlist::CreateValued("");
    FAIL() << "expected an assertion";
  } catch (const EAssertionFailed& e) {
    EXPECT_EQ(e.Message().rfind("SectionName must be specified", 0), 0u);
  }
}

}  // namespace
}  // namespace halyard
