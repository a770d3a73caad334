// The log-in services against the fake registrar: credentials given in advance, the dialog's
// validation, the choice of identity and its status events, log-out, the unreachable server,
// the back-off after refusals, the key-based kind and the registration by mode.
#include "login/LoginTcp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "../hl7/HL7RegistrarFake.h"
#include "core/UserMessages.h"
#include "core/ebRegistrar.h"
#include "ebobj/ebUserLevel.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "login/LoginDialogs.h"
#include "login/LoginPGP.h"
#include "login/LoginServer.h"
#include "login/RegisterLogin.h"
#include "security/HL7SecurityObj.h"
#include "support/LinesLog.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

// Keeps the status events as "<type>|<text>".
class TStatusEvents : public TStatusTexts {
 public:
  using TStatusTexts::TriggerStatusEvent;
  void TriggerStatusEvent(int eventType, const std::string& text, int, TObject*) override {
    std::lock_guard<std::mutex> guard(FLock);
    FEvents.push_back(std::to_string(eventType) + "|" + text);
  }
  std::vector<std::string> Events() {
    std::lock_guard<std::mutex> guard(FLock);
    return FEvents;
  }

 private:
  std::mutex FLock;
  std::vector<std::string> FEvents;
};

// A running framework whose registrar and status manager are fakes, with a server that answers
// or not, a clock the test moves and no dialog unless the test installs one.
class LoginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterLogin();
    TTestServices services;
    services.HL7Registrar = Registrar;
    services.StatusManager = Status;
    services.Log = Log;
    StartTestFramework(services);
    Registrar->FSecurityToken = {"1234=Smith^John^7", ""};
    SetLoginServerAccess({[this] { ++Drops; }});
    SetMessageBoxHook([this](TMsgDlgType, const std::string& text) { Boxes.push_back(text); });
    SetLoginDialog({});
    SetUserChooser({});
    Login->Backoff().SetClock([this] { return Now; });
  }
  void TearDown() override {
    SetLoginDialog({});
    SetUserChooser({});
    SetMessageBoxHook({});
    SetLoginServerAccess({});
    StopTestFramework();
  }

  // A dialog that tries the given attempts in turn through the validation procedure, the way
  // the form does: an exception or a false answer costs an attempt; true ends it as accepted.
  // Each attempt takes longer than any back-off.
  void DialogTrying(std::vector<std::pair<std::string, std::string>> attempts) {
    SetLoginDialog([this, attempts](const TValidationProc& validation, int allowed,
                                    std::string& username, std::string& password) {
      ++DialogsShown;
      for (const auto& [user, pass] : attempts) {
        if (allowed-- <= 0) return false;
        try {
          if (validation(user, pass)) {
            username = user;
            password = pass;
            return true;
          }
        } catch (const Exception& e) {
          DialogErrors.push_back(e.Message());
        }
        Now += std::chrono::seconds(kLoginBackoffCapSeconds);  // the user types again
      }
      return false;
    });
  }

  TRef<TFakeHL7Registrar> Registrar = MakeRef<TFakeHL7Registrar>();
  TRef<TStatusEvents> Status = MakeRef<TStatusEvents>();
  TRef<TLinesLog> Log = MakeRef<TLinesLog>(llDetails);
  TRef<TLoginTcp> Login = MakeRef<TLoginTcp>();
  int Drops = 0;
  int DialogsShown = 0;
  std::vector<std::string> DialogErrors;
  std::vector<std::string> Boxes;
  std::chrono::steady_clock::time_point Now{std::chrono::hours(1)};
};

// A registrar whose token call, like the server's, refuses every password but "secret"; it reads
// the password the way the transport does, from the log-in service.
class TPasswordRegistrar : public TFakeHL7Registrar {
 public:
  TRef<TLoginTcp> Login;
  TSecurityToken SecurityToken() override {
    const std::string password = Login->CurrentPassword();
    TSecurityToken token = TFakeHL7Registrar::SecurityToken();
    if (password != "secret") throw EHL7AuthenticationError("Invalid user name or password");
    return token;
  }
};

class LoginPasswordTest : public LoginTest {
 protected:
  void SetUp() override {
    Checker->Login = Login;
    Registrar = Checker;
    LoginTest::SetUp();
  }
  void TearDown() override {
    LoginTest::TearDown();
    Checker->Login = nullptr;
  }
  TRef<TPasswordRegistrar> Checker = MakeRef<TPasswordRegistrar>();
};

TEST_F(LoginPasswordTest, CredentialsGivenInAdvanceSkipTheDialog) {
  DialogTrying({{"JOE", "secret"}});
  Login->SetCredentialsUsername("JOE");
  Login->SetCredentialsPassword("secret");
  EXPECT_TRUE(Login->Login());
  EXPECT_EQ(DialogsShown, 0);
  EXPECT_TRUE(Login->GetActive());
  EXPECT_EQ(Login->CurrentUser(), "JOE");
  EXPECT_EQ(Login->CurrentPassword(), "secret");
  EXPECT_EQ(Login->UserXCN()->GetIDNumber(), "1234");
  EXPECT_EQ(Login->XCNUser().rfind("1234=Smith^John", 0), 0u) << Login->XCNUser();
  EXPECT_EQ(Status->Events(), (std::vector<std::string>{"3|John Smith (1234)"}));
}

TEST_F(LoginPasswordTest, RefusedCredentialsGivenInAdvanceRaiseWithoutTheDialog) {
  DialogTrying({{"JOE", "secret"}});
  Login->SetCredentialsUsername("JOE");
  Login->SetCredentialsPassword("wrong");
  ExpectRaises<Exception>([&] { Login->Login(); }, "Invalid user name or password");
  EXPECT_EQ(DialogsShown, 0);
  EXPECT_FALSE(Login->GetActive());
  EXPECT_TRUE(Status->Events().empty());
  EXPECT_EQ(Drops, 2) << "connections dropped before the attempt and after the refusal";
}

TEST_F(LoginPasswordTest, TheDialogRetriesUntilTheServerAccepts) {
  DialogTrying({{"JOE", "wrong"}, {"JOE", "secret"}});
  EXPECT_TRUE(Login->Login());
  EXPECT_EQ(DialogErrors, (std::vector<std::string>{"Invalid user name or password"}));
  EXPECT_EQ(Login->CurrentUser(), "JOE");
  // The accepted credentials are checked once more without a server call, then the token read
  // once more for the identity.
  EXPECT_EQ(Checker->FSecurityTokenCalls.load(), 3);
  const int calls = Checker->FSecurityTokenCalls.load();
  EXPECT_TRUE(Login->Login()) << "a second log-in while active";
  EXPECT_EQ(Checker->FSecurityTokenCalls.load(), calls);
}

TEST_F(LoginPasswordTest, PasswordsReachNeitherTheLogNorTheStatusEvents) {
  // A refused attempt, an accepted one, the rights read, a log-out.
  DialogTrying({{"JOE", "pw-refused-7"}, {"JOE", "secret"}});
  ASSERT_TRUE(Login->Login());
  Login->UserRights()->UserLevel();
  Login->Logout();
  ExpectRaises<Exception>([&] { Login->CheckCredentials("JOE", "pw-refused-8"); },
                          "Invalid user name or password");
  ASSERT_FALSE(Status->Events().empty());
  for (const char* password : {"pw-refused-7", "secret", "pw-refused-8"}) {
    SCOPED_TRACE(password);
    for (const std::string& event : Status->Events())
      EXPECT_EQ(event.find(password), std::string::npos) << event;
    EXPECT_TRUE(Log->LinesWith(password).empty());
    for (const TLoggedCall& call : Log->Calls()) {
      EXPECT_EQ(call.Message.find(password), std::string::npos) << call.Message;
      EXPECT_EQ(call.Value.find(password), std::string::npos) << call.Value;
    }
    for (const std::string& error : DialogErrors)
      EXPECT_EQ(error.find(password), std::string::npos) << error;
  }
}

TEST_F(LoginPasswordTest, ACancelledDialogLeavesNobodyLoggedIn) {
  DialogTrying({});
  EXPECT_FALSE(Login->Login());
  EXPECT_FALSE(Login->GetActive());
  EXPECT_EQ(Checker->FSecurityTokenCalls.load(), 0);
  // What needed the identity ends silently: a cancel, not a code error.
  ExpectRaises<EAbort>([&] { Login->UserXCN(); }, "Log-in cancelled");
  ExpectRaises<EAbort>([&] { Login->XCNUser(); }, "Log-in cancelled");
  EXPECT_FALSE(Login->GetActive());
}

TEST_F(LoginTest, WithoutADialogTheLogInRaisesNotLoggedIn) {
  // A thread or program that cannot show the dialog: CurrentUser fails instead of answering.
  ExpectRaises<Exception>([&] { Login->CurrentUser(); }, "Not logged in!");
  ExpectRaises<Exception>([&] { Login->CurrentPassword(); }, "Not logged in!");
  EXPECT_FALSE(Login->GetActive());
}

TEST_F(LoginTest, CurrentUserWhileLoggedOutStartsTheLogIn) {
  DialogTrying({{"ANN", "pw"}});
  EXPECT_EQ(Login->CurrentUser(), "ANN");
  EXPECT_EQ(DialogsShown, 1);
  EXPECT_TRUE(Login->GetActive());
}

TEST_F(LoginTest, ATokenMadeWithoutTheServerChecksNothingAndLogsNobodyIn) {
  Login->SetCredentialsUsername("JOE");
  Login->SetCredentialsPassword("anything");
  struct Case {
    const char* Name;
    TSecurityToken Token;  // the registrar's answer
    bool BacksOff;         // whether the server was asked, so that the refusal counts
    const char* Said;
  } cases[] = {
      {"server away", {"ALL", "", TSecurityTokenSource::tsServerAway}, false,
       "Cannot check credentials: the server is not reachable"},
      {"nothing answered", {"", "", TSecurityTokenSource::tsCallFailed}, true,
       "Cannot check credentials: the server is not reachable"},
      // A server that answered and refused says so, with its reason.
      {"refused", {"", "", TSecurityTokenSource::tsCallFailed, "Unknown user JOE"}, true,
       "The server refused the log-in: Unknown user JOE"},
      {"no rights", {"", "", TSecurityTokenSource::tsCallFailed, "the server's answer gives no rights"},
       true, "The server refused the log-in: the server's answer gives no rights"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Registrar->FSecurityToken = c.Token;
    const int forgets = Registrar->FTokenForgets.load();
    ExpectRaises<EHL7AuthenticationError>([&] { Login->Login(); }, c.Said);
    EXPECT_FALSE(Login->GetActive());
    EXPECT_EQ(Login->Security().XCNCount(), 0) << "nothing taken from that token";
    EXPECT_EQ(Registrar->FTokenForgets.load(), forgets + 1);
    Registrar->FSecurityToken = {"1234=Smith^John^7", ""};
    if (c.BacksOff) {
      ExpectRaisesPrefix<EHL7AuthenticationError>([&] { Login->Login(); },
                                                  "Too many failed log-in attempts");
      Now += std::chrono::seconds(1);
    }
    EXPECT_TRUE(Login->Login());
    Login->Logout();
  }
}

TEST_F(LoginPasswordTest, RefusalsBackOffPerUserName) {
  using std::chrono::milliseconds;
  using std::chrono::seconds;
  const std::string busy = "Too many failed log-in attempts; try again in ";
  // Refusal n waits 1, 2, 4 ... seconds, at most 30.
  const int waits[] = {1, 2, 4, 8, 16, 30, 30};
  for (int wait : waits) {
    SCOPED_TRACE(wait);
    ExpectRaises<Exception>([&] { Login->CheckCredentials("JOE", "wrong"); },
                            "Invalid user name or password");
    const int calls = Checker->FSecurityTokenCalls.load();
    ExpectRaises<EHL7AuthenticationError>([&] { Login->CheckCredentials("JOE", "secret"); },
                                          busy + std::to_string(wait) + " seconds");
    Now += seconds(wait) - milliseconds(1);
    ExpectRaises<EHL7AuthenticationError>([&] { Login->CheckCredentials("JOE", "secret"); },
                                          busy + "1 seconds");
    EXPECT_EQ(Checker->FSecurityTokenCalls.load(), calls) << "refused without a server call";
    EXPECT_NO_THROW(Login->CheckCredentials("ANN", "secret")) << "another name is not held";
    Login->Logout();
    Now += milliseconds(1);
  }
  EXPECT_NO_THROW(Login->CheckCredentials("JOE", "secret"));
  Login->Logout();
  ExpectRaises<EHL7AuthenticationError>([&] { Login->CheckCredentials("JOE", "wrong"); },
                                        "Invalid user name or password");
  ExpectRaises<EHL7AuthenticationError>([&] { Login->CheckCredentials("JOE", "wrong"); },
                                        busy + "1 seconds");
}

// The server takes a user name trimmed and in any case: so does the back-off, and names whose
// wait ended long ago are forgotten when another is added.
TEST(LoginBackoffTest, OneEntryPerUserHoweverSpelledAndOldEntriesDropped) {
  auto now = std::chrono::steady_clock::time_point(std::chrono::hours(1));
  TLoginBackoff backoff([&now] { return now; });
  const std::string busy = "Too many failed log-in attempts; try again in ";
  struct Case {
    const char* Spelling;
    int Wait;  // the wait after this refusal, counted with those before it
  } cases[] = {{"smith", 1}, {"SMITH", 2}, {" Smith\t", 4}, {"sMiTh ", 8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Spelling);
    backoff.Refused(c.Spelling);
    for (const char* asked : {"smith", "SMITH", "  smith  "})
      ExpectRaises<EHL7AuthenticationError>([&] { backoff.Check(asked); },
                                            busy + std::to_string(c.Wait) + " seconds");
  }
  EXPECT_EQ(backoff.EntryCount(), 1u);
  EXPECT_NO_THROW(backoff.Check("smithers"));

  now += std::chrono::seconds(8) + kLoginBackoffForgetAfter - std::chrono::seconds(1);
  backoff.Refused("jones");
  EXPECT_EQ(backoff.EntryCount(), 2u) << "SMITH's wait ended, but not long enough ago";
  for (int name = 0; name < 1000; ++name) backoff.Refused("user" + std::to_string(name));
  EXPECT_EQ(backoff.EntryCount(), 1002u) << "no wait ended long enough ago";
  now += std::chrono::seconds(1) + kLoginBackoffForgetAfter + std::chrono::seconds(1);
  backoff.Refused("SMITH");
  EXPECT_EQ(backoff.EntryCount(), 1u) << "all others dropped as SMITH came back";
  ExpectRaises<EHL7AuthenticationError>([&] { backoff.Check("smith"); }, busy + "1 seconds");
  backoff.Accepted(" Smith ");
  EXPECT_EQ(backoff.EntryCount(), 0u);
}

TEST_F(LoginTest, SeveralIdentitiesAreChosenFromOrRefused) {
  const struct Case {
    const char* name;
    int answer;  // the chooser's answer
    bool loggedIn;
    std::vector<std::string> events;
  } cases[] = {
      {"second chosen", 1, true, {"3|Jane Doe (5678)"}},
      {"cancelled", -1, false, {"3|Not logged in"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto status = MakeRef<TStatusEvents>();
    RunningTestFramework().FStatusManager = status;
    Registrar->FSecurityToken = {"1234=Smith^John^7\r\n5678=Doe^Jane^7\r\n9=Roe^Rick^7", ""};
    std::vector<std::string> shown;
    SetUserChooser([&](const std::vector<std::string>& lines, int selected, bool) {
      shown = lines;
      EXPECT_EQ(selected, 0);
      return c.answer;
    });
    auto login = MakeRef<TLoginPGP>();
    EXPECT_EQ(login->Login(), c.loggedIn);
    EXPECT_EQ(shown, (std::vector<std::string>{"Smith, John (1234)", "Doe, Jane (5678)",
                                               "Roe, Rick (9)"}));
    EXPECT_EQ(login->GetActive(), c.loggedIn);
    EXPECT_EQ(status->Events(), c.events);
    if (c.loggedIn) {
      EXPECT_EQ(login->XCNUser().rfind("5678=Doe^Jane", 0), 0u) << "only the chosen one is left";
      EXPECT_EQ(login->XCNUser().find('\n'), std::string::npos) << login->XCNUser();
      EXPECT_EQ(login->UserXCN()->GetIDNumber(), "5678");
    }
  }
}

TEST_F(LoginTest, ATokenWithoutIdentitiesLogsOutBeforeTheAbort) {
  Registrar->FSecurityToken = {"   ", ""};
  Login->SetCredentialsUsername("JOE");
  const int logOuts = Registrar->FLogOuts.load();
  ExpectRaisesClass([&] { Login->Login(); }, "EAbort", "Operation aborted");
  EXPECT_EQ(Boxes, (std::vector<std::string>{"You are not allowed to login as a user!"}));
  EXPECT_FALSE(Login->GetActive());
  EXPECT_EQ(Registrar->FLogOuts.load(), logOuts + 1);
  EXPECT_EQ(Status->Events(), (std::vector<std::string>{"3|Not logged in"}));
}

// A registrar whose token call succeeds once, then fails.
class TOnceRegistrar : public TFakeHL7Registrar {
 public:
  TSecurityToken SecurityToken() override {
    TSecurityToken token = TFakeHL7Registrar::SecurityToken();
    if (FSecurityTokenCalls.load() > 1) throw EHL7AuthenticationError("The server went away");
    return token;
  }
};

class LoginOnceTest : public LoginTest {
 protected:
  void SetUp() override {
    Registrar = Once;
    LoginTest::SetUp();
  }
  TRef<TOnceRegistrar> Once = MakeRef<TOnceRegistrar>();
};

TEST_F(LoginOnceTest, AFailedTokenReadAfterTheCheckLogsOut) {
  Login->SetCredentialsUsername("JOE");
  ExpectRaises<Exception>([&] { Login->Login(); }, "The server went away");
  EXPECT_FALSE(Login->GetActive());
  EXPECT_EQ(Once->FLogOuts.load(), 1);
  EXPECT_EQ(Status->Events(), (std::vector<std::string>{"3|Not logged in"}));
  // The next log-in asks the server again instead of answering true.
  ExpectRaises<Exception>([&] { Login->Login(); }, "The server went away");
}

TEST_F(LoginTest, LogoutAlwaysClearsTellsTheRegistrarAndAnnounces) {
  Login->Logout();
  EXPECT_EQ(Registrar->FLogOuts.load(), 1);
  EXPECT_EQ(Status->Events(), (std::vector<std::string>{"3|Not logged in"}));
  Login->SetActive(false);
  EXPECT_EQ(Registrar->FLogOuts.load(), 1) << "SetActive(false) while logged out does nothing";

  Login->SetCredentialsUsername("JOE");
  Login->SetActive(true);
  ASSERT_TRUE(Login->GetActive());
  Login->SetActive(false);
  EXPECT_FALSE(Login->GetActive());
  EXPECT_EQ(Login->AllValidusers()->GetCount(), 0);
  EXPECT_EQ(Registrar->FLogOuts.load(), 2);
}

TEST_F(LoginTest, RightsAreTheSecurityObjectsAtTheTimeOfTheCall) {
  Login->SetCredentialsUsername("JOE");
  ASSERT_TRUE(Login->Login());
  TRef<IHL7Security> rights = Login->UserRights();
  EXPECT_TRUE(UserLevelsEqual(rights->UserLevel(), LegacyStrToUserLevel("7", udEmpty)));
  EXPECT_EQ(Login->GetXCN(5)->GetIDNumber(), "1234");
  EXPECT_EQ(rights->AllValidusers()->GetCount(), 1);
  Login->Logout();
  EXPECT_EQ(rights->AllValidusers()->GetCount(), 0);
}

// The server's users, as the practice-server double keeps them: each user's token line and
// level; the registrar's token call answers the user whose credentials are being checked.
struct TPracticeUser {
  const char* Login;
  const char* ID;
  const char* Line;
  bool Prescribes;
};
const TPracticeUser kPracticeUsers[] = {
    {"ALICE", "2233445", "2233445=Author^Alice", true},
    {"BEN", "3344556", "3344556=Carter^Ben", false},
    {"CLARA", "4455667", "4455667=Doe^Clara", true},
};

class TUsersRegistrar : public TFakeHL7Registrar {
 public:
  TRef<TLoginTcp> Login;
  std::vector<std::string> Asked;  // the user names whose rights the server was asked for
  TSecurityToken SecurityToken() override {
    const std::string user = Login->CurrentUser();
    Asked.push_back(user);
    for (const TPracticeUser& known : kPracticeUsers)
      if (user == known.Login) {
        const TUserLevel level = known.Prescribes
                                     ? TwoCapabilityUserLevel(18, 17)  // prescribe, drug database
                                     : SingleCapabilityUserLevel(17);
        return {known.Line, UserLevelToText(level)};
      }
    throw EHL7AuthenticationError("Unknown user " + user);
  }
};

class LoginUsersTest : public LoginTest {
 protected:
  void SetUp() override {
    Users->Login = Login;
    Registrar = Users;
    LoginTest::SetUp();
  }
  void TearDown() override {
    LoginTest::TearDown();
    Users->Login = nullptr;
  }
  TRef<TUsersRegistrar> Users = MakeRef<TUsersRegistrar>();
};

// Rights follow the user acting. Every way from one user to another (each user of the server
// first and each second, through a log-out or through choosing the second as the provider to act
// as, then the second's log-in), and choosing the same provider again: after each step the rights
// and the identity are the acting user's by the server's table, nobody's after a log-out or a
// choice of another, and the server is asked for a user's rights exactly when that user logs in.
TEST_F(LoginUsersTest, RightsAndIdentityAreAlwaysTheActingUsers) {
  enum class TChange { LogOut, ChooseOther, ChooseSame, ChooseSameSpelledOtherwise };
  const std::pair<TChange, const char*> changes[] = {
      {TChange::LogOut, "log-out"},
      {TChange::ChooseOther, "the other chosen"},
      {TChange::ChooseSame, "the same chosen"},
      {TChange::ChooseSameSpelledOtherwise, "the same chosen, its number spelled otherwise"},
  };
  std::string nextUser;
  DialogTrying({});
  SetLoginDialog([&](const TValidationProc& validation, int, std::string& username,
                     std::string& password) {
    username = nextUser;
    password = "any";
    return validation(username, password);
  });
  for (const TPracticeUser& first : kPracticeUsers)
    for (const TPracticeUser& second : kPracticeUsers)
      for (const auto& [change, changeName] : changes) {
        if (change != TChange::ChooseOther && &first != &second) continue;
        SCOPED_TRACE(std::string(first.Login) + ", " + changeName + ", " + second.Login);
        // The reference: who acts after each step, and whether the server was asked.
        const TPracticeUser* acting = nullptr;
        auto expect = [&](const char* step, bool asked) {
          SCOPED_TRACE(step);
          EXPECT_EQ(Login->GetActive(), acting != nullptr);
          const TRef<IHL7Security> rights = Login->UserRights();
          EXPECT_EQ(rights->CanPrescribe(), acting && acting->Prescribes);
          EXPECT_EQ(Login->CanPrescribe(), acting && acting->Prescribes);
          EXPECT_EQ(rights->CanViewMIMS(), acting != nullptr);
          if (acting) {
            EXPECT_EQ(Login->UserXCN()->GetIDNumber(), acting->ID);
            EXPECT_EQ(Login->CurrentUser(), acting->Login);
          } else {
            EXPECT_EQ(Login->AllValidusers()->GetCount(), 0);
            EXPECT_EQ(Login->Security().XCNCount(), 0);
          }
          EXPECT_EQ(!Users->Asked.empty(), asked) << "the server asked for the rights";
          if (asked && acting) { EXPECT_EQ(Users->Asked.back(), acting->Login); }
          Users->Asked.clear();
        };
        Users->Asked.clear();
        nextUser = first.Login;
        ASSERT_TRUE(Login->Login());
        acting = &first;
        expect("first log-in", true);
        const int logOuts = Registrar->FLogOuts.load();
        const int drops = Drops;
        TRef<IHL7XCN> chosen = MakeRef<TDefaultXCN>();
        switch (change) {
          case TChange::LogOut:
            Login->Logout();
            acting = nullptr;
            break;
          case TChange::ChooseOther:
            chosen->SetIDNumber(second.ID);
            EXPECT_EQ(EndLoginOfAnotherUser(*Login, chosen), &first != &second);
            if (&first != &second) acting = nullptr;
            break;
          case TChange::ChooseSame:
            chosen->SetIDNumber(first.ID);
            EXPECT_FALSE(EndLoginOfAnotherUser(*Login, chosen));
            break;
          case TChange::ChooseSameSpelledOtherwise:
            chosen->SetIDNumber(std::string(" ") + first.ID + "  ");
            EXPECT_FALSE(EndLoginOfAnotherUser(*Login, chosen));
            break;
        }
        expect("the change", false);
        // A log-in that ended told the registrar (its kept token goes) and dropped the pooled
        // connections that carried the credentials.
        EXPECT_EQ(Registrar->FLogOuts.load() - logOuts, acting ? 0 : 1);
        EXPECT_EQ(Drops > drops, !acting);
        // The second user logs in, or the same user goes on.
        nextUser = second.Login;
        const bool logsIn = !acting;
        ASSERT_TRUE(Login->Login());
        if (logsIn) acting = &second;
        expect("after the change", logsIn);
        Login->Logout();
      }
}

// A provider chosen while nobody is logged in logs nobody out; one without a number, or none,
// is never taken for the user logged in.
TEST_F(LoginUsersTest, ChoosingAProviderWithoutANumberEndsTheLogIn) {
  TRef<IHL7XCN> none;
  TRef<IHL7XCN> blank = MakeRef<TDefaultXCN>();
  blank->SetIDNumber("  ");
  EXPECT_FALSE(EndLoginOfAnotherUser(*Login, blank));
  EXPECT_EQ(Registrar->FLogOuts.load(), 0);
  for (const TRef<IHL7XCN>& chosen : {none, blank}) {
    Login->SetCredentialsUsername("ALICE");
    ASSERT_TRUE(Login->Login());
    EXPECT_TRUE(EndLoginOfAnotherUser(*Login, chosen));
    EXPECT_FALSE(Login->GetActive());
    EXPECT_FALSE(Login->CanPrescribe());
  }
}

// A user chosen to act as decides which of a token's identities is taken, for both kinds and
// whatever the token's order: the chosen one (by number, trimmed, in any case) without asking,
// the others dropped; a token that does not name the chosen user is refused with both names and
// leaves nobody logged in, none of its rights and no status event, and costs the user's name no
// back-off (the server took the password). Nobody chosen: the choice among several is asked.
TEST_F(LoginTest, TheUserChosenToActAsIsTheIdentityTaken) {
  const struct Case {
    const char* name;
    const char* chosen;  // null: nobody chosen
    const char* taken;   // null: refused
  } cases[] = {
      {"nobody chosen: the user picks the second", nullptr, "5678"},
      {"the first chosen", "1234", "1234"},
      {"the second chosen", "5678", "5678"},
      {"chosen with blanks", " 5678  ", "5678"},
      {"chosen in another case", "ab12", "AB12"},
      {"another user chosen", "9999", nullptr},
      {"a provider without a number", "  ", nullptr},
  };
  Registrar->FSecurityToken = {"1234=Smith^John^7\r\n5678=Jones^Mary\r\nAB12=Ng^Lee", ""};
  int chooserCalls = 0;
  SetUserChooser([&](const std::vector<std::string>&, int, bool) {
    ++chooserCalls;
    return 1;
  });
  for (const bool keyBased : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(keyBased ? "key-based, " : "password, ") + c.name);
      TRef<TLoginBase> login;
      if (keyBased) {
        login = MakeRef<TLoginPGP>();
      } else {
        auto tcp = MakeRef<TLoginTcp>();
        tcp->SetCredentialsUsername("JOE");
        tcp->SetCredentialsPassword("secret");
        tcp->Backoff().SetClock([this] { return Now; });
        login = tcp;
      }
      TRef<IHL7XCN> chosen;
      if (c.chosen) {
        chosen = MakeRef<TDefaultXCN>();
        chosen->SetIDNumber(c.chosen);
        chosen->SetFamilyName("Chosen");
        chosen->SetGivenName("Carla");
      }
      ActAsChosenUser(*login, chosen);
      chooserCalls = 0;
      const std::size_t events = Status->Events().size();
      if (c.taken) {
        ASSERT_TRUE(login->Login());
        EXPECT_EQ(login->UserXCN()->GetIDNumber(), c.taken);
        EXPECT_EQ(login->Security().XCNCount(), 1);
        EXPECT_EQ(chooserCalls, c.chosen ? 0 : 1);
        EXPECT_EQ(Status->Events().size(), events + 1);
      } else {
        try {
          login->Login();
          ADD_FAILURE() << "a log-in under another name than the chosen one was taken";
        } catch (const EHL7AuthenticationError& e) {
          EXPECT_NE(e.Message().find("Select User"), std::string::npos) << e.Message();
          EXPECT_NE(e.Message().find("Smith, John (1234)"), std::string::npos) << e.Message();
          EXPECT_NE(e.Message().find("Chosen, Carla"), std::string::npos) << e.Message();
        }
        EXPECT_FALSE(login->GetActive());
        EXPECT_EQ(login->Security().XCNCount(), 0);
        EXPECT_FALSE(login->CanViewMIMS());
        EXPECT_EQ(chooserCalls, 0);
        for (std::size_t index = events; index < Status->Events().size(); ++index)
          EXPECT_EQ(Status->Events()[index], "3|Not logged in");
        if (!keyBased) {
          // The same user may try again at once: the refusal was no wrong password.
          auto* tcp = static_cast<TLoginTcp*>(login.get());
          ExpectRaisesPrefix<EHL7AuthenticationError>(
              [&] { tcp->CheckCredentials("JOE", "secret"); }, "Logged in as Smith, John (1234)");
        }
      }
      // Nobody chosen again: any identity of the token may log in.
      login->Logout();
      ActAsChosenUser(*login, nullptr);
      EXPECT_TRUE(login->Login());
      login->Logout();
    }
}

TEST_F(LoginTest, KeyBasedLogInTakesTheTokenOnceAndHasNoPassword) {
  auto login = MakeRef<TLoginPGP>();
  EXPECT_EQ(login->CurrentUser(), "Not logged in");
  EXPECT_FALSE(login->GetActive());
  const std::string placeholder = login->CurrentPassword();
  EXPECT_EQ(placeholder.size(), 3u);
  EXPECT_TRUE(login->Login());
  EXPECT_TRUE(login->Login());
  EXPECT_EQ(Registrar->FSecurityTokenCalls.load(), 1);
  EXPECT_EQ(login->CurrentUser(), login->XCNUser());
  EXPECT_EQ(login->CurrentUser().rfind("1234=", 0), 0u) << login->CurrentUser();
  EXPECT_EQ(login->CurrentPassword(), placeholder);
  EXPECT_EQ(Status->Events(), (std::vector<std::string>{"3|John Smith (1234)"}));
  ExpectRaises<Exception>(
      [&] { login->AddKeyBasedUser("x", TEncryptionType::etNone, EmptyUserLevel()); }, "Forbidden");
  login->Logout();
  EXPECT_EQ(login->CurrentUser(), "Not logged in");
  EXPECT_EQ(Registrar->FLogOuts.load(), 1);
}

TEST_F(LoginTest, TheRegistrarMakesTheKindOfTheMode) {
  const struct Case {
    const char* mode;
    bool tcp;
  } cases[] = {{"RUNTIME", true}, {"PGP", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    TRef<IebLogin> login =
        Supports<IebLogin>(::halyard::Registrar().CreateObject("IebLogin", c.mode, false));
    ASSERT_TRUE(login);
    EXPECT_EQ(dynamic_cast<TLoginTcp*>(login.get()) != nullptr, c.tcp);
    EXPECT_EQ(dynamic_cast<TLoginPGP*>(login.get()) != nullptr, !c.tcp);
  }
}

}  // namespace
}  // namespace halyard
