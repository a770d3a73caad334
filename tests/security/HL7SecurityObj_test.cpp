// The security object: identities from the server's user-list token, the token checks, the
// user, root and routing forms, the memento, and the snapshot other code reads it through.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebCommon.h"
#include "encrypt/NullEncryptionEngine.h"
#include "encrypt/ebEncrypt.h"
#include "hl7/IZDLGen.h"
#include "hl7/RegisterHL7.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/er7/HL7Decoder.h"
#include "hl7/model/HL7MessageObjects.h"
#include "security/HL7SecurityObj.h"
#include "security/RegisterSecurity.h"
#include "security/SecurityExceptions.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

class HL7SecurityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterHL7();
    RegisterSecurity();
    StartTestFramework();
  }
  void TearDown() override { StopTestFramework(); }

  // The object after accepting a token of `userList` with no encoded level.
  static std::unique_ptr<THL7Security> Accepted(const std::string& userList,
                                                const std::string& encodedLevel = "") {
    auto security = std::make_unique<THL7Security>();
    security->AcceptSecurityToken({userList, encodedLevel});
    return security;
  }
};

// "<ID>|<family>|<given>|<name type>" of every identity.
std::vector<std::string> Identities(const THL7Security& security) {
  std::vector<std::string> result;
  for (int index = 0; index < security.XCNCount(); ++index) {
    TRef<IHL7XCN> xcn = security.GetXCN(index);
    result.push_back(xcn->GetIDNumber() + "|" + xcn->GetFamilyName() + "|" + xcn->GetGivenName() +
                     "|" + xcn->GetNameTypeCode());
  }
  return result;
}

using TLines = std::vector<std::string>;

// ---------------------------------------------------------------------------------------------
// The token

TEST_F(HL7SecurityTest, AcceptSecurityTokenReadsEachLine) {
  const std::string encodedNineAndForty = UserLevelToText(TwoCapabilityUserLevel(9, 40));
  const struct Case {
    const char* name;
    std::string userList;
    std::string encodedLevel;
    TLines identities;
    TUserLevel level;
  } cases[] = {
      {"legacy level of the line", "1234=Smith^John^7", "", {"1234|Smith|John|L"},
       LegacyStrToUserLevel("7", udEmpty)},
      {"valid encoded level wins", "1234=Smith^John^7", encodedNineAndForty,
       {"1234|Smith|John|L"}, TwoCapabilityUserLevel(9, 40)},
      {"unreadable encoded level falls back", "1234=Smith^John^3", "v2=junk", {"1234|Smith|John|L"},
       LegacyStrToUserLevel("3", udEmpty)},
      {"no legacy level either: empty level", "1234=Smith^John", "", {"1234|Smith|John|L"},
       EmptyUserLevel()},
      {"line without '='", "  ab12  ", "", {"AB12|||L"}, EmptyUserLevel()},
      {"names lose digits, ID is upper-cased", "x9=Sm1th^J0hn", "", {"X9|Smth|Jhn|L"},
       EmptyUserLevel()},
      {"last line's legacy level counts", "1=A^B^1\r\n2=C^D^2\n", "", {"1|A|B|L", "2|C|D|L"},
       LegacyStrToUserLevel("2", udEmpty)},
      {"valid provider number padded", "1234W=Jones^Mary", "", {"0001234W|Jones|Mary|L"},
       EmptyUserLevel()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto security = Accepted(c.userList, c.encodedLevel);
    EXPECT_EQ(Identities(*security), c.identities);
    EXPECT_TRUE(UserLevelsEqual(security->UserLevel(), c.level))
        << UserLevelToText(security->UserLevel());
  }
}

// The rights after a log-out or a new token are those of the token, never an earlier user's:
// each earlier level is followed by each way the object is emptied or refilled.
TEST_F(HL7SecurityTest, NoRightOutlivesTheTokenThatGaveIt) {
  // "Prescribe" in the catalogue of rights.
  constexpr int kPrescribeBit = 18;
  TUserLevel everything = EmptyUserLevel();
  for (int bit = 0; bit < static_cast<int>(kDefinedCapabilities); ++bit)
    everything = IncludeCapability(everything, bit);
  const TUserLevel earlier[] = {LegacyStrToUserLevel("5", udEmpty), TwoCapabilityUserLevel(9, 40),
                                SingleCapabilityUserLevel(kPrescribeBit), everything};
  const std::string nineAndForty = UserLevelToText(TwoCapabilityUserLevel(9, 40));
  const struct Step {
    const char* name;
    bool clear;  // Clear, else the token below
    TSecurityToken token;
    TUserLevel after;  // the rights the rule gives: none, or the new token's own
  } steps[] = {
      {"log-out", true, {}, EmptyUserLevel()},
      {"empty user list", false, {"", ""}, EmptyUserLevel()},
      {"blank user list", false, {"   ", ""}, EmptyUserLevel()},
      {"blank lines", false, {"\r\n\r\n  \r\n", ""}, EmptyUserLevel()},
      {"a level but nobody", false, {"  ", nineAndForty}, EmptyUserLevel()},
      {"another user without a level", false, {"2=C^D", ""}, EmptyUserLevel()},
      {"another user's legacy level", false, {"2=C^D^2", ""}, LegacyStrToUserLevel("2", udEmpty)},
      {"another user's encoded level", false, {"2=C^D", nineAndForty},
       TwoCapabilityUserLevel(9, 40)},
  };
  for (const TUserLevel& level : earlier)
    for (const Step& step : steps) {
      SCOPED_TRACE(UserLevelToText(level) + " then " + step.name);
      auto security = Accepted("1=A^B", UserLevelToText(level));
      ASSERT_TRUE(UserLevelsEqual(security->UserLevel(), level));
      if (step.clear)
        security->Clear();
      else
        security->AcceptSecurityToken(step.token);
      EXPECT_TRUE(UserLevelsEqual(security->UserLevel(), step.after))
          << UserLevelToText(security->UserLevel());
      EXPECT_EQ(security->CanPrescribe(), UserLevelHasCapability(step.after, kPrescribeBit));
      EXPECT_EQ(security->HL7Security()->CanPrescribe(), UserLevelHasCapability(step.after, kPrescribeBit))
          << "the snapshot handed out after the change";
      if (step.clear || step.token.UserList.find('=') == std::string::npos) {
        EXPECT_EQ(security->XCNCount(), 0);
        EXPECT_EQ(security->AllValidUsers()->GetCount(), 0);
      }
    }
}

TEST_F(HL7SecurityTest, AllValidUsersKeepsTheLinePositions) {
  auto security = Accepted("1=A^B\r\n\r\n3=C^D");
  TRef<IHL7XCNList> users = security->AllValidUsers();
  ASSERT_EQ(users->GetCount(), 3);
  EXPECT_EQ(users->GetItem(0)->GetFamilyName(), "A");
  EXPECT_EQ(users->GetItem(1)->GetIDNumber(), "");
  EXPECT_EQ(users->GetItem(2)->GetIDNumber(), "3");
  EXPECT_EQ(users->GetItem(2)->GetGivenName(), "D");
}

TEST_F(HL7SecurityTest, AcceptingATokenReplacesEverythingElse) {
  auto security = THL7Security::CreateForUser("JOE", SingleCapabilityUserLevel(9), etPKI, "req");
  security->SetAnonymousGuestUser(true);
  security->AcceptSecurityToken({"1=A^B", ""});
  EXPECT_EQ(security->UserName(), "");
  EXPECT_EQ(security->EncryptionType(), etNone);
  EXPECT_EQ(security->EncryptedRequest(), "");
  EXPECT_FALSE(security->AnonymousGuestUser());
  EXPECT_EQ(security->SecurityList().Count(), 0);
  EXPECT_EQ(Identities(*security), TLines{"1|A|B|L"});
}

TEST_F(HL7SecurityTest, TokenTextRoundTrips) {
  auto security = Accepted("1234=Smith^John^7\r\n5678=Jones^Mary");
  EXPECT_EQ(security->SecurityToken(), "1234=Smith^John\r\n5678=Jones^Mary\r\n");
  TStringList lines;
  lines.Add("kept");
  security->GetValidUsersList(&lines);
  EXPECT_EQ(lines.Text(), "kept\r\n1234=Smith^John\r\n5678=Jones^Mary\r\n");
  auto again = Accepted(security->SecurityToken());
  EXPECT_EQ(Identities(*again), Identities(*security));
  ExpectRaisesPrefix<EAssertionFailed>([&] { security->GetValidUsersList(nullptr); }, "");
}

TEST_F(HL7SecurityTest, ValidateSecurityTokenKeepsListedIdentities) {
  const struct Case {
    const char* name;
    std::string userList;
    TLines remaining;
    const char* error;  // class name, or null
  } cases[] = {
      {"ALL keeps every identity", "ALL", {"1234|Smith|John|L", "5678|Jones|Mary|L"}, nullptr},
      {"listed lines compare without case", "5678=JONES^MARY\r\nothers", {"5678|Jones|Mary|L"},
       nullptr},
      {"both listed", "1234=smith^john\n5678=Jones^Mary", {"1234|Smith|John|L", "5678|Jones|Mary|L"},
       nullptr},
      {"lower-case all is a user line", "all", {}, "ESecurityError"},
      {"nobody listed", "9999=X^Y", {}, "ESecurityError"},
      {"a whole line must match", "1234=Smith^John^7", {}, "ESecurityError"},
      {"no lines", "", {"1234|Smith|John|L", "5678|Jones|Mary|L"}, "Exception"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto security = Accepted("1234=Smith^John\r\n5678=Jones^Mary");
    try {
      security->ValidateSecurityToken({c.userList, ""});
      EXPECT_EQ(c.error, nullptr);
    } catch (const Exception& e) {
      ASSERT_NE(c.error, nullptr) << e.Message();
      EXPECT_EQ(e.ClassName(), c.error);
      EXPECT_EQ(e.Message(), std::string(c.error) == "ESecurityError"
                                 ? "Must pass ALL or valid Users as a HL7Security token"
                                 : "No user specified");
    }
    EXPECT_EQ(Identities(*security), c.remaining);
  }
}

// ---------------------------------------------------------------------------------------------
// User and root forms

TEST_F(HL7SecurityTest, CreateForUserActsAsTheDefaultIdentityOfTheName) {
  const struct Case {
    const char* userName;
    const char* id;
  } cases[] = {{"DRSMITH", "DRSMITH"}, {"drsmith", "DRSMITH"}, {"", "0000000Y"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userName);
    auto security =
        THL7Security::CreateForUser(c.userName, SingleCapabilityUserLevel(1), etPKI, "request");
    EXPECT_EQ(Identities(*security), TLines{std::string(c.id) + "|user|non medical|L"});
    EXPECT_TRUE(security->IsNonMedicalUser());
    EXPECT_EQ(security->UserName(), c.userName);
    EXPECT_EQ(security->EncryptionType(), etPKI);
    EXPECT_EQ(security->EncryptedRequest(), "request");
    EXPECT_TRUE(security->CanView_Own_Results());
    EXPECT_EQ(security->SecurityList().Count(), 49);
    EXPECT_EQ(security->AllValidUsers()->GetCount(), 0);
  }
}

// An engine of the PKI kind that holds one key.
class TOneKeyEngine : public TNullEncryptionEngine {
 public:
  bool AcceptUser(const std::string& username, const std::string&) override {
    return username == "keyholder";
  }
  TEncryptionType EncryptionType() override { return etPKI; }
};

TEST(HL7SecurityUnknownKind, TheEncryptionManagerNamesTheKindOfTheUsersKey) {
  RegisterHL7();
  RegisterSecurity();
  RegisterEncryptionManager();
  StartTestFramework();
  GetEncryptionManager()->RegisterEngine(etPKI, "PKI", EncryptionEngineClass<TOneKeyEngine>());
  const struct Case {
    const char* userName;
    TEncryptionType given, kind;
  } cases[] = {{"keyholder", etUnknown, etPKI},
               {"stranger", etUnknown, etNone},
               {"keyholder", etGNUPG, etGNUPG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userName);
    EXPECT_EQ(THL7Security::CreateForUser(c.userName, EmptyUserLevel(), c.given, "")
                  ->EncryptionType(),
              c.kind);
  }
  StopTestFramework();
}

TEST_F(HL7SecurityTest, CreateForDUnitReadsEachLineAsXCNText) {
  TStringList users;
  users.Add("1234^Smith^John^^^Dr");
  users.Add("");
  users.Add("5678^Jones");
  auto security = THL7Security::CreateForDUnit("tester", SingleCapabilityUserLevel(4), &users);
  EXPECT_EQ(Identities(*security), (TLines{"1234|Smith|John|", "5678|Jones||"}));
  EXPECT_EQ(security->UserName(), "tester");
  EXPECT_TRUE(security->CanView_All_Results());
  EXPECT_EQ(security->SecurityList().Count(), 49);
  EXPECT_EQ(THL7Security::CreateForDUnit("t", EmptyUserLevel(), nullptr)->XCNCount(), 0);
}

TEST_F(HL7SecurityTest, IsNonMedicalUserNeedsExactlyTheOneDefaultIdentity) {
  const struct Case {
    const char* userList;
    bool nonMedical;
  } cases[] = {{"1= User ^ NON MEDICAL ", true},
               {"1=user^non medical\r\n2=user^non medical", false},
               {"1=user^nonmedical", false},
               {"1=Smith^John", false},
               {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.userList);
    EXPECT_EQ(Accepted(c.userList)->IsNonMedicalUser(), c.nonMedical);
  }
}

TEST_F(HL7SecurityTest, RootUserMayDoEverything) {
  auto root = THL7Security::CreateForRootUser();
  EXPECT_EQ(root->UserName(), "ROOT");
  EXPECT_EQ(root->EncryptionType(), etNone);
  for (const THL7PermissionInfo& row : HL7PermissionCatalogue())
    EXPECT_TRUE(root->UserHasHL7Permission(row.Permission)) << row.Key;
  TRef<IHL7Security> view = root->HL7Security();
  EXPECT_TRUE(view->CanView_All_Results());
  EXPECT_TRUE(view->Can_Manage_All_Online_User_Document_Notification());
  EXPECT_TRUE(view->HasPermissionToSendReportType(nullptr));
  EXPECT_FALSE(root->IsOnlyAllowedToViewOwnResults());
}

TEST_F(HL7SecurityTest, OnlyOwnResultsWithoutAnyViewOfAll) {
  const struct Case {
    std::vector<int> bits;
    bool onlyOwn;
  } cases[] = {{{}, false},     {{1}, true},     {{2}, true},      {{1, 2}, true},
               {{1, 4}, false}, {{2, 3}, false}, {{4}, false},     {{9}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.bits));
    THL7Security security;
    for (int bit : c.bits) security.SetCapabilityBit(bit);
    EXPECT_EQ(security.IsOnlyAllowedToViewOwnResults(), c.onlyOwn);
  }
}

TEST_F(HL7SecurityTest, IdentitiesByIndexAndByComparison) {
  auto security = Accepted("1234=Smith^John\r\n5678=Jones^Mary");
  EXPECT_EQ(security->UserXCN()->GetIDNumber(), "1234");
  TRef<IHL7XCN> probe = MakeRef<TDefaultXCN>();
  probe->SetIDNumber("5678");
  probe->SetFamilyName("JONES");
  probe->SetGivenName("mary");
  probe->SetMiddleName("ignored");
  EXPECT_TRUE(security->ValidateXCN(probe));
  probe->SetGivenName("Maria");
  EXPECT_FALSE(security->ValidateXCN(probe));
  security->DeleteXCN(0);
  EXPECT_EQ(security->UserXCN()->GetIDNumber(), "5678");
  EXPECT_THROW(security->GetXCN(1), EListError);
  EXPECT_THROW(security->DeleteXCN(-1), EListError);
  security->DeleteXCN(0);
  EXPECT_THROW(security->UserXCN(), EListError);
}

TEST_F(HL7SecurityTest, SetupWithXCNIDsAddsValidProviderNumbersOnly) {
  auto security = Accepted("1=A^B");
  TStringList ids;
  for (const char* id : {"1234W", "junk", "", " 2540617f ", "99999999"}) ids.Add(id);
  security->SetupWithXCNIDs(&ids);
  EXPECT_EQ(Identities(*security), (TLines{"1|A|B|L", "0001234W|||", "2540617F|||"}));
  ExpectRaisesPrefix<EAssertionFailed>([&] { security->SetupWithXCNIDs(nullptr); }, "");
}

TEST_F(HL7SecurityTest, ReadXCNValuesEmptiesTheTokenListInPlace) {
  auto security = Accepted("1=A^B\r\n2=C^D");
  TRef<IHL7XCNList> held = security->AllValidUsers();
  security->ReadXCNValues("joe");
  EXPECT_EQ(held->GetCount(), 0);
  EXPECT_EQ(Identities(*security), TLines{"JOE|user|non medical|L"});
  EXPECT_EQ(THL7Security::LoadXCNUserList("joe")->GetCount(), 0);
}

TEST_F(HL7SecurityTest, ClearDropsTheLevelWithTheRest) {
  auto security = Accepted("1=A^B^6");
  TRef<IHL7XCNList> held = security->AllValidUsers();
  security->SetPKICAUserCommonName("cn");
  security->Clear();
  EXPECT_TRUE(UserLevelsEqual(security->UserLevel(), EmptyUserLevel()));
  EXPECT_TRUE(security->UserHasNoHL7Permissions());
  EXPECT_EQ(security->XCNCount(), 0);
  EXPECT_EQ(security->PKICAUserCommonName(), "");
  EXPECT_EQ(security->AllValidUsers()->GetCount(), 0);
  EXPECT_EQ(held->GetCount(), 1);  // a list handed out earlier is not emptied
}

TEST_F(HL7SecurityTest, CloneTakesTheStateButNotTheIdentities) {
  auto source = Accepted("1=A^B^6");
  source->SetAnonymousGuestUser(true);
  source->SetPKICAUserCommonName("Dr Who");
  source->SetEncryptionType(etPKICA);
  source->SetasMemento("joe\r\netPKICA\r\n6");
  auto clone = THL7Security::CreateClone(source.get());
  EXPECT_EQ(clone->UserName(), "joe");
  EXPECT_EQ(clone->EncryptionType(), etPKICA);
  EXPECT_TRUE(clone->AnonymousGuestUser());
  EXPECT_EQ(clone->PKICAUserCommonName(), "Dr Who");
  EXPECT_TRUE(UserLevelsEqual(clone->UserLevel(), source->UserLevel()));
  EXPECT_EQ(Identities(*clone), TLines{"JOE|user|non medical|L"});
  ExpectRaisesPrefix<EAssertionFailed>([] { THL7Security::CreateClone(nullptr); },
                                       "Unassigned Security Object");
}

// ---------------------------------------------------------------------------------------------
// Routing

// The ZDL of a parsed message, through the library's segment object.
TRef<IZDL> ParsedZDL(const std::string& zdl) {
  auto message = MakeRef<THL7_Message>();
  message->SetHL7MessageString(std::string("MSH|^~\\&|A\r") + zdl + "\r");
  TRef<THL7MessageSegment> segment = CreateHL7Segment("THL7ZDL", TRef<IHL7Message>(message));
  segment->SetSegmentIndex(1);
  return Supports<IZDL>(segment);
}

TEST_F(HL7SecurityTest, RoutingMayPostAndMarkResultsAndActsAsTheDoctors) {
  auto security = THL7Security::CreateForRouting(
      ParsedZDL("ZDL|Practice|PRAC^1.2.3^ISO|PKI|key1||||||P1^Smith~P2^Jones"));
  EXPECT_EQ(security->UserName(), "key1");
  EXPECT_EQ(security->EncryptionType(), etPKI);
  EXPECT_TRUE(security->ForRouting());
  EXPECT_EQ(security->TargetHD()->GetUniversalID(), "1.2.3");
  EXPECT_EQ(HL7PermissionsOfLevel(security->UserLevel()).Mask, 0b100001u);
  EXPECT_EQ(Identities(*security), (TLines{"P1|Smith||", "P2|Jones||"}));
  EXPECT_EQ(security->SecurityList().Count(), 49);
}

TEST_F(HL7SecurityTest, RoutingKeyFromTheMailConfigurationOrNone) {
  const struct Case {
    const char* name;
    const char* zdl;
    const char* userName;
    TEncryptionType kind;
  } cases[] = {
      {"mail public key", "ZDL|P|H|PKI|||||||||||m@x.org^pk", "pk", etPKI},
      {"no key needed", "ZDL|P|H|None", "", etNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto security = THL7Security::CreateForRouting(ParsedZDL(c.zdl));
    EXPECT_EQ(security->UserName(), c.userName);
    EXPECT_EQ(security->EncryptionType(), c.kind);
  }
  for (const char* zdl : {"ZDL|P|H|PKI", "ZDL|P|H|PKI|||||||||||m@x.org", "ZDL|P|H"}) {
    SCOPED_TRACE(zdl);
    ExpectRaises<EHL7ConfigError>([&] { THL7Security::CreateForRouting(ParsedZDL(zdl)); },
                                  "No valid encryption key in ZDL");
  }
}

// ---------------------------------------------------------------------------------------------
// The memento

TEST_F(HL7SecurityTest, MementoHoldsNameKindAndBothLevelForms) {
  auto security = THL7Security::CreateForUser("joe", TwoCapabilityUserLevel(0, 40), etPKI, "");
  EXPECT_EQ(security->GetasMemento(), "joe\r\netPKI\r\n1\r\nv1=1;v2=41,$01,$00,$00,$00,$00,$01");
}

TEST_F(HL7SecurityTest, MementoTable) {
  const std::string stored = UserLevelToText(TwoCapabilityUserLevel(9, 40));
  const struct Case {
    const char* name;
    std::string memento;
    bool accepted;
    const char* userName;
    TEncryptionType kind;
    TUserLevel level;
  } cases[] = {
      {"three lines, numeric level", "amy\r\netGNUPG\r\n7", true, "amy", etGNUPG,
       LegacyStrToUserLevel("7", udInvalid)},
      {"stored level wins over the legacy one", "amy\r\netPKICA\r\n7\r\n" + stored, true, "amy",
       etPKICA, TwoCapabilityUserLevel(9, 40)},
      {"bad stored level, legacy read", "amy\netNone\n5\nv2=zz", true, "amy", etNone,
       LegacyStrToUserLevel("5", udInvalid)},
      {"kind name in any case", "amy\r\netpki\r\n0", true, "amy", etPKI, EmptyUserLevel()},
      {"two lines", "amy\r\netPKI", false, "", etNone, {}},
      {"empty", "", false, "", etNone, {}},
      {"both level lines unreadable", "amy\r\netPKI\r\nseven\r\nv9", false, "", etNone, {}},
      {"no legacy and no stored level", "amy\r\netPKI\r\n", false, "", etNone, {}},
      {"kind no value names", "amy\r\nPKI\r\n7", false, "", etNone, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto security = Accepted("1=A^B^3");
    security->SetEncryptionType(etUnknown);
    const std::string before = security->GetasMemento();
    TRef<IHL7Security> view = security->HL7Security();
    if (c.accepted) {
      security->SetasMemento(c.memento);
      EXPECT_EQ(security->UserName(), c.userName);
      EXPECT_EQ(security->EncryptionType(), c.kind);
      EXPECT_TRUE(UserLevelsEqual(security->UserLevel(), c.level))
          << UserLevelToText(security->UserLevel());
      EXPECT_NE(security->HL7Security().get(), view.get());
    } else {
      ExpectRaises<EHL7AuthenticationError>([&] { security->SetasMemento(c.memento); },
                                            "Invalid HL7Security memento");
      EXPECT_EQ(security->GetasMemento(), before);
      EXPECT_TRUE(security->CanView_Own_Results());  // the level is still usable
      EXPECT_EQ(security->HL7Security().get(), view.get());
    }
    EXPECT_EQ(Identities(*security), TLines{"1|A|B|L"});
  }
}

TEST_F(HL7SecurityTest, MementoRoundTripsThroughAnotherObject) {
  auto source = THL7Security::CreateForUser("joe", TwoCapabilityUserLevel(0, 40), etPKICA, "");
  THL7Security target;
  target.SetasMemento(source->GetasMemento());
  EXPECT_EQ(target.GetasMemento(), source->GetasMemento());
  EXPECT_EQ(target.SecurityList().Count(), 0);  // not carried by the memento
  // The stored form carries seven capability bytes: the root user keeps every permission.
  target.SetasMemento(THL7Security::CreateForRootUser()->GetasMemento());
  EXPECT_TRUE(target.UserHasAllHL7Permissions(HL7PermissionsOfLevel(RootUserLevel())));
  EXPECT_EQ(target.UserName(), "ROOT");
}

// ---------------------------------------------------------------------------------------------
// The snapshot

TEST_F(HL7SecurityTest, SnapshotAnswersFromItsOwnCopy) {
  auto security = Accepted("1234=Smith^John^2");
  security->SetPKICAUserCommonName("Dr Smith");
  TRef<IHL7Security> view = security->HL7Security();
  EXPECT_EQ(security->HL7Security().get(), view.get());
  EXPECT_TRUE(view->CanView_Own_Results());
  EXPECT_EQ(view->UserXCN()->GetIDNumber(), "0000000Y");  // default identity of an empty name
  EXPECT_EQ(view->AllValidusers()->GetCount(), 0);
  EXPECT_TRUE(view->isNonMedicalUser());
  EXPECT_EQ(Supports<IHL7Security_PKICAUser>(view)->PKICAUserCommonName(), "Dr Smith");

  // Granting a right and writing properties keep the snapshot as it was.
  security->SetCapabilityBit(9);
  security->SetPKICAUserCommonName("changed");
  EXPECT_EQ(security->HL7Security().get(), view.get());
  EXPECT_FALSE(view->CanSend_Medical_Reports());
  // Taking a right away drops it; the next read sees the object as it is now.
  security->UnSetCapabilityBit(1);
  TRef<IHL7Security> fresh = security->HL7Security();
  EXPECT_NE(fresh.get(), view.get());
  EXPECT_TRUE(fresh->CanSend_Medical_Reports());
  EXPECT_FALSE(fresh->CanView_Own_Results());
  EXPECT_TRUE(view->CanView_Own_Results());  // the old snapshot is untouched
}

TEST_F(HL7SecurityTest, OperationsThatDropTheSnapshot) {
  TStringList ids;
  ids.Add("1234W");
  const struct Case {
    const char* name;
    std::function<void(THL7Security&)> change;
    bool drops;
  } cases[] = {
      {"ReadXCNValues", [](THL7Security& s) { s.ReadXCNValues("x"); }, true},
      {"DeleteXCN", [](THL7Security& s) { s.DeleteXCN(0); }, true},
      {"SetupWithXCNIDs", [&ids](THL7Security& s) { s.SetupWithXCNIDs(&ids); }, true},
      {"UnSetCapabilityBit", [](THL7Security& s) { s.UnSetCapabilityBit(3); }, true},
      {"SetasMemento", [](THL7Security& s) { s.SetasMemento("a\r\netNone\r\n1"); }, true},
      {"Clear", [](THL7Security& s) { s.Clear(); }, true},
      {"AcceptSecurityToken", [](THL7Security& s) { s.AcceptSecurityToken({"2=C^D", ""}); },
       true},
      {"SetCapabilityBit", [](THL7Security& s) { s.SetCapabilityBit(3); }, false},
      {"SetEncryptionType", [](THL7Security& s) { s.SetEncryptionType(etPKI); }, false},
      {"ValidateSecurityToken", [](THL7Security& s) { s.ValidateSecurityToken({"ALL", ""}); },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto security = Accepted("1=A^B");
    TRef<IHL7Security> view = security->HL7Security();
    c.change(*security);
    EXPECT_EQ(security->HL7Security().get() != view.get(), c.drops);
  }
}

}  // namespace
}  // namespace halyard
