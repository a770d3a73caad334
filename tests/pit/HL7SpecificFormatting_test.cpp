// The layouts of known result kinds, and the one process instance.
#include "pit/HL7SpecificFormatting.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "hl7/types/HL7Contrns.h"
#include "core/ebFrame.h"
#include "html/seams/SpecificFormattingIntf.h"
#include "pit/RegisterPIT.h"
#include "support/PITFramework.h"

namespace halyard {
namespace {

TRef<IHL7CE> Code(const std::string& identifier, const std::string& system,
                  const std::string& alternate = "", const std::string& alternateSystem = "") {
  return MakeRef<TDefaultCE>(identifier, "", system, alternate, "", alternateSystem);
}

TEST(HL7SpecificFormattingTest, BlankLinesHeadersAndSuppressedNames) {
  TSpecificFormating formatting;
  struct Case {
    const char* Label;
    TRef<IHL7CE> CE;
    const char* Archetype;
    bool BlankLine;
    bool Suppress;
    bool DisplayBlank;
    bool DisplayHeader;
  } cases[] = {
      {"LOINC code", Code("1558-6", "LN"), "CEN-ELFTS.v1", true, false, true, false},
      {"archetype in another case", Code("1558-6", "LN"), "cen-elfts.V1", true, false, true, false},
      {"alternate code under a local system", Code("X1", "L", "1558-6", "LN"), "CEN-ELFTS.v1", true,
       false, true, false},
      {"alternate code, alternate system not LN", Code("X1", "L", "1558-6", "L"), "CEN-ELFTS.v1",
       true, false, false, false},
      {"a code not listed", Code("2345-7", "LN"), "CEN-ELFTS.v1", false, false, false, false},
      {"unknown archetype", Code("1558-6", "LN"), "CEN-OTHER.v1", false, false, false, false},
      {"no archetype", Code("1558-6", "LN"), "", false, false, false, false},
      // The primary code is looked at by the display properties, the empty alternate code by
      // the blank-line question.
      {"Pap smear header", Code("at0015", "L"), "CEN-PapSmear.v3", false, false, false, true},
      {"known kind that changes nothing", Code("718-7", "LN"), "CEN-FULL-BLOOD-COUNT.v2", false,
       false, false, false},
      {"gastro blank line", Code("at0012", "LN"), "CEN-GASTROTRACT.v3", true, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Label);
    EXPECT_EQ(formatting.AddBlankLineBeforeThis(c.CE, c.Archetype), c.BlankLine);
    EXPECT_EQ(formatting.SuppressObservationID(c.CE, c.Archetype), c.Suppress);
    bool suppress = true, blank = true, header = true;
    formatting.DisplayProperties(c.CE, c.Archetype, suppress, blank, header);
    EXPECT_FALSE(suppress);
    EXPECT_EQ(blank, c.DisplayBlank);
    EXPECT_EQ(header, c.DisplayHeader);
  }
}

TEST(HL7SpecificFormattingTest, OneInstanceForEveryThreadAndTheInstalledRules) {
  std::vector<ISpecificFormatting*> seen(8);
  std::vector<std::thread> threads;
  for (std::size_t index = 0; index < seen.size(); ++index)
    threads.emplace_back([&seen, index] { seen[index] = GetSpecificFormatting().get(); });
  for (std::thread& thread : threads) thread.join();
  for (ISpecificFormatting* instance : seen) EXPECT_EQ(instance, seen.front());
  RegisterPIT();
  EXPECT_EQ(SpecificFormatting().get(), GetSpecificFormatting().get());
  EXPECT_TRUE(SpecificFormatting()->AddBlankLineBeforeThis(Code("2885-2", "LN"), "CEN-ELFTS.v1"));
}

TEST(HL7SpecificFormattingTest, TheFrameworksShutDownReleasesTheInstanceAndTheNextStartMakesItAgain) {
  const TRef<IHL7CE> listed = Code("2885-2", "LN");
  StartPITFramework();
  RegisterPIT();
  int procedures = 0;
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == "HL7SpecificFormatting") {
      ++procedures;
      EXPECT_EQ(proc.Priority, 360);
      EXPECT_FALSE(proc.Startup);
    }
  EXPECT_EQ(procedures, 1);
  const TRef<ISpecificFormatting> held = GetSpecificFormatting();
  ASSERT_EQ(SpecificFormatting(), held);

  StopTestFramework();
  // Neither the process nor the result pages hold it any more; the pages fall back to the plain
  // layout until the rules are installed again.
  EXPECT_EQ(dynamic_cast<TSpecificFormating&>(*held).Refcount(), 1);
  EXPECT_NE(SpecificFormatting(), held);
  EXPECT_FALSE(SpecificFormatting()->AddBlankLineBeforeThis(listed, "CEN-ELFTS.v1"));

  StartPITFramework();
  EXPECT_NE(GetSpecificFormatting(), held);
  EXPECT_EQ(SpecificFormatting(), GetSpecificFormatting());
  EXPECT_TRUE(SpecificFormatting()->AddBlankLineBeforeThis(listed, "CEN-ELFTS.v1"));
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
