/*
 * Checks the patient header that stands above a report, in its banner, compact, multi-report and
 * NHS layouts. PIDWith and OBRWith build segments from defaults plus the fields a case changes;
 * Load wraps them into a full message and returns its first order. Render passes that order's PID,
 * OBR and optional PV1 to a new header, which writes into a scratch div using the display flags in
 * Params. Params is shared by the cases of a test, so the loops set again the flags their cases
 * vary. Expectations are compared with normalised markup and depend on its exact form.
 */
#include "html/generators/ebhtmlPatientHeader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "hl7/IOBRGen.h"
#include "hl7/IPIDGen.h"
#include "hl7/IPV1Gen.h"
#include "hl7/types/HL7DTTextConversions.h"
#include "html/OBXRowsTestSupport.h"
#include "support/CalendarAges.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Adds message loading and header rendering to the rows fixture, from which Params and Accesses
// come.
class PatientHeaderTest : public OBXRowsTest {
 protected:
  // The first order of a result made of `segments` (PID, optional PV1, OBR).
  TRef<IMESSAGE_ORX> Load(const std::string& segments) {
    // The MSH and one OBX are added here, so callers supply only PID, optional PV1 and OBR, in
    // that order and each with its CR.
    TRef<IORXAccess> access = MakeRef<TdmORXHandler>();
    access->ProcessMessage(
        "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r" + segments +
        "OBX|1|ST|A^B||x\r");
    // Keeps a reference to the handler after this function returns, while the caller still works
    // with the order taken from it.
    Accesses.push_back(access);
    return access->ORX(0, 0, 0);
  }
  // Its header in layout `type`, written under a "div".
  std::string Render(const std::string& segments, TebReportHeaderType type, bool withPV1 = true) {
    TRef<IMESSAGE_ORX> orx = Load(segments);
    // With withPV1 false the header gets no visit even if the message contains one, so the same
    // segments can serve both cases.
    TRef<IHTMLforPatientHeader> header =
        CreatePatientHeader(orx->GetPID(), orx->GetOBR(), withPV1 ? orx->GetPV1() : nullptr);
    header->SetHeaderType(type);
    TXMLNode div("div");
    header->GenerateHTML(&div, Params);
    // Only the content of the div is returned, so a layout that writes nothing gives an empty
    // string.
    return NormaliseMarkup(div.innerHTML());
  }
};

// A PID with the fields given by number (1-based), the others empty.
std::string PIDWith(const std::vector<std::pair<int, std::string>>& fields) {
  // Slot 0 is field 1, hence number - 1 below; field numbers must lie between 1 and 30. The
  // defaults fill PID-1, PID-3 and PID-5, so a case that says nothing about the name is ANN SMITH.
  std::vector<std::string> values(30);
  values[0] = "1";
  values[2] = "P1^^^AUTH";
  values[4] = "SMITH^ANN";
  for (const auto& [number, value] : fields) values[number - 1] = value;
  std::string segment = "PID";
  // Empty values get their bar as well, so PID-29 and PID-30 stay in place however few fields are
  // set.
  for (const std::string& value : values) segment += "|" + value;
  return segment + "\r";
}

// An OBR with the fields given by number, F11 as filler number and 20260301 as observation date
// unless given.
std::string OBRWith(const std::vector<std::pair<int, std::string>>& fields) {
  // Field numbers may run from 1 to 28, the last being the copy recipients.
  std::vector<std::string> values(28);
  values[0] = "1";
  values[2] = "F11";
  values[3] = "ELEC^Electrolytes^L";
  values[6] = "20260301";
  // Given values are written after the defaults and replace them. An empty string therefore clears
  // a default, as {7, ""} does for the observation date.
  for (const auto& [number, value] : fields) values[number - 1] = value;
  std::string segment = "OBR";
  for (const std::string& value : values) segment += "|" + value;
  return segment + "\r";
}

// The viewer is the case where neither the web nor the printer flag is set. It uses action= links,
// the web uses tel: links for phone numbers, and print shows the number as plain text.
enum class HeaderPlace { Viewer, Web, Printer };

// Each case changes a few fields and names pieces of markup that must or must not appear. Ages are
// taken at OBR-7: someone born on 15 June 1980 is 45 on 1 March 2026 and 46 on 15 June 2026. A
// birth after the observation, or in the future, shows (Invalid) in place of an age.
TEST_F(PatientHeaderTest, BannerEdgeCases) {
  struct Case {
    const char* name;
    // A phone number comes from PID-13 only if a repeat holds one. E-mail and fax repeats are
    // passed over and PID-14 is used, so (07) 3333 4444 is dialled as 0733334444 but displayed as
    // sent. Area code 07 and number 33335555 are joined to 0733335555.
    std::string segments;
    HeaderPlace place;
    // Even when this is true, a placer number contained in the filler number is left out: 12345 is
    // part of 12345-1 and is not shown, while P77 beside L88 is.
    bool placerNumber;
    // These pieces are looked for separately, so their order in the markup is not checked.
    std::vector<std::string> present;
    // An empty list checks nothing; where it is filled, it guards against a piece that a
    // neighbouring case does show.
    std::vector<std::string> absent;
  };
  // Observed on 20260301 and without ordering provider, copies or placer number, so a case using
  // it tests the PID alone.
  const std::string plainOBR = OBRWith({});
  // A copy recipient with the ordering provider's identifier is dropped: 123 ordering with copies
  // 123, 7 and 8 leaves A ONE and B TWO. Identifier 0000000Y does not count for this, so CAT COPY
  // stays although both share it. In link parameters, 1=2?a#b becomes 1%3D2%3Fa%23b. In the last
  // case \x08 is removed, and \x12 opens a blue font element that is closed at the end of the
  // name; its literal is split because A is a hex digit.
  const Case cases[] = {
      {"age at the observation before the birthday",
       PIDWith({{7, "19800615"}, {8, "f"}}) + plainOBR,
       HeaderPlace::Viewer,
       false,
       {"Born&nbsp;&nbsp;</span>15-Jun-1980&nbsp;(",
        "Female<br /><span class=\"italicBoldLabel\">45y&nbsp;&nbsp;</span>"
        "<span class=\"italicLabel\">at the time of observation</span>"},
       {}},
      {"age at the observation on the birthday",
       PIDWith({{7, "19800615"}}) + OBRWith({{7, "20260615"}}),
       HeaderPlace::Viewer,
       false,
       {"Unknown<br /><span class=\"italicBoldLabel\">46y&nbsp;&nbsp;"},
       {}},
      {"no birth date",
       PIDWith({{8, "M"}}) + plainOBR,
       HeaderPlace::Viewer,
       false,
       {"Born&nbsp;&nbsp;</span>Not recorded&nbsp;&nbsp;<span class=\"italicLabel\">"
        "Gender&nbsp;&nbsp;</span>Male</th>"},
       {"italicBoldLabel"}},
      {"born after the observation",
       PIDWith({{7, "20260401"}}) + plainOBR,
       HeaderPlace::Viewer,
       false,
       {"<span class=\"italicBoldLabel\">(Invalid)&nbsp;&nbsp;</span></th>"},
       {"at the time of observation"}},
      {"born in the future",
       PIDWith({{7, "20990101"}}) + plainOBR,
       HeaderPlace::Viewer,
       false,
       {"01-Jan-2099&nbsp;(Invalid)&nbsp;&nbsp;"},
       {}},
      {"deceased without a death date",
       PIDWith({{30, "y"}}) + plainOBR,
       HeaderPlace::Viewer,
       false,
       {"<tbody style=\"background-color: #C11B17\">",
        "<th colspan=\"4\" class=\"patientName\" width=\"595\" style=\"border-right: 1px solid "
        "#C11B17; border-left: 1px solid #C11B17\">",
        "class=\"deceased\">ANN SMITH</a>- Deceased</span>",
        "class=\"demographicsLabel\" style=\"border-right"},
       {}},
      {"deceased with a death date",
       PIDWith({{29, "20251224"}, {30, "Y"}}) + plainOBR,
       HeaderPlace::Web,
       false,
       {"ANN SMITH - Deceased 24-Dec-2025</span>"},
       {}},
      {"business number in the viewer",
       PIDWith({{13, "^NET^^ann@example.org~^PRN^FX^^^07^33335555"}, {14, "(07) 3333 4444"}}) +
           plainOBR,
       HeaderPlace::Viewer,
       false,
       {"<a href=\"action=DIAL_NUMBER&amp;hint=Click+here+to+make+a+call.&amp;PHONENO=0733334444\">"
        "(07) 3333 4444</a>"},
       {"33335555"}},
      {"business number on the web",
       PIDWith({{13, "^NET^^ann@example.org"}, {14, "(07) 3333 4444"}}) + plainOBR,
       HeaderPlace::Web,
       false,
       {"<a href=\"tel:0733334444\">(07) 3333 4444</a>"},
       {}},
      {"business number printed",
       PIDWith({{14, "(07) 3333 4444"}}) + plainOBR,
       HeaderPlace::Printer,
       false,
       {"Phone&nbsp;&nbsp;</span>(07) 3333 4444</td>"},
       {"tel:"}},
      {"area code and number",
       PIDWith({{13, "^PRN^PH^^^07^33335555"}}) + plainOBR,
       HeaderPlace::Viewer,
       false,
       {"PHONENO=0733335555\">0733335555</a>"},
       {}},
      {"ordering identifier 0000000Y counts as none",
       PIDWith({}) + OBRWith({{16, "0000000Y^ORD^DOC"}, {28, "0000000Y^COPY^CAT"}}),
       HeaderPlace::Viewer,
       false,
       {"<td colspan=\"3\"><span class=\"italicLabel\">Requested By<br/></span><a href=\"action="
        "LookupSTF&amp;hint=Show+details+for+provider+0000000Y&amp;provider=0000000Y\">DOC ORD</a>",
        "CC<br/></span><a href=\"action=LookupSTF&amp;hint=Show+details+for+provider+0000000Y"
        "&amp;provider=0000000Y\">CAT COPY</a></td>"},
       {}},
      {"the only copy goes to the ordering provider",
       PIDWith({}) + OBRWith({{16, "123^ORD^DOC"}, {28, "123^ORD^DOC"}}),
       HeaderPlace::Viewer,
       false,
       {"Requested By<br/></span><a", "CC<br/></span>&nbsp;</td>"},
       {}},
      {"copies listed with commas on the web",
       PIDWith({}) + OBRWith({{16, "123^ORD^DOC"}, {28, "123^ORD^DOC~7^ONE^A~8^TWO^B"}}),
       HeaderPlace::Web,
       false,
       {"CC<br/></span><span class=\"highlightText\">A ONE</span>,"
        "<span class=\"highlightText\">B TWO</span></td>"},
       {}},
      {"no ordering provider nor copies",
       PIDWith({}) + plainOBR,
       HeaderPlace::Viewer,
       false,
       {},
       {"Requested By"}},
      {"placer number part of the filler number",
       PIDWith({}) + OBRWith({{2, "12345"}, {3, "12345-1"}, {16, "1^ORD^DOC"}}),
       HeaderPlace::Viewer,
       true,
       {"Requested By"},
       {"Placer No"}},
      {"placer number of another facility",
       PIDWith({}) + OBRWith({{2, "P77^PLACERFAC"}, {3, "L88^LABFAC"}}),
       HeaderPlace::Viewer,
       true,
       {"<td colspan=\"2\"><span class=\"italicLabel\">Placer No<br/></span>P77 (",
        "<td colspan=\"2\"><span class=\"italicLabel\">Requested By<br/></span>&nbsp;</td>"},
       {}},
      {"placer number not asked for",
       PIDWith({}) + OBRWith({{2, "P77^PLACERFAC"}, {3, "L88^LABFAC"}}),
       HeaderPlace::Viewer,
       false,
       {},
       {"Placer No"}},
      {"lab number with a dash number",
       PIDWith({}) + OBRWith({{3, "ABC123-2"}, {20, "XX=1"}}),
       HeaderPlace::Viewer,
       false,
       {"<a href=\"action=OrderByLabNumber&amp;LabNumber=ABC123-2-&amp;hint=Click+here+to+show"
        "+order+details.\">ABC123-2</a>"},
       {}},
      {"link parameters from the message are form-encoded",
       PIDWith({}) + OBRWith({{3, "L 1&x"}, {16, "1=2?a#b^ORD^DOC"}}),
       HeaderPlace::Viewer,
       false,
       {"LabNumber=L+1&amp;hint=", "provider+1%3D2%3Fa%23b&amp;provider=1%3D2%3Fa%23b\">"},
       {}},
      {"lab number on the web",
       PIDWith({}) + OBRWith({{3, "ABC123-2"}}),
       HeaderPlace::Web,
       false,
       {"Lab No<br/></span>ABC123-2</td>"},
       {"OrderByLabNumber"}},
      {"message text escaped",
       PIDWith({{5, "O<BRIEN^A\\T\\B"}, {11, "1 <b> St^^Town&^QLD^4000"}}) +
           OBRWith({{15, "BL&Blood <venous>"}}),
       HeaderPlace::Web,
       false,
       {"A&amp;B O&lt;BRIEN", "Address&nbsp;&nbsp;</span>1 &lt;b&gt; St Town QLD 4000</td>",
        "Specimen<br/></span>Blood &lt;venous&gt;</td>"},
       {"<b>"}},
      {"gold DVA card",
       PIDWith({{3, "P1^^^AUTH~QX123456^^^AUSDVA^DVG"}}) + plainOBR,
       HeaderPlace::Viewer,
       false,
       {"<td colspan=\"2\"><span class=\"italicLabel\">Address",
        "<td class=\"goldDVA\" colspan=\"1\"><span class=\"italicLabel\">DVA No &nbsp;</span>"
        "QX123456</td></tr>"},
       {}},
      {"control characters and an open formatting marker in a name",
       PIDWith({{5,
                 "SM\x08ITH^\x12"
                 "ANN"}}) +
           plainOBR,
       HeaderPlace::Web,
       false,
       {"<span class=\"highlightText\"><FONT COLOR=\"blue\">ANN SMITH</FONT></span>"},
       {"\x08"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // All three settings are assigned for each case, since Params is not replaced here and would
    // otherwise keep the values of the case before.
    Params->SetForWeb(c.place == HeaderPlace::Web);
    Params->SetForPrinter(c.place == HeaderPlace::Printer);
    Params->SetDisplayPlacerNumber(c.placerNumber);
    const std::string markup = Render(c.segments, TebReportHeaderType::rhSingleReport);
    // The piece and the whole markup are printed on failure, because one case may check several
    // pieces.
    for (const std::string& part : c.present)
      EXPECT_NE(markup.find(part), std::string::npos) << part << "\nin " << markup;
    for (const std::string& part : c.absent)
      EXPECT_EQ(markup.find(part), std::string::npos) << part << "\nin " << markup;
  }
}

// The age at the observation is the calendar age from PID-7 to OBR-7, their times of day aside.
TEST_F(PatientHeaderTest, TheAgeAtTheObservationIsTheCalendarAge) {
  // The shared table supplies birth, observation and expected years, so the header is held to the
  // same calendar rules as other users of that table.
  for (const TCalendarAge& age : CalendarAges()) {
    SCOPED_TRACE(age.Name);
    const std::string html =
        Render(PIDWith({{7, age.Birth}}) + OBRWith({{7, age.At}}), TebReportHeaderType::rhSingleReport);
    // A negative number of years in the table means that the birth lies after the observation,
    // which the header shows as (Invalid).
    const std::string shown = age.Years >= 0 ? std::to_string(age.Years) + "y" : "(Invalid)";
    EXPECT_NE(html.find("<span class=\"italicBoldLabel\">" + shown + "&nbsp;&nbsp;</span>"),
              std::string::npos)
        << html;
  }
}

// The number arrives with spaces, as 2123 45670 1 1. Only the printed banner reshapes it, dropping
// the spaces and setting a slash before the last digit: 2123456701/1. The viewer's banner and the
// compact header show it as sent, the latter even when printing.
TEST_F(PatientHeaderTest, MedicareNumber) {
  struct Case {
    const char* name;
    HeaderPlace place;
    TebReportHeaderType type;
    const char* shown;
  };
  const Case cases[] = {
      {"printed banner", HeaderPlace::Printer, TebReportHeaderType::rhSingleReport,
       "Medicare No &nbsp;</span>2123456701/1</td>"},
      {"banner in the viewer", HeaderPlace::Viewer, TebReportHeaderType::rhSingleReport,
       "Medicare No &nbsp;</span>2123 45670 1 1</td>"},
      {"printed compact header", HeaderPlace::Printer, TebReportHeaderType::rhSimpleReport,
       "<td colspan=\"6\">MedicareNo: 2123 45670 1 1</td>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Params->SetForPrinter(c.place == HeaderPlace::Printer);
    // The repeat with AUSHIC and MC replaces the default PID-3, so it is the only identifier the
    // patient has.
    const std::string markup =
        Render(PIDWith({{3, "2123 45670 1 1^^^AUSHIC^MC"}}) + OBRWith({}), c.type);
    EXPECT_NE(markup.find(c.shown), std::string::npos) << markup;
  }
}

// Apart from one case the whole markup is compared, so a change in attributes, order or spacing of
// these layouts shows up here.
TEST_F(PatientHeaderTest, OtherLayouts) {
  struct Case {
    const char* name;
    TebReportHeaderType type;
    bool bestPractice;
    bool medicalDirector;
    // Without the visit the compact header has no source for the addressee and writes "Not
    // available".
    bool withPV1;
    // Null means that only the opening table tag is checked. An empty string is a real
    // expectation: the NHS layout writes nothing.
    const char* markup;
  };
  // The three dates differ so that they cannot be confused: OBR-6 is shown as requested on
  // 28/02/2026, the default OBR-7 as collected on 01/03/2026 and OBR-22 as reported on 02/03/2026.
  // PV1-9 supplies the addressee VERA VISIT. Copy 123 is also the ordering provider, so only A&B
  // ONE is listed.
  const std::string segments =
      PIDWith({{7, "19800615"}, {8, "F"}, {11, "1 Long St^^Town^QLD^4000"}}) +
      "PV1|1|O|||||||55^VISIT^VERA\r" +
      OBRWith({{3, "L88^LABFAC"},
               {6, "20260228"},
               {16, "123^ORD^DOC"},
               {22, "20260302"},
               {28, "123^ORD^DOC~7^ONE^A\\T\\B"}});
  // The compact type has three forms, chosen by the two flags: one row per pair of values when
  // neither is set, a single row with two columns for bestPractice, and a wider table for
  // medicalDirector.
  const Case cases[] = {
      {"compact for practice systems", TebReportHeaderType::rhSimpleReport, false, false, true,
       "<table class=\"oddcolor\" width=\"850\" border=\"0\"><tbody>"
       "<tr><td colspan=\"3\"><span class=\"highlightText\">ANN SMITH</span></td>"
       "<td colspan=\"1\">DOB: 15-Jun-1980</td></tr>"
       "<tr><td colspan=\"3\"><span class=\"adr\"><span class=\"street-address\">1 Long St</span>"
       "&nbsp;<span class=\"locality\">Town</span>&nbsp;<span class=\"region\">QLD</span>&nbsp;"
       "<span class=\"postal-code\">4000</span></span></td><td colspan=\"1\">Sex: Female</td></tr>"
       "<tr><td colspan=\"3\">Ref: L88</td><td colspan=\"3\">LABFAC</td></tr>"
       "<tr><td colspan=\"6\">CC: A&amp;B ONE</td></tr>"
       "<tr><td colspan=\"3\">Addressee: VERA VISIT</td>"
       "<td colspan=\"3\">Referrer: DOC ORD</td></tr>"
       "<tr><td colspan=\"3\">Requested: 28/02/2026</td>"
       "<td colspan=\"3\">Collected: 01/03/2026</td></tr>"
       "<tr><td colspan=\"6\">Reported: 02/03/2026</td></tr></tbody></table>"},
      {"compact without the visit", TebReportHeaderType::rhSimpleReport, true, false, false,
       "<table width=\"650px\" border=\"0\"><tbody><tr><td class=\"headerCol1\" colspan=\"3\">"
       "<span class=\"highlightText\">ANN SMITH</span><br /><span><span class=\"adr\">"
       "<span class=\"street-address\">1 Long St</span>&nbsp;<span class=\"locality\">Town</span>"
       "&nbsp;<span class=\"region\">QLD</span>&nbsp;<span class=\"postal-code\">4000</span>"
       "</span></span><br />Ref: L88<br />Addressee: Not available<br />Requested: 28/02/2026"
       "<br />Reported: 02/03/2026</td><td class=\"headerCol2\" colspan=\"3\">"
       "DOB: 15-Jun-1980<br />Sex: Female<br />LABFAC<br />Referrer: DOC ORD<br />"
       "Collected: 01/03/2026</td></tr></tbody></table>"},
      {"compact for the medical director", TebReportHeaderType::rhSimpleReport, false, true, true,
       nullptr},
      {"multi-report line", TebReportHeaderType::rhMultireport, false, false, true,
       "<table class=\"QDR oddcolor\" border=\"0\" width=\"100%\"><tr><td colspan=\"4\">"
       "Patient:<span class=\"highlightText\"><a class=\"Action\" href=\"action=PIDDetails&amp;"
       "hint=Click+here+to+show+patient+details.\">ANN SMITH</a></span>"
       "<span>&nbsp;&nbsp;&nbsp;1 Long St Town QLD 4000</span></td></tr>"
       "<tr><td width=\"1\">Female</td><td>DOB: 15-Jun-1980</td></tr></table>"},
      {"NHS layout", TebReportHeaderType::rhMultiNHSReport, false, false, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both flags are written for every case; one left on would change the compact form of the
    // next.
    Params->SetForBestPractice(c.bestPractice);
    Params->SetForMedicalDirector(c.medicalDirector);
    const std::string markup = Render(segments, c.type, c.withPV1);
    // The pointer has to be tested first, since comparing a string with a null pointer is
    // undefined.
    if (c.markup)
      EXPECT_EQ(markup, c.markup);
    else
      EXPECT_NE(markup.find("<table width=\"720px\" border=\"0\">"), std::string::npos) << markup;
  }
}

// The message alone would give VERA VISIT from PV1-9. An addressee set on the header takes
// precedence over it, and its name is escaped like message text.
TEST_F(PatientHeaderTest, AddresseeWins) {
  TRef<IMESSAGE_ORX> orx = Load(PIDWith({}) + "PV1|1|O|||||||55^VISIT^VERA\r" + OBRWith({}));
  TRef<IHTMLforPatientHeader> header =
      CreatePatientHeader(orx->GetPID(), orx->GetOBR(), orx->GetPV1());
  header->SetHeaderType(TebReportHeaderType::rhSimpleReport);
  // Set after creation and before GenerateHTML; family and given name are turned round, so this
  // shows as AL< ADDR.
  header->SetAddressee(TextToXCN("9^ADDR^AL<"));
  TXMLNode div("div");
  header->GenerateHTML(&div, Params);
  EXPECT_NE(div.innerHTML().find("Addressee: AL&lt; ADDR"), std::string::npos) << div.innerHTML();
}

// Null Params and a null OBR both raise an assertion, while the null PV1 passed here is allowed in
// other cases.
TEST_F(PatientHeaderTest, CallingErrors) {
  TRef<IMESSAGE_ORX> orx = Load(PIDWith({}) + OBRWith({}));
  TXMLNode div("div");
  TRef<IHTMLforPatientHeader> header = CreatePatientHeader(orx->GetPID(), orx->GetOBR(), nullptr);
  EXPECT_THROW(header->GenerateHTML(&div, nullptr), EAssertionFailed);
  // Takes the OBR away from a header that was complete, so this time Params is valid and only the
  // OBR is at fault.
  header->SetOBR(nullptr);
  EXPECT_THROW(header->GenerateHTML(&div, Params), EAssertionFailed);
  // Both calls must fail before they write anything, so a caller that catches the exception is not
  // left with half a header.
  EXPECT_EQ(div.innerHTML(), "");
}

// A malformed observation date is an error that reaches the caller, whereas an empty one is
// tolerated and shows (Invalid) as the age.
TEST_F(PatientHeaderTest, UnreadableObservationDateRaises) {
  // With a birth date, the age at observation reads OBR-7 strictly.
  ExpectRaisesPrefix<Exception>(
      [&] {
        Render(PIDWith({{7, "19800615"}}) + OBRWith({{7, "2026AB01"}}),
               TebReportHeaderType::rhSingleReport);
      },
      "Invalid chars in TS");
  // The empty value overrides the default 20260301 of OBRWith; leaving the field out would give a
  // normal age.
  EXPECT_NE(
      Render(PIDWith({{7, "19800615"}}) + OBRWith({{7, ""}}), TebReportHeaderType::rhSingleReport)
          .find("<span class=\"italicBoldLabel\">(Invalid)&nbsp;&nbsp;</span>"),
      std::string::npos);
}

}  // namespace
}  // namespace halyard
