// Finding the image server against UDP responders on 127.0.0.1 (never a broadcast): the connect
// types, the remembered server, several servers and repeated answers, the chooser's rows, the
// host dialog when nobody answers, and the rule that an unproven server is never taken unseen.
#include "images/uImageServerDiscoverer.h"

#include "images/ImageServerClient.h"

#include <gtest/gtest.h>

#include "ImageServerTestSupport.h"
#include "support/net/UdpResponder.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Long enough for the searches of one test.
constexpr std::chrono::milliseconds kDiscovererTestIdle{15000};

// Records what the discoverer asked and answers as scripted.
class TDiscovererTestPrompts : public IImageServerDiscoveryPrompts {
 public:
  // Each call stores its own copy of the rows, so the size of ChooserRows tells a test how often
  // the chooser opened.
  std::optional<int> ChooseServer(const std::vector<TImageServerChoice>& rows,
                                  bool& remember) override {
    ChooserRows.push_back(rows);
    // With Remember empty the caller's flag is left as it came in, so the discoverer's own default
    // stays in force.
    if (Remember) remember = *Remember;
    return Choice;
  }
  std::optional<std::pair<std::string, int>> AskForHost(const std::string& host,
                                                        int port) override {
    HostAsked.emplace_back(host, port);
    return Entered;
  }
  std::vector<std::vector<TImageServerChoice>> ChooserRows;
  // A row index into the list shown. The initial 0 picks the first row; an empty value plays a
  // chooser closed without OK.
  std::optional<int> Choice = 0;
  std::optional<bool> Remember;
  std::vector<std::pair<std::string, int>> HostAsked;
  // Empty plays a cancelled host dialog; a pair is the host and port typed in.
  std::optional<std::pair<std::string, int>> Entered;
};

class ImageServerDiscovererTest : public ImageServerTest {
 protected:
  // The raw pointer is taken before the move, because the unique_ptr is empty afterwards. The
  // tests script and read the prompts through Prompts, which owns nothing and must not be used
  // once other prompts are installed.
  void SetUp() override {
    ImageServerTest::SetUp();
    auto prompts = std::make_unique<TDiscovererTestPrompts>();
    Prompts = prompts.get();
    SetImageServerDiscoveryPrompts(std::move(prompts));
  }
  void TearDown() override {
    SetImageServerDiscoveryPrompts(nullptr);
    ImageServerTest::TearDown();
  }
  // A discoverer whose searches reach `responder` only.
  TRef<TebImageServerDiscoverer> Make(testnet::TUdpResponder& responder) {
    auto discoverer = MakeRef<TebImageServerDiscoverer>();
    // The port is copied to a plain int so that the factory lambda holds a value and no reference
    // to the responder.
    const int port = responder.Port();
    // The factory ignores the port that Execute passes on and uses the responder's own one. This
    // is why the tests can pass kImageServerDiscoveryPort while the requests go to the responder.
    discoverer->SetClientFactory([port](int, const std::string& key) {
      auto client = MakeRef<TebDiscoveryClient>(port, key);
      client->SetTargets([] { return std::vector<std::string>{"127.0.0.1"}; });
      return TRef<IebDiscoveryClient>(client);
    });
    discoverer->SetDiscoveryKey("image-key-13c");
    // Stands in for asking a server its name. Port 8002 answers with its bare host, which gives a
    // row whose name equals its address; another port such as 8001 answers "Server 8001".
    discoverer->SetNameRequest([](const std::string& host, const std::string& port) {
      return port == "8002" ? host : "Server " + port;
    });
    return discoverer;
  }
  TDiscovererTestPrompts* Prompts = nullptr;
};

TEST_F(ImageServerDiscovererTest, OneLocalServerTakenWithoutAskingAndKeptByDefault) {
  testnet::TUdpResponder responder({"127.0.0.1:8001 image server"}, kDiscovererTestIdle);
  auto discoverer = Make(responder);
  for (auto type : {ctDefault, ctReset}) {
    // Drops the server of the previous round, so that the host and port checked below come from
    // this round's search and not from the first.
    discoverer->SetServer(nullptr);
    ASSERT_TRUE(discoverer->Execute(kImageServerDiscoveryPort, type));
    EXPECT_EQ(discoverer->Host(), "127.0.0.1");
    EXPECT_EQ(discoverer->Port(), 8001);
    EXPECT_EQ(discoverer->RememberedHost(), "127.0.0.1");
    EXPECT_EQ(discoverer->RememberedPort(), 8001);
  }
  EXPECT_TRUE(Prompts->ChooserRows.empty());
  EXPECT_EQ(discoverer->ServerDetails(), "Server 8001 (127.0.0.1:8001)");
  EXPECT_EQ(discoverer->URL(), "http://127.0.0.1:8001");
  // With a server already held, ctDefault succeeds without searching: the count of received
  // requests is the same before and after the call.
  const std::size_t requests = responder.ReceivedSoFar().size();
  EXPECT_TRUE(discoverer->Execute(kImageServerDiscoveryPort, ctDefault));
  EXPECT_EQ(responder.ReceivedSoFar().size(), requests);
}

TEST_F(ImageServerDiscovererTest, TwoServersOpenTheChooserUnlessTheRememberedOneAnswers) {
  testnet::TUdpResponder responder(
      {"127.0.0.1:8002 b", "127.0.0.1:8001 a", "127.0.0.1:8001 a again"}, kDiscovererTestIdle);
  auto discoverer = Make(responder);
  Prompts->Choice = 1;
  Prompts->Remember = true;
  ASSERT_TRUE(discoverer->Execute(kImageServerDiscoveryPort, ctDefault));
  ASSERT_EQ(Prompts->ChooserRows.size(), 1u);
  const std::vector<TImageServerChoice>& rows = Prompts->ChooserRows[0];
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].Name, "Server 8001");
  EXPECT_EQ(rows[0].IP, "127.0.0.1");
  EXPECT_EQ(rows[1].Name, "127.0.0.1");
  // The name of this row is already the address, so the IP column shows "--" instead of repeating
  // it.
  EXPECT_EQ(rows[1].IP, "--");
  EXPECT_EQ(rows[1].Port, "8002");
  EXPECT_EQ(discoverer->Port(), 8002);
  EXPECT_TRUE(discoverer->RememberChoice());

  // The new search finds the remembered 8002 among the answers and takes it, so the chooser count
  // stays at 1.
  ASSERT_TRUE(discoverer->Execute(kImageServerDiscoveryPort, ctReset));
  EXPECT_EQ(Prompts->ChooserRows.size(), 1u);
  EXPECT_EQ(discoverer->Port(), 8002);

  Prompts->Choice = 0;
  // ctChoose opens the chooser even though the remembered server answers; row 0 then replaces 8002
  // with 8001.
  ASSERT_TRUE(discoverer->Execute(kImageServerDiscoveryPort, ctChoose));
  EXPECT_EQ(Prompts->ChooserRows.size(), 2u);
  EXPECT_EQ(discoverer->Port(), 8001);

  Prompts->Choice.reset();  // closed without OK: the first server
  // No answer carries port 9999, so the remembered server cannot settle the search and the chooser
  // has to open a third time.
  discoverer->SetRememberedPort(9999);
  ASSERT_TRUE(discoverer->Execute(kImageServerDiscoveryPort, ctReset));
  EXPECT_EQ(Prompts->ChooserRows.size(), 3u);
  EXPECT_EQ(discoverer->Port(), 8001);
}

TEST_F(ImageServerDiscovererTest, AServerElsewhereIsShownEvenWhenAlone) {
  testnet::TUdpResponder responder({"192.0.2.7:8080 claims to be the image server"},
                                   kDiscovererTestIdle);
  auto discoverer = Make(responder);
  discoverer->SetLocalAddressTest([](const std::string& a) { return a == "127.0.0.1"; });
  Prompts->Choice = 0;
  ASSERT_TRUE(discoverer->Execute(kImageServerDiscoveryPort, ctDefault));
  ASSERT_EQ(Prompts->ChooserRows.size(), 1u);
  EXPECT_EQ(Prompts->ChooserRows[0][0].IP, "192.0.2.7");
  EXPECT_EQ(discoverer->Host(), "192.0.2.7");

  SetImageServerDiscoveryPrompts(nullptr);  // nobody to ask: nothing unproven is taken
  Prompts = nullptr;
  discoverer->SetServer(nullptr);
  EXPECT_FALSE(discoverer->Execute(kImageServerDiscoveryPort, ctReset));
  EXPECT_EQ(discoverer->Host(), "");
}

TEST_F(ImageServerDiscovererTest, NoAnswerAsksForTheHost) {
  testnet::TUdpResponder responder({}, kDiscovererTestIdle);
  auto discoverer = Make(responder);
  Prompts->Entered.reset();
  EXPECT_FALSE(discoverer->Execute(kImageServerDiscoveryPort, ctDefault));
  ASSERT_EQ(Prompts->HostAsked.size(), 1u);
  // With nothing remembered the dialog starts from an empty host and port -1; once a host and port
  // are remembered, it is offered those.
  EXPECT_EQ(Prompts->HostAsked[0], std::make_pair(std::string(), -1));

  Prompts->Entered = std::make_pair(std::string(" 10.1.2 .3 "), 8080);
  discoverer->SetRememberedHost("10.9.9.9");
  discoverer->SetRememberedPort(81);
  ASSERT_TRUE(discoverer->Execute(kImageServerDiscoveryPort, ctDefault));
  EXPECT_EQ(Prompts->HostAsked[1], std::make_pair(std::string("10.9.9.9"), 81));
  EXPECT_EQ(discoverer->Host(), "10.1.2.3");
  EXPECT_EQ(discoverer->RememberedHost(), "10.1.2.3");
  EXPECT_EQ(discoverer->Port(), 8080);
  EXPECT_EQ(discoverer->RememberedPort(), 8080);
}

// The missing key is reported before the first request leaves: Execute raises, and the responder
// has received nothing.
TEST_F(ImageServerDiscovererTest, WithoutAKeyNothingIsSent) {
  testnet::TUdpResponder responder({"127.0.0.1:8001 a"}, kDiscovererTestIdle);
  auto discoverer = Make(responder);
  discoverer->SetDiscoveryKey("");
  ExpectRaises<EHL7Exception>([&] { discoverer->Execute(kImageServerDiscoveryPort, ctDefault); },
                              kDiscoveryKeyNotConfigured);
  EXPECT_TRUE(responder.ReceivedSoFar().empty());
}

TEST(ImageServerDiscovererAddresses, LoopbackIsThisMachine) {
  EXPECT_TRUE(IsThisMachinesAddress("127.0.0.1"));
  EXPECT_TRUE(IsThisMachinesAddress("127.3.4.5"));
  EXPECT_TRUE(IsThisMachinesAddress("::1"));
  EXPECT_FALSE(IsThisMachinesAddress("192.0.2.7"));
  EXPECT_FALSE(IsThisMachinesAddress("not an address"));
}

}  // namespace
}  // namespace halyard
