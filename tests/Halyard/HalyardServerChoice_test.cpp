// The main window's server choice against messaging servers on the loopback: which server is
// taken without asking, what the selection list shows, the definition made for the choice, the
// provider log-in and the choice kept until logout, and the connection manager's fall-back.
#include <gtest/gtest.h>

#include "FakeTolvane.h"
#include "Halyard/FHalyardMainPresenter.h"
#include "Halyard/HalyardInstallServices.h"
#include "Halyard/HalyardServerChoice.h"
#include "config/ConfigObjects.h"
#include "config/FrameworkConfigIntf.h"
#include "config/GeneralConfig.h"
#include "config/HL7Identity.h"
#include "connection/ServerBase.h"
#include "core/ebHL7RegistrarIntf.h"
#include "ebobj/ebUserLevel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/registrar/HL7Registrar.h"
#include "login/LoginDialogs.h"
#include "login/LoginTcp.h"
#include "platform/KeyStore.h"
#include "security/HL7SecurityObj.h"
#include "support/ScopedFolder.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

const char kBayViewDoctors[] = "0123456A^Citizen^Jane~0654321B^Smith^John";

class ServerChoiceTest : public TTolvaneTest {
 protected:
  void SetUp() override {
    TTolvaneTest::SetUp();
    SetCmdLineParams(std::vector<std::string>{});
    MakeChoice();
  }
  // A new choice over FFound; every server of these tests listens on 127.0.0.1, so which of
  // them counts as this machine's own is told by port (FOwnPorts).
  void MakeChoice() {
    FServers.clear();
    FFound.clear();
    FOwnPorts.clear();
    FChoice = std::make_unique<THalyardServerChoice>(FSite);
    FChoice->SetOwnAddressCheck([this](IServerDiscovery& server) {
      return std::find(FOwnPorts.begin(), FOwnPorts.end(), server.ServerPort()) != FOwnPorts.end();
    });
    FChoice->SetDiscoverer([this] {
      ++FDiscoveries;
      return FFound;
    });
  }
  void TearDown() override {
    FChoice.reset();
    SetCmdLineParams(std::vector<std::string>{});
    TTolvaneTest::TearDown();
  }
  TFakeTolvane& Server(const std::string& name, const std::string& id) {
    TFakeTolvane& server = AddServer({name, id, kBayViewDoctors, "", ""});
    FFound.push_back(server.Discovered());
    return server;
  }
  std::string Stored(const std::string& definition, const std::string& key) {
    return FShared->ReadString(std::string(kServersSection) + definition, key, "");
  }

  TRecordingChoiceSite FSite;
  std::unique_ptr<THalyardServerChoice> FChoice;
  TServerDiscoveryList FFound;
  std::vector<int> FOwnPorts;
};

TEST_F(ServerChoiceTest, WhichServerIsTakenWithoutAskingAndWhatTheListShows) {
  struct Case {
    const char* name;
    // The servers found, in order: their practice names ("-" answers no ZDL) and which run
    // on this machine or are configured.
    std::vector<const char*> practices;
    std::vector<bool> own;
    std::vector<bool> configured;
    int answer;
    // The lines' servers (indexes of `practices`), -1 chosen: none.
    std::vector<int> listed;
    int chosen;
  };
  const Case cases[] = {
      {"nothing found", {}, {}, {}, 0, {}, -1},
      {"a lone outside server needs the user's choice", {"Bay View"}, {false}, {false}, 0, {0}, 0},
      {"cancelled", {"Bay View"}, {false}, {false}, -1, {0}, -1},
      {"a lone server on this machine", {"Bay View"}, {true}, {false}, 0, {}, 0},
      {"a lone configured server", {"Bay View"}, {false}, {true}, 0, {}, 0},
      {"this machine's server wins over others",
       {"Hill St", "Bay View"},
       {false, true},
       {false, false},
       0,
       {},
       1},
      {"this machine's server that does not answer is passed over",
       {"Hill St", "-"},
       {false, true},
       {false, false},
       0,
       {0},
       0},
      {"the second of two chosen",
       {"Bay View", "Hill St"},
       {false, false},
       {false, false},
       1,
       {0, 1},
       1},
      {"the same practice twice shows once (the later one)",
       {"Bay View", "Bay View"},
       {false, false},
       {false, false},
       0,
       {1},
       1},
      {"a silent server is not listed",
       {"-", "Hill St"},
       {false, false},
       {false, false},
       0,
       {1},
       1},
      {"a configured server beside another still needs a choice",
       {"Bay View", "Hill St"},
       {false, false},
       {true, false},
       0,
       {0, 1},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FSite = TRecordingChoiceSite();
    FSite.Answer = c.answer;
    MakeChoice();
    std::vector<int> ports;
    for (std::size_t index = 0; index < c.practices.size(); ++index) {
      const std::string practice = c.practices[index];
      TFakeTolvane& server = practice == "-" ? AddServer({"", "", "", "", ""})
                                             : AddServer({practice, practice, "", "", ""});
      ports.push_back(server.Port());
      if (practice == "-") server.Stop();
      FFound.push_back(c.configured[index] ? TRef<IServerDiscovery>(MakeRef<TConfiguredServer>(
                                                 "127.0.0.1", server.Port()))
                                           : server.Discovered());
      if (c.own[index]) FOwnPorts.push_back(server.Port());
    }
    FChoice->ChooseTolvaneServer(false);
    EXPECT_EQ(FSite.Selections, c.listed.empty() ? 0 : 1);
    std::vector<std::string> lines;
    for (int index : c.listed)
      lines.push_back(std::string(c.practices[index]) +
                      " - 127.0.0.1:" + std::to_string(ports[index]));
    EXPECT_EQ(FSite.Lines, lines);
    if (!c.listed.empty()) {
      EXPECT_EQ(FSite.ListCaption, "Select Tolvane to use");
    }
    if (c.chosen < 0) {
      EXPECT_FALSE(FChoice->TolvaneServer());
      EXPECT_TRUE(FSite.Connections.empty());
      EXPECT_EQ(FChoice->Caption(), "Halyard - Quandrel Referral Client");
    } else {
      ASSERT_TRUE(FChoice->TolvaneServer());
      EXPECT_EQ(FChoice->TolvaneServer()->ServerPort(), ports[c.chosen]);
      EXPECT_EQ(FManager->GetDefaultServer(), std::string("_TOLVANE_") + c.practices[c.chosen]);
      EXPECT_EQ(FChoice->Caption(),
                std::string("Halyard - Quandrel Referral Client  - ") + c.practices[c.chosen]);
      ASSERT_EQ(FSite.Connections.size(), 1u);
      EXPECT_EQ(FSite.Connections[0]->GetPort(), ports[c.chosen]);
    }
    EXPECT_EQ(FChooserCalls, 0) << "no provider log-in without Login";
  }
}

TEST(ServerChoiceLine, ThePracticeAndWhereItAnswers) {
  struct Case {
    const char* display;
    const char* practice;
    const char* line;
  };
  const Case cases[] = {
      {"HILLST", "Hill Street Surgery", "HILLST - Hill Street Surgery - 10.0.0.7:8080"},
      {"HILLST", "HILLST", "HILLST - 10.0.0.7:8080"},
      {"HILLST", "", "HILLST - 10.0.0.7:8080"},
  };
  TServerDiscovery server("10.0.0.7", 8080, "");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ServerChoiceLine(c.display, c.practice, server), c.line);
  }
}

TEST_F(ServerChoiceTest, TheDefinitionKeepsThePracticeNameWithItsBlanks) {
  TFakeTolvane& server = Server("Bay View Clinic", "BAYVIEW^1.2.36.1^L");
  FOwnPorts.push_back(server.Port());
  FChoice->ChooseTolvaneServer(false);
  const std::string name = "_TOLVANE_Bay View Clinic";
  EXPECT_EQ(FManager->GetDefaultServer(), name);
  EXPECT_EQ(Stored(name, "CLASSNAME"), "THTTPTolvaneServer");
  EXPECT_EQ(Stored(name, "HOSTNAME"), "127.0.0.1");
  EXPECT_EQ(Stored(name, "PORT"), std::to_string(server.Port()));
  EXPECT_EQ(FChoice->Caption(), "Halyard - Quandrel Referral Client  - BAYVIEW");
  // The registrar took the server's details as its own: the practice's facility follows.
  EXPECT_EQ(FrameworkConfig()->Identity()->GetMyAssigningFacility()->GetNameSpaceID(), "BAYVIEW");
  // Every network step ran away from the caller's thread.
  EXPECT_GE(FSite.BackgroundRuns, 3);
}

TEST_F(ServerChoiceTest, TheChoiceIsKeptUntilLogout) {
  TFakeTolvane& server = Server("Bay View", "BAYVIEW");
  FOwnPorts.push_back(server.Port());
  EXPECT_TRUE(FChoice->EnsureLoggedIntoLocalTolvaneServer(false));
  EXPECT_TRUE(FChoice->EnsureLoggedIntoLocalTolvaneServer(false));
  FChoice->ChooseTolvaneServer(false);
  EXPECT_EQ(FDiscoveries, 1);
  EXPECT_EQ(server.ZDLRequests(), 1);

  FChoice->ClearServerChoice();
  EXPECT_FALSE(FChoice->TolvaneServer());
  EXPECT_EQ(FChoice->Caption(), "Halyard - Quandrel Referral Client");
  EXPECT_TRUE(FChoice->EnsureLoggedIntoLocalTolvaneServer(false));
  EXPECT_EQ(FDiscoveries, 2);
}

// A choice that finds no server names why, as a failed send does: nothing listens at the
// configured address (the server stopped, the port closed), or what answers there is no
// messaging server; a server that answers clears the cause.
TEST_F(ServerChoiceTest, AChoiceThatFindsNoServerNamesItsCause) {
  auto closed = std::make_unique<TFakeTolvane>("");
  const int closedPort = closed->Port();
  closed->Stop();
  TFakeTolvane notMessaging("HTTP/1.1 is all I speak", "text/html");
  testnet::TFakeHttpServer hangsUp;
  hangsUp.OnRequest("POST", "/hl7/admin", [](const testnet::THttpRequest&) {
    testnet::THttpReply silent;
    silent.SilentClose = true;
    return silent;
  });
  struct Case {
    const char* name;
    int port;
    std::string cause;
  };
  const Case cases[] = {
      {"closed port", closedPort,
       "server 127.0.0.1:" + std::to_string(closedPort) + " not reachable"},
      {"a web server", notMessaging.Port(),
       "127.0.0.1:" + std::to_string(notMessaging.Port()) + " is not a messaging server"},
      {"a peer that takes the request and hangs up", hangsUp.Port(),
       "127.0.0.1:" + std::to_string(hangsUp.Port()) + " is not a messaging server"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FFound = {MakeRef<TConfiguredServer>("127.0.0.1", c.port)};
    EXPECT_FALSE(FChoice->EnsureLoggedIntoLocalTolvaneServer(false));
    EXPECT_EQ(FChoice->NoServerCause(), c.cause);
  }
  TFakeTolvane& server = Server("Bay View", "BAYVIEW");
  FFound = {MakeRef<TConfiguredServer>("127.0.0.1", server.Port())};
  EXPECT_TRUE(FChoice->EnsureLoggedIntoLocalTolvaneServer(false));
  EXPECT_EQ(FChoice->NoServerCause(), "");
}

TEST_F(ServerChoiceTest, NoNetworkDiscoveryAndNoStaticServersChooseNothing) {
  ScopedFolder keys("halyard-no-static");
  SetKeyStoreFiles(keys.File("user"), keys.File("machine"));
  Server("Bay View", "BAYVIEW");
  AnswerDiscovery();
  SetCmdLineParams(std::vector<std::string>{"/DisableNetworkDiscovery"});
  THalyardServerChoice choice(FSite);
  EXPECT_FALSE(choice.EnsureLoggedIntoLocalTolvaneServer(true));
  EXPECT_EQ(FDiscoveries, 0) << "the network was not asked";
  EXPECT_EQ(FSite.Selections, 0);
  EXPECT_EQ(FChooserCalls, 0);
  SetKeyStoreFiles("", "");
}

TEST_F(ServerChoiceTest, ProviderLogInOffersTheLastUserAndRemembersTheChoice) {
  TFakeTolvane& server = Server("Bay View", "BAYVIEW");
  FOwnPorts.push_back(server.Port());
  FrameworkConfig()->GeneralConfig()->SetLastLoggedOnUserXCNText("0654321B^Smith^John");
  FChooserAnswer = 1;
  FChoice->ChooseTolvaneServer(true);
  ASSERT_EQ(FChooserLines.size(), 2u);
  EXPECT_EQ(FChooserSelected, 1) << "the last user preselected";
  EXPECT_TRUE(FChooserOnTop);
  ASSERT_TRUE(FChoice->LoggedInUser());
  EXPECT_EQ(FChoice->LoggedInUser()->GetIDNumber(), "0654321B");
  const std::string caption = FChoice->Caption();
  EXPECT_EQ(caption.rfind("Halyard - Quandrel Referral Client  - BAYVIEW as ", 0), 0u) << caption;
  EXPECT_NE(caption.find("0654321B"), std::string::npos) << caption;

  FChooserAnswer = 0;
  FChoice->ChooseTolvaneServer(true);
  EXPECT_EQ(FChooserCalls, 1) << "a logged-in provider is not asked again";
  EXPECT_EQ(FrameworkConfig()->GeneralConfig()->GetLastLoggedOnUserXCN()->GetIDNumber(),
            "0654321B");
}

TEST_F(ServerChoiceTest, ACancelledLogInKeepsTheServerAndEndsTheActionSilently) {
  TFakeTolvane& server = Server("Bay View", "BAYVIEW");
  FOwnPorts.push_back(server.Port());
  FChooserAnswer = -1;
  ExpectRaises<EAbort>([&] { FChoice->EnsureLoggedIntoLocalTolvaneServer(true); },
                       "Operation aborted");
  EXPECT_TRUE(FChoice->TolvaneServer());
  EXPECT_FALSE(FChoice->LoggedInUser());
  EXPECT_EQ(FChoice->Caption(), "Halyard - Quandrel Referral Client  - BAYVIEW");
  // The server stays chosen: the next road that needs it goes on without asking again.
  EXPECT_TRUE(FChoice->EnsureLoggedIntoLocalTolvaneServer(true));
  EXPECT_EQ(FChooserCalls, 1);
}

TEST_F(ServerChoiceTest, AServerWithoutProvidersCannotBeLoggedInto) {
  TFakeTolvane& server = AddServer({"Bay View", "BAYVIEW", "", "", ""});
  FFound.push_back(server.Discovered());
  FOwnPorts.push_back(server.Port());
  ExpectRaises<Exception>([&] { FChoice->ChooseTolvaneServer(true); },
                          "Quandrel Tolvane is not configured with any providers.");
  EXPECT_TRUE(FChoice->TolvaneServer());
  EXPECT_EQ(FChooserCalls, 0);
}

TEST_F(ServerChoiceTest, PreparingTakesTheTokenSetUpsAnswer) {
  struct Case {
    const char* name;
    bool server;
    bool tokenUsable;
    const char* tokenName;
    bool prepared;
  };
  const Case cases[] = {
      {"server and token", true, true, "", true},
      {"no token nor signing service", true, false, "", false},
      {"a token alone", false, true, "Dr Citizen", true},
      {"nothing", false, true, "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeChoice();
    if (c.server) FOwnPorts.push_back(Server("Bay View", "BAYVIEW").Port());
    RunningTestFramework().SetCurrentPKITokenName(c.tokenName);
    std::vector<bool> logins;
    FChoice->SetTokenSetup([&](bool login) {
      logins.push_back(login);
      return c.tokenUsable;
    });
    EXPECT_EQ(FChoice->PrepareServerAndToken(false), c.prepared);
    EXPECT_EQ(logins, std::vector<bool>{false});
  }
  RunningTestFramework().SetCurrentPKITokenName("");
}

TEST_F(ServerChoiceTest, TheFallBackConnectsOnlyToThisMachinesOrConfiguredServers) {
  TFakeTolvane& outside = Server("Hill St", "HILLST");
  FChoice->RegisterDefaultConnectionFactory();
  FGlobal->Set("GENERAL", "SERVER", "");
  FManager->ReInitialize();
  ExpectRaises<EHL7ConnectException>([&] { FManager->ServerConnection("DEFAULT"); },
                                     "No default server defined!");
  EXPECT_EQ(outside.ZDLRequests(), 0) << "an outside server is not even asked";

  TFakeTolvane& own = Server("Bay View", "BAYVIEW");
  FOwnPorts.push_back(own.Port());
  TRef<IHL7Connect> connection = FManager->ServerConnection("DEFAULT");
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->GetServerName(), "_TOLVANE_Bay View");
  EXPECT_EQ(connection->GetPort(), own.Port());
  EXPECT_FALSE(FChoice->TolvaneServer()) << "the fall-back chooses no server for the window";

  FFound = {MakeRef<TConfiguredServer>("127.0.0.1", outside.Port())};
  connection = FManager->ServerConnection("DEFAULT");
  ASSERT_TRUE(connection);
  EXPECT_EQ(connection->GetServerName(), "_TOLVANE_Hill St");

  FChoice.reset();
  ExpectRaises<EHL7ConnectException>([&] { FManager->ServerConnection("DEFAULT"); },
                                     "No default server defined!");
}

TEST_F(ServerChoiceTest, ThePresenterKeepsTheChoiceForTheWindow) {
  TFakeTolvane& server = Server("Bay View", "BAYVIEW");
  FOwnPorts.push_back(server.Port());
  THalyardMainPresenter presenter("/work/bin/Halyard", "/usr/local");
  presenter.AttachServerChoiceSite(FSite);
  presenter.ServerChoice().SetDiscoverer([this] { return FFound; });
  presenter.ServerChoice().SetOwnAddressCheck([](IServerDiscovery&) { return true; });
  EXPECT_TRUE(presenter.EnsureLoggedIntoLocalTolvaneServer(false));
  EXPECT_EQ(presenter.TolvaneServer()->ServerPort(), server.Port());
  presenter.ClearServerChoice();
  EXPECT_FALSE(presenter.TolvaneServer());
  EXPECT_EQ(FSite.Captions.back(), "Halyard - Quandrel Referral Client");
}

// The server's users: the name each logs in with, the identity the server's token names and
// whether the user may prescribe. Jane and John are the practice's providers, the rows Select
// User lists (in that order); the nurse is a user of the server who is no provider.
struct TServerUser {
  const char* Login;
  const char* ID;
  const char* Line;
  bool Prescribes;
};
const TServerUser kServerUsers[] = {
    {"JANE", "0123456A", "0123456A=Citizen^Jane", true},
    {"JOHN", "0654321B", "0654321B=Smith^John", false},
    {"NURSE", "7788990", "7788990=Nurse^Nancy", false},
};

// The program's registrar, whose token call answers as the server does: the rights and the
// identity of the user whose credentials are being checked. A log-out forgets the token only:
// the practice's providers stay as the server's ZDL gave them (the double serves no staff
// queries).
class TUsersRegistrar : public THL7Registrar {
 public:
  TRef<TLoginTcp> Login;
  void UserHasLoggedOut() override { ForgetSecurityToken(); }
  TSecurityToken SecurityToken() override {
    const std::string user = Login && Login->GetActive() ? Login->CurrentUser() : std::string();
    for (const TServerUser& known : kServerUsers)
      if (user == known.Login) {
        const TUserLevel level = known.Prescribes
                                     ? TwoCapabilityUserLevel(18, 17)  // prescribe, drug database
                                     : SingleCapabilityUserLevel(17);
        return {known.Line, UserLevelToText(level)};
      }
    throw EHL7AuthenticationError("Unknown user " + user);
  }
};

// The choice of provider and the framework's log-in service together, as the program has them:
// Select User answers as told, and the log-in window tries one user's name once and is left
// (cancelled) when that is refused.
class ServerChoiceUsersTest : public ServerChoiceTest {
 protected:
  void SetUp() override {
    ServerChoiceTest::SetUp();
    FUsers = MakeRef<TUsersRegistrar>();  // the framework runs from here on
    FUsers->Login = FLogin;
    RunningTestFramework().FHL7Registrar = FUsers;
    RunningTestFramework().FSecurity = FLogin;
    SetLoginDialog([this](const TValidationProc& validation, int, std::string& username,
                          std::string& password) {
      ++FLogInWindows;
      username = FLogsInAs;
      password = "any";
      try {
        return validation(username, password);
      } catch (const Exception& e) {
        FLogInErrors.push_back(e.Message());
        return false;
      }
    });
  }
  void TearDown() override {
    SetLoginDialog({});
    RunningTestFramework().FSecurity = nullptr;
    FUsers->Login = nullptr;
    ServerChoiceTest::TearDown();
  }

  TRef<TLoginTcp> FLogin = MakeRef<TLoginTcp>();
  TRef<TUsersRegistrar> FUsers;
  std::string FLogsInAs;
  int FLogInWindows = 0;
  std::vector<std::string> FLogInErrors;
};

// Who acts on each road, for every provider chosen in Select User and every user of the server
// who then logs in, the log-in coming after the choice or before it: the referral goes out from
// the chosen provider (the letter needs no log-in of its own); the health record's author and
// the prescriber are the user logged in; so a log-in under another name than the chosen one is
// refused, naming both, and leaves nobody logged in, no rights and no identity, while the chosen
// provider's own log-in is taken. No road ever acts for a second person.
TEST_F(ServerChoiceUsersTest, EveryRoadActsForTheProviderChosen) {
  TFakeTolvane& server = Server("Bay View", "BAYVIEW");
  FOwnPorts.push_back(server.Port());
  const TServerUser* const providers[] = {&kServerUsers[0], &kServerUsers[1]};
  for (int row = 0; row < 2; ++row)
    for (const TServerUser& user : kServerUsers)
      for (const bool logInFirst : {false, true}) {
        const TServerUser& chosen = *providers[row];
        SCOPED_TRACE(std::string(chosen.Login) + " chosen, " + user.Login + " logs in" +
                     (logInFirst ? " before the choice" : " after it"));
        // Utility, Logout.
        FChoice->ClearServerChoice();
        FLogin->Logout();
        FLogInErrors.clear();
        FLogsInAs = user.Login;
        if (logInFirst) { ASSERT_TRUE(FLogin->Login()); }
        FChooserAnswer = row;
        FChoice->ChooseTolvaneServer(true);

        // The reference, from the rule: one person acts, the one chosen; whoever logs in as
        // anybody else is refused.
        const bool same = std::string(user.ID) == chosen.ID;
        const TServerUser* acting = same ? &user : nullptr;

        // The referral: its author.
        ASSERT_TRUE(FChoice->LoggedInUser());
        EXPECT_EQ(FChoice->LoggedInUser()->GetIDNumber(), chosen.ID);
        // The health record and the prescription: the identity and the right of the log-in
        // service the program's roads ask, at the time.
        const TRef<IebLogin> service = Framework()->Security();
        std::string recordAuthor;
        try {
          recordAuthor = service->UserXCN()->GetIDNumber();
        } catch (const EAbort&) {
          // The log-in window was left: the road ends, in nobody's name.
        }
        const bool prescribes = service->UserRights()->CanPrescribe();
        EXPECT_EQ(recordAuthor, acting ? acting->ID : "");
        EXPECT_EQ(prescribes, acting && acting->Prescribes);
        EXPECT_EQ(service->GetActive(), acting != nullptr);
        if (!acting) {
          EXPECT_EQ(FLogin->Security().XCNCount(), 0);
          EXPECT_FALSE(service->UserRights()->CanViewMIMS()) << "no right of the refused user";
          ASSERT_EQ(FLogInErrors.size(), 1u);
          const std::string& refusal = FLogInErrors.front();
          EXPECT_NE(refusal.find("Select User"), std::string::npos) << refusal;
          EXPECT_NE(refusal.find(user.ID), std::string::npos) << refusal;
          EXPECT_NE(refusal.find(chosen.ID), std::string::npos) << refusal;
        } else {
          EXPECT_TRUE(FLogInErrors.empty());
          EXPECT_TRUE(service->UserRights()->CanViewMIMS());
        }
      }
}

}  // namespace
}  // namespace halyard
