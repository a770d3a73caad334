// LLP listeners: which sections are listeners, loading without writing back, every later change
// saved whole, TLS settings kept while TLS is off, a listener that outlives its owner, and the
// TLS settings masked in the audit.
#include <gtest/gtest.h>

#include "ConfigFixture.h"
#include "config/ModifierConfig.h"
#include "config/OpenLLPConfig.h"
#include "config/ServerTransportTLS.h"
#include "core/StringList.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Tests the LLP listeners, each stored as a section whose name begins with "LLPLISTENER\". A
// listener is loaded from its section without writing anything; from then on every setter saves
// the whole listener through the configuration object that handed it out. The tests therefore take
// a snapshot of the global store, act, and compare, to tell a load from a save. They also cover a
// new listener, which is not saved until it is set, and one whose owner is gone, which can no
// longer save. The last tests cover the protection of TLS settings and the custom modifiers.
class OpenLLPConfigTest : public ConfigTest {
 protected:
  TFakeStorage& Global() { return StoreNamed("global"); }
  TRef<IOpenLLPConfig> LLP() { return Config()->OpenLLPConfig(); }
};

TEST_F(OpenLLPConfigTest, OnlySectionsBeginningWithThePrefixAreListeners) {
  // Only the first of these is a listener: the prefix is matched with case and only at the start
  // of the section name.
  Global().Set("LLPLISTENER\\A", "PORT", "1");
  Global().Set("llplistener\\B", "PORT", "2");
  Global().Set("X\\LLPLISTENER\\C", "PORT", "3");
  EXPECT_EQ(LLP()->GetLLPListenerCount(), 1);
  TStringList keys;
  // Listing adds to the caller's list, so the earlier entry stays at index 0 and the listener
  // lands at 1.
  keys.Add("kept");
  LLP()->Listeners(keys);
  ASSERT_EQ(keys.Count(), 2);
  EXPECT_EQ(keys[1], "LLPLISTENER\\A");

  struct Case {
    const char* key;
    bool valid;
  };
  // The first two keys name sections that do exist, yet deleting them must fail, since the check
  // is on the prefix and not on existence. The valid key comes last because its row really removes
  // a section.
  const Case cases[] = {{"llplistener\\B", false},
                        {"X\\LLPLISTENER\\C", false},
                        {"", false},
                        {"LLPLISTENER\\A", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Taken anew for each row, so that a refused delete can be shown to have changed nothing.
    const auto before = Global().Values();
    if (c.valid) {
      LLP()->DeleteListener(c.key);
      EXPECT_FALSE(Global().SectionExists(c.key));
    } else {
      ExpectRaises<EQDException>([&] { LLP()->DeleteListener(c.key); }, "Invalid key");
      EXPECT_EQ(Global().Values(), before);
    }
  }
}

TEST_F(OpenLLPConfigTest, LoadingWritesNothingAndEveryLaterChangeRewritesTheListener) {
  const std::string key = "LLPLISTENER\\Lab";
  Global().Set(key, "PORT", "2575");
  Global().Set(key, "USERNAME", "lab");
  const auto stored = Global().Values();
  TRef<ILLPListenConfig> listener = LLP()->GetListener(key);
  EXPECT_EQ(Global().Values(), stored);
  EXPECT_EQ(listener->GetPort(), 2575);
  // No MAXCONNECTIONS key is stored, so 2 is the default for a loaded listener; a new one, further
  // down, starts at 0.
  EXPECT_EQ(listener->GetActiveConnections(), 2);
  EXPECT_EQ(listener->GetUserName(), "lab");
  EXPECT_FALSE(listener->GetTLSEnabled());

  // One setter rewrites the section as a whole. The default of 2 and the TLS flag, neither stored
  // before, now appear, while the TLS text stays out because TLS has not been switched on.
  listener->SetPort(2600);
  EXPECT_EQ(Global().ReadString(key, "PORT", ""), "2600");
  EXPECT_EQ(Global().ReadString(key, "MAXCONNECTIONS", ""), "2");
  EXPECT_EQ(Global().ReadString(key, "USERNAME", ""), "lab");
  EXPECT_EQ(Global().ReadString(key, "TLS_ENABLED", ""), "0");
  EXPECT_FALSE(Global().ValueExists(key, "TLS_CONFIG"));

  // A change of the TLS settings themselves is saved as well, with the JSON text while enabled.
  listener->SetTLSEnabled(true);
  // The change is made on the inner TLS object, not on the listener, and must still lead to a save
  // of the listener's section.
  listener->GetTLSConfig()->SetHostname("lab.example");
  const std::string json = Global().ReadString(key, "TLS_CONFIG", "");
  EXPECT_NE(json.find("\"Hostname\":\"lab.example\""), std::string::npos) << json;

  // A new listener writes nothing until it is set.
  TRef<TOpenLLPConfig> owner = MakeRef<TOpenLLPConfig>(Framework());
  TRef<ILLPListenConfig> fresh = owner->NewListener();
  EXPECT_EQ(fresh->GetKey(), "LLPLISTENER\\NewListener");
  EXPECT_EQ(fresh->GetActiveConnections(), 0);
  const auto before = Global().Values();
  fresh->SetPort(3000);
  fresh->SetUserName("x");
  EXPECT_EQ(Global().Values(), before);
  // This call ties the listener to its section and writes the values collected so far, such as
  // port 3000.
  owner->SetListener(fresh->GetKey(), fresh);
  EXPECT_EQ(Global().ReadString("LLPLISTENER\\NewListener", "PORT", ""), "3000");
  // The key must begin with the prefix and the listener must not be null. Both are checked as
  // assertions, unlike the EQDException that a bad key raises on deletion.
  EXPECT_THROW(owner->SetListener("OTHER\\A", fresh), EAssertionFailed);
  EXPECT_THROW(owner->SetListener("LLPLISTENER\\A", nullptr), EAssertionFailed);
}

// The MLLP limits are keys of the listener's section: defaults when absent or out of range,
// written with the listener's other keys.
TEST_F(OpenLLPConfigTest, MLLPLimitsAreReadAndWrittenWithTheListener) {
  // Zero is a valid time and stands for no limit, but a frame size must be at least 1. So "0" as a
  // size falls back to 64 * 1024 * 1024 = 67108864, while "0" as a reply timeout is kept and only
  // a negative one such as "-5" becomes 60000.
  struct Case {
    const char* Name;
    const char* MaxFrameSize;  // null: absent
    const char* ReplyTimeout;
    const char* IdleTimeout;
    const char* FrameTimeout;
    int ExpectedMaxFrameSize;
    int ExpectedReplyTimeout;
    int ExpectedIdleTimeout;
    int ExpectedFrameTimeout;
  } cases[] = {
      {"absent", nullptr, nullptr, nullptr, nullptr, 64 * 1024 * 1024, 60000, 300000, 60000},
      {"stored", "4096", "250", "1000", "500", 4096, 250, 1000, 500},
      {"no time limit", "1", "0", "0", "0", 1, 0, 0, 0},
      {"out of range", "0", "-5", "-1", "-2", 64 * 1024 * 1024, 60000, 300000, 60000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string key = std::string("LLPLISTENER\\") + c.Name;
    // The port gives the row without any limits a section of its own to load.
    Global().Set(key, "PORT", "2575");
    if (c.MaxFrameSize != nullptr) Global().Set(key, "MLLP_MAX_FRAME_SIZE", c.MaxFrameSize);
    if (c.ReplyTimeout != nullptr) Global().Set(key, "MLLP_REPLY_TIMEOUT", c.ReplyTimeout);
    if (c.IdleTimeout != nullptr) Global().Set(key, "MLLP_IDLE_TIMEOUT", c.IdleTimeout);
    if (c.FrameTimeout != nullptr) Global().Set(key, "MLLP_FRAME_TIMEOUT", c.FrameTimeout);
    const auto stored = Global().Values();
    TRef<ILLPListenConfig> listener = LLP()->GetListener(key);
    // Values out of range are replaced in the loaded object only; the store still holds "-5" after
    // the load.
    EXPECT_EQ(Global().Values(), stored);
    EXPECT_EQ(listener->GetMaxFrameSize(), c.ExpectedMaxFrameSize);
    EXPECT_EQ(listener->GetReplyTimeout(), c.ExpectedReplyTimeout);
    EXPECT_EQ(listener->GetIdleTimeout(), c.ExpectedIdleTimeout);
    EXPECT_EQ(listener->GetFrameTimeout(), c.ExpectedFrameTimeout);
  }
  // Reuses the section left by the "stored" row, as the store is not cleared between rows.
  // Changing the size must carry the other three limits along with their loaded values, not their
  // defaults.
  const std::string key = "LLPLISTENER\\stored";
  TRef<ILLPListenConfig> listener = LLP()->GetListener(key);
  listener->SetMaxFrameSize(1 << 20);
  EXPECT_EQ(Global().ReadString(key, "MLLP_MAX_FRAME_SIZE", ""), "1048576");
  EXPECT_EQ(Global().ReadString(key, "MLLP_REPLY_TIMEOUT", ""), "250");
  EXPECT_EQ(Global().ReadString(key, "MLLP_IDLE_TIMEOUT", ""), "1000");
  EXPECT_EQ(Global().ReadString(key, "MLLP_FRAME_TIMEOUT", ""), "500");
  // Zero has to be written out as "0". If the key were dropped instead, the next load would take
  // it as absent and bring back the 60000 default.
  listener->SetReplyTimeout(0);
  EXPECT_EQ(Global().ReadString(key, "MLLP_REPLY_TIMEOUT", ""), "0");
  listener->SetIdleTimeout(0);
  EXPECT_EQ(Global().ReadString(key, "MLLP_IDLE_TIMEOUT", ""), "0");
  listener->SetFrameTimeout(0);
  EXPECT_EQ(Global().ReadString(key, "MLLP_FRAME_TIMEOUT", ""), "0");
}

TEST_F(OpenLLPConfigTest, TLSSettingsAreKeptWhileDisabledAndTheFlagReadLastDecides) {
  const std::string key = "LLPLISTENER\\Secure";
  // The key has no section yet; asking for it still gives a listener, and its first setter creates
  // the section.
  TRef<ILLPListenConfig> listener = LLP()->GetListener(key);
  listener->SetPort(2575);
  listener->SetTLSEnabled(true);
  // Set while TLS is on, since that is when the JSON text is written; switching TLS off afterwards
  // must leave this name in the store.
  listener->GetTLSConfig()->SetServerCertificateCommonName("secure.example");
  listener->SetTLSEnabled(false);
  EXPECT_EQ(Global().ReadString(key, "TLS_ENABLED", ""), "0");
  EXPECT_NE(Global().ReadString(key, "TLS_CONFIG", "").find("secure.example"), std::string::npos);

  // The stored JSON says enabled; the flag read after it says off.
  TRef<ILLPListenConfig> reloaded = LLP()->GetListener(key);
  EXPECT_FALSE(reloaded->GetTLSEnabled());
  // The settings come back although TLS is off, so switching it on again needs no new entry of the
  // certificate name.
  EXPECT_EQ(reloaded->GetTLSConfig()->GetServerCertificateCommonName(), "secure.example");
  EXPECT_EQ(reloaded->GetPort(), 2575);
}

TEST_F(OpenLLPConfigTest, AListenerThatOutlivesItsOwnerKeepsItsChangesAndWritesNothing) {
  const std::string key = "LLPLISTENER\\Orphan";
  Global().Set(key, "PORT", "1000");
  // Declared outside the block, so the listener lives on when the only reference to its owner is
  // released at the closing brace.
  TRef<ILLPListenConfig> listener;
  {
    TRef<TOpenLLPConfig> owner = MakeRef<TOpenLLPConfig>(Framework());
    listener = owner->GetListener(key);
  }
  // Taken after the owner is gone. The setters below still change the object, but there is no
  // owner left to save through.
  const auto before = Global().Values();
  listener->SetPort(1001);
  listener->SetUserName("after");
  EXPECT_EQ(listener->GetPort(), 1001);
  EXPECT_EQ(listener->GetUserName(), "after");
  EXPECT_EQ(Global().Values(), before);
}

TEST_F(OpenLLPConfigTest, ListenerTLSSettingsAreProtected) {
  struct Case {
    const char* section;
    const char* key;
    bool isProtected;
  };
  // Section prefix and key have to match together: the same key in a section that only contains
  // the prefix further in is not protected, nor is a listener's port.
  const Case cases[] = {
      {"LLPLISTENER\\A", "TLS_CONFIG", true},
      {"LLPLISTENER\\A", "PORT", false},
      {"X\\LLPLISTENER\\A", "TLS_CONFIG", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    EXPECT_EQ(Global().GetProtection()->IsSectionKeyProtected(c.section, c.key, &Global()),
              c.isProtected);
  }
}

TEST_F(OpenLLPConfigTest, CustomModifiersAreKeysOfTheirSection) {
  TRef<IModifierConfig> modifiers = Config()->ModifierConfig();
  // An unknown modifier answers an empty text instead of raising an error.
  EXPECT_EQ(modifiers->GetModifierCommaText("none"), "");
  // The comma text is kept as a single value under the modifier's name and comes back unchanged.
  modifiers->SetModifierCommaText("Strip", "PID-3,OBX-5");
  modifiers->SetModifierCommaText("Add", "ZZZ");
  TStringList names;
  modifiers->Modifiers(names);
  EXPECT_EQ(names.Count(), 2);
  EXPECT_EQ(modifiers->GetModifierCommaText("Strip"), "PID-3,OBX-5");
  // Deleting removes one key from the shared section, so the other modifier must still be there.
  modifiers->DeleteModifier("Strip");
  EXPECT_FALSE(Global().ValueExists("CUSTOM_MODIFIERS", "Strip"));
  EXPECT_TRUE(Global().ValueExists("CUSTOM_MODIFIERS", "Add"));
}

}  // namespace
}  // namespace halyard
