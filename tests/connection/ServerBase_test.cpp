// Server definitions: key defaults and the keys read, the order and the keys written (never
// "FORCED_ENCODING"), the character-set names, encryption types that cannot load, deletion, the
// single-server answers, and the LAN check by resolved address.
#include "connection/ServerBase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FakeServerKind.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

class ServerDefinitionTest : public TServerStoreTest {
 protected:
  // Sets keys without erasing the section, so a second call for the same name overwrites the keys
  // it gives and leaves the others in place.
  void Define(const std::string& name, const std::map<std::string, std::string>& keys) {
    for (const auto& [key, value] : keys) FShared->Set("SERVERS\\" + name, key, value);
  }
  // A name without a section loads as well and yields the defaults. Several tests use this to
  // start from a blank object.
  TRef<TFakeServerKind> Load(const std::string& name) {
    return TCommonServer::CreateForServer<TFakeServerKind>(name, nullptr);
  }
  // Returns the keys in the order the store reports them, which the Save test compares as a
  // sequence and not as a set.
  std::vector<std::string> KeysOf(const std::string& section) {
    TStringList keys;
    FShared->ReadSection(section, keys);
    std::vector<std::string> names;
    for (int i = 0; i < keys.Count(); ++i) names.push_back(keys[i]);
    return names;
  }
};

TEST_F(ServerDefinitionTest, ADefinitionWithOnlyAHostTakesTheDefaultsOfEveryOtherKey) {
  Define("Lab", {{"HOSTNAME", "lab.example"}});
  TRef<TFakeServerKind> server = Load("Lab");
  EXPECT_EQ(server->GetHost(), "lab.example");
  EXPECT_EQ(server->GetPort(), 0);
  EXPECT_EQ(server->Path(), "");
  EXPECT_EQ(server->GetEncryptionType(), etNone);
  EXPECT_EQ(server->GetServerEncryptionKey(), "");
  EXPECT_EQ(server->GetSigningEncryptionKey(), "");
  EXPECT_TRUE(server->GetActive()) << "a definition without ACTIVE is active";
  EXPECT_FALSE(server->Discovered());
  EXPECT_FALSE(server->UnicodeAware());
  EXPECT_TRUE(server->DetectUnicodeAware()) << "without the key it detects Unicode awareness";
  EXPECT_FALSE(server->ForcedEncoding().has_value());
  // A depth of zero after loading means each lock taken for reading was released again.
  EXPECT_EQ(FSync->Depth(), 0) << "the read bracket is closed";
}

TEST_F(ServerDefinitionTest, EveryStoredKeyIsRead) {
  // Loading a definition that says etPKI raises unless an engine is registered for it, so this has
  // to come first.
  RegisterPKIEngine();
  // The flags are the opposite of their defaults: ACTIVE is "0" where a missing key means active,
  // and UNICODE_AWARE is "1" where it means not aware. A key that was never read would therefore
  // show.
  Define("Lab", {{"HOSTNAME", "10.1.2.3"},
                 {"PORT", "8443"},
                 {"PATH", "/qd"},
                 {"ENCRYPTION", "etPKI"},
                 {"KEY", "server key"},
                 {"SIGNING_KEY", "practice key"},
                 {"ACTIVE", "0"},
                 {"DISCOVERED", "1"},
                 {"UNICODE_AWARE", "1"},
                 {"DETECT_UNICODE_AWARE", "0"},
                 {"FORCED_ENCODING", "8859/1"}});
  TRef<TFakeServerKind> server = Load("Lab");
  EXPECT_EQ(server->GetHost(), "10.1.2.3");
  EXPECT_EQ(server->GetPort(), 8443);
  EXPECT_EQ(server->Path(), "/qd");
  EXPECT_EQ(server->GetEncryptionType(), etPKI);
  EXPECT_EQ(server->GetServerEncryptionKey(), "server key");
  EXPECT_EQ(server->GetSigningEncryptionKey(), "practice key");
  EXPECT_FALSE(server->GetActive());
  EXPECT_TRUE(server->Discovered());
  EXPECT_TRUE(server->UnicodeAware());
  EXPECT_FALSE(server->DetectUnicodeAware());
  EXPECT_EQ(server->ForcedEncoding(), teLatin1);
}

TEST_F(ServerDefinitionTest, SaveWritesTheKeysInOrderWithTheKindAndNeverTheForcedEncoding) {
  RegisterPKIEngine();
  // Nothing is stored under "Fresh" yet, so the object starts from defaults and what is found
  // later comes from Save().
  TRef<TFakeServerKind> server = Load("Fresh");
  server->SetHost("lab.example");
  server->SetPath("/hl7");
  server->SetPort(443);
  server->SetEncryptionType(etPKI);
  server->SetServerEncryptionKey("srv");
  server->SetSigningEncryptionKey("me");
  // Set on purpose although it is not saved: the key list below lacks it, and the reloaded object
  // has no forced encoding.
  server->SetForcedEncoding(teUTF8);
  server->Save();
  EXPECT_EQ(KeysOf("SERVERS\\Fresh"),
            (std::vector<std::string>{"HOSTNAME", "PATH", "PORT", "ENCRYPTION", "KEY",
                                      "SIGNING_KEY", "ACTIVE", "CLASSNAME", "DISCOVERED",
                                      "UNICODE_AWARE", "DETECT_UNICODE_AWARE"}));
  EXPECT_EQ(FShared->ReadString("SERVERS\\Fresh", "ENCRYPTION", ""), "etPKI");
  EXPECT_EQ(FShared->ReadString("SERVERS\\Fresh", "CLASSNAME", ""), "TFakeServerKind");
  // All eleven keys go out with a single flush of the store, not one per key.
  EXPECT_EQ(FShared->UpdateCount, 1) << "flushed at once";
  EXPECT_EQ(FSync->Depth(), 0);

  TRef<TFakeServerKind> again = Load("Fresh");
  EXPECT_EQ(again->GetHost(), "lab.example");
  EXPECT_EQ(again->GetPort(), 443);
  EXPECT_EQ(again->GetEncryptionType(), etPKI);
  EXPECT_FALSE(again->ForcedEncoding().has_value());
}

// The comparison is exact: a different letter case, the longer ISO name or a trailing space each
// give no forced encoding, and none of them is an error.
TEST_F(ServerDefinitionTest, OnlyTheFourExactCharacterSetNamesForceAnEncoding) {
  struct Case {
    const char* name;
    std::optional<TTextEncoding> expected;
  } cases[] = {
      {"UTF-8", teUTF8},
      {"8859/1", teLatin1},
      {"Windows-1252", teWindows1252},
      {"ASCII", teASCII},
      {"utf-8", std::nullopt},
      {"ISO-8859-1", std::nullopt},
      {"windows-1252", std::nullopt},
      {"", std::nullopt},
      {"UTF-8 ", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same section is reused, so each round overwrites the name left by the one before.
    Define("Charset", {{"FORCED_ENCODING", c.name}});
    EXPECT_EQ(Load("Charset")->ForcedEncoding(), c.expected);
  }
}

// An unknown name and a known type without an engine fail alike, and the message quotes the text
// as it was stored.
TEST_F(ServerDefinitionTest, AnEncryptionTypeThatCannotBeMadeFailsTheLoad) {
  struct Case {
    const char* stored;
    const char* message;
  } cases[] = {
      {"etBogus", "etBogus Encryption not available"},
      {"None", "None Encryption not available"},    // a display name is no value name
      {"etPKI", "etPKI Encryption not available"},  // no engine registered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    Define("Broken", {{"ENCRYPTION", c.stored}});
    ExpectRaises<EHL7EncryptionError>([&] { Load("Broken"); }, c.message);
  }
  // Replaces the "etPKI" left by the loop. Unlike character-set names, encryption names are
  // matched without regard to case.
  Define("Broken", {{"ENCRYPTION", "ETNONE"}});
  EXPECT_EQ(Load("Broken")->GetEncryptionType(), etNone) << "value names in any letter case";
}

TEST_F(ServerDefinitionTest, DeletingAMissingDefinitionAnswersFalseAndChangesNothing) {
  Define("Keep", {{"HOSTNAME", "keep.example"}});
  // Takes a copy of the whole store, so the comparison would also catch a stray change outside the
  // missing section.
  const auto before = FShared->Values();
  EXPECT_FALSE(TCommonServer::DeleteServer("Missing", nullptr));
  EXPECT_EQ(FShared->Values(), before);

  EXPECT_TRUE(Load("Keep")->Delete());
  EXPECT_FALSE(FShared->SectionExists("SERVERS\\Keep"));
  // The object's Delete() has already removed the section, so deleting by name now finds nothing
  // and answers false.
  EXPECT_FALSE(TCommonServer::DeleteServer("Keep", nullptr));
}

TEST_F(ServerDefinitionTest, ASingleServerAnswersWithItsOwnName) {
  Define("Solo", {{"HOSTNAME", "solo.example"}});
  TRef<TFakeServerKind> server = Load("Solo");
  TStringList all;
  // The list starts with an entry to show that AllServers() appends: "Other" stays at index 0 and
  // "Solo" follows at index 1.
  all.Add("Other");
  server->AllServers(all);
  EXPECT_EQ(all.Count(), 2);
  EXPECT_EQ(all[1], "Solo");
  ASSERT_EQ(server->ORUServers().Count(), 1);
  EXPECT_EQ(server->ORUServers()[0], "Solo");
  EXPECT_EQ(server->STF_Servers().Count(), 0);
  // A single server accepts these setters but does not act on them; the getters go on answering
  // with its own name.
  server->SetMaster_Server("Elsewhere");
  server->SetORU_Backup("Elsewhere");
  server->SetSTF_Server("Elsewhere");
  EXPECT_EQ(server->GetMaster_Server(), "Solo");
  EXPECT_EQ(server->GetORU_Backup(), "Solo");
  EXPECT_EQ(server->GetSTF_Server(), "Solo");
  EXPECT_EQ(server->asObject(), static_cast<TObject*>(server.get()));
  ExpectRaisesClass(
      [&] { server->GetDiscoverLANAddress(); }, "Exception",
      "TCommonServer.GetDiscoverLANAddress should not be called - only for server groups");
  EXPECT_EQ(server->SendPITMessage(std::string("report")), "PIT report")
      << "the text form goes through the stream form and reads the reply from its start";
}

TEST_F(ServerDefinitionTest, SettingTheEncryptionTypeReplacesTheEngine) {
  RegisterPKIEngine();
  TRef<TFakeServerKind> server = Load("Swap");
  // Holding the first engine keeps its memory in use, so the new engine cannot get the same
  // address and the pointer comparison below is reliable.
  TRef<IEncryptionEngine> first = server->Encryption();
  server->SetEncryptionType(etPKI);
  EXPECT_EQ(server->GetEncryptionType(), etPKI);
  EXPECT_NE(server->Encryption().get(), first.get());
  // No engine is registered for this type. The error has to come before the old engine is let go,
  // or the object would be left without a working one.
  ExpectRaises<EHL7EncryptionError>([&] { server->SetEncryptionType(etGNUPG); },
                                    "etGNUPG Encryption not available");
  EXPECT_EQ(server->GetEncryptionType(), etPKI) << "a failed change keeps the live engine";
}

// ---------------------------------------------------------------------------------------------
// The LAN check

// Names resolve through this table; an IPv4 literal resolves to itself, anything else to nothing.
std::vector<std::string> TableResolve(const std::string& host) {
  // Covers the telling cases: one address inside, one outside, one of each, two inside, and a name
  // that merely looks like a LAN prefix.
  static const std::map<std::string, std::vector<std::string>> names = {
      {"inside.example", {"10.0.3.4"}},
      {"outside.example", {"172.16.0.1"}},
      {"mixed.example", {"192.168.0.9", "8.8.8.8"}},
      {"both-inside.example", {"192.168.7.1", "10.0.0.2"}},
      {"10.0.example.net", {"93.184.216.34"}},
  };
  auto found = names.find(host);
  if (found != names.end()) return found->second;
  if (!host.empty() && IsNumericLANPrefix(host)) return {host};
  return {};
}

TEST_F(ServerDefinitionTest, TheLANCheckJudgesEveryResolvedAddressNeverTheHostText) {
  // Some cases switch to etPKI, which needs a registered engine.
  RegisterPKIEngine();
  SetHostResolver(&TableResolve);
  struct Case {
    const char* host;
    TEncryptionType kind;
    bool onLAN;
  } cases[] = {
      {"192.168.1.5", etNone, true},
      {"192.168.1.5", etPKI, false},  // a server that enciphers is never on the LAN
      {"10.1.1.1", etNone, false},
      {"10.0.0.1", etNone, true},
      {"inside.example", etNone, true},
      {"inside.example", etPKI, false},
      {"outside.example", etNone, false},
      {"mixed.example", etNone, false},  // one address outside is enough to refuse
      {"both-inside.example", etNone, true},
      {"10.0.example.net", etNone, false},  // starts like a prefix, resolves outside
      {"10.0.nowhere", etNone, false},      // does not resolve
      {"", etNone, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + (c.kind == etNone ? " etNone" : " etPKI"));
    // Each case needs a new object, because an object keeps its first prefix answer. The empty
    // name has no definition, so only the values set here count.
    TRef<TFakeServerKind> server = Load("");
    server->SetLocalLANMask("192.168.,10.0.");
    server->SetHost(c.host);
    server->SetEncryptionType(c.kind);
    EXPECT_EQ(server->OnLAN(), c.onLAN);
  }
}

TEST_F(ServerDefinitionTest, TheLANPrefixTestRunsOncePerObjectAndTheEncryptionTestEveryTime) {
  RegisterPKIEngine();
  int lookUps = 0;
  // Wraps the table in a counter, so the test sees how often OnLAN() really resolves a name.
  SetHostResolver([&](const std::string& host) {
    ++lookUps;
    return TableResolve(host);
  });
  TRef<TFakeServerKind> server = Load("");
  server->SetLocalLANMask("10.0.");
  server->SetHost("inside.example");
  EXPECT_TRUE(server->OnLAN());
  server->SetHost("outside.example");
  EXPECT_TRUE(server->OnLAN()) << "the prefix answer is kept";
  server->SetEncryptionType(etPKI);
  // Encryption is judged on each call and overrides the kept answer without discarding it, so
  // going back to etNone gives true again with no second lookup.
  EXPECT_FALSE(server->OnLAN());
  server->SetEncryptionType(etNone);
  EXPECT_TRUE(server->OnLAN());
  EXPECT_EQ(lookUps, 1);
}

TEST(LANPrefixes, EntriesAreSplitAtEverySeparatorAndOnlyNumericPrefixesKept) {
  // Supplies the log that LANPrefixes() writes its complaints to.
  TScopedLogFramework framework;
  // Empty entries between separators vanish silently, while text that is not numeric is dropped
  // and logged. In " 192.168. ,, ;10.0.x" one prefix survives and only "10.0.x" is reported.
  struct Case {
    const char* text;
    std::vector<std::string> prefixes;
    std::vector<std::string> dropped;
  } cases[] = {
      {"192.168.,10.0.", {"192.168.", "10.0."}, {}},
      {"192.168. 10.0.:172.16;127/1|2\\3",
       {"192.168.", "10.0.", "172.16", "127", "1", "2", "3"},
       {}},
      {" 192.168. ,, ;10.0.x", {"192.168."}, {"10.0.x"}},
      {"localhost,lan.example,10.", {"10."}, {"localhost", "lan.example"}},
      {"", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The log is shared by all cases, so its length is noted first and only the calls added after
    // it are compared.
    const std::size_t before = framework.Log().Calls().size();
    EXPECT_EQ(LANPrefixes(c.text, Framework()->Log().get()), c.prefixes);
    std::vector<std::string> logged;
    const std::vector<TLoggedCall> calls = framework.Log().Calls();
    for (std::size_t i = before; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].Level, llError);
      logged.push_back(calls[i].Message);
    }
    std::vector<std::string> expected;
    // One message is expected for each dropped entry, in the order the entries appear in the text.
    for (const std::string& entry : c.dropped)
      expected.push_back("LOCALIP entry is not a numeric prefix: " + entry);
    EXPECT_EQ(logged, expected);
  }
}

TEST(LANPrefixes, TheSystemResolverGivesALiteralItsOwnAddress) {
  // Passing null goes back to the system's resolver, since another test may have left its own in
  // place.
  SetHostResolver(nullptr);
  EXPECT_EQ(ResolveHostIPv4("127.0.0.1"), std::vector<std::string>{"127.0.0.1"});
  EXPECT_TRUE(ResolveHostIPv4("").empty());
  EXPECT_TRUE(ResolveHostIPv4(std::string("127.0.0.1\0.evil", 15)).empty());
}

}  // namespace
}  // namespace halyard
