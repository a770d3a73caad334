// Messaging servers of the practice on the loopback for the server-choice tests: each answers the
// administration requests for its ZDL message and aliveness and records them, and the fixture
// runs them beside the end-to-end client set-up (connection manager, registrar, shared store).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Halyard/HalyardServerChoice.h"
#include "Halyard/HalyardServerDiscovery.h"
#include "hl7client/HL7LoopbackFixture.h"
#include "login/LoginDialogs.h"
#include "support/net/FakeHttpServer.h"
#include "support/net/PracticeServer.h"
#include "support/net/UdpResponder.h"

namespace halyard {

inline constexpr const char* kTolvaneTestKey = "k3y-for-tests";

// The ZDL message builder of the practice-server double.
using testnet::TZDLFields;
using testnet::ZDLMessage;

// One server: "/hl7/admin?METHOD=SERVER_ZDL_MESSAGE" answers `Reply` as `ContentType`,
// "METHOD=ALIVE" answers "OK".
class TFakeTolvane {
 public:
  explicit TFakeTolvane(std::string reply, std::string contentType = "text/plain; charset=utf-8")
      : FReply(std::move(reply)), FContentType(std::move(contentType)) {
    FHttp.OnRequest("POST", "/hl7/admin", [this](const testnet::THttpRequest& request) {
      std::lock_guard<std::mutex> guard(FLock);
      FTargets.push_back(request.Target);
      if (request.Target.find("METHOD=SERVER_ZDL_MESSAGE") != std::string::npos)
        return testnet::THttpReply::Text(200, "OK", FReply, FContentType);
      return testnet::THttpReply::Text(200, "OK", "OK", "text/plain; charset=utf-8");
    });
  }
  int Port() const { return FHttp.Port(); }
  // A discovery entry for this server, as the network answers it (unverified).
  TRef<IServerDiscovery> Discovered() const {
    return MakeRef<TServerDiscovery>("127.0.0.1", Port(), "");
  }
  // The discovery answer datagram naming this server.
  std::string Answer() const { return "127.0.0.1:" + std::to_string(Port()) + " tolvane"; }
  int ZDLRequests() const {
    std::lock_guard<std::mutex> guard(FLock);
    int count = 0;
    for (const std::string& target : FTargets)
      count += target.find("METHOD=SERVER_ZDL_MESSAGE") != std::string::npos;
    return count;
  }
  void Stop() { FHttp.Stop(); }

 private:
  std::string FReply;
  std::string FContentType;
  mutable std::mutex FLock;
  std::vector<std::string> FTargets;
  testnet::TFakeHttpServer FHttp;
};

// Runs the work inline and answers the selection list as told.
class TRecordingChoiceSite : public IServerChoiceSite {
 public:
  void RunInBackground(const std::function<void()>& work) override {
    ++BackgroundRuns;
    work();
  }
  int SelectServer(const std::vector<std::string>& lines, const std::string& caption) override {
    Lines = lines;
    ListCaption = caption;
    ++Selections;
    return Answer;
  }
  void CaptionChanged(const std::string& caption) override { Captions.push_back(caption); }
  void ServerConnected(const TRef<IHL7Connect>& connection) override {
    Connections.push_back(connection);
  }

  int Answer = 0;
  int Selections = 0;
  int BackgroundRuns = 0;
  std::string ListCaption;
  std::vector<std::string> Lines;
  std::vector<std::string> Captions;
  std::vector<TRef<IHL7Connect>> Connections;
};

// The end-to-end client fixture with the discovery aimed at a UDP responder on the loopback and
// the user chooser answering as told.
class TTolvaneTest : public THL7LoopbackTest {
 protected:
  void SetUp() override {
    THL7LoopbackTest::SetUp();
    SetUserChooser([this](const std::vector<std::string>& lines, int selected, bool stayOnTop) {
      FChooserLines = lines;
      FChooserSelected = selected;
      FChooserOnTop = stayOnTop;
      ++FChooserCalls;
      return FChooserAnswer;
    });
  }
  void TearDown() override {
    SetDiscoveryClientFactory(nullptr);
    SetUserChooser(nullptr);
    FServers.clear();
    FResponder.reset();
    THL7LoopbackTest::TearDown();
  }
  TFakeTolvane& AddServer(const TZDLFields& zdl,
                          const std::string& contentType = "text/plain; charset=utf-8") {
    FServers.push_back(std::make_unique<TFakeTolvane>(ZDLMessage(zdl), contentType));
    return *FServers.back();
  }
  // The network discovery finds the servers added so far (and whatever `extra` answers name).
  void AnswerDiscovery(std::vector<std::string> extra = {}) {
    std::vector<std::string> answers;
    for (const auto& server : FServers) answers.push_back(server->Answer());
    answers.insert(answers.end(), extra.begin(), extra.end());
    FResponder = std::make_unique<testnet::TUdpResponder>(answers, std::chrono::seconds(20));
    const int port = FResponder->Port();
    SetDiscoveryClientFactory([this, port]() -> TRef<IebDiscoveryClient> {
      ++FDiscoveries;
      auto client = MakeRef<TebDiscoveryClient>(port, kTolvaneTestKey);
      client->SetTargets([] { return std::vector<std::string>{"127.0.0.1"}; });
      return client;
    });
  }

  std::vector<std::unique_ptr<TFakeTolvane>> FServers;
  std::unique_ptr<testnet::TUdpResponder> FResponder;
  int FDiscoveries = 0;
  int FChooserAnswer = 0;
  int FChooserCalls = 0;
  int FChooserSelected = -2;
  bool FChooserOnTop = false;
  std::vector<std::string> FChooserLines;
};

}  // namespace halyard
