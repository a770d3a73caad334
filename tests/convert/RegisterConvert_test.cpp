// The registration installs the converter behind the observation display's RTF seam; converters
// made through it read their settings from the framework.
#include "convert/RegisterConvert.h"

#include <gtest/gtest.h>

#include "config/ConfigObjects.h"
#include "config/RegisterConfig.h"
#include "convert/DisplayImageBuilder.h"
#include "html/seams/RTFToFTIntf.h"
#include "images/HL7ORUImageBuilder.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"

namespace halyard {
namespace {

// Each test runs on a framework whose global storage is FStorage, so a setting written there
// before a conversion is what the converter reads. RegisterConfig comes before StartTestFramework,
// and TearDown releases the config before the framework stops.
class RegisterConvertTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterConfig();
    TTestServices services;
    services.GlobalStorage = FStorage;
    StartTestFramework(services);
    ReleaseFrameworkConfig();
  }
  void TearDown() override {
    ReleaseFrameworkConfig();
    StopTestFramework();
  }
  TRef<TFakeStorage> FStorage = MakeRef<TFakeStorage>();
};

TEST_F(RegisterConvertTest, InstallsTheRTFToFTConverterAndTheResultImageBuilder) {
  RegisterConvert();
  EXPECT_NE(dynamic_cast<TORUImageBuilder*>(DisplayImageBuilder().get()), nullptr);
  TRef<IRTFToFT> converter = RTFToFT();
  ASSERT_TRUE(converter);
  // The bold run is marked by the bytes 02 and 03, and \par becomes CR LF. The literal is split
  // after \x02 because "b" is a hex digit and would be read into the escape.
  EXPECT_EQ(converter->ConvertRTFToFT("{\\rtf1 a \\b bold\\b0\\par}"), "a \x02" "bold\x03\r\n");
}

TEST_F(RegisterConvertTest, ConvertersReadTheSettings) {
  FStorage->WriteString("RTF", "SKIP", "comment;note");
  FStorage->WriteBool("GENERAL", "RTF_To_FT_PerformCharacterSubstitutions", true);
  // The width also places centred text: "(C) x" has 5 characters, so (11 - 5) / 2 = 3 blanks go
  // before it. The "(C)" comes from the substitution setting, and both groups named in SKIP
  // vanish.
  FStorage->WriteInteger("COMMON_HL7_SETTINGS_SECTION", "FT_WORD_WRAP_MAXIMUM_CHARACTERS", 11);
  RegisterConvert();
  EXPECT_EQ(RTFToFT()->ConvertRTFToFT("{\\rtf1{\\comment c}{\\note n}\\qc\\'a9 x\\par}"),
            "   (C) x\r\n");
}

}  // namespace
}  // namespace halyard
