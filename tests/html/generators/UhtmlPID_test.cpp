/*
 * Checks the table rows a person report writes for datum pairs, addresses, contacts and
 * identifiers, and the short texts such as age and spouse name. Most tests build a PID segment
 * from raw field text, pass one of its lists to the generator and compare whitespace-normalised
 * markup. Rows are produced in two ways, as nodes under an XML table and as text in a string
 * buffer, and the two differ in layout: the node rows span four columns, the text rows five. Bias,
 * link hiding and datum values are state of the generator, so they carry over between the cases of
 * one test.
 */
#include "html/generators/UhtmlPID.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "config/PatientMatchingConfig.h"
#include "core/DateUtils.h"
#include "core/StrCase.h"
#include "hl7/IPIDGen.h"
#include "hl7/types/HL7DateTime.h"
#include "html/PersonPagesTestSupport.h"
#include "html/xhtml/UDialPhoneNumber.h"
#include "html/xhtml/UHL7ContentProducer.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

// A person whose data are a fixed map (names compared without case).
class TMapPersonGenerator : public TPersonHTMLReportGenerator {
 public:
  std::string ResolveDatum(const std::string& name) override {
    // Only the name asked for is upper-cased, so keys put into Data must already be upper case:
    // "Two" finds "TWO", but a key stored as "Two" would not be found.
    auto found = Data.find(UpperCase(name));
    // An unknown name gives the same empty string as an empty value, so a pair with a missing
    // datum is blanked just like one with no data.
    return found == Data.end() ? std::string() : found->second;
  }
  std::map<std::string, std::string> Data;
};

class PersonTablesTest : public PersonPagesTest {
 protected:
  // Each pair is a PID field number and its raw HL7 text, such as {11, ...} for addresses or {13,
  // ...} for home telephones. Inside the text "~" separates repetitions and "^" separates
  // components.
  TRef<IPID> PID(const std::vector<std::pair<int, std::string>>& fields) {
    return Segment<IPID>("PID", SegmentWith("PID", 30, fields));
  }
  // The rows the call writes into a fresh table, whitespace normalised.
  template <class F>
  static std::string Rows(F write) {
    TXMLNode table("table");
    write(&table);
    // innerHTML leaves out the table element itself, so expected texts start at the first row and
    // a call that writes no rows gives an empty string.
    return NormaliseMarkup(table.innerHTML());
  }

  // GoogleTest builds a new fixture for each test, so a bias set in one test does not reach the
  // next. Tests that set no bias rely on the generator starting with the work bias.
  TMapPersonGenerator Generator;
};

TEST(LocalDialNumberTest, CountryCodeBecomesTrunkZero) {
  struct Case {
    const char* number;
    const char* expected;
  };
  // Punctuation and blanks go first, then a leading 61 becomes 0. "+61 (0)7 3333 4444" reduces to
  // 610733334444, and because it has twelve digits and starts with 610 the whole 610 becomes one
  // zero. With thirteen digits only the 61 is replaced, which leaves two zeros. "*61#" does not
  // begin with 61 and is unchanged.
  const Case cases[] = {
      {"+61 (0)7 3333 4444", "0733334444"},  // twelve digits starting 610
      {"61 7 3333 4444", "0733334444"},
      {"(07) 3333-4444", "0733334444"},
      {"6107333344445", "007333344445"},  // thirteen digits: the zero after 61 stays
      {"61", "0"},
      {"*61#", "*61#"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.number);
    EXPECT_EQ(LocalDialNumber(c.number), c.expected);
  }
}

TEST_F(PersonTablesTest, DatumPairLeavesOutEmptyPairsAndBlanksTheirTitles) {
  struct Case {
    const char* data1;
    const char* data2;
    const char* expected;
  };
  // One empty value keeps the row and its four cells, with the title blanked too, so the other
  // pair stays in its own columns. Only when both values are empty is there no row.
  const Case cases[] = {
      {"1", "2",
       "<tr class=\"odd\" valign=\"top\"><td class=\"dataheading\">A:</td><td>1</td>"
       "<td class=\"dataheading\">B:</td><td>2</td></tr>"},
      {"", "2",
       "<tr class=\"odd\" valign=\"top\"><td class=\"dataheading\">&nbsp;</td><td>&nbsp;</td>"
       "<td class=\"dataheading\">B:</td><td>2</td></tr>"},
      {"1", "",
       "<tr class=\"odd\" valign=\"top\"><td class=\"dataheading\">A:</td><td>1</td>"
       "<td class=\"dataheading\">&nbsp;</td><td>&nbsp;</td></tr>"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.data1) + "/" + c.data2);
    // Assigning the whole map drops the previous case's values. The names passed below are "one"
    // and "Two", which also covers the lookup without regard to case.
    Generator.Data = {{"ONE", c.data1}, {"TWO", c.data2}};
    EXPECT_EQ(
        Rows([&](TXMLNode* t) { Generator.ProduceDatumPairEventDOM(t, "A:", "one", "B:", "Two"); }),
        c.expected);
  }
}

TEST_F(PersonTablesTest, PreferredGroupHasOneAddressBlockAndTheRestOneLine) {
  std::string homes;
  // The separator goes before each address but the first, giving five repetitions of type H in one
  // field.
  for (int n = 1; n <= 5; ++n)
    homes += (n > 1 ? "~" : "") + std::to_string(n) + " Home St^^Town^QLD^4000^^H";
  Generator.SetWorkHomeBias(TWorkHomeBias::biasHome);
  const std::string rows = Rows([&](TXMLNode* t) {
    Generator.AddAddressSection(t, PID({{11, homes}})->GetPatient_Address_List());
  });
  // A position of 0 ties the spacer row, the heading and the address block to the very start of
  // the output. With only one group present, each of these cells spans all four columns.
  EXPECT_EQ(rows.find("<tr class=\"odd\"><td colspan=\"4\">&nbsp;</td></tr>"
                      "<tr class=\"odd\"><td colspan=\"4\" class=\"dataheading\">"
                      "Home&nbsp;Address&nbsp;Details</td></tr>"
                      "<tr class=\"odd\"><td colspan=\"4\" valign=\"top\"><div class=\"adr\">"
                      "<span class=\"street-address\">1 Home St</span>"),
            0u)
      << rows;
  // Addresses 2 to 5 each get their own full-width row, with the parts joined by blanks instead of
  // marked up line by line.
  for (int n = 2; n <= 5; ++n)
    EXPECT_NE(rows.find("<tr class=\"odd\"><td colspan=\"4\" valign=\"top\">" + std::to_string(n) +
                        " Home St Town QLD 4000</td></tr>"),
              std::string::npos)
        << n << rows;
  // Counting the block's class shows that none of the later addresses was written as a block as
  // well.
  EXPECT_EQ(CountOccurrences(rows, "class=\"adr\""), 1);
}

TEST_F(PersonTablesTest, AddressBlockStandsBesideAsManyOneLineAddressesAsItHasLines) {
  // The number of lines matters here: the home block takes three, so B1 to B3 share the cell
  // beside it and B4 is left for the next row. Without the country the block would have one line
  // fewer.
  std::string addresses = "1 Home St^^Town^QLD^4000^NZ^H";  // street, town and country lines
  for (int n = 1; n <= 4; ++n) addresses += "~B" + std::to_string(n) + "^^^^^^B";
  Generator.SetWorkHomeBias(TWorkHomeBias::biasHome);
  const std::string rows = Rows([&](TXMLNode* t) {
    Generator.AddAddressSection(t, PID({{11, addresses}})->GetPatient_Address_List());
  });
  EXPECT_NE(rows.find("<td colspan=\"2\" class=\"dataheading\">Home&nbsp;Address&nbsp;Details"
                      "</td><td colspan=\"2\" class=\"dataheading\">"
                      "Business&nbsp;Address&nbsp;Details</td>"),
            std::string::npos)
      << rows;
  EXPECT_NE(rows.find("</div></td><td colspan=\"2\" valign=\"top\">B1<br/>B2<br/>B3</td></tr>"),
            std::string::npos)
      << rows;
  // The overflow row keeps a blank cell under the home block, so B4 stays in the business half of
  // the table.
  EXPECT_NE(rows.find("<tr class=\"odd\"><td colspan=\"2\" valign=\"top\">&nbsp;</td>"
                      "<td colspan=\"2\" valign=\"top\">B4</td></tr>"),
            std::string::npos)
      << rows;
}

TEST_F(PersonTablesTest, WorkBiasPutsHomeAddressesInTheOnlyColumnOnOneLine) {
  // No bias is set, so the generator's starting work bias applies. Home addresses are then not the
  // preferred group and get no address block, and without business addresses they take the full
  // width.
  const std::string rows = Rows([&](TXMLNode* t) {
    Generator.AddAddressSection(t, PID({{11, "1 Home St^^Town^^^^H"}})->GetPatient_Address_List());
  });
  EXPECT_EQ(rows,
            "<tr class=\"odd\"><td colspan=\"4\">&nbsp;</td></tr>"
            "<tr class=\"odd\"><td colspan=\"4\" class=\"dataheading\">"
            "Home&nbsp;Address&nbsp;Details</td></tr>"
            "<tr class=\"odd\"><td colspan=\"4\" valign=\"top\">1 Home St Town</td></tr>");
  // A null list writes nothing at all, not even the spacer row.
  EXPECT_EQ(Rows([&](TXMLNode* t) { Generator.AddAddressSection(t, nullptr); }), "");
}

TEST_F(PersonTablesTest, ContactsAreSortedDescendingUnderTheBiasHeadings) {
  // The fax comes before the telephone and the mobile here, so the expected order can't come from
  // simply keeping the input order. The sixth component is the area code, shown in brackets as in
  // "(07) 2222"; the mobile has only a number.
  const std::string home =
      "^PRN^FX^^^07^1111~^PRN^PH^^^07^2222~^PRN^CP^^^^0400^~^WPN^PH^^^07^3333~"
      "^NET^Internet^a@b.c";
  struct Case {
    TWorkHomeBias bias;
    const char* headings;
    const char* firstRow;
  };
  // The bias picks the left column and also the wording of the right one: under the home bias the
  // other group is headed "Business", under the work bias it is headed "Other".
  const Case cases[] = {
      {TWorkHomeBias::biasHome,
       "<td colspan=\"2\" class=\"dataheading\">Home Contact Details</td>"
       "<td colspan=\"2\" class=\"dataheading\">Business Contact Details</td>",
       "<tr class=\"odd\" valign=\"top\"><td>Telephone:</td>"
       "<td><span class=\"tel\">(07) 2222</span></td><td>Telephone:</td>"
       "<td><span class=\"tel\">(07) 3333</span></td></tr>"},
      {TWorkHomeBias::biasWork,
       "<td colspan=\"2\" class=\"dataheading\">Business Contact Details</td>"
       "<td colspan=\"2\" class=\"dataheading\">Other Contact Details</td>",
       "<tr class=\"odd\" valign=\"top\"><td>Telephone:</td>"
       "<td><span class=\"tel\">(07) 3333</span></td><td>Telephone:</td>"
       "<td><span class=\"tel\">(07) 2222</span></td></tr>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.bias));
    Generator.SetWorkHomeBias(c.bias);
    const std::string rows = Rows([&](TXMLNode* t) {
      // The business list is null, yet a business column is expected. The WPN code of the fourth
      // entry puts it there, so grouping follows the use code of an entry and not the list that
      // holds it.
      Generator.AddContactSection(t, PID({{13, home}})->GetPhone_Number_Home_List(), nullptr);
    });
    EXPECT_NE(rows.find(c.headings), std::string::npos) << rows;
    EXPECT_NE(rows.find(c.firstRow), std::string::npos) << rows;
    const std::size_t telephone = rows.find("(07) 2222");
    const std::size_t mobile = rows.find("0400");
    const std::size_t fax = rows.find("<span class=\"fax\">(07) 1111</span>");
    // These three contacts belong to the same column under either bias, so their positions in the
    // markup give their order from top to bottom: telephone, mobile, fax.
    EXPECT_LT(telephone, mobile);
    EXPECT_LT(mobile, fax);
    EXPECT_NE(rows.find("<span class=\"email\">a@b.c</span>"), std::string::npos) << rows;
  }
}

TEST_F(PersonTablesTest, WorkBiasWritesOnlyTheHeadingsOfGroupsItHas) {
  // A lone home number under the starting work bias leaves the left group empty. Its heading cell
  // is still written, without text, and the contact row has a blank cell two columns wide, so the
  // number stays in the right half.
  const std::string rows = Rows([&](TXMLNode* t) {
    Generator.AddContactSection(t, PID({{13, "^PRN^PH^^^07^2222"}})->GetPhone_Number_Home_List(),
                                nullptr);
  });
  EXPECT_EQ(rows,
            "<tr class=\"odd\"><td colspan=\"4\">&nbsp;</td></tr>"
            "<tr class=\"odd\"><td colspan=\"2\" class=\"dataheading\"></td>"
            "<td colspan=\"2\" class=\"dataheading\">Other Contact Details</td></tr>"
            "<tr class=\"odd\" valign=\"top\"><td colspan=\"2\">&nbsp;</td><td>Telephone:</td>"
            "<td><span class=\"tel\">(07) 2222</span></td></tr>");
}

TEST_F(PersonTablesTest, IdentifierRowsCarryHintLinksUnlessHidden) {
  struct Case {
    const char* cx;
    bool hideLinks;
    const char* expected;
  };
  // The components used are identifier, check digit, scheme, authority, type code and facility. In
  // the second case "7", "M10" and "MR" make up the hint of the identifier cell, with line breaks
  // encoded as %0D%0A. AUSPKIKEY gets a type text without any type code, while AUTH without one
  // shows "Unknown". An empty identifier writes no row, even with an authority present.
  const Case cases[] = {
      {"K1^^^AUSPKIKEY", false,
       "<tr class=\"odd\"><td><a href=\"hint=Certificate+Common+name\" class=\"hint\">K1</a></td>"
       "<td><a href=\"hint=PKI+Key+name\" class=\"hint\">AUSPKIKEY</a></td>"
       "<td><a href=\"hint=\" class=\"hint\">&nbsp;</a></td><td>PKI Token Key Name</td></tr>"},
      {"P1^7^M10^AUTH&1.2.3&ISO^MR^AUSHICPR", false,
       "<tr class=\"odd\"><td><a href=\"hint=Check+Digit%3A+7%0D%0ACheck+Digit+Scheme+Code%3A+"
       "M10%0D%0AIdentifier+Type+Code%3A+MR\" class=\"hint\">P1</a></td>"
       "<td><a href=\"hint=Universal+ID%3A+1.2.3+Universal+ID+Type%3A+ISO\" class=\"hint\">"
       "AUTH</a></td><td><a href=\"hint=Medicare+Provider+number\" class=\"hint\">AUSHICPR</a>"
       "</td><td>Medical Record Number</td></tr>"},
      {"P1^^^AUTH", true,
       "<tr class=\"odd\"><td class=\"dataitems\">P1</td><td class=\"dataitems\">AUTH</td>"
       "<td class=\"dataitems\">&nbsp;</td><td>Unknown</td></tr>"},
      {"^^^AUTH", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cx);
    // Set for each case, because the generator is shared and the hidden links of the third case
    // would otherwise carry over to the fourth.
    Generator.SetHideLinks(c.hideLinks);
    EXPECT_EQ(Rows([&](TXMLNode* t) {
                Generator.AddIdentifierRow(t, PID({{3, c.cx}})->GetInternal_ID(0), "");
              }),
              c.expected);
  }
  // A null identifier writes no row even when text for the extra column is given.
  EXPECT_EQ(Rows([&](TXMLNode* t) { Generator.AddIdentifierRow(t, nullptr, "x"); }), "");
}

TEST_F(PersonTablesTest, IdentifierHeadingHasTheExtraColumnOnlyWhenTitled) {
  const char* spacer = "<tr class=\"odd\"><td colspan=\"4\">&nbsp;</td></tr>";
  const std::string cell = "<th class=\"underline\" valign=\"bottom\">";
  const std::string plain = std::string(spacer) + "<tr class=\"odd\">" + cell + "Identifier</th>" +
                            cell + "Assigning<br />Authority</th>" + cell +
                            "Assigning<br />Facility</th>" + cell +
                            "Identifier<br />Type</th></tr>";
  EXPECT_EQ(Rows([&](TXMLNode* t) { Generator.AddIdentifierHeading(t, ""); }), plain);
  const std::string rows =
      Rows([&](TXMLNode* t) { Generator.AddIdentifierHeading(t, "Valid & true"); });
  // The extra column goes just before the identifier type, and its title is escaped, so "&"
  // arrives as "&amp;".
  EXPECT_NE(rows.find(cell + "Valid &amp; true</th>" + cell + "Identifier<br />Type"),
            std::string::npos)
      << rows;
}

TEST_F(PersonTablesTest, FormattersGiveTheDisplayTexts) {
  // Keys join a table number and a code. A code missing from the tables is treated differently by
  // the two texts: sex "U" gives an empty text, marital status "X" shows the code itself.
  Registrar->FTables["1/F"] = "Female";
  Registrar->FTables["2/M"] = "Married";
  // The spouse text comes from the second name, the one of type P, with its prefix put in front:
  // "MR JOHN SMITH". A single name without a type gives no spouse. The licence shows its number
  // and state but not the third component.
  TRef<IPID> pid =
      PID({{5, "SMITH^ANN^^^^^L~SMITH^JOHN^^^MR^^P"}, {20, "LIC123^QLD^20300101"}, {7, "abc"}});
  struct Case {
    const char* name;
    std::string actual;
    const char* expected;
  };
  // The actual texts are computed while this array is being built, so the tables and the segment
  // must be in place before it.
  const Case cases[] = {
      {"sex", TPersonHTMLReportGenerator::SexText("F"), "Female"},
      {"sex unknown to the table", TPersonHTMLReportGenerator::SexText("U"), ""},
      {"marital", TPersonHTMLReportGenerator::MaritalStatusText("M"), "Married"},
      {"marital code", TPersonHTMLReportGenerator::MaritalStatusText("X"), "X"},
      {"spouse", TPersonHTMLReportGenerator::SpouseNameText(pid->GetPatient_Name_List()),
       "MR JOHN SMITH"},
      {"no spouse",
       TPersonHTMLReportGenerator::SpouseNameText(PID({{5, "SMITH^ANN"}})->GetPatient_Name_List()),
       ""},
      {"license", TPersonHTMLReportGenerator::LicenseNumberText(pid->GetDrivers_License_Number()),
       "LIC123 (QLD)"},
      {"no license", TPersonHTMLReportGenerator::LicenseNumberText(nullptr), ""},
      {"birth order 0", TPersonHTMLReportGenerator::BirthOrderText("0"), ""},
      {"birth order 2", TPersonHTMLReportGenerator::BirthOrderText("2"), "2"},
      {"bad birth date", TPersonHTMLReportGenerator::FormatDateOfBirth("abc"), "Invalid date"},
      {"bad age", TPersonHTMLReportGenerator::FormatAge("abc"), "N/A"},
      {"future birth", TPersonHTMLReportGenerator::FormatAge("29990101"), "N/A"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.actual, c.expected);
  }
}

TEST_F(PersonTablesTest, AgeOfAMinorIsMarkedOnlyWhenTheSettingAsks) {
  // 121 months is ten years and one month, so the age in whole years is 10 whatever day the test
  // runs, with no birthday falling on the boundary.
  const std::string tenYearsAgo = DateTimeToHL7Date(IncMonth(Now(), -121));
  EXPECT_EQ(TPersonHTMLReportGenerator::FormatAge(tenYearsAgo), "10 years");
  // The first check above needs the setting off, so it can be switched on only from here.
  FrameworkConfig()->HTMLConfig()->SetHighlightPatientsUnder18(true);
  EXPECT_EQ(TPersonHTMLReportGenerator::FormatAge(tenYearsAgo),
            "<span class=\"ageUnder18\">10 years</span>");
  // The setting is still on, so plain text here shows that the mark depends on the age as well.
  EXPECT_EQ(TPersonHTMLReportGenerator::FormatAge(DateTimeToHL7Date(IncMonth(Now(), -12 * 30))),
            "30 years");
}

TEST_F(PersonTablesTest, TextRowsDialTelephoneNumbersOfTheFirstColumnWhenEnabled) {
  FrameworkConfig()->DialPhoneConfig()->SetDialEnabled(true);
  // The home number has country code 61 and area code 07, so it is displayed as "+61 (07)
  // 33334444". Its digits 610733334444 are dialled as 0733334444. The business number falls in the
  // second column and stays plain text although dialling is enabled.
  TRef<IPID> pid = PID({{13, "^PRN^PH^^61^07^33334444"}, {14, "^WPN^PH^^^07^5555"}});
  Generator.SetWorkHomeBias(TWorkHomeBias::biasHome);
  TStringBuffer buffer(256, 256);
  Generator.ProduceContactDetails(buffer, pid->GetPhone_Number_Home_List(),
                                  pid->GetPhone_Number_Business_List());
  const std::string text = NormaliseMarkup(buffer.Data());
  EXPECT_NE(text.find("<td>Telephone:</td><td><a href=\"action=DIAL_NUMBER&amp;hint=Dial+"
                      "0733334444&amp;PHONENO=0733334444\" class=\"Action\">+61 (07) 33334444"
                      "</a></td><td>Telephone:</td><td>(07) 5555</td>"),
            std::string::npos)
      << text;

  TStringBuffer pair(256, 256);
  // The text version blanks an empty pair like the node version, but its last cell spans two
  // columns to fill the five-column layout.
  Generator.ProduceDatumPair(pair, "A:", "", "B:", "2");
  EXPECT_EQ(NormaliseMarkup(pair.Data()),
            "<tr class=\"odd\" valign=\"top\"><td class=\"dataheading\">&nbsp;</td>"
            "<td>&nbsp;</td><td class=\"dataheading\">B:</td><td colspan=\"2\">2</td></tr>");
}

TEST_F(PersonTablesTest, TemplateTagWritesTheResolvedPair) {
  Generator.Data = {{"SEX", "Female"}};
  TEventContentList list("<#Pair title1=\"Sex:\" name1=sex title2=Age: name2=age>");
  // ParseIt asks this handler what to do with the tag, and the handler installs the one that
  // writes the pair. It must be assigned before ParseIt runs. The name "age" has no entry in Data,
  // so the second pair comes out blank.
  list.OnNeedContentHandlers = [&](TTagItem& item) {
    item.ContentHandler = [&](TTagItem& sender, TTagEventData& e) {
      Generator.ProduceDatumPairEventHandler(sender, e);
    };
  };
  list.ParseIt();
  EXPECT_EQ(NormaliseMarkup(list.Content()),
            "<tr class=\"odd\" valign=\"top\"><td class=\"dataheading\">Sex:</td>"
            "<td>Female</td><td class=\"dataheading\">&nbsp;</td><td colspan=\"2\">&nbsp;</td>"
            "</tr>");
}

TEST_F(PersonTablesTest, TextAddressRowsPutTheBiasGroupFirst) {
  // The home address comes first in the field but is expected in the right column, because the
  // starting work bias puts the business group first. Text rows pair the addresses line by line:
  // streets in one row, towns in the next.
  TRef<IPID> pid = PID({{11, "1 Home St^^Town^QLD^4000^^H~2 Work St^^City^^^^B"}});
  TStringBuffer buffer(256, 256);
  Generator.ProduceAddressDetails(buffer, pid->GetPatient_Address_List());
  EXPECT_EQ(NormaliseMarkup(buffer.Data()),
            "<tr class=\"odd\"><td colspan=\"5\">&nbsp;</td></tr><tr class=\"odd\">"
            "<td colspan=\"2\" class=\"dataheading\">Business Address Details</td>"
            "<td colspan=\"3\" class=\"dataheading\">Home Address Details</td></tr>"
            "<tr class=\"odd\" valign=\"top\"><td colspan=\"2\">2 Work St</td>"
            "<td colspan=\"3\">1 Home St</td></tr>"
            "<tr class=\"odd\" valign=\"top\"><td colspan=\"2\">City</td>"
            "<td colspan=\"3\">Town QLD 4000</td></tr>");
}

}  // namespace
}  // namespace halyard
