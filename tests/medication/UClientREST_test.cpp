// The catalogue's REST calls carried to the loopback drug server in a stored-procedure query:
// what goes out in SPR-4, what comes back from the one reply row, and the malformed replies.
#include "medication/UClientREST.h"

#include <gtest/gtest.h>

#include "MedicationTestSupport.h"
#include "util/ebBase64.h"

namespace halyard {
namespace {

// The same text serves as the URL of a call and as the key its reply is registered under, so the
// two must agree exactly; a test with parameters extends the key with its query string, as in
// "prescribable/lookup/pack?PK=1".
constexpr const char* kPack = "prescribable/lookup/pack";

class ClientRESTTest : public TDrugServerTest {
 protected:
  // Handed out as the interface with only its URL set. Nothing reaches the server until Execute,
  // so a test can still register replies or add parameters afterwards.
  TRef<IClientREST> NewCall(const std::string& url = kPack) {
    TRef<IClientREST> call = MakeRef<TClientPrescribableRESTViaHL7>();
    call->SetURL(url);
    return call;
  }
  // Holds the criteria of the latest request only, so read it after one Execute and before the
  // next.
  std::vector<std::string> Sent() { return Server.LastCriteria("REST_VIA_HL7"); }
};

TEST_F(ClientRESTTest, ACallWithoutParametersSendsOnlyTheURL) {
  Server.SetRestReply(kPack, "{\"Packs\":[]}");
  TRef<IClientREST> call = NewCall();
  EXPECT_EQ(call->GetRESTURL(), kPack);
  call->Execute();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"url=prescribable/lookup/pack"}));
  EXPECT_EQ(call->GetResponse(), "{\"Packs\":[]}");
  EXPECT_EQ(call->GetResponseType(), "application/json");
  EXPECT_EQ(call->GetResponseNo(), 200);
  // The message is an SPQ^Z11 on "DEFAULT" naming the procedure with coding system "L".
  const std::vector<TFakeHL7Request> requests = Connection->Requests();
  // Has to stop the test on a wrong count, because the lines below index requests[0].
  ASSERT_EQ(requests.size(), 1u);
  // Type and text are checked apart: the request's Type is mtORU_W although the message itself
  // names SPQ^Z11.
  EXPECT_EQ(requests[0].Type, THL7MessageType::mtORU_W);
  EXPECT_NE(requests[0].Body.find("|SPQ^Z11"), std::string::npos);
  EXPECT_NE(requests[0].Body.find("SPR|REST_VIA_HL7|"), std::string::npos);
  EXPECT_NE(requests[0].Body.find("|PRESCRIBABLE^^L|"), std::string::npos);
}

TEST_F(ClientRESTTest, ParametersGoOutInOrderAndWhole) {
  // The reply's key is the whole URL with the parameters in the order they are added below; a
  // search with no registered key gets a 404 further down.
  Server.SetRestReply("prescribable/lookup/pack?PK=93117&DrugSource=AMT", "true");
  TRef<IClientREST> call = NewCall();
  // AddParameter returns the call, which is what lets the two be chained.
  call->AddParameter("PK", "93117")->AddParameter("DrugSource", "AMT");
  EXPECT_EQ(call->GetRESTURL(), "prescribable/lookup/pack?PK=93117&DrugSource=AMT");
  call->Execute();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"url=prescribable/lookup/pack", "PK=93117",
                                              "DrugSource=AMT"}));
  EXPECT_EQ(call->GetResponse(), "true");

  // Only the first "=" separates; delimiters in a typed value travel as data.
  TRef<IClientREST> search = NewCall("prescribable/lookup/search");
  search->AddParameter("Concept", "a=b")->AddParameter("searchType", "A|B^C&D~E\\F");
  EXPECT_EQ(search->GetRESTURL(), "prescribable/lookup/search?Concept=a=b&searchType=A|B^C&D~E\\F");
  search->Execute();
  EXPECT_EQ(Sent(), (std::vector<std::string>{"url=prescribable/lookup/search", "Concept=a=b",
                                              "searchType=A|B^C&D~E\\F"}));
  EXPECT_EQ(search->GetResponseNo(), 404);  // not an error here: callers decide
}

TEST_F(ClientRESTTest, SettingParametersByName) {
  TRef<IClientREST> call = NewCall();
  // Adding appends without looking for an existing name, so PK=1 and pk=2 stand side by side.
  // Lookups ignore case and take the first match, which is why "Pk" reads "1".
  call->AddParameter("PK", "1")->AddParameter("pk", "2")->AddParameter("DrugSource", "AMT");
  EXPECT_EQ(call->GetParameters("Pk"), "1");
  EXPECT_EQ(call->GetParameters("Missing"), "");
  // Only the value changes: the line keeps its place and its spelling, and pk=2 behind it is
  // untouched.
  call->SetParameters("PK", "7");  // the first of that name
  EXPECT_EQ(call->GetRESTURL(), std::string(kPack) + "?PK=7&pk=2&DrugSource=AMT");
  call->SetParameters("pK", "");  // an empty value removes the first line of that name
  EXPECT_EQ(call->GetRESTURL(), std::string(kPack) + "?pk=2&DrugSource=AMT");
  call->SetParameters("fetchAll", "");  // an absent name is added, even empty
  // The three are pk, DrugSource and the new, empty fetchAll.
  EXPECT_EQ(call->GetParameterCount(), 3);
  // Removal ignores case too, and an unknown name is passed over without an error, so the chain
  // goes on.
  call->RemoveParameter("DRUGSOURCE")->RemoveParameter("nothing");
  EXPECT_EQ(call->GetRESTURL(), std::string(kPack) + "?pk=2&fetchAll=");
  call->Execute();
  EXPECT_EQ(Sent(),
            (std::vector<std::string>{"url=prescribable/lookup/pack", "pk=2", "fetchAll="}));
}

TEST_F(ClientRESTTest, TheStatusFieldReadsAsAnIntegerOrZero) {
  const std::string body = Base64EncodeString("{\"Id\":1}");
  const struct {
    std::string Status;
    // The whole field has to be a number: "20x" gives 0, not 20.
    int Expected;
  } cases[] = {{"200", 200}, {"500", 500}, {"", 0}, {"OK", 0}, {"20x", 0}};
  for (const auto& c : cases) {
    // A raw row carries the body in Base64, then its type, then the status as text.
    Server.SetRestRows(kPack, {{body, "text/plain", c.Status}});
    TRef<IClientREST> call = NewCall();
    call->Execute();
    // An unreadable status costs only the number; body and type are still taken from the row.
    EXPECT_EQ(call->GetResponseNo(), c.Expected) << c.Status;
    EXPECT_EQ(call->GetResponse(), "{\"Id\":1}");
    EXPECT_EQ(call->GetResponseType(), "text/plain");
  }
}

TEST_F(ClientRESTTest, MalformedRepliesRaiseAndLeaveTheResponseCleared) {
  const std::string body = Base64EncodeString("{}");
  // Two rows, no row, two fields, four fields and a bad body: a valid reply is exactly one row of
  // exactly three fields, the first of them Base64.
  const struct {
    std::vector<std::vector<std::string>> Rows;
    std::string Message;
  } cases[] = {
      {{{body, "application/json", "200"}, {body, "application/json", "200"}}, kIncorrectRDTCount},
      {{}, kIncorrectRDTCount},
      {{{body, "application/json"}}, kIncorrectRDTFieldCount},
      {{{body, "application/json", "200", "extra"}}, kIncorrectRDTFieldCount},
      {{{"not*base64", "application/json", "200"}}, "Invalid character in base64"},
  };
  for (const auto& c : cases) {
    // A good answer first, so that the failed call has something to clear.
    TRef<TClientPrescribableRESTViaHL7> call = MakeRef<TClientPrescribableRESTViaHL7>();
    call->SetURL(kPack);
    call->AddParameter("PK", "1");
    Server.SetRestReply(std::string(kPack) + "?PK=1", "{\"ok\":1}");
    call->Execute();
    ASSERT_EQ(call->GetResponse(), "{\"ok\":1}");
    // Replaces the good reply under the same key, so the second Execute of the same call meets the
    // malformed one.
    Server.SetRestRows(std::string(kPack) + "?PK=1", c.Rows);
    try {
      call->Execute();
      // Reached only if Execute returns normally; the failure is recorded and the checks after the
      // catch still run.
      ADD_FAILURE() << "no error for " << c.Message;
    } catch (const Exception& error) {
      // Looks for a part of the message, so the error may carry more text around it.
      EXPECT_NE(std::string(error.what()).find(c.Message), std::string::npos) << error.what();
    }
    // A caller that catches the error must not find the earlier {"ok":1} and take it for the
    // answer.
    EXPECT_EQ(call->GetResponse(), "");
    EXPECT_EQ(call->GetResponseType(), "");
    EXPECT_EQ(call->GetResponseNo(), 0);
  }
}

TEST_F(ClientRESTTest, TransportFailuresPropagate) {
  Server.SetMode("REST_VIA_HL7", testnet::TFakeDrugServer::TMode::Drop);
  TRef<IClientREST> call = NewCall();
  // A dropped connection keeps its own exception type, while the server's error reply below is
  // only required to be some Exception.
  EXPECT_THROW(call->Execute(), EHL7ConnectException);
  EXPECT_EQ(call->GetResponse(), "");
  Server.SetMode("REST_VIA_HL7", testnet::TFakeDrugServer::TMode::Error, "Catalogue offline");
  EXPECT_THROW(call->Execute(), Exception);
  EXPECT_EQ(call->GetResponseNo(), 0);
}

// A plain TEST without the fixture: the base class needs neither the framework nor a server, and
// its status stays 0 because no reply is ever read.
TEST(ClientREST, TheBaseRequestOnlyClearsItsResponse) {
  TRef<IClientREST> call = MakeRef<TClientREST>();
  call->SetURL("prescribable/lookup/pack/exist");
  call->Execute();
  EXPECT_EQ(call->GetResponse(), "");
  EXPECT_EQ(call->GetResponseNo(), 0);
  EXPECT_EQ(call->GetURL(), "prescribable/lookup/pack/exist");
}

}  // namespace
}  // namespace halyard
