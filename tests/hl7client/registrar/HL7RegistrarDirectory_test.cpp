// The registrar's server directory: display names from "HDNAMES" and the built-ins, the known
// servers and HD values with their cache files when the server is away, the home server's
// details and practice doctors without doubles, the user and the security token.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "config/HL7Identity.h"
#include "core/Streams.h"
#include "core/ebSecurityIntf.h"
#include "ebobj/ebUserLevel.h"
#include "hl7/HL7SegmentLine.h"
#include "hl7/IZDLGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7client/HL7RegistrarFixture.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "login/LoginTcp.h"
#include "platform/SetAsideFiles.h"
#include "security/HL7SecurityIntf.h"
#include "support/ByteSweep.h"
#include "support/FakeLogin.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

constexpr const char* kMFRHeader = "MSH|^~\\&|SRV|FAC||C|20240601||MFR|R1|P|2.3.1\rMSA|AA\r";
constexpr const char* kHomeAA = "Quandrel&7C3E3682-91F6-11D2-8F2C-444553540000&GUID";

TRef<IHL7HD> ServerHD(const std::string& ns, const std::string& id = "", const std::string& type = "") {
  return MakeRef<TDefaultHD>(ns, id, type);
}

std::string HDKey(const TRef<IHL7HD>& hd) {
  return hd->GetNameSpaceID() + "^" + hd->GetUniversalID() + "^" + hd->GetUniversalIDType();
}

// The registrar with a provider cache of fixed staff records, as the framework's registrar
// serves both.
class TRegistrarWithCache : public THL7Registrar, public virtual ISTFCache {
 public:
  std::map<std::string, TRef<IInterface>> Records;
  TRef<IInterface> STFFromProviderNo(const std::string& providerNumber, const std::string&, bool,
                                     bool) override {
    auto found = Records.find(providerNumber);
    return found == Records.end() ? nullptr : found->second;
  }
  bool CompleteXCN(const TRef<IHL7XCN>&, bool) override { return false; }
  void STFList(TStringList& list) override {
    ++Listings;
    list.Add("listed");
  }
  int Listings = 0;
};

class HL7RegistrarDirectoryTest : public THL7RegistrarServerTest {
 protected:
  void SetUp() override {
    THL7RegistrarServerTest::SetUp();
    Cached = MakeRef<TRegistrarWithCache>();
    Registrar = Cached;
    RunningTestFramework().FHL7Registrar = Registrar;
  }
  void TearDown() override {
    Cached = nullptr;
    THL7RegistrarServerTest::TearDown();
  }
  // The server answers the next HD look-up with these rows.
  void AnswerHDValues(const std::vector<std::string>& rows) {
    std::string reply = kMFRHeader;
    for (const std::string& row : rows) reply += "RDT|" + row + "\r";
    Main->QueueReply(reply);
  }
  std::vector<std::string> Known() {
    std::vector<std::string> texts;
    TRef<IHL7HDList> list = Registrar->KnownServers();
    for (std::int32_t index = 0; index < list->GetCount(); ++index)
      texts.push_back(HDKey(list->GetItem(index)));
    return texts;
  }
  TRef<TRegistrarWithCache> Cached;
};

TEST_F(HL7RegistrarDirectoryTest, DisplayNamesComeFromTheSettingsTheBuiltInsOrTheHD) {
  Global().Set(kHDNamesSection, "LAB^9^L", "Local Laboratory|LL");
  Global().Set(kHDNamesSection, "NATA^1964^N", "");
  struct Case {
    TRef<IHL7HD> Hd;
    const char* Long;
    const char* Short;
  };
  const Case cases[] = {
      {ServerHD("AUSDVA"), "Department of Veterans Affairs", "DVA"},
      {ServerHD("LAB", "9", "L"), "Local Laboratory", "LL"},
      {ServerHD("NATA", "1964", "N"), "Sullivan & Nicolaides Pathology", "S&N"},
      {ServerHD("NORTH_WEST_PATH"), "North West Path", "North West Path"},
      {ServerHD("AB__c_PATH"), "AB c Path", "AB c Path"},
      {ServerHD("", "1.2.3", "ISO"), "1.2.3", "1.2.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(HDKey(c.Hd));
    EXPECT_EQ(Registrar->HD_DisplayName(c.Hd, true), c.Long);
    EXPECT_EQ(Registrar->HD_DisplayName(c.Hd, false), c.Short);
  }
  EXPECT_EQ(Registrar->UniversalServiceID_Name("2184"), "Queensland Medical Laboratories|QML");
  EXPECT_EQ(Registrar->UniversalServiceID_Name("9"), "Local Laboratory|LL");
  EXPECT_EQ(Registrar->UniversalServiceID_Name("7C3E3682-91F6-11D2-8F2C-444553540000"), "Quandrel")
      << "the home authority by its universal ID";
  EXPECT_EQ(Registrar->UniversalServiceID_Name("5555"), "5555");
  ExpectRaisesPrefix<EAssertionFailed>([&] { Registrar->HD_DisplayName(nullptr, true); },
                                       "Assertion failure");
}

TEST_F(HL7RegistrarDirectoryTest, KnownServersEndWithTheBuiltInLaboratoriesTheListLacks) {
  AnswerHDValues({"North Path|77|NATA", "Local|1964|L"});
  EXPECT_EQ(Known(), (std::vector<std::string>{"North Path^77^NATA", "Local^1964^L",
                                               "Queensland Medical Laboratories^2184^NATA",
                                               "Sullivan and Nicolaides^1964^NATA"}));
  EXPECT_TRUE(std::filesystem::exists(Folder.File(kHDValuesFile)));

  // A later registrar finds the list in the file while the server is away.
  Manager->Alive = false;
  Registrar = MakeRef<THL7Registrar>();
  EXPECT_EQ(Known().size(), 4u);
  EXPECT_EQ(Requests(), 1u);

  Folder.Write(kHDValuesFile, std::string(kMFRHeader) + "RDT|QML|2184|NATA\rRDT|SNP|1964|NATA\r");
  Registrar = MakeRef<THL7Registrar>();
  EXPECT_EQ(Known(), (std::vector<std::string>{"QML^2184^NATA", "SNP^1964^NATA"}));

  // A cache file that is no message is logged, left out and kept beside.
  Folder.Write(kHDValuesFile, "not HL7 at all");
  Registrar = MakeRef<THL7Registrar>();
  EXPECT_EQ(Known().size(), 2u);
  EXPECT_GE(Log->LinesWith(kHDValuesFile).size(), 1u) << "logged";
  int kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
    kept += IsSetAsideNameOf(entry.path().filename().string(), kHDValuesFile);
  EXPECT_EQ(kept, 1);
}

// The byte sweep of the two directory caches, read while the server is away: whatever a cut, a
// flipped byte, a stray escape or a file of another kind made of them, the readers answer without
// raising; every record the damaged file still holds whole is answered or, when the load left it
// out, in a copy kept beside the file before the server's next answer rewrites it.
TEST_F(HL7RegistrarDirectoryTest, EveryDamageOfADirectoryCacheIsAnsweredOrKeptBeside) {
  struct TCache {
    const char* File;
    std::string Valid;
    const char* Record;  // the segment name of its records
  };
  const TCache caches[] = {
      {kHDValuesFile, std::string(kMFRHeader) + "RDT|North Path|77|NATA\rRDT|Local|1964|L\r",
       "RDT"},
      {kKnownServersFile,
       std::string(kMFRHeader) + SegmentLine("ZDL", {{1, "Practice"}, {2, "PRAC^1.2^L"}}) + "\r",
       "ZDL"},
  };
  for (const TCache& cache : caches) {
    SCOPED_TRACE(cache.File);
    std::vector<TByteVariant> variants = ByteSweepVariants(cache.Valid, ER7Alphabet());
    for (const TByteVariant& other : OtherKindFiles()) variants.push_back(other);
    const auto isRecord = [&](std::string_view line) { return line.starts_with(cache.Record); };
    for (const TByteVariant& variant : variants) {
      SCOPED_TRACE(variant.Name);
      for (const auto& entry : std::filesystem::directory_iterator(Folder.Path()))
        if (entry.path().filename().string().rfind(cache.File, 0) == 0)
          std::filesystem::remove_all(entry.path());
      Folder.Write(cache.File, variant.Bytes);
      Manager->Alive = false;
      Registrar = MakeRef<THL7Registrar>();
      // What the readers answer: the rows, and the practices each record names.
      std::vector<std::string> answered;
      try {
        for (const std::string& key : Known()) answered.push_back(key);
        if (TRef<IZDL> zdl = Registrar->GetServerZDL(ServerHD("PRAC", "1.2", "L")))
          answered.push_back(zdl->GetPractice_name());
      } catch (const std::exception& e) {
        ADD_FAILURE() << "raised " << e.what();
        continue;
      }
      // The server's next answer rewrites the file.
      Manager->Alive = true;
      if (std::string(cache.File) == kHDValuesFile) {
        AnswerHDValues({"New|5|L"});
        Known();
      } else {
        Main->QueueReply(std::string(kMFRHeader) + SegmentLine("ZDL", {{1, "New"}}) + "\r");
        Registrar->GetServerZDL(ServerHD("NEW", "5", "L"));
      }
      const std::vector<std::string> kept = KeptCopiesBeside(Folder.Path(), cache.File);
      for (const std::string& record : WholeRecords(cache.Valid, variant.Bytes, '\r', isRecord)) {
        // A record answered shows its first field: the row's namespace, the practice's name.
        const std::size_t first = record.find('|') + 1;
        std::string shown = record.substr(first, record.find('|', first) - first);
        const bool isAnswered =
            std::any_of(answered.begin(), answered.end(),
                        [&](const std::string& text) { return text.rfind(shown, 0) == 0; });
        const bool isKept = std::any_of(kept.begin(), kept.end(), [&](const std::string& copy) {
          return copy.find(record) != std::string::npos;
        });
        EXPECT_TRUE(isAnswered || isKept) << "lost " << record;
      }
    }
  }
}

// A record the look-ups cannot read is left out of the answers, and the file kept beside itself
// before the server's next answer rewrites it.
TEST_F(HL7RegistrarDirectoryTest, ARecordThatCannotBeReadIsLeftOutAndKeptBeforeTheNextAnswer) {
  const std::string content =
      std::string(kMFRHeader) + "RDT|North Path|77|NATA\rRDT|Bad\\Zq\\|5|L\r";
  Folder.Write(kHDValuesFile, content);
  Manager->Alive = false;
  EXPECT_EQ(Known(), (std::vector<std::string>{"North Path^77^NATA",
                                               "Queensland Medical Laboratories^2184^NATA",
                                               "Sullivan and Nicolaides^1964^NATA"}));
  EXPECT_TRUE(KeptCopiesBeside(Folder.Path(), kHDValuesFile).empty()) << "nothing moves offline";
  Manager->Alive = true;
  AnswerHDValues({"New|5|L", "Worse\\Xq\\|6|L"});
  EXPECT_EQ(Known().front(), "New^5^L");
  EXPECT_EQ(Known().size(), 3u) << "the answer's unreadable row is left out too";
  EXPECT_EQ(KeptCopiesBeside(Folder.Path(), kHDValuesFile), std::vector<std::string>{content});
  EXPECT_EQ(ReadFileToString(Folder.File(kHDValuesFile)).find("Worse"), std::string::npos);
}

TEST_F(HL7RegistrarDirectoryTest, ServersAreFoundOfflineByAnyOfTheirPracticeIDs) {
  Manager->Alive = false;
  EXPECT_FALSE(Registrar->GetServerZDL(ServerHD("PRAC", "1.2", "L")));
  EXPECT_EQ(Requests(), 0u);
  Manager->Alive = true;
  Main->QueueReply(std::string(kMFRHeader) +
                   SegmentLine("ZDL", {{1, "Practice"}, {2, "PRAC^1.2^L"}, {27, "OLD^9^L"}}) + "\r" +
                   SegmentLine("ZDL", {{1, "Other"}, {2, "OTHER^2^L"}}) + "\r");
  ASSERT_TRUE(Registrar->GetServerZDL(ServerHD("OTHER", "2", "L")));
  EXPECT_EQ(Registrar->GetServerZDL(ServerHD("OTHER", "2", "L"))->GetPractice_name(), "Other");
  EXPECT_EQ(Requests(), 1u) << "fetched once in the process";
  EXPECT_TRUE(std::filesystem::exists(Folder.File(kKnownServersFile)));

  Manager->Alive = false;
  Registrar = MakeRef<THL7Registrar>();
  TRef<IZDL> old = Registrar->GetServerZDL(ServerHD("OLD", "9", "L"));
  ASSERT_TRUE(old);
  EXPECT_EQ(old->GetPractice_name(), "Practice");
  EXPECT_FALSE(Registrar->GetServerZDL(ServerHD("old", "9", "L")));
}

TEST_F(HL7RegistrarDirectoryTest, PracticeDoctorsLoseTheirDoublesAndTheInactive) {
  const auto record = [](const std::string& ids, const std::string& name, const char* active) {
    return THL7ComboBase::SegmentFromString(
        "STF", SegmentLine("STF", {{1, "K"}, {2, ids}, {3, name}, {7, active}}));
  };
  TRef<IInterface> smith =
      record(std::string("2540617F^^^AUSHICPR^UPIN~AB40001234G^^^") + kHomeAA + "^UPIN",
             "Smith^John", "A");
  Cached->Records["2540617F"] = smith;
  Cached->Records["AB40001234G"] = smith;
  Cached->Records["0001234W"] = record("0001234W^^^AUSHICPR^UPIN", "Jones^Ann", "I");
  Main->QueueReply(std::string(kMFRHeader) +
                   SegmentLine("ZDL", {{1, "Practice"},
                                       {2, "PRAC^1.2^L"},
                                       {10, "2540617F^Smith^John~AB40001234G^Smith^John~"
                                            "0001234W^Jones^Ann"}}) +
                   "\r");
  EXPECT_EQ(Registrar->PracticeDoctors()->GetCount(), 3);
  TRef<IHL7XCNList> doctors = Registrar->PracticeDoctorsAbbreviated();
  ASSERT_EQ(doctors->GetCount(), 1);
  EXPECT_EQ(doctors->GetItem(0)->GetIDNumber(), "2540617F");
  doctors->Delete(0);
  EXPECT_EQ(Registrar->PracticeDoctorsAbbreviated()->GetCount(), 1) << "a copy is handed out";
  EXPECT_EQ(Cached->Listings, 1) << "the cache was asked for its listing once";
  EXPECT_EQ(Requests(), 1u);

  // An inactive doctor who is the only one stays.
  TRef<IZDL> zdl = Supports<IZDL>(THL7ComboBase::SegmentFromString(
      "ZDL", SegmentLine("ZDL", {{1, "Solo"}, {2, "SOLO^3^L"}, {10, "0001234W^Jones^Ann"}})));
  Registrar->ForceMyServerZDL(zdl);
  EXPECT_EQ(HDKey(Registrar->MyAssigningFacility()), "SOLO^3^L");
  doctors = Registrar->PracticeDoctorsAbbreviated();
  ASSERT_EQ(doctors->GetCount(), 1);
  EXPECT_EQ(doctors->GetItem(0)->GetIDNumber(), "0001234W");
}

TEST_F(HL7RegistrarDirectoryTest, WhenTheProviderCacheFailsTheFullListIsGivenAndTheErrorLogged) {
  Registrar = MakeRef<THL7Registrar>();
  RunningTestFramework().FHL7Registrar = Registrar;
  Registrar->ForceMyServerZDL(Supports<IZDL>(THL7ComboBase::SegmentFromString(
      "ZDL", SegmentLine("ZDL", {{2, "HOME^1^L"}, {10, "2540617F^Smith~AB40001234G^Smith"}}))));
  EXPECT_EQ(Registrar->PracticeDoctorsAbbreviated()->GetCount(), 2);
  EXPECT_EQ(Log->LinesWith(kErrorGettingPracticeDoctors).size(), 1u);
  EXPECT_EQ(Requests(), 0u) << "forced details are not fetched";
}

TEST_F(HL7RegistrarDirectoryTest, TheUserIsReadFromTheLogInWhileTheServerAnswers) {
  auto login = MakeRef<TFakeLogin>();
  login->Active = false;
  login->XCN = "2540617F=Smith^John";
  RunningTestFramework().FSecurity = login;
  TRef<IHL7XCN> user = Registrar->UserXCN();
  EXPECT_EQ(login->Logins, 1);
  EXPECT_EQ(user->GetIDNumber() + "/" + user->GetFamilyName() + "/" + user->GetGivenName(),
            "2540617F/Smith/John");
  EXPECT_THROW(user->SetFamilyName("x"), EHL7ImmutableViolationAttempt);
  login->XCN = "X1=Solo";
  user = Registrar->UserXCN();
  EXPECT_EQ(user->GetFamilyName() + "/" + user->GetGivenName(), "Solo/") << "read afresh";
  EXPECT_EQ(login->Logins, 1);
  login->XCN = "";
  ExpectRaisesPrefix<EAssertionFailed>([&] { Registrar->UserXCN(); }, "Assertion failure");
  Manager->Alive = false;
  ExpectRaises<EHL7ServerNotAccessible>([&] { Registrar->UserXCN(); }, kUnableToContactServer);
}

TEST_F(HL7RegistrarDirectoryTest, TheTokenIsALLWhileTheServerIsAwayAndFetchedOnceItAnswers) {
  Manager->Alive = false;
  RunningTestFramework().ClearSecurityMessages();
  for (int call = 0; call < 2; ++call) {
    TSecurityToken token = Registrar->SecurityToken();
    EXPECT_EQ(token.UserList, "ALL");
    EXPECT_EQ(token.EncodedUserLevel, "");
    EXPECT_EQ(token.Source, TSecurityTokenSource::tsServerAway);
  }
  EXPECT_EQ(RunningTestFramework().SecurityMessages(),
            (std::vector<std::string>(2, Format(kTokenWithoutServer, {std::string("Main")}))));
  EXPECT_EQ(Requests(), 0u);

  Manager->Alive = true;
  Main->QueueFailure([] { throw EHL7ServerNotAccessible("Unable to contact Server"); });
  const TSecurityToken failed = Registrar->SecurityToken();
  EXPECT_EQ(failed.UserList, "") << "a failed call: empty, asked again";
  EXPECT_EQ(failed.Source, TSecurityTokenSource::tsCallFailed);
  Main->QueueReply("MSH|^~\\&|SRVAPP^5.5^L|FAC||C|20240601||SPR|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
                   "RDF|2|USERS^ST~LEVEL^ST\rRDT|U1,U2|v1=5\rRDT|CLINIC|1.2.3|ISO|AUTH|9.9|ISO\r");
  TSecurityToken token = Registrar->SecurityToken();
  EXPECT_EQ(token.UserList, "U1,U2");
  EXPECT_EQ(token.EncodedUserLevel, "v1=5");
  EXPECT_NE(Main->Requests().back().Body.find("SPR|LOGIN||Security_Token"), std::string::npos);
  EXPECT_EQ(HDKey(Registrar->MyAssigningFacility()), "CLINIC^1.2.3^ISO");
  EXPECT_EQ(HDKey(Registrar->MyAssigningAuthority()), "AUTH^9.9^ISO");
  EXPECT_EQ(HDKey(Registrar->MyServerSendingApplication()), "SRVAPP^5.5^L");
  EXPECT_FALSE(Registrar->ReloadAFandAAonConfigChanges()) << "the identity is the server's now";
  EXPECT_EQ(Registrar->SecurityToken().UserList, "U1,U2");
  EXPECT_EQ(Requests(), 2u) << "kept";
  Registrar->UserHasLoggedOut();
  Main->QueueReply("MSH|^~\\&|SRV|FAC||C|20240601||SPR|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
                   "RDF|2|USERS^ST~LEVEL^ST\rRDT|U3|\r");
  EXPECT_EQ(Registrar->SecurityToken().UserList, "U3");
}

// A credential check asks the server each time the credentials differ from those it accepted:
// the token held for SMITH must not answer for JONES, and a token made without the server
// logs nobody in.
TEST_F(HL7RegistrarDirectoryTest, EachNewCredentialCheckAsksTheServer) {
  const std::string tokenReply = "MSH|^~\\&|SRV|FAC||C|20240601||SPR|R1|P|2.3.1\rMSA|AA\rQAK||OK\r"
                                 "RDF|2|USERS^ST~LEVEL^ST\rRDT|1234=Smith^John|\r";
  auto login = MakeRef<TLoginTcp>();
  Main->QueueReply(tokenReply);
  login->CheckCredentials("SMITH", "right");
  EXPECT_EQ(Requests(), 1u);
  login->CheckCredentials("SMITH", "right");
  EXPECT_EQ(Requests(), 1u) << "the accepted credentials again cost no call";

  struct Case {
    const char* User;
    const char* Password;
  } refused[] = {{"JONES", "wrong"}, {"SMITH", "wrong"}};
  for (const Case& c : refused) {
    SCOPED_TRACE(std::string(c.User) + "/" + c.Password);
    const std::size_t before = Requests();
    Main->QueueFailure([] { throw EHL7AuthenticationError("Invalid user name or password"); });
    ExpectRaises<EHL7AuthenticationError>([&] { login->CheckCredentials(c.User, c.Password); },
                                          "Cannot check credentials: the server is not reachable");
    EXPECT_EQ(Requests(), before + 1) << "asked the server";
    EXPECT_FALSE(login->GetActive());
    login->Backoff().Accepted(c.User);
  }

  Manager->Alive = false;
  ExpectRaises<EHL7AuthenticationError>([&] { login->CheckCredentials("JONES", "any"); },
                                        "Cannot check credentials: the server is not reachable");
  EXPECT_FALSE(login->GetActive());
  Manager->Alive = true;
  Main->QueueReply(tokenReply);
  login->CheckCredentials("SMITH", "right");
  EXPECT_TRUE(login->GetActive());
}

TEST_F(HL7RegistrarDirectoryTest, TheHomeServerDetailsAreFetchedOnceAndForgottenAtLogOut) {
  Main->QueueReply(std::string(kMFRHeader) +
                   SegmentLine("ZDL", {{1, "Home"}, {2, "HOME^1^L"}, {10, "2540617F^Smith"}}) +
                   "\r");
  TRef<IZDL> zdl = Registrar->MyServerZDL();
  ASSERT_TRUE(zdl);
  EXPECT_EQ(zdl->GetPractice_name(), "Home");
  EXPECT_EQ(Registrar->MyServerZDL().get(), zdl.get());
  EXPECT_EQ(Requests(), 1u);
  Registrar->UserHasLoggedOut();
  Main->QueueReply(std::string(kMFRHeader));
  ExpectRaisesPrefix<EAssertionFailed>([&] { Registrar->MyServerZDL(); }, "Assertion failure");
  Main->QueueReply(std::string(kMFRHeader) + SegmentLine("ZDL", {{1, "Again"}}) + "\r");
  EXPECT_EQ(Registrar->MyServerZDL()->GetPractice_name(), "Again") << "nothing was stored";
}

}  // namespace
}  // namespace halyard
