// Order details of an OBR: key-and-value lines in OBR-39 with the rules between the cervical
// smear and pregnancy details, lines of other forms kept, danger codes in OBR-12, and update
// brackets that write once.
#include <gtest/gtest.h>

#include <functional>

#include "hl7/HL7SegmentFixtures.h"
#include "hl7/segments/HL7OBRMessageObjects.h"
#include "hl7/model/HL7OBROrders.h"

namespace halyard {
namespace {

// "OBR|1" with OBR-12 and OBR-39 as given (empty ones left out).
std::string OBRText(const std::string& dangerCode, const std::string& comments) {
  // Eleven bars after "OBR|1" lead from field 1 to field 12, and 27 more lead from there to field
  // 39. "^HIV" alone gives "OBR|1", eleven bars and "^HIV".
  std::string text = "OBR|1";
  // Comments alone still need these eleven bars and an empty code, or the 27 bars below would end
  // at field 28. With both arguments empty no bar is added, as expected values must match a
  // segment without trailing separators.
  if (!dangerCode.empty() || !comments.empty()) text += std::string(11, '|') + dangerCode;
  if (!comments.empty()) text += std::string(27, '|') + comments;
  return text;
}

// The members build on each other: the message is parsed first, the OBR is looked up in it, and
// the orders object comes from that OBR. C++ initialises members in the order of their
// declaration, so the three fields at the end must keep their order.
struct Fixture {
  explicit Fixture(const std::string& dangerCode = "", const std::string& comments = "")
      : Message(ParsedMessage("MSH|^~\\&|A\r" + OBRText(dangerCode, comments) + "\r")),
        OBR(LibrarySegment<IOBR>(Message, "OBR", 1)),
        Orders(OBR->GetOBR_Orders()) {}
  // Looks the segment up in the message again on every call, so a comparison sees what the message
  // holds at that moment, not something remembered by the orders object.
  std::string Text() { return LibrarySegment<IHL7Segment>(Message, "OBR", 1)->GetSegmentString(); }

  TRef<THL7_Message> Message;
  TRef<IOBR> OBR;
  TRef<IOBROrders> Orders;
};

TEST(HL7OBROrdersTest, ANewOBRHasNoDetails) {
  Fixture f;
  IOBROrders& o = *f.Orders;
  EXPECT_FALSE(o.GetCervical_Smear() || o.GetCervical_Smear_IUCD() ||
               o.GetCervical_Smear_Abnormal_Bleeding() || o.GetCervical_Smear_Postnatal() ||
               o.GetCervical_Smear_Post_Menopausal() || o.GetPregnant() || o.GetFasting() ||
               o.GetHormonal_Therapy() || o.GetRadioTherapy());
  // The joined string is empty only if each of the five getters returns an empty string, so one
  // comparison covers them all.
  EXPECT_EQ(o.GetCervical_Smear_Site() + o.GetCervical_Smear_Appearance() + o.GetPregnant_LNMP() +
                o.GetHeight_cm() + o.GetWeight_kg(),
            "");
  EXPECT_EQ(o.GetPregnant_Gestational_Age_Weeks(), 0);
  EXPECT_EQ(o.GetDanger_Code_List().Count(), 0);
  EXPECT_EQ(f.Text(), "OBR|1") << "reading writes nothing";
  EXPECT_EQ(f.OBR->GetOBR_Orders().get(), f.Orders.get()) << "one object per OBR";
}

// Each case parses a fresh OBR from its two start values, runs Act, compares the whole segment
// text and then runs Check on the same orders object. In the texts "~" parts the repeats of
// OBR-39, and "^" puts a line into the second component of its repeat.
TEST(HL7OBROrdersTest, DetailsAsLinesOfOBR39) {
  struct Case {
    const char* Name;
    const char* DangerCode;
    const char* Comments;
    std::function<void(IOBROrders&)> Act;
    const char* ExpectedDangerCode;
    const char* ExpectedComments;
    // Runs after the text comparison. It may be nullptr where the text alone proves the case, so
    // the loop tests it before the call.
    std::function<void(IOBROrders&)> Check;
  };
  const Case cases[] = {
      {"fasting on", "", "", [](IOBROrders& o) { o.SetFasting(true); }, "", "^Fasting:True",
       [](IOBROrders& o) { EXPECT_TRUE(o.GetFasting()); }},
      {"fasting off stays as a False line", "", "^Fasting:True",
       [](IOBROrders& o) { o.SetFasting(false); }, "", "^Fasting:False",
       [](IOBROrders& o) { EXPECT_FALSE(o.GetFasting()); }},
      {"LNMP switches pregnancy on first", "", "",
       [](IOBROrders& o) { o.SetPregnant_LNMP("20240101"); }, "",
       "^Pregnant:True~^LNMP:20240101",
       [](IOBROrders& o) { EXPECT_EQ(o.GetPregnant_LNMP(), "20240101"); }},
      {"not pregnant removes LNMP and age", "", "^Pregnant:True~^LNMP:20240101~^Gestational Age (Weeks):12",
       [](IOBROrders& o) { o.SetPregnant(false); }, "", "^Pregnant:False",
       [](IOBROrders& o) { EXPECT_EQ(o.GetPregnant_Gestational_Age_Weeks(), 0); }},
      {"gestational age as a number", "", "",
       [](IOBROrders& o) { o.SetPregnant_Gestational_Age_Weeks(12); }, "",
       "^Pregnant:True~^Gestational Age (Weeks):12",
       [](IOBROrders& o) { EXPECT_EQ(o.GetPregnant_Gestational_Age_Weeks(), 12); }},
      {"free text without a colon survives", "", "^Handle with care",
       [](IOBROrders& o) { o.SetWeight_kg("70"); }, "", "^Handle with care~^Weight:70",
       [](IOBROrders& o) { EXPECT_EQ(o.GetWeight_kg(), "70"); }},
      {"an untouched coded repeat keeps its code", "", "FST^Fasting 12 hours^L~^Height:150",
       [](IOBROrders& o) { o.SetHeight_cm("151"); }, "", "FST^Fasting 12 hours^L~^Height:151",
       [](IOBROrders& o) { EXPECT_EQ(o.GetHeight_cm(), "151"); }},
      {"a changed line keeps the other parts of its repeat", "", "FST^Fasting:True^L",
       [](IOBROrders& o) { o.SetFasting(false); }, "", "FST^Fasting:False^L", nullptr},
      {"untouched repeats stay verbatim", "", "^Keep&sub^^x~^Weight:60~^Height:150",
       [](IOBROrders& o) { o.SetWeight_kg(""); o.SetHeight_cm("151"); }, "",
       "^Keep&sub^^x~^Height:151", nullptr},
      {"keys match without case, the first line wins", "", "^fasting:1~^Fasting:False",
       [](IOBROrders& o) { EXPECT_TRUE(o.GetFasting()); o.SetHormonal_Therapy(true); }, "",
       "^fasting:1~^Fasting:False~^Hormonal Therapy:True", nullptr},
      {"switching the smear off removes repeated lines too", "",
       "^Cervical Smear:True~^Cervical Smear:True~^IUCD:True",
       [](IOBROrders& o) { o.SetCervical_Smear(false); }, "", "",
       [](IOBROrders& o) { EXPECT_FALSE(o.GetCervical_Smear()); }},
      {"an empty string detail removes its line", "", "^Height:150~^Radiotherapy:True",
       [](IOBROrders& o) { o.SetHeight_cm(""); }, "", "^Radiotherapy:True",
       [](IOBROrders& o) { EXPECT_TRUE(o.GetRadioTherapy()); }},
      {"IUCD switches the smear on", "", "",
       [](IOBROrders& o) { o.SetCervical_Smear_IUCD(true); }, "", "^Cervical Smear:True~^IUCD:True",
       [](IOBROrders& o) { EXPECT_TRUE(o.GetCervical_Smear_IUCD()); }},
      {"smear off removes its details", "",
       "^Cervical Smear:True~^IUCD:True~^Smear site:Cervix~^Abnormal_Smear:x~^Post Natal:True",
       [](IOBROrders& o) { o.SetCervical_Smear(false); }, "", "",
       [](IOBROrders& o) { EXPECT_EQ(o.GetCervical_Smear_Site(), ""); }},
      {"smear details read empty while the smear is off", "", "^Smear site:Cervix~^IUCD:True",
       [](IOBROrders& o) {
         // Both lines are present in OBR-39, yet they read as empty and false because there is no
         // "Cervical Smear:True" line.
         EXPECT_EQ(o.GetCervical_Smear_Site(), "");
         EXPECT_FALSE(o.GetCervical_Smear_IUCD());
         // Writing a smear detail first adds the missing smear line and then its own. That also
         // brings the older site line back into view, so Check reads "Cervix".
         o.SetCervical_Smear_Appearance("Normal");
       },
       "", "^Smear site:Cervix~^IUCD:True~^Cervical Smear:True~^Smear appearance:Normal",
       [](IOBROrders& o) { EXPECT_EQ(o.GetCervical_Smear_Site(), "Cervix"); }},
      {"abnormal bleeding stays when the smear goes off", "", "",
       [](IOBROrders& o) {
         o.SetCervical_Smear_Abnormal_Bleeding(true);
         // Removes the smear line but leaves the bleeding line, which merely reads as false until
         // the smear is on again. The expected text has the smear line last because switching it
         // on again appends it behind the bleeding line.
         o.SetCervical_Smear(false);
         EXPECT_FALSE(o.GetCervical_Smear_Abnormal_Bleeding());
         o.SetCervical_Smear(true);
       },
       "", "^Abnormal Bleeding:True~^Cervical Smear:True",
       [](IOBROrders& o) { EXPECT_TRUE(o.GetCervical_Smear_Abnormal_Bleeding()); }},
      {"danger codes match without case and append after a comma", "^HIV,HEPB", "",
       [](IOBROrders& o) {
         EXPECT_TRUE(o.GetDanger_Codes("hiv"));
         o.SetDanger_Codes("MRSA", true);
         // HIV is already listed, so this must add nothing; a blind append would end in
         // "HEPB,MRSA,HIV".
         o.SetDanger_Codes("HIV", true);
       },
       "^HIV,HEPB,MRSA", "", nullptr},
      {"removing a danger code leaves the others", "^HIV,HEPB,MRSA", "",
       [](IOBROrders& o) {
         o.SetDanger_Codes("hiv", false);
         // TB is not in the list, and removing it must leave the field as it is.
         o.SetDanger_Codes("TB", false);
       },
       "^HEPB,MRSA", "", [](IOBROrders& o) { EXPECT_FALSE(o.GetDanger_Codes("HIV")); }},
      {"a code listed twice is removed wholly", "^HIV HIV,hiv,TB", "",
       [](IOBROrders& o) { o.SetDanger_Codes("HIV", false); }, "^TB", "",
       [](IOBROrders& o) { EXPECT_FALSE(o.GetDanger_Codes("HIV")); }},
      {"the start of a listed code is an entry of its own", "CODE^HEPB", "",
       [](IOBROrders& o) {
         // Codes are compared as whole entries: HEP is only the start of HEPB, so it counts as
         // absent and the next call appends it.
         EXPECT_FALSE(o.GetDanger_Codes("HEP"));
         o.SetDanger_Codes("HEP", true);
       },
       "CODE^HEPB,HEP", "", nullptr},
      {"a blank also separates danger codes", "^HIV HEPB", "",
       [](IOBROrders& o) {
         TStringList codes = o.GetDanger_Code_List();
         // The assertion leaves the lambda when the count is wrong, so the index below is not used
         // on a shorter list.
         ASSERT_EQ(codes.Count(), 2);
         EXPECT_EQ(codes[1], "HEPB");
       },
       "^HIV HEPB", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Fixture f(c.DangerCode, c.Comments);
    c.Act(*f.Orders);
    // Comparing the whole segment also catches a write that strays into the other field or into
    // any field between them.
    EXPECT_EQ(f.Text(), OBRText(c.ExpectedDangerCode, c.ExpectedComments));
    if (c.Check) c.Check(*f.Orders);
  }
}

TEST(HL7OBROrdersTest, AnUpdateBracketWritesOnceAtItsEnd) {
  Fixture f("", "^Note");
  f.Orders->BeginUpdate();
  f.Orders->SetFasting(true);
  f.Orders->SetWeight_kg("70");
  EXPECT_TRUE(f.Orders->GetFasting()) << "reads see the lines of the bracket";
  EXPECT_EQ(f.Text(), OBRText("", "^Note"));
  // Brackets nest: the inner EndUpdate only closes its own level, and the text stays "^Note" until
  // the outer one ends. The three new lines then appear in the order in which they were set.
  f.Orders->BeginUpdate();
  f.Orders->SetPregnant(true);
  f.Orders->EndUpdate();
  EXPECT_EQ(f.Text(), OBRText("", "^Note")) << "an inner bracket does not write";
  f.Orders->EndUpdate();
  EXPECT_EQ(f.Text(), OBRText("", "^Note~^Fasting:True~^Weight:70~^Pregnant:True"));
}

TEST(HL7OBROrdersTest, LinesReplaceOBR39WhenItChangedDuringTheBracket) {
  Fixture f("", "CODE^Fasting:True^L~^Note");
  f.Orders->BeginUpdate();
  f.Orders->SetWeight_kg("70");
  // Changes OBR-39 behind the open bracket. At its end the lines held by the bracket win: this
  // text is lost, and the first repeat comes back as "^Fasting:True" without its "CODE" and "L"
  // parts, which an undisturbed write would keep.
  f.OBR->GetCollectors_Comment(1)->SetText("Changed elsewhere");
  f.Orders->EndUpdate();
  EXPECT_EQ(f.Text(), OBRText("", "^Fasting:True~^Note~^Weight:70"));
}

TEST(HL7OBROrdersTest, TheOrdersObjectCountsThroughItsOBR) {
  auto message = ParsedMessage("MSH|^~\\&|A\rOBR|1\r");
  TRef<IOBROrders> orders;
  {
    auto obr = LibrarySegment<THL7OBR>(message, "OBR", 1);
    // Taken after the lookup, so references that already exist are part of the baseline and the
    // difference of one comes from fetching the orders object alone.
    const std::int32_t before = obr->RefCount();
    orders = obr->GetOBR_Orders();
    EXPECT_EQ(obr->RefCount(), before + 1);
  }
  orders->SetFasting(true);  // the OBR still lives through this reference
  // The local OBR reference is gone by now, so this fresh lookup shows that the write through the
  // orders object reached the message.
  EXPECT_EQ(LibrarySegment<IHL7Segment>(message, "OBR", 1)->GetSegmentString(),
            OBRText("", "^Fasting:True"));
}

}  // namespace
}  // namespace halyard
