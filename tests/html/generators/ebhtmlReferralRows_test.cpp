// The medication, allergy and provider rows of referral pages, and the banner above them, read
// from one small referral.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/IAL1Gen.h"
#include "hl7/IPRDGen.h"
#include "hl7/model/HL7SegmentViews.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7client/handlers/DREFHandler.h"
#include "html/PersonPagesTestSupport.h"
#include "html/generators/ebhtmlAL1.h"
#include "html/generators/ebhtmlPRD.h"
#include "html/generators/ebhtmlREFPatientHeader.h"
#include "html/generators/ebhtmlRXO.h"
#include "support/OrderedDoses.h"
#include "util/ebString.h"

namespace halyard {
namespace {

// Later tests lean on the order and gaps in this message. The referrer (RP) is the second PRD, so
// keeping message order would not put it first, and its PRD-7 identifier differs from the copy
// recipient's NOTVALID, which fails the identifier check. The first medication has timing but no
// RXR, the second an RXR but no timing, so between them they exercise both the filled and the
// blank cells.
const char* const kRowsReferral =
    "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
    "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
    "PRD|CC^Copy to|COPY^CAROL|2 Side St^^Village^NSW^2000||||NOTVALID\r"
    "PRD|RP^Referrer|REFERRING^DOCTOR^^^DR|1 Main St^^Town^QLD^4000||||2540617F\r"
    "PRD|RT^Referred to|REFERRED^RITA|||||654321CD\r"
    "PRD|RP^Referrer|SECOND^REFERRER||||||111111AA\r"
    "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
    "AL1|1|DA^Drug allergy|PEN^Penicillin^L|SV^Severe|Rash~Hives~Swelling|20250102\r"
    "AL1|2|FA^Food allergy|NUT^Peanut^L\r"
    "ORC|NW|RX1|||||^BID^^20250101^20251231\r"
    "RXO|MED1^Drug one^L|5||MG^mg|TAB^Tablet|||||||||||||||IND^Pain\r"
    "ORC|NW|RX2\r"
    "RXO|MED2^Drug two^L\r"
    "RXR|PO^Oral^L\r";

// Access and REF are two interfaces onto one parsed message, so an index chosen through REF
// decides what a query on Access returns. Params, the page settings handed to the provider and
// banner generators, comes from the base class.
class ReferralRowsTest : public PersonPagesTest {
 protected:
  // Replaces both references together, so a test may load message after message in a loop without
  // REF pointing into an earlier one. Medication and the GetAL1 calls need a Load first.
  void Load(const std::string& text) {
    Access = CreateREFAccess(text);
    REF = Access->GetREF();
  }
  // The medication group `index` of the loaded referral.
  TRef<IMESSAGE_RXO> Medication(std::int32_t index) {
    // The index is state kept by the message and the query below takes no index, so it has to be
    // set first. Swapping the two lines would return whichever medication was selected before.
    REF->SetMedicationIndex(index);
    return Supports<IMESSAGE_RXO>(Access);
  }
  // The rows the call writes into a fresh table, whitespace normalised.
  template <class F>
  static std::string Rows(F write) {
    // The table is only a parent to write into. Its inner markup is returned, so expected strings
    // begin at the tr, and a writer that adds nothing yields an empty string.
    TXMLNode table("table");
    write(&table);
    return NormaliseMarkup(table.innerHTML());
  }

  TRef<IREFAccess> Access;
  TRef<IMESSAGE_REF> REF;
};

TEST_F(ReferralRowsTest, MedicationRowsByKind) {
  Load(kRowsReferral);
  TRef<IHTMLforRXO> rows = CreateRXOGenerator();
  // The render methods share one signature, so a pointer to member lets a single loop drive them
  // all with the same arguments.
  struct Case {
    const char* name;
    std::int32_t medication;
    void (IHTMLforRXO::*render)(TXMLNode*, const TRef<IMESSAGE_RXO>&, const std::string&);
    const char* expected;
  };
  // Dates lose their leading zeros and put the day first: 20251231 becomes 31/12/2025. The past
  // row is the current row plus an end date cell. A missing value is written as a non-breaking
  // space rather than left out, which keeps the later cells under their headings; medication 1
  // shows this for dose, frequency and start date.
  const Case cases[] = {
      {"current without RXR", 0, &IHTMLforRXO::RenderCurrentMedication,
       "<tr class=\"odd\"><td class=\"first-cell\">Drug one</td><td>5 mg</td><td>BID</td>"
       "<td>&nbsp;</td><td>1/1/2025</td></tr>"},
      {"past", 0, &IHTMLforRXO::RenderPastMedication,
       "<tr class=\"odd\"><td class=\"first-cell\">Drug one</td><td>5 mg</td><td>BID</td>"
       "<td>&nbsp;</td><td>1/1/2025</td><td>31/12/2025</td></tr>"},
      {"from the health record", 0, &IHTMLforRXO::RenderCurrentMedicationFromMHR,
       "<tr class=\"odd\"><td class=\"first-cell\">Pain</td><td>Tablet</td><td>Drug one</td>"
       "<td>5 mg</td><td>BID</td><td>1/1/2025</td></tr>"},
      {"route of the first RXR, no timing", 1, &IHTMLforRXO::RenderCurrentMedication,
       "<tr class=\"odd\"><td class=\"first-cell\">Drug two</td><td>&nbsp;</td><td>&nbsp;</td>"
       "<td>Oral</td><td>&nbsp;</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TRef<IMESSAGE_RXO> medication = Medication(c.medication);
    EXPECT_EQ(Rows([&](TXMLNode* t) { ((*rows).*(c.render))(t, medication, "odd"); }), c.expected);
    // The generator goes on holding the medication it last drew, so this getter reflects the
    // latest render call.
    EXPECT_EQ(rows->GetMedication(), medication);
  }
  TXMLNode table("table");
  // A null medication has to be refused before anything is written. The node count of 0 afterwards
  // shows that no half-built row stays in the caller's table.
  EXPECT_THROW(rows->RenderPastMedication(&table, nullptr, "odd"), EAssertionFailed);
  EXPECT_EQ(table.NodeCount(), 0);
}

// The dose cell of every row kind is the dose every reader of the order shows.
TEST_F(ReferralRowsTest, TheDoseCellShowsTheDoseOrdered) {
  TRef<IHTMLforRXO> rows = CreateRXOGenerator();
  for (const TOrderedDose& dose : OrderedDoses()) {
    SCOPED_TRACE(dose.Name);
    // Each dose gets a whole new referral with a single order, so the medication under test is at
    // index 0. The RXO text is placed straight after the ORC, which makes it part of that order's
    // group.
    Load("MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
         "RF1|A|R|SPECIALIST^Specialist referral^L|||RID1|20260101||20260102\r"
         "PRD|RP^Referrer|REFERRING^DOCTOR\rPID|1||P1^^^AUTH||FIRST^PATIENT\rORC|NW|RX1\r" +
         std::string(dose.RXO) + "\r");
    // An empty Shown stands for a dose with nothing to display, and the cell then holds a
    // non-breaking space like other blank medication cells.
    const std::string cell =
        std::string("<td>") + (*dose.Shown ? dose.Shown : "&nbsp;") + "</td>";
    const TRef<IMESSAGE_RXO> medication = Medication(0);
    // The braced list compiles because the three methods have exactly the same type; one with a
    // different signature would break the deduction of the element type.
    for (const auto render : {&IHTMLforRXO::RenderCurrentMedication,
                              &IHTMLforRXO::RenderPastMedication,
                              &IHTMLforRXO::RenderCurrentMedicationFromMHR}) {
      const std::string row = Rows([&](TXMLNode* t) { ((*rows).*render)(t, medication, "odd"); });
      // In each of the three row kinds the dose cell directly follows the drug cell, so searching
      // for the pair ties the dose to its column. It also means that every RXO in OrderedDoses has
      // to name the drug "Drug one".
      EXPECT_NE(row.find("Drug one</td>" + cell), std::string::npos) << row;
    }
  }
}

// No message is loaded here: headings and "nothing recorded" rows must be available from a
// generator that has never seen a medication.
TEST_F(ReferralRowsTest, MedicationHeadersAndEmptyTables) {
  TRef<IHTMLforRXO> rows = CreateRXOGenerator();
  EXPECT_EQ(Rows([&](TXMLNode* t) { rows->RenderPastMedicationHeader(t); }),
            "<tr class=\"odd\"><th class=\"first-cell\">Drug</th><th>Dose</th><th>Frequency</th>"
            "<th>Route</th><th>Start Date</th><th style=\"width: 120px\">End Date</th></tr>");
  EXPECT_EQ(Rows([&](TXMLNode* t) { rows->RenderCurrentMedicationHeaderFromMHR(t); }),
            "<tr class=\"odd\"><th class=\"first-cell\">Type</th><th>Drug</th><th>Form</th>"
            "<th>Dose</th><th>Instruction</th><th style=\"width: 120px\">Start Date</th></tr>");
  // The colspan has to equal the number of columns in the table it fills: six for past medication,
  // whose heading has six cells, and five for current medication, which has no end date.
  EXPECT_EQ(Rows([&](TXMLNode* t) { rows->RenderNoPastMedication(t); }),
            "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"6\">"
            "Absent or not recorded.</td></tr>");
  EXPECT_EQ(Rows([&](TXMLNode* t) { rows->RenderNoCurrentMedication(t); }),
            "<tr class=\"even\"><td class=\"NoDataRecorded\" colspan=\"5\">"
            "Absent or not recorded.</td></tr>");
  // A null table is tolerated here, in contrast to the null medication that makes a row method
  // throw.
  EXPECT_NO_THROW(rows->RenderNoCurrentMedication(nullptr));
}

TEST_F(ReferralRowsTest, AllergyRowsJoinReactions) {
  Load(kRowsReferral);
  TRef<IHTMLforAL1> rows = CreateAL1Generator();
  EXPECT_EQ(Rows([&](TXMLNode* t) { rows->RenderHeader(t); }),
            "<tr><th class=\"first-cell\">Substance</th><th>Reaction Type</th><th>Severity</th>"
            "<th>Reaction(s)</th><th style=\"width: 120px\">Date</th></tr>");
  struct Case {
    std::int32_t allergy;
    const char* expected;
  };
  // The first allergy repeats AL1-5 with ~ separators, and the repeats are joined with " + " into
  // one cell. 20250102 reads as 2/1/2025, day first. The second allergy stops after the substance,
  // so severity, reactions and date each become a non-breaking space and the row keeps its five
  // cells.
  const Case cases[] = {
      {0,
       "<tr class=\"even\"><td class=\"first-cell\" style=\"color:red; font-weight: bold\">"
       "Penicillin</td><td>Drug allergy</td><td>Severe</td><td>Rash + Hives + Swelling</td>"
       "<td>2/1/2025</td></tr>"},
      {1,
       "<tr class=\"even\"><td class=\"first-cell\" style=\"color:red; font-weight: bold\">"
       "Peanut</td><td>Food allergy</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.allergy);
    EXPECT_EQ(Rows([&](TXMLNode* t) { rows->RenderAllergy(t, REF->GetAL1(c.allergy), "even"); }),
              c.expected);
  }
}

// The message lists CC, RP, RT and a further RP, while the table shows the first RP, then CC, then
// RT; SECOND REFERRER gets no row. Striping restarts after the heading, so the referrer is odd and
// the rest alternate from there. Names are turned round from family^given with the prefix in
// front: REFERRING^DOCTOR^^^DR gives DR DOCTOR REFERRING.
TEST_F(ReferralRowsTest, ReferringProviderComesFirstAndTheOthersAlternate) {
  Load(kRowsReferral);
  TRef<IHTMLforPRD> rows = CreatePRDGenerator(ReferralPRDList(REF));
  // The start of the link is common to all three rows. The identifier follows twice, once ending
  // the hint and once as the provider parameter, and in this plain form even NOTVALID is given a
  // link.
  const std::string link = "<a href=\"action=LookupSTF&amp;hint=Show+details+for+provider+";
  EXPECT_EQ(Rows([&](TXMLNode* t) { rows->RenderProviders(t, Params); }),
            "<tr class=\"odd\"><th class=\"first-cell\">Provider</th><th>Role</th><th>Address</th>"
            "</tr><tr class=\"odd\"><td class=\"first-cell\">" +
                link +
                "2540617F&amp;provider=2540617F\">DR DOCTOR REFERRING</a></td>"
                "<td>Referring Provider</td><td>1 Main St Town QLD 4000</td></tr>"
                "<tr class=\"even\"><td class=\"first-cell\">" +
                link +
                "NOTVALID&amp;provider=NOTVALID\">CAROL COPY</a></td><td>Copy to</td>"
                "<td>2 Side St Village NSW 2000</td></tr>"
                "<tr class=\"odd\"><td class=\"first-cell\">" +
                link +
                "654321CD&amp;provider=654321CD\">RITA REFERRED</a></td><td>Referred to</td>"
                "<td></td></tr>");
}

TEST_F(ReferralRowsTest, SpanFormMarksOnlyValidProviderIdentifiers) {
  Load(kRowsReferral);
  TRef<IHTMLforPRD> rows = CreatePRDGenerator(ReferralPRDList(REF));
  struct Case {
    const char* name;
    bool adapter;
    bool dashboard;
    const char* referrer;
    const char* copy;
  };
  // With a document adapter both names become spans, but only the identifier that passes the check
  // receives the highlight class and data-provider-id; NOTVALID leaves a bare span. On the
  // dashboard the referrer keeps its link while the copy recipient is still a bare span, so the
  // two settings are not interchangeable.
  const Case cases[] = {
      {"document adapter", true, false,
       "<span class=\"highlightText providerDetails\" title=\"2540617F\" "
       "data-provider-id=\"2540617F\">DR DOCTOR REFERRING</span>",
       "<td class=\"first-cell\"><span>CAROL COPY</span></td>"},
      {"dashboard: the referrer stays a link", false, true,
       "<a href=\"action=LookupSTF&amp;hint=Show+details+for+provider+2540617F",
       "<td class=\"first-cell\"><span>CAROL COPY</span></td>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both settings are written on each pass because Params outlives the loop body; otherwise the
    // adapter of the first case would still be in force for the dashboard case.
    Params->SetDocumentAdapter(c.adapter ? MakeRef<TDiscardingDocumentAdapter>() : nullptr);
    Params->SetForDashboard(c.dashboard);
    const std::string markup = Rows([&](TXMLNode* t) { rows->RenderProviders(t, Params); });
    EXPECT_NE(markup.find(c.referrer), std::string::npos) << markup;
    EXPECT_NE(markup.find(c.copy), std::string::npos) << markup;
  }
}

// The only provider here is a CC, so there is nobody to name as requester and the row is dropped
// entirely rather than written blank. A null provider list is a different matter and is refused
// when the generator is created.
TEST_F(ReferralRowsTest, NoReferringProviderWritesNoRequestedByRow) {
  Load(
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
      "RF1|A\rPRD|CC|COPY^CAROL\rPID|1||P1^^^AUTH||FIRST^PATIENT\r");
  TRef<IHTMLforPRD> rows = CreatePRDGenerator(ReferralPRDList(REF));
  EXPECT_EQ(Rows([&](TXMLNode* t) { rows->RequestedBy(t, Params); }), "");
  EXPECT_THROW(CreatePRDGenerator(nullptr), EAssertionFailed);
}

// Names, allergens, roles and reactions holding markup, quotes and ampersands reach the rows
// and the banner as text.
TEST_F(ReferralRowsTest, MessageTextIsEscapedInTheBannerAndRows) {
  Load(
      "MSH|^~\\&|GP|GPFAC|SPEC|SPECFAC|20260101||REF^I12|REF0001|P|2.3.1\r"
      "RF1|A|||||<b>L</b>\\T\\1\r"
      "PRD|CC^<script>\"x\"|<script>^\\T\\Co|||||\"><script>\r"
      "PID|1||P1^^^AUTH||<script>alert(\"x\")</script>^A\\T\\B||||||<i>St</i>\r"
      "AL1|1|DA|PEN^<script>\"\\T\\|SV|<b>Rash</b>\r"
      "ORC|NW|RX1\rRXO|MED1^<script>\\T\\\"\r");
  std::string page;
  // Banner, allergy, provider and medication rows all go into one table, so a single set of
  // searches covers every generator.
  TXMLNode table("table");
  CreateREFHeaderGenerator(REF->GetMSH(), REF->GetRF1(), REF->GetPID(), nullptr)
      ->GenerateHTML(&table, Params);
  CreateAL1Generator()->RenderAllergy(&table, REF->GetAL1(0), "odd");
  CreatePRDGenerator(ReferralPRDList(REF))->RenderProviders(&table, Params);
  CreateRXOGenerator()->RenderCurrentMedication(&table, Medication(0), "odd");
  page = table.innerHTML();
  // The search leaves off the closing bracket so that a script tag carrying attributes would be
  // caught too.
  EXPECT_EQ(page.find("<script"), std::string::npos) << page;
  EXPECT_EQ(page.find("<b>"), std::string::npos) << page;
  EXPECT_EQ(page.find("<i>"), std::string::npos) << page;
  // In order these are the patient name, the referral number, the allergen, the drug and the
  // reaction. Finding them proves that the text was encoded and not simply stripped, which the
  // three searches above could not tell apart.
  for (const char* text :
       {"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;", "&lt;b&gt;L&lt;/b&gt;&amp;1",
        "&lt;script&gt;&quot;&amp;", "&lt;script&gt;&amp;&quot;", "&lt;b&gt;Rash&lt;/b&gt;"})
    EXPECT_NE(page.find(text), std::string::npos) << text << "\n" << page;
  // Reading the markup back as XML catches unbalanced tags and stray quotes that the text searches
  // miss. XML does not define nbsp, hence the numeric form, and the rows need the div because a
  // document has a single root.
  TXMLDoc reread;
  EXPECT_NO_THROW(reread.ReadFromString("<div>" + ReplaceAll(page, "&nbsp;", "&#160;") + "</div>"))
      << page;
}

}  // namespace
}  // namespace halyard
