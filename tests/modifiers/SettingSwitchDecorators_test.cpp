// The setting switches: the value written only when it differs, the message handed on as it
// came, a switch steering a display adder later in the same run, and runs on two threads that
// each see their own chain's switch.
#include "modifiers/SettingSwitchDecorators.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ModifierTestSupport.h"
#include "hl7/HL7RegistrarFake.h"
#include "hl7/metadata/HL7ProductKind.h"
#include "hl7client/handlers/DORXHandler.h"
#include "modifiers/DecoratedMessage.h"
#include "modifiers/HL7OutgoingMessageModify.h"

namespace halyard {
namespace {

// In UTF-8, the display's own encoding, so that an ASCII display stays text.
const std::string kSwitchTestMessage =
    "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|M1|P|2.3.1||||||UNICODE "
    "UTF-8\rPID|1||123||Citizen^Jane\r"
    "OBR|1||F1^Path|GLU^Glucose^LN|||20240301\rOBX|1|NM|GLU^Glucose^LN||5.1|mmol/L||||F\r";

class SettingSwitchDecoratorsTest : public TModifierFrameworkTest {
 protected:
  SettingSwitchDecoratorsTest() {
    FGlobal = FCounting;
    FRegistrar = MakeRef<TFakeHL7Registrar>();
  }
  void SetUp() override {
    RegisterModifiers();
    RegisterORXAccess();
    TModifierFrameworkTest::SetUp();
  }
  void TearDown() override {
    SetApplicationServerProductAnswer(nullptr);
    TModifierFrameworkTest::TearDown();
  }
  static std::string RunChain(std::vector<std::string> chain) {
    return TDecoratedMessage::CreateFromMessagewithDecorators(&chain, kSwitchTestMessage)
        ->HL7Response(false);
  }

  TRef<TSwitchCountingStore> FCounting = MakeRef<TSwitchCountingStore>();
};

TEST_F(SettingSwitchDecoratorsTest, WritesItsValueOnlyWhenItDiffers) {
  struct Case {
    const char* Decorator;
    const char* Section;
    const char* Key;
    const char* Before;  // stored before the runs, "" for none
    const char* After;
    int Writes;  // over two runs
  };
  const Case cases[] = {
      {"TAlwaysAddPITDisplaySegment", "SERVER", "ADD_PIT_DISPLAY_ALWAYS", "", "1", 1},
      {"TAlwaysAddPITDisplaySegmentDisable", "SERVER", "ADD_PIT_DISPLAY_ALWAYS", "1", "0", 1},
      {"TAlwaysAddPITDisplaySegmentDisable", "SERVER", "ADD_PIT_DISPLAY_ALWAYS", "", "", 0},
      {"TAlwaysAddXHTMLDisplaySegment", "SERVER", "ADD_XHTML_DISPLAY_ALWAYS", "", "1", 1},
      {"TAlwaysAddXHTMLDisplaySegmentDisable", "SERVER", "ADD_XHTML_DISPLAY_ALWAYS", "1", "0", 1},
      {"TSetXHTMLBase64Encoding", "SERVER", "XHTMLDisplayEncoding", "1", "2", 1},
      {"TSetXHTMLASCIIEncoding", "SERVER", "XHTMLDisplayEncoding", "1", "0", 1},
      {"TSetXHTMLASCIIEncoding", "SERVER", "XHTMLDisplayEncoding", "", "", 0},
      {"TShortURLs", "GENERAL", "USE_SHORT_URL", "", "1", 1},
      {"TDetachAUSPDIFromFilesOver5mb", "SERVER", "DETACH_AUSPDI_OVER_LIMIT", "", "1", 1},
      {"TOBXEDBase64Tobase64", "BRANNOCK", "BASE64_TO_LOWERCASE", "", "1", 1},
      {"TTurnOnPreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT", "SERVER",
       "PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT", "", "1", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Decorator + std::string(" from \"") + c.Before + "\"");
    const std::string key = std::string(c.Section) + "/" + c.Key;
    FCounting->Clear();
    if (*c.Before) FCounting->Set(c.Section, c.Key, c.Before);
    const int writesBefore = FCounting->Writes(key);
    for (int run = 0; run < 2; ++run) EXPECT_EQ(RunChain({c.Decorator}), kSwitchTestMessage);
    EXPECT_EQ(FCounting->Writes(key) - writesBefore, c.Writes);
    const auto values = FCounting->Values();
    const auto stored = values.find(key);
    const std::string after = stored == values.end() ? "" : stored->second;
    // Booleans are stored as the ini file writes them.
    EXPECT_TRUE(after == c.After || (after == "True" && std::string(c.After) == "1") ||
                (after == "False" && std::string(c.After) == "0"))
        << after;
  }
}

TEST_F(SettingSwitchDecoratorsTest, DetachIsLeftAloneInTheApplicationServerProduct) {
  SetApplicationServerProductAnswer([] { return true; });
  EXPECT_EQ(RunChain({"TDetachAUSPDIFromFilesOver5mb"}), kSwitchTestMessage);
  EXPECT_EQ(FCounting->Writes("SERVER/DETACH_AUSPDI_OVER_LIMIT"), 0);
}

TEST_F(SettingSwitchDecoratorsTest, LowerCaseBase64SaysWhereTheWorkIsDone) {
  RunChain({"TOBXEDBase64Tobase64"});
  EXPECT_EQ(FLog->CallsWith(4, kBase64Tobase64Notice).size(), 1u);
}

// The encoding of the XHTML display OBX of a reply ("A" or "Base64"), "" without one.
std::string SwitchTestDisplayEncoding(const std::string& reply) {
  const std::size_t display = reply.find("HTML^Display format in HTML^AUSPDI||");
  if (display == std::string::npos) return {};
  std::size_t at = display + 36;
  for (int component = 0; component < 3; ++component) at = reply.find('^', at) + 1;
  return reply.substr(at, reply.find('^', at) - at);
}

TEST_F(SettingSwitchDecoratorsTest, SwitchSteersTheDisplayAdderOfItsOwnRun) {
  // The last class of a list runs first.
  const std::string base64 = RunChain({"TAddXHTMLDisplay", "TSetXHTMLBase64Encoding"});
  EXPECT_EQ(SwitchTestDisplayEncoding(base64), "Base64");
  const std::string ascii = RunChain({"TAddXHTMLDisplay", "TSetXHTMLASCIIEncoding"});
  EXPECT_EQ(SwitchTestDisplayEncoding(ascii), "A");
}

TEST_F(SettingSwitchDecoratorsTest, RunsOnTwoThreadsEachSeeTheirOwnSwitch) {
  std::atomic<int> wrong{0};
  const auto runs = [&](const char* switchName, const char* encoding) {
    for (int run = 0; run < 200; ++run)
      if (SwitchTestDisplayEncoding(RunChain({"TAddXHTMLDisplay", switchName})) != encoding)
        ++wrong;
  };
  std::thread base64(runs, "TSetXHTMLBase64Encoding", "Base64");
  std::thread ascii(runs, "TSetXHTMLASCIIEncoding", "A");
  base64.join();
  ascii.join();
  EXPECT_EQ(wrong.load(), 0);
  // The store holds the last writer's value, whichever thread that was.
  const std::string stored = FCounting->Values()["SERVER/XHTMLDisplayEncoding"];
  EXPECT_TRUE(stored == "0" || stored == "2") << stored;
}

}  // namespace
}  // namespace halyard
