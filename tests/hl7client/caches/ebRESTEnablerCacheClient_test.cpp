// The application and feature list against the fake messaging server: rows merged into the
// client's list over two fetches, IDs in any case, Booleans per feature, bad rows and the server's
// own errors.
#include <gtest/gtest.h>

#include <string>

#include "core/ebRegistrar.h"
#include "hl7client/HL7ClientExceptions.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "hl7client/caches/ebRESTEnablerCacheClient.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Builds a whole successful reply: the loopback header, an OK acknowledgement and a definition of
// four columns, then the caller's rows. Each row must bring its own closing \r. FEATURES and
// CHECKED are comma lists paired by position.
std::string AppRows(const std::string& rows) {
  return std::string(kLoopbackReplyHeader) +
         "QAK||OK\rRDF|4|APP^ST~ENABLED^ST~FEATURES^ST~CHECKED^ST\r" + rows;
}

class RESTEnablerCacheTest : public THL7LoopbackTest {
 protected:
  TRef<TRESTEnablerCacheClient> FClient = MakeRef<TRESTEnablerCacheClient>();
  // The reference points into the client's own list, so the tests look the application up again
  // after each fetch. The check is an EXPECT because a gtest ASSERT cannot be used in a function
  // that returns a value.
  TApp& App(const std::string& id) {
    const std::int32_t index = FClient->GetAppList().IndexOf(id);
    EXPECT_GE(index, 0) << id;
    return FClient->GetAppList().GetApp(index);
  }
  TFeature& Feature(const std::string& app, const std::string& id) {
    TFeaturesList& features = App(app).Features();
    const std::int32_t index = features.IndexOf(id);
    EXPECT_GE(index, 0) << id;
    return features.GetFeature(index);
  }
};

// The numbers in the ENABLED column read as 0 for None, 1 for All and 2 for Some. The features
// "A,B" with "1,0" give A checked and B unchecked, and an application may come with no features at
// all, as Letters does.
TEST_F(RESTEnablerCacheTest, TwoFetchesMergeAndIDsInOtherCaseAreOneEntry) {
  FClient->SetServerName("Loop");
  Script("AppAndFeatureList", AppRows("RDT|Referrals|2|A,B|1,0\rRDT|Letters|1||\r"));
  FClient->LoadAppAndFeatureList();
  EXPECT_EQ(FClient->GetAppList().Count(), 2);
  EXPECT_EQ(App("referrals").Enabled(), TAppEnabledState::Some);
  EXPECT_EQ(App("Referrals").InitiallyEnabled(), TAppEnabledState::Some);
  EXPECT_TRUE(Feature("Referrals", "A").Checked());
  EXPECT_TRUE(Feature("Referrals", "A").CheckedInitially());
  EXPECT_FALSE(Feature("Referrals", "b").Checked());
  EXPECT_FALSE(Feature("Referrals", "B").CheckedInitially());

  // The second fetch drops Letters and names the first application in other case.
  Script("AppAndFeatureList", AppRows("RDT|REFERRALS|0|a,C|false,TRUE\r"));
  FClient->LoadAppAndFeatureList();
  // Letters is missing from the second reply but stays, and REFERRALS lands on the existing entry,
  // so two applications remain.
  EXPECT_EQ(FClient->GetAppList().Count(), 2);
  // The entry keeps the spelling of the first fetch. It stands at index 1 although its row came
  // first, so the order of the list is not the order of the reply.
  EXPECT_EQ(FClient->GetAppList().GetAppId(1), "Referrals");
  EXPECT_EQ(App("Referrals").Enabled(), TAppEnabledState::None);
  EXPECT_EQ(App("Letters").Enabled(), TAppEnabledState::All);
  // The lower-case "a" updates A, B stays from the first fetch and C is new, which makes three.
  EXPECT_EQ(App("Referrals").Features().Count(), 3);
  EXPECT_FALSE(Feature("Referrals", "A").Checked());
  EXPECT_FALSE(Feature("Referrals", "B").Checked());
  EXPECT_TRUE(Feature("Referrals", "C").Checked());

  const std::vector<std::string> bodies = Bodies();
  // An ASSERT, because the lines below index into the vector.
  ASSERT_EQ(bodies.size(), 2u);
  EXPECT_NE(bodies[0].find("|SPQ^Z01|"), std::string::npos);
  EXPECT_NE(bodies[0].find("\rSPR|IRESTEnablerCache||AppAndFeatureList^^L\r"), std::string::npos)
      << bodies[0];
}

// A reply with its column definition but no rows is a success that merges nothing; it does not
// mean that the server has no applications.
TEST_F(RESTEnablerCacheTest, AnEmptyReplyKeepsTheList) {
  FClient->SetServerName("Loop");
  Script("AppAndFeatureList", AppRows("RDT|Referrals|1|A|1\r"));
  FClient->LoadAppAndFeatureList();
  Script("AppAndFeatureList", AppRows(""));
  FClient->LoadAppAndFeatureList();
  EXPECT_EQ(FClient->GetAppList().Count(), 1);
  EXPECT_TRUE(Feature("Referrals", "A").Checked());
}

TEST_F(RESTEnablerCacheTest, ABadRowEndsTheMergeWithTheRowsBeforeItKept) {
  FClient->SetServerName("Loop");
  struct Case {
    const char* Name;
    const char* BadRow;
    const char* Raised;
  } cases[] = {
      {"state not an integer", "RDT|Bad|x|A|1\r", "EConvertError"},
      {"fewer Booleans than features", "RDT|Bad|1|A,B|1\r", "EListError"},
      {"not a Boolean", "RDT|Bad|1|A|maybe\r", "EConvertError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // All the cases share one client, so a "Good" left by the case before would satisfy the check
    // below without any merge.
    FClient->GetAppList().Clear();
    // The bad row stands between two good ones: "Good" shows that earlier rows are kept and
    // "After" that reading stopped.
    Script("AppAndFeatureList",
           AppRows(std::string("RDT|Good|1|A|1\r") + c.BadRow + "RDT|After|1|A|1\r"));
    try {
      FClient->LoadAppAndFeatureList();
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      // Comparing the class name demands exactly this class; catching by type would also accept a
      // descendant.
      EXPECT_EQ(e.ClassName(), c.Raised) << e.Message();
    }
    EXPECT_GE(FClient->GetAppList().IndexOf("Good"), 0);
    EXPECT_EQ(FClient->GetAppList().IndexOf("After"), -1);
  }
}

TEST_F(RESTEnablerCacheTest, WithoutAServerNameNothingIsSent) {
  // The name is checked before anything goes out, so the list of called methods stays empty to the
  // end of the test.
  ExpectRaises<EHL7RemoteServerNotSet>([&] { FClient->LoadAppAndFeatureList(); },
                                       "Remote servername not set");
  ExpectRaises<EHL7RemoteServerNotSet>([&] { FClient->GetServerName(); },
                                       "Remote servername not set");
  EXPECT_TRUE(Called().empty());
}

TEST_F(RESTEnablerCacheTest, TheServersErrorReachesTheCallerAsItsOwnException) {
  FClient->SetServerName("Loop");
  // The ERR segment carries an exception class name and a message, separated by "&". The client
  // raises that class with "No list here" as its text.
  Script("AppAndFeatureList", std::string(kLoopbackReplyHeader) +
                                  "QAK||AE\rERR|^^^EHL7UnknownMethod&No list here&HL70357\r");
  try {
    FClient->LoadAppAndFeatureList();
    ADD_FAILURE() << "nothing raised";
  } catch (const EHL7ResponseException& e) {
    ADD_FAILURE() << "the carrying response exception came out: " << e.Message();
  } catch (const EHL7UnknownMethod& e) {
    EXPECT_EQ(e.Message(), "No list here");
  }
}

TEST_F(RESTEnablerCacheTest, TheClientIsMadeFromTheRegistryOnceRegistered) {
  RegisterRESTEnablerCacheClient();
  TRef<IRESTEnablerCacheRemote> client = Supports<IRESTEnablerCacheRemote>(
      Registrar().CreateObject(kRESTEnablerCacheInterface, "RUNTIME", false));
  // Unregistered before the first assertion, since a failing ASSERT leaves the test at once and
  // the registration would stay for later tests.
  UnregisterRESTEnablerCacheClient();
  ASSERT_TRUE(client);
  EXPECT_EQ(client->GetAppList().Count(), 0);
  // Once unregistered, the same call gives nothing that supports the interface, and it does so
  // without raising.
  EXPECT_FALSE(Supports<IRESTEnablerCacheRemote>(
      Registrar().CreateObject(kRESTEnablerCacheInterface, "RUNTIME", false)));
}

}  // namespace
}  // namespace halyard
