// The one rule for messages without encipherment, over MLLP and over HTTP: in clear only to a
// host whose every address is on the LAN (or, over MLLP, a loopback one), else refused before
// anything is sent; the status shows what really went.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "RecordedHTTPKind.h"
#include "connection/ClientObj.h"
#include "connection/HTTPServers.h"
#include "connection/LLPServers.h"
#include "support/TestHelpers.h"
#include "support/net/MllpPeer.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

namespace net = testnet;

const std::string kMessage = "MSH|^~\\&|Halyard|Clinic|||20240102||ORU^R01|1|P|2.3.1\r";
const std::string kAck = "MSH|^~\\&|Server|Lab\rMSA|AA|1\r";

class ClearTextRuleTest : public THTTPKindTest {
 protected:
  void TearDown() override {
    GetSocketPool()->UpdateServers();
    THTTPKindTest::TearDown();
  }
  void Define(const std::map<std::string, std::string>& keys) {
    GetSocketPool()->UpdateServers();
    FShared->EraseSection("SERVERS\\Lab");
    for (const auto& [key, value] : keys) FShared->Set("SERVERS\\Lab", key, value);
  }
};

// Every host is 127.0.0.1, where a real MLLP peer listens; the row's addresses are what the
// name look-up says of it. A refused row thus shows that nothing reached the peer.
TEST_F(ClearTextRuleTest, ClearTextGoesOnlyToTheLANOrLoopbackOverMLLPAndHTTP) {
  const std::string mllpRefusal = "Clear-text sending to 127.0.0.1 is not allowed";
  const std::string httpRefusal =
      "Messages must be encrypted if not on LAN. Not allowed to connect to \"127.0.0.1\", \r\n"
      "use a local LAN server IP address from the Local Network Domain configuration table.";
  struct Case {
    const char* Name;
    std::vector<std::string> Addresses;
    const char* LANMask;
    const char* Encryption;
    bool MllpSent;
    bool HttpSent;
  };
  const Case cases[] = {
      {"loopback on the LAN", {"127.0.0.1"}, "127.", "etNone", true, true},
      // A practice's own bridge on the machine; the HTTP kind asks for the LAN mask.
      {"loopback, no LAN mask", {"127.0.0.1"}, "", "etNone", true, false},
      {"LAN", {"192.168.1.5"}, "192.168.", "etNone", true, true},
      {"off the LAN", {"203.0.113.9"}, "192.168.", "etNone", false, false},
      {"partly off the LAN", {"192.168.1.5", "203.0.113.9"}, "192.168.", "etNone", false, false},
      {"unresolved", {}, "192.168.", "etNone", false, false},
      {"enciphered off the LAN", {"203.0.113.9"}, "192.168.", "etPKI", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    SetHostResolver([&c](const std::string& host) {
      return host == "127.0.0.1" ? c.Addresses : std::vector<std::string>{};
    });
    const bool clear = std::string(c.Encryption) == "etNone";
    const std::map<std::string, std::string> common = {{"HOSTNAME", "127.0.0.1"},
                                                       {"ENCRYPTION", c.Encryption},
                                                       {"KEY", "Server Key"},
                                                       {"SIGNING_KEY", "Practice Key"},
                                                       {"LOCAL_LAN_MASK", c.LANMask}};
    {
      net::TMllpPeer peer([&](const std::string&) -> std::optional<std::string> {
        return clear ? kAck : "SIGNED[Server Key]" + kAck;
      });
      auto keys = common;
      keys["PORT"] = std::to_string(peer.Port());
      Define(keys);
      auto server = TCommonServer::CreateForServer<TIdHL7Server>("Lab", nullptr);
      server->SetLocalLANMask(c.LANMask);
      const std::size_t glyphs = FStatus->Glyphs().size();
      if (c.MllpSent) {
        EXPECT_EQ(server->SendHL7Message(kMessage, THL7MessageType::mtORU_W), kAck);
        ASSERT_EQ(FStatus->Glyphs().size(), glyphs + 1);
        EXPECT_EQ(FStatus->Glyphs().back(), clear ? "3: Not Encrypted" : "3: PGP Encrypted");
      } else {
        ExpectRaises<EHL7EncryptionError>(
            [&] { server->SendHL7Message(kMessage, THL7MessageType::mtORU_W); }, mllpRefusal);
        EXPECT_EQ(FStatus->Glyphs().size(), glyphs) << "nothing claimed";
      }
      EXPECT_EQ(peer.Payloads().size(), c.MllpSent ? 1u : 0u);
    }
    {
      auto keys = common;
      keys["PORT"] = "80";
      Define(keys);
      auto server = TCommonServer::CreateForServer<TRecorded<THTTPServer>>("Lab", nullptr);
      server->SetLocalLANMask(c.LANMask);
      auto engine = MakeRef<TScriptEngine>();
      engine->Kind = clear ? etNone : etPKI;
      server->UseEngine(engine);
      if (c.HttpSent)
        server->SendHL7MessageByteString(kMessage, THL7MessageType::mtORU_W);
      else
        ExpectRaises<EHL7EncryptionError>(
            [&] { server->SendHL7MessageByteString(kMessage, THL7MessageType::mtORU_W); },
            httpRefusal);
      EXPECT_EQ(server->Sent.size(), c.HttpSent ? 1u : 0u);
    }
  }
}

}  // namespace
}  // namespace halyard
