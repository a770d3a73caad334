// The MSH-18 declarations: fixed and overridable, over versions, repetitions and batches.
#include "modifiers/MSH18Decorators.h"

#include <gtest/gtest.h>

#include "ModifierTestSupport.h"
#include "modifiers/HL7OutgoingMessageModify.h"

namespace halyard {
namespace {

// The six separators after the version lead from MSH-13 to MSH-18. An empty charset ends the
// header at MSH-12, so a message without a declaration has no trailing separators. The id goes to
// MSH-10 and tells the messages of a batch apart.
std::string CharsetTestMessage(const std::string& version, const std::string& charset,
                               const std::string& id = "M1") {
  return "MSH|^~\\&|Lab|LabFac|PMS|Clinic|20240301||ORU^R01|" + id + "|P|" + version +
         (charset.empty() ? "" : "||||||" + charset) + "\rOBR|1||F1^Path\r";
}

// Registration comes before the base set-up because the tests ask the factory for decorators by
// class name.
class MSH18DecoratorsTest : public TModifierFrameworkTest {
 protected:
  void SetUp() override {
    RegisterModifiers();
    TModifierFrameworkTest::SetUp();
  }
};

// The decorator looks at the first repetition of MSH-18 only. ASCII~8859/1 already satisfies the
// ASCII decorator, while 8859/1~UNICODE UTF-8 has its first part replaced and its second kept.
TEST_F(MSH18DecoratorsTest, DeclaresTheCharsetUnlessAlreadyAccepted) {
  const std::string utf8 = "UNICODE UTF-8";
  // The message inside is the same as in the first case, which does get a declaration, so the file
  // header alone makes the difference.
  const std::string batch =
      "FHS|^~\\&|Lab\rBHS|^~\\&|Lab\r" + CharsetTestMessage("2.3.1", "") + "BTS|1\rFTS|1\r";
  // Charset names are compared with their case, so "unicode utf-8" is replaced by the upper-case
  // form. Version 2.2 gets no declaration, but an empty version does: the Windows-1252 case has
  // nothing in MSH-12 and still has its ASCII replaced.
  ExpectDecoratorCases({
      {"2.3.1, empty", "TSetMSH18CharsetToUnicodeUTF8", CharsetTestMessage("2.3.1", ""), false,
       CharsetTestMessage("2.3.1", utf8)},
      {"2.2 keeps its MSH-18", "TSetMSH18CharsetToUnicodeUTF8", CharsetTestMessage("2.2", ""),
       false, CharsetTestMessage("2.2", "")},
      {"already UTF-8", "TSetMSH18CharsetToUnicodeUTF8", CharsetTestMessage("2.3.1", utf8), false,
       CharsetTestMessage("2.3.1", utf8)},
      {"lower case is not accepted", "TSetMSH18CharsetToUnicodeUTF8",
       CharsetTestMessage("2.3.1", "unicode utf-8"), false, CharsetTestMessage("2.3.1", utf8)},
      {"ASCII first of two repetitions", "TSetMSH18CharsetToASCII",
       CharsetTestMessage("2.3.1", "ASCII~8859/1"), false,
       CharsetTestMessage("2.3.1", "ASCII~8859/1")},
      {"8859/1 first of two: ASCII written, second kept", "TSetMSH18CharsetToASCII",
       CharsetTestMessage("2.3.1", "8859/1~UNICODE UTF-8"), false,
       CharsetTestMessage("2.3.1", "ASCII~UNICODE UTF-8")},
      {"8859/1", "TSetMSH18CharsetTo88591", CharsetTestMessage("2.4", ""), false,
       CharsetTestMessage("2.4", "8859/1")},
      {"Windows-1252", "TSetMSH18CharsetToWindows1252", CharsetTestMessage("", "ASCII"), false,
       CharsetTestMessage("", "Windows-1252")},
      {"as is", "TSetMSH18CharsetLeaveAsIs", CharsetTestMessage("2.3.1", "ASCII"), false,
       CharsetTestMessage("2.3.1", "ASCII")},
      {"a batch with FHS is left as it is", "TSetMSH18CharsetToUnicodeUTF8", batch, false, batch},
      {"overridable, no override: the preferred set", "TOverridableSetMSH18CharsetToASCII",
       CharsetTestMessage("2.3.1", ""), false, CharsetTestMessage("2.3.1", "ASCII")},
      {"overridable as is, no override: a copy", "TOverridableSetMSH18CharsetLeaveAsIs",
       CharsetTestMessage("2.3.1", ""), false, CharsetTestMessage("2.3.1", "")},
  });
}

// An override that names a known set wins over the set in the class name. An unknown one is
// reported, and the class's own set is declared instead.
TEST_F(MSH18DecoratorsTest, OverrideReplacesThePreferredSetWhenItNamesOne) {
  // Declared is the MSH-18 expected in the first message, with an empty text for no declaration.
  // Warned tells whether the override is expected to be reported as not found.
  struct Case {
    const char* Override;
    const char* Decorator;
    const char* Declared;
    bool Warned;
  };
  // The override is matched with its case: "windows-1252" is not recognised, so 8859/1 is declared
  // and a warning logged. "As is" is a recognised choice, so the ASCII class then declares nothing
  // and there is no warning.
  const Case cases[] = {
      {"Windows-1252", "TOverridableSetMSH18CharsetToASCII", "Windows-1252", false},
      {"Windows-1252", "TOverridableSetMSH18CharsetToUnicodeUTF8", "Windows-1252", false},
      {"Windows-1252", "TOverridableSetMSH18CharsetLeaveAsIs", "Windows-1252", false},
      {"ASCII", "TOverridableSetMSH18CharsetLeaveAsIs", "ASCII", false},
      {"As is", "TOverridableSetMSH18CharsetToASCII", "", false},
      {"windows-1252", "TOverridableSetMSH18CharsetTo88591", "8859/1", true},
      {"Latin-1", "TOverridableSetMSH18CharsetToWindows1252", "Windows-1252", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Override) + " over " + c.Decorator);
    // The setting is stored before the decorator is made and replaces the one from the previous
    // pass.
    FGlobal->Set("MODIFIERS", "OverrideMSH18Selector", c.Override);
    // The log is emptied in each pass because the warnings are counted below, and those of an
    // earlier case would add to the count.
    FLog->Clear();
    const std::string batch =
        CharsetTestMessage("2.3.1", "", "M1") + CharsetTestMessage("2.3.1", "", "M2");
    // Both messages arrive without MSH-18, and M2 is expected to leave without it whatever the
    // override says.
    EXPECT_EQ(
        MessageModifierFactory()->CreateSingleDecorator(batch, c.Decorator)->HL7Response(false),
        CharsetTestMessage("2.3.1", c.Declared, "M1") + CharsetTestMessage("2.3.1", "", "M2"));
    // Once per message. The first message's declaration is accepted when the second is
    // copied, so only the first is declared.
    EXPECT_EQ(FLog->CallsWith(2, kOverrideMSH18SelectorNotFound).size(), c.Warned ? 2u : 0u);
  }
}

// The names come from static functions, so this test needs no fixture, registration or factory.
// The overridable class adds its suffix after the charset label.
TEST(MSH18DecoratorNames, ShowTheCharsetAndWhetherItMayBeOverridden) {
  EXPECT_EQ(TSetMSH18CharsetToASCII::DisplayName(), "Set MSH-18 Charset to ASCII");
  EXPECT_EQ(TOverridableSetMSH18CharsetLeaveAsIs::DisplayName(),
            "Set MSH-18 Charset to As is (Overridable)");
}

}  // namespace
}  // namespace halyard
