// The signing key's set-up before a send and the token choices of the token actions, on SoftHSM
// cards made by the test and read through the PKI component: one card taken without a choice,
// the signing service forced past a card, neither card nor server, wrong pass phrases, the
// choice among two cards and its cancelling, and the password change without a card.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PKI/PKCS11Readers.h"
#include "PKI/PKIComponent.h"
#include "PKI/PKIConfig.h"
#include "PKI/PKIExceptions.h"
#include "PKI/PKIObjects.h"
#include "PKI/PKIService.h"
#include "PKI/PKIProcessFixture.h"
#include "PKI/PassPhrasePrompt.h"
#include "PKI/SoftHSMCard.h"
#include "config/GeneralConfig.h"
#include "core/ebCommon.h"
#include "shell_ui/ShellUIExceptions.h"
#include "shell_ui/TokenSetup.h"
#include "support/FakePopup.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Exercises SetupToken, ChooseProviderToken and ChangePKIPassword against real SoftHSM tokens,
// with the prompt, the popup and the server site replaced by recorders. The fixture starts the PKI
// framework around one TPKIService, imports the root certificate behind the card holders and wires
// the site's callbacks to its own flags and counters. A test calls Cards() first, since that makes
// the tokens and the component that Token() reads, then sets flags and runs the action. It judges
// the result by the questions asked, the counters, the connected state and the framework's current
// token name.
TPKIBytes CardSetupBytes(const std::string& text) { return TPKIBytes(text.begin(), text.end()); }

// Answers each pass-phrase question with the next of its answers (the last one again after).
class TTokenSetupPrompt : public TebInterfacedObject, public virtual IPassPhrasePrompt {
 public:
  std::vector<std::string> Answers{pkitest::kUserPin};
  std::vector<std::string> Asked;
  // The index is the number of questions asked so far, capped at the last answer: with {"0000"}
  // three questions all get "0000". Answers must therefore hold at least one entry. It returns
  // true throughout, so the prompt is never cancelled in these tests.
  bool Prompt(const std::string& keyName, std::string& passPhrase) override {
    passPhrase = Answers[std::min(Asked.size(), Answers.size() - 1)];
    Asked.push_back(keyName);
    return true;
  }
};

class TokenSetupTest : public pkitest::PKIProcessFixture {
 protected:
  TokenSetupTest() : PKIProcessFixture("token-setup") {}
  // SoftHSM's token folder of the test's own, set before any card is made or read.
  pkitest::TSoftHSMTokens FSoftHSM;
  void SetUp() override {
    if (!pkitest::TSoftHSMTokens::Available()) GTEST_SKIP() << "SoftHSM is not installed";
    // The framework is handed the fixture's own service, so the card readers set later in Cards()
    // are the ones it uses.
    StartPKIFramework([this]() -> TRef<IPKI> { return FService; });
    // Set only once the framework has started. TearDown also runs after a skipped SetUp, and this
    // flag keeps it from stopping what never began.
    FStarted = true;
    SetPassPhrasePrompt(FPrompt);
    // Both holders' certificates are made with this root, and the option lets a root certificate
    // into the store.
    pkitest::LockedPKI()->ImportCertificateintoStore(
        CardSetupBytes(FRoot->Der()),
        PKISecurityOption(TPKI_KeyringSecurity_Option::pkiso_AllowRootCA));
    const TPKI_Options options = GetPKIConfig()->GetPKI_Options();
    // Added to the options already set, so the others stay as they were.
    GetPKIConfig()->SetPKI_Options(options |
                                   PKIOption(TPKI_OptionFlags::pkio_SecurityTokenEnabled));
    // The callbacks capture the fixture and read its members when called, so a test can still
    // change FServerChosen or FRemoteLoginSucceeds after SetUp.
    FSite.ServerChosen = [this] { return FServerChosen; };
    FSite.ChooseServerWithLogin = [this] { ++FServerChoices; };
    FSite.EnsureRemoteLogin = [this] {
      ++FRemoteLogins;
      return FRemoteLoginSucceeds;
    };
    FSite.RemoteDisplayName = [] { return std::string("Dr B (card 2)"); };
    FSite.ClearConnections = [this] { ++FClears; };
  }
  void TearDown() override {
    if (!FStarted) return;
    // The component goes before the framework it was created under is stopped.
    FComponent.reset();
    SetPassPhrasePrompt(nullptr);
    StopPKIFramework();
  }
  // The cards the test made, read by the component.
  IPKIKeys& Cards(const std::vector<std::pair<const testnet::TTestCert*, std::string>>& cards) {
    // An empty list is allowed: no card is made, and the component is still built, with no token
    // to find.
    for (const auto& [holder, label] : cards) pkitest::MakeCard({holder}, label);
    FService->SetCardReaders(MakeRef<TPKCS11Readers>(pkitest::kSoftHSMModule));
    pkitest::LockedPKI()->PollTokens();
    FComponent = std::make_unique<TPKI>();
    // The reference points into FComponent, so it holds until the next call of Cards() or
    // TearDown.
    return *FComponent;
  }
  // Call Cards() first; until then FComponent is null.
  TRef<IPKIToken> Token(int index) { return FComponent->GetTokens()->GetToken(index); }

  // Declared before the two holders, because their initialisers use FRoot.get() and members are
  // initialised in the order of declaration.
  std::unique_ptr<testnet::TTestCert> FRoot =
      pkitest::CardCert("Setup Test Root", "0301", nullptr);
  std::unique_ptr<testnet::TTestCert> FHolder =
      pkitest::CardCert("Card Holder", "0302", FRoot.get());
  std::unique_ptr<testnet::TTestCert> FSecond =
      pkitest::CardCert("Second Holder", "0303", FRoot.get());
  TRef<TPKIService> FService = MakeRef<TPKIService>();
  std::unique_ptr<TPKI> FComponent;
  TRef<TTokenSetupPrompt> FPrompt = MakeRef<TTokenSetupPrompt>();
  TRef<TFakePopup> FPopup = MakeRef<TFakePopup>();
  TTokenSetupSite FSite;
  bool FStarted = false;
  bool FServerChosen = true;
  int FServerChoices = 0;
  int FRemoteLogins = 0;
  bool FRemoteLoginSucceeds = true;
  int FClears = 0;
};

TEST_F(TokenSetupTest, TheOnlyCardIsTakenWithoutAChoiceAndNamesTheDefaultKey) {
  IPKIKeys& pki = Cards({{FHolder.get(), "Halyard Card"}});
  SetupToken(pki, FSite, FPopup);
  EXPECT_EQ(FPopup->Calls, 0);
  // The question names the certificate's holder, not the token label "Halyard Card".
  EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{"Card Holder"});
  EXPECT_TRUE(Token(0)->Connected());
  EXPECT_EQ(pki.GetDefaultKeyName(), "Card Holder");
  EXPECT_EQ(Framework()->CurrentPKITokenName(), "Card Holder");
  EXPECT_EQ(FRemoteLogins, 0);
  EXPECT_EQ(FClears, 1);

  // Connected already: the next send asks nothing.
  SetupToken(pki, FSite, FPopup);
  EXPECT_EQ(FPrompt->Asked.size(), 1u);
  EXPECT_EQ(Framework()->CurrentPKITokenName(), "Card Holder");
}

TEST_F(TokenSetupTest, AForcedSigningServiceLeavesTheInsertedCardUnused) {
  IPKIKeys& pki = Cards({{FHolder.get(), "Halyard Card"}});
  FrameworkConfig()->GeneralConfig()->SetHalyardRemotePKISigning(true);
  FrameworkConfig()->GeneralConfig()->SetHalyardForceSigningService(true);
  SetupToken(pki, FSite, FPopup);
  EXPECT_EQ(FRemoteLogins, 1);
  EXPECT_TRUE(FPrompt->Asked.empty());
  EXPECT_FALSE(Token(0)->Connected());
  EXPECT_EQ(Framework()->CurrentPKITokenName(), "Dr B (card 2)");
}

TEST_F(TokenSetupTest, WithoutCardOrServerTheSendEndsWithNoTolvaneService) {
  IPKIKeys& pki = Cards({{FHolder.get(), "Halyard Card"}});
  FrameworkConfig()->GeneralConfig()->SetHalyardRemotePKISigning(true);
  FrameworkConfig()->GeneralConfig()->SetHalyardForceSigningService(true);
  // The site's ChooseServerWithLogin only counts, so no server is chosen even after the question.
  // SetupToken must then raise its error without trying a remote login.
  FServerChosen = false;
  ExpectRaises<EHL7NoTokenOrTolvaneError>([&] { SetupToken(pki, FSite, FPopup); },
                                          "No Tolvane Service found.");
  EXPECT_EQ(FServerChoices, 1);
  EXPECT_EQ(FRemoteLogins, 0);
  EXPECT_TRUE(Framework()->CurrentPKITokenName().empty());
}

TEST_F(TokenSetupTest, WithoutACardTheServersSigningServiceStandsIn) {
  struct Case {
    bool loginSucceeds;
    const char* tokenName;
  };
  const Case cases[] = {{true, "Dr B (card 2)"}, {false, ""}};
  IPKIKeys& pki = Cards({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loginSucceeds);
    FRemoteLoginSucceeds = c.loginSucceeds;
    // A name is put in place before each case, to show that a failed login empties it instead of
    // leaving the earlier token's name. The failure itself raises nothing.
    Framework()->SetCurrentPKITokenName("Earlier Token");
    SetupToken(pki, FSite, FPopup);
    EXPECT_EQ(Framework()->CurrentPKITokenName(), c.tokenName);
  }
  // Totals over both cases: one login attempt and one clearing of connections per call, whether or
  // not the login succeeded.
  EXPECT_EQ(FRemoteLogins, 2);
  EXPECT_EQ(FServerChoices, 0);
  EXPECT_EQ(FClears, 2);
}

TEST_F(TokenSetupTest, WrongPassPhrasesAreAskedAgainUpToThreeTimes) {
  struct Case {
    std::vector<std::string> answers;
    bool connects;
    std::size_t asked;
  };
  // The third case has one answer, which the prompt repeats, so three wrong pass phrases use up
  // the attempts and SetupToken throws.
  const Case cases[] = {
      {{"0000", pkitest::kUserPin}, true, 2},
      {{"0000", "1111", pkitest::kUserPin}, true, 3},
      {{"0000"}, false, 3},
  };
  IPKIKeys& pki = Cards({{FHolder.get(), "Halyard Card"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.asked);
    // A connected card is not asked about again, so it is disconnected before each case.
    Token(0)->Disconnect();
    FPrompt->Answers = c.answers;
    // Clearing this also takes the prompt back to its first answer.
    FPrompt->Asked.clear();
    if (c.connects) {
      SetupToken(pki, FSite, FPopup);
    } else {
      EXPECT_THROW(SetupToken(pki, FSite, FPopup), EPKIException);
    }
    EXPECT_EQ(Token(0)->Connected(), c.connects);
    EXPECT_EQ(FPrompt->Asked.size(), c.asked);
  }
}

TEST_F(TokenSetupTest, TwoCardsAreOfferedByNameAndCancellingAbortsSilently) {
  IPKIKeys& pki = Cards({{FHolder.get(), "Halyard Card"}, {FSecond.get(), "Second Card"}});
  // An answer of -1 is a cancelled popup.
  FPopup->Answer = -1;
  EXPECT_THROW(SetupToken(pki, FSite, FPopup), EAbort);
  EXPECT_EQ(FPopup->Caption, "Select PKI Token to Use");
  // Nothing is preselected among the two cards.
  EXPECT_EQ(FPopup->DefaultIndex, -1);
  ASSERT_EQ(FPopup->Shown.size(), 2u);
  // The cancelled choice leaves the connections alone; they are cleared when a set-up goes
  // through.
  EXPECT_EQ(FClears, 0);

  // Read from the popup and not written out, so the test holds whichever holder is listed second.
  // It does require the popup's order to be that of the tokens: entry 1 must connect Token(1).
  const std::string second = FPopup->Shown[1];
  FPopup->Answer = 1;
  SetupToken(pki, FSite, FPopup);
  EXPECT_EQ(pki.GetDefaultKeyName(), second);
  EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{second});
  EXPECT_TRUE(Token(1)->Connected());
  EXPECT_FALSE(Token(0)->Connected());
}

TEST_F(TokenSetupTest, TheProviderActionsTokenChoiceClearsTheNamesWhenCancelled) {
  IPKIKeys& pki = Cards({{FHolder.get(), "Halyard Card"}, {FSecond.get(), "Second Card"}});
  pki.SetDefaultKeyName("Earlier Key");
  Framework()->SetCurrentPKITokenName("Earlier Key");
  std::string name = "stale";
  FPopup->Answer = -1;
  // Unlike SetupToken, a cancelled choice here throws nothing: it returns an empty reference and
  // clears the caller's name, the default key and the framework's token name.
  EXPECT_FALSE(ChooseProviderToken(pki, name, FPopup));
  EXPECT_EQ(FPopup->Caption, "Select Token");
  EXPECT_TRUE(name.empty());
  EXPECT_TRUE(pki.GetDefaultKeyName().empty());
  EXPECT_TRUE(Framework()->CurrentPKITokenName().empty());
  EXPECT_TRUE(FPrompt->Asked.empty());

  FPopup->Answer = 0;
  TRef<IPKIToken> token = ChooseProviderToken(pki, name, FPopup);
  ASSERT_TRUE(token);
  EXPECT_TRUE(token->Connected());
  EXPECT_EQ(token->SerialNumber(), Token(0)->SerialNumber());
  EXPECT_EQ(name, FPopup->Shown[0]);
  EXPECT_EQ(FPrompt->Asked, std::vector<std::string>{name});
}

TEST_F(TokenSetupTest, ChangingThePasswordWithoutACardShowsItsError) {
  IPKIKeys& pki = Cards({});
  std::vector<std::string> errors;
  // The missing card is reported through the callback and the false result; with nothing to choose
  // from, the popup stays unused.
  EXPECT_FALSE(ChangePKIPassword(
      pki, [&errors](const std::string& text) { errors.push_back(text); }, FPopup));
  EXPECT_EQ(errors, std::vector<std::string>{
                        "Unable to locate a PKI token to change the password on. Please insert "
                        "your smartcard or token and try again."});
  EXPECT_EQ(FPopup->Calls, 0);
}

}  // namespace
}  // namespace halyard
