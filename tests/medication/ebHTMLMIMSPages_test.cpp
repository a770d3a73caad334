// The monograph and abbreviated product pages over small replies: the sections and their images,
// the links a user's rights and the display mode allow, the dose and pack lines.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <memory>
#include <string>

#include "MedicationTestSupport.h"
#include "MimsReplyRows.h"
#include "ebobj/ebUserLevel.h"
#include "html/seams/UMedicationHTMLAdapterCorrish.h"
#include "medication/dmMims.h"
#include "medication/dmMimsIntf.h"
#include "medication/ebHTMLMIMSAbbreviated.h"
#include "medication/ebHTMLMIMSReport.h"
#include "security/HL7Permissions.h"
#include "security/HL7SecurityObj.h"
#include "support/FakeLogin.h"

namespace halyard {
namespace {

// The search resumes one character after each hit, so overlapping matches count: "aa" is found
// twice in "aaa".
int Occurrences(const std::string& text, const std::string& part) {
  int count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++count;
  }
  return count;
}

// The page parsed as XML: well-formed, with its body of class "QDR".
void ExpectWellFormedPage(const std::string& html) {
  // The parser returns null when the page is not well-formed XML. XML_PARSE_NONET keeps it from
  // fetching anything over the network, such as a DTD the page may name.
  xmlDocPtr doc = xmlReadMemory(html.data(), static_cast<int>(html.size()), "page.xhtml", nullptr,
                                XML_PARSE_NONET);
  // A fatal assertion leaves only this helper, not the test that called it, so the caller's own
  // checks still run. It also requires the function to return void.
  ASSERT_NE(doc, nullptr) << html;
  // Setting MIMS_PAGE_DUMP in the environment prints each page that parses to stderr, for looking
  // at the markup by eye.
  if (getenv("MIMS_PAGE_DUMP")) fprintf(stderr, "%s\n", html.c_str());
  const xmlNode* root = xmlDocGetRootElement(doc);
  const xmlNode* body = nullptr;
  // Only direct children of the root are looked at, so a body nested any deeper would not be
  // found.
  for (const xmlNode* child = root->children; child; child = child->next) {
    if (child->type == XML_ELEMENT_NODE && xmlStrEqual(child->name, BAD_CAST "body")) body = child;
  }
  ASSERT_NE(body, nullptr);
  xmlChar* cls = xmlGetProp(body, BAD_CAST "class");
  // With no class attribute the pointer is null, which EXPECT_STREQ reports as a mismatch instead
  // of reading through it.
  EXPECT_STREQ(reinterpret_cast<const char*>(cls), "QDR");
  // xmlGetProp returns a copy that the caller has to free, apart from the document.
  xmlFree(cls);
  xmlFreeDoc(doc);
}

class MimsPagesTest : public TMedicationTest {
 protected:
  // The framework's login was made from the security object that this fixture owns. It is
  // therefore dropped first, then the object, and the base class is torn down last. Tests that
  // never log in pass through here too, with both already null.
  void TearDown() override {
    RunningTestFramework().FSecurity = nullptr;
    FSecurity.reset();
    TMedicationTest::TearDown();
  }
  // Without the flag the user is still logged in, only with no capabilities at all. That lets a
  // test tell a missing right from a missing login.
  void LogIn(bool canViewMIMS) {
    FSecurity = THL7Security::CreateForUser(
        "JOE", canViewMIMS ? SingleCapabilityUserLevel(hpViewMIMS) : EmptyUserLevel(), etNone, "");
    RunningTestFramework().FSecurity = MakeRef<TFakeLogin>(FSecurity->HL7Security());
  }
  TRef<IMedicationHTMLAdapter> Adapter = MakeRef<TMedicationHTMLAdapterCorrish>();
  std::unique_ptr<THL7Security> FSecurity;
};

// The rows after MANXXDAT belong to that monograph: first the DRIM images IMG1.jpg, IMG2.jpg and
// so on, then one DR row per presentation, P1 "Form 1", P2 "Form 2". Either number may be 0, which
// leaves those rows out.
std::string Monograph(const TMimsFields& fields, int presentations, int images) {
  std::string reply = kMimsReplyHead + MimsRow("MANXXDAT", fields);
  for (int index = 1; index <= images; ++index) {
    reply += MimsRow("DRIM", {{"image", "IMG" + std::to_string(index) + ".jpg"},
                              {"description", "Image " + std::to_string(index)}});
  }
  for (int index = 1; index <= presentations; ++index) {
    reply += MimsRow("DR", {{"prodcode", "P" + std::to_string(index)},
                            {"product", "Form " + std::to_string(index)}});
  }
  return reply;
}

TEST_F(MimsPagesTest, TheMonographHasOneSectionPerTopicWithItsImages) {
  LogIn(true);
  auto report = MakeRef<TebHTMLForMIMSReport>(Adapter);
  // The fields cover the markup found in topic text: bold marks, image codes between <TB> and
  // <ETB>, a list of structure images, padded text and a topic of blanks only.
  report->SetMIMSMessage(CreateMimsAccess(Monograph(
      {{"co", "Each tablet <B>contains<D> <TB>S01<ETB>"},
       {"chem_struct", "S02\\F\\S03 \"S 04\""},
       {"boxed_warn", "  Not for children  "},
       {"ind", "Pain <TB>T07<ETB>"},
       {"ci", "   "},
       {"create_date", "2024-01-01"}},
      5, 2)));
  const std::string html = report->RenderHTML(nullptr);
  ExpectWellFormedPage(html);
  EXPECT_NE(html.find("<title>MIMS Report</title>"), std::string::npos);
  EXPECT_NE(html.find(".mimsHD2I {"), std::string::npos);
  EXPECT_NE(html.find("<a name=\"Composition\""), std::string::npos);
  // <B> opens bold and <D> closes it. The image code between <TB> and <ETB> turns into an img
  // element on its own line.
  EXPECT_NE(html.find("Each tablet <b>contains</b> <br/><img src=\"mims_chem_S01.gif\"/><p/>"),
            std::string::npos);
  // One field yields three images. \F\, the HL7 escape for the field separator, parts S02 from
  // S03, and the quotes keep "S 04" together as one name despite its space.
  EXPECT_NE(html.find("<img src=\"mims_chem_S02.gif\""), std::string::npos);
  EXPECT_NE(html.find("<img src=\"mims_chem_S03.gif\""), std::string::npos);
  EXPECT_NE(html.find("<img src=\"mims_chem_S 04.gif\""), std::string::npos);
  // The file name depends on the code: the S codes are given the prefix mims_chem_, while T07
  // becomes mims_T07.gif.
  EXPECT_NE(html.find("Pain <br/><img src=\"mims_T07.gif\"/><p/>"), std::string::npos);
  EXPECT_NE(html.find(">Not for children</td>"), std::string::npos);
  // The "ci" topic holds three spaces. It counts as empty, so even its heading must be missing.
  EXPECT_EQ(html.find("Contraindications"), std::string::npos) << "a blank section is left out";
  EXPECT_NE(html.find("<a name=\"Created\""), std::string::npos);
  // Five presentations, in the reply's order, in one cell.
  std::size_t last = 0;
  // Each link has to start further on in the page than the one before, which proves the order as
  // well as the presence.
  for (int index = 1; index <= 5; ++index) {
    const std::string code = "P" + std::to_string(index);
    const std::size_t at = html.find("action=brief&amp;prodcode=" + code + "&amp;hint=Abbreviated+"
                                     "Data+(code: " + code + ")\">Abbreviated Data: Form " +
                                     std::to_string(index) + "</a>");
    // This has to stop the test. A failed search gives the largest possible position, which would
    // pass the "greater than last" check below.
    ASSERT_NE(at, std::string::npos) << code;
    EXPECT_GT(at, last);
    last = at;
  }
  EXPECT_NE(html.find("<img border=\"0\" src=\"mims_IMG2.jpg\""), std::string::npos);
  EXPECT_NE(html.find("src=\"MIMS_LOGO_PLACEHOLDER\" alt=\"MIMS\""), std::string::npos);
}

TEST_F(MimsPagesTest, RightsAndTheBasicDisplayDecideTheLinksAndImages) {
  struct Case {
    bool basic;
    bool canView;
    bool links;
    bool images;
  };
  // Rights and display act separately. Without the right to view, only the links go and the images
  // stay. The basic display drops both, even for a user who holds the right.
  const Case cases[] = {
      {false, true, true, true},
      {false, false, false, true},
      {true, true, false, false},
  };
  for (const Case& c : cases) {
    LogIn(c.canView);
    auto report = MakeRef<TebHTMLForMIMSReport>(Adapter);
    report->SetBasicDisplay(c.basic);
    report->SetMIMSMessage(CreateMimsAccess(Monograph({{"ind", "Pain"}}, 2, 1)));
    const std::string html = report->RenderHTML(nullptr);
    EXPECT_EQ(html.find("Abbreviated Data:") != std::string::npos, c.links) << c.basic << c.canView;
    EXPECT_EQ(html.find("mims_IMG1.jpg") != std::string::npos, c.images) << c.basic << c.canView;
    // The topic text itself depends on neither setting and must appear in all three cases.
    EXPECT_NE(html.find("<a name=\"Indications\""), std::string::npos);
  }
}

// Two ways of having no monograph are tried: no message set at all, and a message whose reply
// holds only the header. Both must still give a complete, well-formed page with the same notice.
TEST_F(MimsPagesTest, WithoutAMonographThePageSaysSo) {
  LogIn(true);
  auto report = MakeRef<TebHTMLForMIMSReport>(Adapter);
  const std::string noReply = report->RenderHTML(nullptr);
  ExpectWellFormedPage(noReply);
  EXPECT_NE(noReply.find(kMIMSFullInfoUnavailable), std::string::npos);
  report->SetMIMSMessage(CreateMimsAccess(kMimsReplyHead));
  const std::string empty = report->RenderHTML(nullptr);
  ExpectWellFormedPage(empty);
  EXPECT_NE(empty.find(kMIMSFullInfoUnavailable), std::string::npos);
  EXPECT_NE(empty.find("MIMS_LOGO_PLACEHOLDER"), std::string::npos);
}

// An abbreviated reply: product P1 with the forms given, each with its packs.
struct FormRows {
  TMimsFields form;
  std::vector<TMimsFields> packs;
  std::vector<TMimsFields> pregnancy;
  std::vector<TMimsFields> indications;
};

// Row order builds the tree the page reads. Each form is followed by its pregnancy rows and then
// its packs, and the form's indications are repeated after every pack because INDDAT rows belong
// to a pack. The DR rows close the reply.
std::string Abbreviated(const TMimsFields& product, const std::vector<FormRows>& forms,
                        int presentations = 1) {
  std::string reply = kMimsReplyHead + MimsRow("PRODDAT", product);
  for (const FormRows& form : forms) {
    reply += MimsRow("FORMDAT", form.form);
    for (const TMimsFields& row : form.pregnancy) reply += MimsRow("GENPREG", row);
    for (const TMimsFields& pack : form.packs) {
      reply += MimsRow("PACKDAT", pack);
      for (const TMimsFields& row : form.indications) reply += MimsRow("INDDAT", row);
    }
  }
  for (int index = 1; index <= presentations; ++index) {
    reply += MimsRow("DR", {{"prodcode", "P" + std::to_string(index)},
                            {"product", "Form " + std::to_string(index)}});
  }
  return reply;
}

std::string RenderAbbreviated(const TRef<IMedicationHTMLAdapter>& adapter, const std::string& reply,
                              bool basic = false) {
  auto page = MakeRef<TebHTMLForMIMSAbbreviated>(adapter);
  page->SetActiveProdCode("P1");
  page->SetBasicDisplay(basic);
  // The reader is a temporary here. The page receives only the view, which keeps the reader alive
  // by itself.
  page->SetMIMSMessage(CreateMimsAccess(reply)->GetMIMS_ABBREV_DRUG());
  return page->RenderHTML(nullptr);
}

// The dose text names the form, as in "dose of F1", so a test can tell whose dose was printed.
// Packs, pregnancy rows and indications start empty for the caller to fill in.
FormRows Form(const std::string& code, const std::string& food) {
  return {{{"prodcode", "P1"}, {"formcode", code}, {"form", "form " + code},
           {"foodcode", food}, {"da", "dose of " + code}},
          {}, {}, {}};
}

TEST_F(MimsPagesTest, ARepeatedFoodCodeSaysAsAboveButOtherCodesAlwaysShowTheDose) {
  // F1 and F2 have the same food code apart from its case, "W" and "w", and F3 has another. The
  // second form therefore counts as a repeat and the third does not.
  const std::string meals = RenderAbbreviated(
      Adapter, Abbreviated({{"prodcode", "P1"}, {"product", "Testol"}},
                           {Form("F1", "W"), Form("F2", "w"), Form("F3", "B")}));
  EXPECT_NE(meals.find("Dose </span><a style=\"color:black; text-decoration:none;\" "
                       "href=\"hint=Take+with+food\"><font size=\"+2\">&#x1F37D;</font></a>"
                       "dose of F1"),
            std::string::npos);
  EXPECT_NE(meals.find("<span class=\"mimsHD2\">Dose As above</span><br>"), std::string::npos);
  // "As above" replaces the dose of F2 altogether; it is not printed beside it.
  EXPECT_EQ(meals.find("dose of F2"), std::string::npos);
  EXPECT_NE(meals.find("hint=Take+on+an+empty+stomach"), std::string::npos);
  EXPECT_NE(meals.find("dose of F3"), std::string::npos);
  EXPECT_NE(meals.find("TESTOL"), std::string::npos);

  // "X" has no food hint of its own. Repeating it must not shorten anything, so both doses are
  // printed in full.
  const std::string other = RenderAbbreviated(
      Adapter, Abbreviated({{"prodcode", "P1"}}, {Form("F1", "X"), Form("F2", "X")}));
  EXPECT_NE(other.find("dose of F1"), std::string::npos);
  EXPECT_NE(other.find("dose of F2"), std::string::npos);
  EXPECT_EQ(other.find("As above"), std::string::npos);
}

TEST_F(MimsPagesTest, PackLinesCarryListingMarksVolumesAndIndications) {
  struct Case {
    TMimsFields pack;
    const char* line;
  };
  // Parts without a value leave no trace. A volume of 1 is dropped, giving "mg/mL", while 5 is
  // written out. One pack shows no count and two show the times sign. The substitution mark goes
  // right after "PBS" when the listing begins with it, otherwise before the whole listing, and
  // "yes" matches in any case. Authority code "a1" finds indication "A1" and prints its text and
  // note.
  const Case cases[] = {
      {{{"pbs", "PBS/RPBS"}, {"equiv", "yes"}},
       "; PBS<a style=\"color:black; text-decoration:none;\" href=\"hint=Brand substitution is "
       "permitted\">&#9404;</a>/RPBS<br>"},
      {{{"pbs", "Listed"}, {"equiv", "YES"}},
       "; <a style=\"color:black; text-decoration:none;\" href=\"hint=Brand substitution is "
       "permitted\">&#9404;</a>Listed<br>"},
      {{{"active", "5"}, {"active_units", "mg"}, {"per_volume", "1"}, {"per_vol_units", "mL"},
        {"no_of_packs", "1"}, {"units_per_pack", "100"}},
       "5&nbsp;mg/mL [100]<br>"},
      {{{"active", "5"}, {"active_units", "mg"}, {"per_volume", "5"}, {"per_vol_units", "mL"},
        {"no_of_packs", "2"}, {"solvent", "water"}},
       "5&nbsp;mg/5&nbsp;mL (water) &times;2<br>"},
      {{{"misc", "kit"}}, "kit<br>"},
      {{{"pbs", "PBS"}, {"rp", "2"}, {"restcode", "R9"}, {"tgp", "1.00"}, {"bpp", "0.50"},
        {"pbs_price", "10.00"}, {"price", "20.00"}},
       "; PBS (Rp&nbsp;2) [1.00&nbsp;TGP + 0.50 BPP]; PBS: 10.00; Pvt: 20.00<br>"},
      {{{"pbs", "PBS"}, {"authcode", "a1"}},
       "; PBS[<i><b>Approved indication(s) for authority: </b></i>pain note1]<br>"},
  };
  for (const Case& c : cases) {
    TMimsFields pack = c.pack;
    // Product and form code go in front of the fields of the case, so that the pack matches form
    // F1.
    pack.insert(pack.begin(), {{"prodcode", "P1"}, {"formcode", "F1"}});
    FormRows form = Form("F1", "D");
    // The second pack stands under the row of F1 but carries form code F2. It must be left out, so
    // the codes are compared and the position alone is not enough.
    form.packs = {pack, {{"prodcode", "P1"}, {"formcode", "F2"}, {"price", "other form"}}};
    form.indications = {{{"indcode", "A1"}, {"indication", "pain"}, {"note", "note1"}}};
    const std::string html = RenderAbbreviated(Adapter, Abbreviated({{"prodcode", "P1"}}, {form}));
    // The expected text runs from the heading to the closing line break, so an unexpected extra
    // part in between fails the case. The indication is present every time but may show only where
    // an authority code asks for it.
    EXPECT_NE(html.find("<span class=\"mimsHD2\">Pack </span>" + std::string(c.line)),
              std::string::npos)
        << c.line << "\n" << html;
    EXPECT_EQ(html.find("other form"), std::string::npos);
  }
}

TEST_F(MimsPagesTest, PresentationsPregnancyAndLinks) {
  // The links checked below depend on the right to view, so this test needs a login where the dose
  // and pack tests do not.
  LogIn(true);
  FormRows form = Form("F1", "D");
  // The two texts come from separate rows, each with one field filled. The page joins them within
  // one pair of brackets, with a full stop between them.
  form.pregnancy = {{{"ADEC_Text", "Category B2 text"}}, {{"General_Text", "General advice"}}};
  const std::string two = RenderAbbreviated(
      Adapter,
      Abbreviated({{"prodcode", "P1"}, {"pc", "B2"}, {"p_text", "yes"}, {"cmi", "yes"}}, {form},
                  2));
  EXPECT_NE(two.find("(ADEC Pregnancy Category: B2<a style=\"color: black; text-decoration: "
                     "none;\"><font face=\"wingdings\" size=\"+2\">&#171;</font></a>) [Category B2 "
                     "text. General advice]"),
            std::string::npos)
      << two;
  // The active product, P1, is shown as bold text without a link, since its page is already open.
  // Only the other presentation can be followed.
  EXPECT_NE(two.find("<b>Abbreviated Data: Form 1</b>"), std::string::npos);
  EXPECT_NE(two.find("href=\"action=brief&amp;prodcode=P2&amp;hint=Show+Abbreviated+Data+(code: "
                     "P2)\">Abbreviated Data: Form 2</a>"),
            std::string::npos);
  EXPECT_NE(two.find("href=\"action=full&amp;hint=Show+Full+Product+Information\""),
            std::string::npos);
  EXPECT_NE(two.find("action=cmi&amp;prodcode=P1&amp;hint=Show+Consumer+Medication+info+(code:+P1)"),
            std::string::npos);

  // With a single presentation there is nothing to choose, so the list disappears. The bracket
  // directly after "C" shows that "p_text" of "no" adds no mark, and a product without a "cmi"
  // field gets the notice in place of the link.
  const std::string one = RenderAbbreviated(
      Adapter, Abbreviated({{"prodcode", "P1"}, {"pc", "C"}, {"p_text", "no"}}, {form}, 1));
  EXPECT_EQ(one.find("Abbreviated Data"), std::string::npos);
  EXPECT_NE(one.find("(ADEC Pregnancy Category: C)"), std::string::npos);
  EXPECT_NE(one.find("CMI not available"), std::string::npos);

  const std::string basic = RenderAbbreviated(
      Adapter, Abbreviated({{"prodcode", "P1"}, {"cmi", "yes"}}, {form}, 2), true);
  // The basic display keeps the table cell but leaves it empty, so the thirty rows beside it stay
  // in line.
  EXPECT_NE(basic.find("<td rowspan=\"30\" valign=\"top\" />"), std::string::npos) << basic;
  // The product does have a CMI and the user may view it, so the basic display alone removes this
  // link.
  EXPECT_EQ(basic.find("Consumer Medication Info"), std::string::npos);
  // Counting, rather than merely finding, also catches a heading printed twice.
  EXPECT_EQ(Occurrences(basic, "Use: "), 1);
}

}  // namespace
}  // namespace halyard
