// Service-ID lists: the text form, the reverse index and its look-ups, expansion through
// cycles, editing errors, and the copy in the global settings.
#include <gtest/gtest.h>

#include "collections/ebServiceIDList.h"
#include "core/Streams.h"
#include "support/FakeStorage.h"
#include "support/TestFramework.h"
#include "support/TestHelpers.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

std::vector<std::string> Items(const TStringList& list) {
  return {list.begin(), list.end()};
}

using Strings = std::vector<std::string>;

TEST(ServiceIDListTest, ALineGivesACodeItsDescriptionMembersAndIndex) {
  TServiceIDList list("LOINC_CODES");
  list.LoadFromText("glu|Glucose=2345-7,2339-0\r\nNODESC=A\r\nCUT|a=b=c,d\r\nnoequals|x\r\n");
  // Codes are upper-cased and sorted, whatever the order of the lines, which fixes the indexes
  // used below: 0 is the empty code that "noequals|x" turns into, 1 is CUT, 2 GLU and 3 NODESC.
  EXPECT_EQ(Items(list.Codes()), (Strings{"", "CUT", "GLU", "NODESC"}));
  EXPECT_EQ(list.CodeDescription("Glu"), "Glucose");
  EXPECT_EQ(Items(list.DisplayServiceCodes(2)), (Strings{"2345-7", "2339-0"}));
  EXPECT_EQ(list.Description(3), "") << "no bar, no description";
  // A description is cut at its first "=", the rest joins the members.
  EXPECT_EQ(list.Description(1), "a");
  EXPECT_EQ(Items(list.DisplayServiceCodes(1)), (Strings{"b=c", "d"}));
  EXPECT_EQ(list.DisplayServiceCodes(0).Count(), 0) << "a line without \"=\" has no members";

  std::string code, description;
  // The member leads back to its code, whose own description replaces the "Lab glucose" passed in.
  // A member no code has comes back in upper case, and with no text given it also serves as the
  // description.
  list.LocaliseLabCode("2345-7", "Lab glucose", code, description);
  EXPECT_EQ(code + "/" + description, "GLU/Glucose");
  list.LocaliseLabCode("xy-1", "", code, description);
  EXPECT_EQ(code + "/" + description, "XY-1/XY-1");
  list.MasterCodeFromCode("2339-0", "t", code, description);
  EXPECT_EQ(code + "/" + description, "GLU/Glucose");

  // The calls share this list and none clears it. The first adds the two members and GLU; the
  // calls for the unknown code leave two more entries, the code as given and in upper case.
  TStringList found;
  EXPECT_EQ(list.LabCodetoAllLabCodes("2339-0", found), "Glucose");
  EXPECT_EQ(list.LabCodetoAllLabCodes("Unknown-x", found), "");
  EXPECT_EQ(list.GetSiblingsForCode("Unknown-x", found), "");
  list.MastercodesFromLabCode("Unknown-x", found);
  EXPECT_EQ(Items(found), (Strings{"2345-7", "2339-0", "GLU", "Unknown-x", "UNKNOWN-X"}));

  // Written in code order, with the bar and "=" put in even where the input had none.
  EXPECT_EQ(list.AsText(), "|=\r\nCUT|a=b=c,d\r\nGLU|Glucose=2345-7,2339-0\r\nNODESC|=A\r\n");
}

TEST(ServiceIDListTest, ExpansionStopsAtCodesAlreadyMet) {
  TServiceIDList list("GRAPHING_GROUPS");
  list.LoadFromText("A=B,X\r\nB=A,Y\r\nSELF=P,self,Q\r\nP=P1\r\nEMPTY=\r\n");
  struct Case {
    const char* Code;
    Strings Expected;
  };
  // Traced for A: its member B is a code and is opened, B's member A has been met and is added as
  // a plain item, then come Y and X. SELF opens P to P1, keeps "self" in the spelling of the
  // member and goes on to Q.
  const Case cases[] = {
      {"A", {"A", "Y", "X"}},
      {"b", {"B", "X", "Y"}},
      {"SELF", {"P1", "self", "Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code);
    TStringList out;
    list.AllServiceCodes(c.Code, out, true);
    EXPECT_EQ(Items(out), c.Expected);
  }
  TStringList out;
  out.Add("kept");
  ExpectRaises<EHL7ConfigError>([&] { list.AllServiceCodes("EMPTY", out, true); },
                                "No Entries for: EMPTY");
  // With the flag false, a code without entries is not an error.
  list.AllServiceCodes("none", out, false);
  EXPECT_EQ(Items(out), Strings{"kept"}) << "nothing appended, what was there stays";
  ExpectRaises<EHL7ConfigError>([&] { list.AllServiceCodes("none", out, true); },
                                "No Entries for: none");
}

TEST(ServiceIDListTest, EditingRefusesBadNamesAndKeepsTheIndex) {
  TServiceIDList list("DISEASE_GROUPS");
  TStringList members;
  members.Add("m1");
  EXPECT_EQ(list.AddCode("diab", "Diabetes", &members), 0);
  ExpectRaises<EHL7ConfigError>([&] { list.AddCode("", "x", nullptr); }, kMustSpecifyCodeName);
  // Codes compare without regard to case, so DIAB is diab again.
  ExpectRaises<EHL7ConfigError>([&] { list.AddCode("DIAB", "x", nullptr); }, kDuplicateCode);
  list.AddCode("ASTH", "Asthma", nullptr);
  ExpectRaises<EHL7ConfigError>([&] { list.RenameCode("asth", "diab"); }, kNameAlreadyExists);
  EXPECT_EQ(Items(list.Codes()), (Strings{"ASTH", "DIAB"}));
  // The new place is returned: ZDIAB sorts after ASTH, at 1. The look-up of M1 below shows that
  // the reverse index follows the rename.
  EXPECT_EQ(list.RenameCode("diab", "ZDIAB"), 1);
  std::string code, text;
  list.MasterCodeFromCode("M1", "", code, text);
  EXPECT_EQ(code, "ZDIAB");
  ExpectRaisesPrefix<EAssertionFailed>([&] { list.RenameCode("gone", "new"); },
                                       "Assertion failure");
  list.DeleteCode(1);
  // With its code deleted, m1 has no master and comes back in upper case with the text passed in.
  list.MasterCodeFromCode("m1", "cur", code, text);
  EXPECT_EQ(code + "/" + text, "M1/cur");

  // A duplicate in loaded text raises after the codes before it.
  TServiceIDList loaded("X");
  // B and A are in when "b" repeats B; C is not reached.
  EXPECT_THROW(loaded.LoadFromText("B=1\r\nA=2\r\nb|again=3\r\nC=4\r\n"), Exception);
  EXPECT_EQ(Items(loaded.Codes()), (Strings{"A", "B"}));
  std::string master, description;
  loaded.MasterCodeFromCode("2", "", master, description);
  EXPECT_EQ(master, "A") << "the index covers the codes kept";
}

TEST(ServiceIDListTest, TheSettingsSectionHoldsOneKeyPerCode) {
  auto global = MakeRef<TFakeStorage>();
  TTestServices services;
  services.GlobalStorage = global;
  StartTestFramework(services);
  {
    // The lists live in an inner block, so they are gone before the framework they were given is
    // stopped.
    TServiceIDList list("RESULT_SERVICEID");
    ExpectRaisesPrefix<EAssertionFailed>([&] { list.LoadLocallyCachedData(); },
                                         kFrameworkMustBeAssigned);
    list.SetFramework(Framework());
    // Stands for a key left from an earlier save. The save below replaces the whole section, so a
    // code no longer in the list does not come back.
    global->Set("RESULT_SERVICEID", "OLD|gone", "x");
    list.LoadFromText("GLU|Glucose=2345-7,\"a b\"\r\nNA|Sodium=2951-2\r\n");
    list.SaveToFramework();
    EXPECT_EQ(global->Values(),
              (std::map<std::string, std::string>{{"RESULT_SERVICEID/GLU|Glucose", "2345-7,\"a b\""},
                                                  {"RESULT_SERVICEID/NA|Sodium", "2951-2"}}));
    TServiceIDList again("RESULT_SERVICEID");
    again.SetFramework(Framework());
    again.LoadFromFramework();
    EXPECT_EQ(again.AsText(), list.AsText());
    TStringList selection;
    again.GetCodeSelectionList(&selection, true);
    EXPECT_EQ(Items(selection), (Strings{"GLU=Glucose", "NA=Sodium"}));

    TStringStream stream("");
    again.SaveToStream(stream);
    stream.SetPosition(0);
    TServiceIDList streamed("S");
    streamed.LoadFromStream(stream);
    EXPECT_EQ(streamed.AsText(), list.AsText());
    TServiceIDList unnamed("");
    unnamed.SetFramework(Framework());
    ExpectRaisesPrefix<EAssertionFailed>([&] { unnamed.SaveToFramework(); }, kMustSpecifySection);
  }
  StopTestFramework();
}

}  // namespace
}  // namespace halyard
