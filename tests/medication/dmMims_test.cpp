// The reply reader over small replies: refusals, the views' addresses and counts, the rows it
// reads column by column, and the lists it builds from them.
#include "medication/dmMims.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "MedicationTestSupport.h"
#include "core/Exception.h"
#include "core/Streams.h"
#include "html/xhtml/UFrameworkHTMLLinkEvaluator.h"
#include "medication/dmMimsIntf.h"
#include "support/TestHelpers.h"
#include "util/ebBase64.h"
#include "util/ebCommon.h"

namespace halyard {
namespace {

// Three segments, MSH, MSA with AA and QAK with OK, each closed by a carriage return. Since the
// text ends in one, a test can append RDT or ERR rows directly and still have one valid message.
const std::string kHead =
    "MSH|^~\\&|DRUGS|FAKE||CLIENT|20240601||TBR^R08|R1|P|2.3.1\rMSA|AA|Q1\rQAK|T1|OK\r";

std::string B64(const std::string& text) {
  return Base64EncodeString(text);
}

// Decoded columns come back as byte vectors. Turning them into a string lets a failed comparison
// print readable text.
std::string Bytes(const std::vector<std::uint8_t>& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Adds nothing to TMedicationTest; it only gives the reader tests their own group name.
class MimsReaderTest : public TMedicationTest {};

// The error must come from CreateMimsAccess itself, not from a later request on a view, so a
// caller never holds a reader over a refused reply.
TEST_F(MimsReaderTest, RefusedRepliesRaiseResponseErrors) {
  struct Case {
    const char* Name;
    std::string Reply;
    std::string Message;
  };
  // The expected text sits in the first ERR field, fourth component, second subcomponent:
  // "^^^207&No such product&HL70357" gives "No such product". With no such text the general
  // message stands in. The last case puts a good CMI row before the ERR, and the whole reply is
  // still refused.
  const Case cases[] = {
      {"empty text", "", "Empty Message"},
      {"ERR with an empty first field", kHead + "ERR\r", "Unspecified Server Error"},
      {"ERR with its text", kHead + "ERR|^^^207&No such product&HL70357\r", "No such product"},
      {"ERR after rows", kHead + "RDT|CMI|C1|pdf|" + B64("x") + "\rERR|^^^207&Late\r", "Late"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ExpectRaises<EHL7ResponseException>([&] { CreateMimsAccess(c.Reply); }, c.Message);
  }
}

// A reply with no data rows is an answer, not an error. Each view must still be handed out as an
// object with a count of 0, because callers use the result without testing it for null.
TEST_F(MimsReaderTest, AHeaderOnlyReplyHasNothingInEveryView) {
  TRef<IMIMS_ACCESS> access = CreateMimsAccess(kHead);
  EXPECT_EQ(access->MessageCount(), 1);
  EXPECT_EQ(access->GetMessageIndex(), 0);
  EXPECT_EQ(access->GetMims_Header_Count(), 0);
  EXPECT_FALSE(access->IsMIMS_ABBREV_DRUG_Message());
  EXPECT_FALSE(access->IsMIMS_FULL_DRUG_Message());
  EXPECT_EQ(access->GetMIMS_ABBREV_DRUG()->GetPRODDAT_Count(), 0);
  EXPECT_EQ(access->GetMIMS_FULL_DRUG()->GetMANXXDAT_Count(), 0);
  EXPECT_EQ(access->MIMS_TOC()->GetTOC_SECTMAN_Count(), 0);
  EXPECT_EQ(access->MIMS_DRUG_RESULTS()->GetDrug_Result_Count(), 0);
  EXPECT_EQ(access->GetMIMS_DRUG_IMAGE()->GetDrug_Image_Count(), 0);
  EXPECT_EQ(access->GetMIMS_MANIDDAT_LIST()->GetMANIDDAT_Count(), 0);
  TRef<IMIMS_CMIList> list = access->GetMIMS_CMIList();
  EXPECT_EQ(list->GetCount(), 0);
  // The product name comes from a CMI_LIST row. With none it stays empty, which leaves the space
  // directly before the full stop.
  EXPECT_EQ(list->RenderHTMLTitle(), "There are no CMIs for .");
  EXPECT_EQ(list->RenderHTMLLinks(), "");
  TRef<IMIMSSeverityList> severities = access->GetMIMS_SeverityList();
  EXPECT_EQ(severities->GetCount(), 0);
  // An empty severity list has no safest entry, so callers have to allow for null here.
  EXPECT_EQ(severities->GetSafest(), nullptr);
  EXPECT_TRUE(access->GetMIMS_IMAGE()->GetImage().empty());
  EXPECT_TRUE(access->GetMIMS_CMI()->GetSource().empty());
}

// Each row kind read column by column, with the column counts that are and are not read.
TEST_F(MimsReaderTest, ColumnRowsAreReadOnlyWithTheirColumnCount) {
  // Columns are counted with the row name as the first. A severity row needs four, so "1|Three
  // columns" (three) and "3|Five|1|extra" (five) are skipped. CMI_LIST needs three, CMI_LINK four
  // and CMI four. MIMSIMG is read with either four or five. Rows of another width are passed over
  // without an error.
  const std::string reply =
      kHead + "RDT|MIMS_SEVERITY_LIST|1|Three columns\r" + "RDT|MIMS_SEVERITY_LIST|2|Kept|5\r" +
      "RDT|MIMS_SEVERITY_LIST|3|Five|1|extra\r" +
      "RDT|CMI_LIST|P1|Four columns|x\rRDT|CMI_LIST|P9|Testoprofen\r" +
      "RDT|CMI_LINK|L1|pdf\rRDT|CMI_LINK|L2|pdf|Leaflet\r" + "RDT|CMI|C1|pdf|" + B64("first") +
      "\rRDT|CMI|C2|html|" + B64("second") + "\rRDT|CMI|C3|html\r" + "RDT|MIMSIMG|I1|gif|" +
      B64("four") + "\rRDT|MIMSIMG|I2|gif|x|" + B64("five") + "\r";
  TRef<IMIMS_ACCESS> access = CreateMimsAccess(reply);
  TRef<IMIMS_CMI> cmi = access->GetMIMS_CMI();
  // C1 and C2 both have four columns, and the later one replaces the earlier. C3 has only three,
  // so it is ignored and C2 stays.
  EXPECT_EQ(cmi->GetCMICode(), "C2");
  EXPECT_EQ(cmi->GetCMIType(), "html");
  EXPECT_EQ(Bytes(cmi->GetSource()), "second");
  // This compares the references, so the second request must return the same object and not an
  // equal copy.
  EXPECT_EQ(access->GetMIMS_CMI(), cmi) << "built once";

  TRef<IMIMSSeverityList> severities = access->GetMIMS_SeverityList();
  ASSERT_EQ(severities->GetCount(), 1);
  EXPECT_EQ(severities->GetSeverity(0)->GetID(), 2);
  EXPECT_EQ(severities->GetSeverity(0)->GetRank(), 5);
  EXPECT_EQ(severities->GetSeverity(0)->GetDescription(), "Kept");

  // Counting from 0, the five-column row holds its data in column 4, after the extra "x". A
  // four-column row holds it in column 3, which the next check shows with a reply of its own.
  EXPECT_EQ(Bytes(access->GetMIMS_IMAGE()->GetImage()), "five") << "the later row, column 4";
  EXPECT_EQ(Bytes(CreateMimsAccess(kHead + "RDT|MIMSIMG|I1|gif|" + B64("four") + "\r")
                      ->GetMIMS_IMAGE()
                      ->GetImage()),
            "four");

  TRef<IMIMS_CMIList> list = access->GetMIMS_CMIList();
  // Of the two links only L2 has its label column. Its product code P9 is not in the CMI_LINK row
  // but comes from the accepted CMI_LIST row, as does the name in the title.
  ASSERT_EQ(list->GetCount(), 1);
  EXPECT_EQ(list->GetItem(0)->CMICode(), "L2");
  EXPECT_EQ(list->GetItem(0)->ProdCode(), "P9");
  EXPECT_EQ(list->RenderHTMLTitle(), "There is one CMI for Testoprofen.");
}

// A list whose rows do not read raises, and is never kept: every later request reads the rows
// again and raises again, rather than answering what was read before the bad row.
TEST_F(MimsReaderTest, MalformedListRowsRaiseUnknownDataOnEveryRequest) {
  // Each case puts a readable row before the bad one, so a reader that kept partial results would
  // be caught. The faults are a "*" and an "@", which base64 does not have, and an "x" where the
  // severity list expects a whole number.
  const struct {
    const char* Name;
    std::string Rows;
    std::function<void(IMIMS_ACCESS&)> Request;
    std::string Message;
  } cases[] = {
      {"CMI", "RDT|CMI|C1|pdf|" + B64("first") + "\rRDT|CMI|C2|pdf|not*base64\r",
       [](IMIMS_ACCESS& access) { access.GetMIMS_CMI(); },
       "Unknown data from MIMS_CMI. EBase64DecodeException: Invalid character in base64"},
      {"image", "RDT|MIMSIMG|I|gif|" + B64("four") + "\rRDT|MIMSIMG|I|gif|x|@@\r",
       [](IMIMS_ACCESS& access) { access.GetMIMS_IMAGE(); },
       "Unknown data from MIMS_IMAGE. EBase64DecodeException: Invalid character in base64"},
      {"severity list", "RDT|MIMS_SEVERITY_LIST|1|Good|1\rRDT|MIMS_SEVERITY_LIST|x|Bad|1\r",
       [](IMIMS_ACCESS& access) { access.GetMIMS_SeverityList(); },
       "Unknown data from MIMS_SeverityList"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Creating the reader stands outside the expected failure: a malformed row does not refuse the
    // reply, it only fails the request that needs it.
    TRef<IMIMS_ACCESS> access = CreateMimsAccess(kHead + c.Rows);
    // The second attempt is the real check. If the first had stored a half-built object, this one
    // would return it instead of raising.
    for (int attempt = 0; attempt < 2; ++attempt)
      ExpectRaises<EHL7ResponseException>([&] { c.Request(*access); }, c.Message);
  }
}

// Worked through: 64 MB is 67108864 bytes, a third of that is 22369621, plus 2 is 22369623 groups
// of four characters. Each group decodes to 3 bytes, 67108869 in all, 5 over the limit. The column
// is only the letter A in whole groups, so it is valid base64 and its size is the one reason to
// refuse it.
TEST_F(MimsReaderTest, ADocumentColumnOver64MBIsRefused) {
  // Base64 of just over 64 MB: refused before it is decoded.
  const std::string column(((64u * 1024u * 1024u) / 3 + 2) * 4, 'A');
  TRef<IMIMS_ACCESS> access =
      CreateMimsAccess(kHead + "RDT|CMI|C1|pdf|" + column + "\rRDT|MIMSIMG|I|gif|" + column + "\r");
  // Only the start of the message is compared, so the wording after the view's name may change
  // without breaking this test.
  ExpectRaisesPrefix<EHL7ResponseException>([&] { access->GetMIMS_CMI(); },
                                            "Unknown data from MIMS_CMI. ");
  ExpectRaisesPrefix<EHL7ResponseException>([&] { access->GetMIMS_IMAGE(); },
                                            "Unknown data from MIMS_IMAGE. ");
}

// Nesting follows from the order of the rows, not from their codes alone. Both INDDAT rows come
// after pack K1 and belong to it, while K2 follows them and has none. Moving a row therefore
// changes the counts expected below. kHead must stay defined above this constant, since both are
// built at start-up in the order they appear.
const std::string kProducts = kHead + "RDT|MIMS|20991231|20240101|June 2024|V1\r" +
                              "RDT|SECTMAN|1|Analgesics\r"
                              "RDT|SUBMAN|1|1|Simple\r"
                              "RDT|SECTMAN|4|Dermatology\r"
                              "RDT|SUBMAN|4|1|Creams\r"
                              "RDT|SUBMAN|4|2|Ointments\r"
                              "RDT|DR|M1|Testoprofen|EXP|testogen|P1\r"
                              "RDT|PRODDAT|P1|Testoprofen|1|2\r"
                              "RDT|CMPDAT|C1|Example Pharma\r"
                              "RDT|CMPDAT|C2|Second Pharma\r"
                              "RDT|FORMDAT|P1|F1|1|tablet\r"
                              "RDT|GENDAT|G1|testogen\r"
                              "RDT|PACKDAT|P1|F1|K1\r"
                              "RDT|PPSDAT|P1|F1|K1|Y\r"
                              "RDT|INDDAT|I1|pain\r"
                              "RDT|INDDAT|I2|fever\r"
                              "RDT|PACKDAT|P1|F1|K2\r"
                              "RDT|PRODDAT|P2|Placebex|1|2\r"
                              "RDT|FORMDAT|P2|F9|1|liquid\r";

TEST_F(MimsReaderTest, ViewsAddressTheRowsOfTheTree) {
  TRef<IMIMS_ACCESS> access = CreateMimsAccess(kProducts);
  EXPECT_TRUE(access->IsMIMS_ABBREV_DRUG_Message());
  ASSERT_EQ(access->GetMims_Header_Count(), 1);
  EXPECT_EQ(access->GetMims_Header()->IssueDate(), "June 2024");

  TRef<IMIMS_ABBREV_DRUG> drug = access->GetMIMS_ABBREV_DRUG();
  EXPECT_EQ(drug->GetPRODDAT_Index(), 0) << "a fresh view starts at 0";
  EXPECT_EQ(drug->GetPRODDAT_Count(), 2);
  EXPECT_EQ(drug->GetPRODDAT()->product(), "Testoprofen");
  // Companies hang directly under the product, so the count takes in both CMPDAT rows whichever
  // form or pack is selected.
  EXPECT_EQ(drug->GetCMPDAT_Count(), 2);
  EXPECT_EQ(drug->GetCMPDAT()->company(), "Example Pharma") << "PRODDAT=0,CMPDAT: the first";
  EXPECT_EQ(drug->GetPACKDAT_Count(), 2);
  EXPECT_EQ(drug->GetINDDAT_Count(), 2);
  // Setting an index only moves the view. The next GetINDDAT then reads the row at that position
  // under the current product, form and pack.
  drug->SetINDDAT_Index(1);
  EXPECT_EQ(drug->GetINDDAT()->indication(), "fever");
  EXPECT_EQ(drug->GetPPSDAT()->NSW(), "Y");
  EXPECT_EQ(drug->GetGENDAT()->generic(), "testogen");
  EXPECT_EQ(drug->GetGENPREG(), nullptr) << "no row: null";
  // Selecting K2 changes the parent of the indications. The count of 2 seen under K1 becomes 0,
  // because counts are taken under the selected pack and not over the whole reply.
  drug->SetPACKDAT_Index(1);
  EXPECT_EQ(drug->GetPACKDAT()->packcode(), "K2");
  EXPECT_EQ(drug->GetINDDAT_Count(), 0);
  // Moving to the second product makes the form, generic and company lookups follow it. P2 has a
  // FORMDAT row but no GENDAT or CMPDAT, which gives null for the row and 0 for the count.
  drug->SetPRODDAT_Index(1);
  EXPECT_EQ(drug->GetFORMDAT()->form(), "liquid");
  EXPECT_EQ(drug->GetGENDAT(), nullptr);
  EXPECT_EQ(drug->GetCMPDAT_Count(), 0);

  TRef<IMESSAGE_MIMS_TOC> toc = access->MIMS_TOC();
  EXPECT_EQ(toc->GetTOC_SECTMAN_Count(), 2);
  // Indexes count positions from 0 and ignore the section's own number: index 1 is the second
  // SECTMAN row, whose code is 4.
  toc->SetTOC_SECTMAN_Index(1);
  EXPECT_EQ(toc->GetTOC_SUBMAN_Count(), 2) << "SECTMAN=1,SUBMAN";
  toc->SetTOC_SUBMAN_Index(1);
  EXPECT_EQ(toc->GetTOC_SUBMAN()->subtitle(), "Ointments");
  TRef<IMESSAGE_MIMS_DRUG_RESULT> results = access->MIMS_DRUG_RESULTS();
  EXPECT_EQ(results->GetDrug_Result_Count(), 1);
  // The row can be read before an index has been set, and the first DR row answers. Reading the
  // index itself at that point is a different matter, as the next check shows.
  EXPECT_EQ(results->GetDrug_Result()->prodcode(), "P1");
  // An index not set yet cannot be read back.
  EXPECT_THROW(results->GetDrugIndex(), EConvertError);
}

// This view differs from the abbreviated one, whose product index reads 0 from the start. Here the
// first product is answered straight away, yet its index raises EConvertError until somebody sets
// it.
TEST_F(MimsReaderTest, AFullProductViewStartsAtTheFirstProduct) {
  TRef<IMIMS_ACCESS> access =
      CreateMimsAccess(kHead +
                       "RDT|MANXXDAT|M1|First\rRDT|GENMAN|G1|alpha\rRDT|GENMAN|G2|beta\r"
                       "RDT|CMPMAN|C1|Example Pharma\rRDT|DR|M1|First|EXP|alpha|P1\r"
                       "RDT|MANXXDAT|M2|Second\rRDT|AIMAN|A1|inhibits\r");
  EXPECT_TRUE(access->IsMIMS_FULL_DRUG_Message());
  TRef<IMESSAGE_MIMS_FULL_DRUG> full = access->GetMIMS_FULL_DRUG();
  EXPECT_EQ(full->GetMANXXDAT()->product(), "First");
  EXPECT_THROW(full->GetMANXXDAT_Index(), EConvertError);
  EXPECT_EQ(full->GetGENMAN_Count(), 2);
  full->SetGENMAN_Index(1);
  EXPECT_EQ(full->GetGENMAN()->generic(), "beta");
  EXPECT_EQ(full->GetCMPMAN()->company(), "Example Pharma");
  // The DR row stands among the rows of M1, so the abbreviated entry is found under the first
  // product.
  EXPECT_EQ(full->GetAbbrevDrug()->prodcode(), "P1");
  full->SetMANXXDAT_Index(1);
  EXPECT_EQ(full->GetMANXXDAT_Index(), 1);
  EXPECT_EQ(full->GetMANXXDAT()->product(), "Second");
  // M2 has only an AIMAN row. A count of 0 shows that the two GENMAN rows of M1 do not carry over
  // when the product changes.
  EXPECT_EQ(full->GetGENMAN_Count(), 0);
}

// FHS and BHS open the batch and BTS and FTS close it. Each kHead inside begins a new message with
// its MSH segment, so the count is 2 and the envelope segments add nothing to it.
TEST_F(MimsReaderTest, ABatchIsReadOneMessageAtATime) {
  const std::string batch =
      "FHS|^~\\&|DRUGS|FAKE||CLIENT|20240601||F1\rBHS|^~\\&|DRUGS|FAKE||CLIENT|20240601||B1\r" +
      kHead + "RDT|PRODDAT|P1|One\r" + kHead +
      "RDT|PRODDAT|P2|Two\rRDT|PRODDAT|P3|Three\rBTS\rFTS\r";
  TRef<IMIMS_ACCESS> access = CreateMimsAccess(batch);
  ASSERT_EQ(access->MessageCount(), 2);
  EXPECT_EQ(access->GetMIMS_ABBREV_DRUG()->GetPRODDAT_Count(), 1);
  // The views are requested again after the switch, and the new ones read the second message. The
  // counts 1 and 2 differ on purpose, so reading the wrong message cannot pass.
  access->SetMessageIndex(1);
  EXPECT_EQ(access->GetMessageIndex(), 1);
  EXPECT_EQ(access->GetMIMS_ABBREV_DRUG()->GetPRODDAT_Count(), 2);
  EXPECT_EQ(access->GetMIMS_ABBREV_DRUG()->GetPRODDAT()->product(), "Two");
}

TEST_F(MimsReaderTest, AStreamInUTF8IsReadAsText) {
  TMemoryStream stream;
  const std::string reply = kHead + "RDT|PRODDAT|P1|Crème\r";
  stream.Write(reply.data(), static_cast<std::int64_t>(reply.size()));
  // Writing leaves the position at the end of the stream. Without going back to 0 the reader would
  // start there and find no text.
  stream.SetPosition(0);
  TRef<IMIMS_ACCESS> access = CreateMimsAccess(stream, "UTF-8");
  // The accented letter takes two bytes in UTF-8, so a reader that took each byte for a character
  // would return a longer, different name.
  EXPECT_EQ(access->GetMIMS_ABBREV_DRUG()->GetPRODDAT()->product(), "Crème");
}

// The reader is a temporary whose last outside reference ends with the statement that creates it.
// The view must hold a reference of its own, or the read on the next line would reach a destroyed
// reader.
TEST_F(MimsReaderTest, AViewHoldsItsReader) {
  TRef<IMIMS_ABBREV_DRUG> drug = CreateMimsAccess(kProducts)->GetMIMS_ABBREV_DRUG();
  EXPECT_EQ(drug->GetPRODDAT()->prodcode(), "P1");
}

// ---------------------------------------------------------------------------------------------
// The lists

TEST(MimsSeverityList, TheSafestIsTheLastOfTheLowestRankAndSortingKeepsIt) {
  TRef<TMIMSSeverityList> list = MakeRef<TMIMSSeverityList>();
  // Add returns the position of the new entry, counted from 0.
  EXPECT_EQ(list->Add(MakeRef<TMIMSSeverity>(10, 3, "Severe")), 0);
  EXPECT_EQ(list->Add(MakeRef<TMIMSSeverity>(11, 1, "Minor")), 1);
  EXPECT_EQ(list->Add(MakeRef<TMIMSSeverity>(12, 1, "Negligible")), 2);
  // Entries 11 and 12 share the lowest rank, 1. The tie goes to the one added later, so the answer
  // is 12.
  EXPECT_EQ(list->GetSafest()->GetID(), 12);
  list->Sort();
  std::vector<std::int32_t> ranks;
  for (std::int32_t i = 0; i < list->GetCount(); ++i)
    ranks.push_back(list->GetSeverity(i)->GetRank());
  EXPECT_EQ(ranks, (std::vector<std::int32_t>{1, 1, 3}));
  // Because a tie is settled by position, the order of equal ranks matters after sorting too. The
  // order 11, 12, 10 still gives 12; had the two equal entries changed places, 11 would be last of
  // the lowest rank.
  EXPECT_EQ(list->GetSafest()->GetID(), 12);
}

TEST(MimsCMIList, TitlesCountTheEntriesAndSortingFollowsTheLabel) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> Links;
    std::string Title;
  };
  // The title has three forms, for no entries, exactly one, and more than one. The last gives no
  // number.
  const Case cases[] = {
      {{}, "There are no CMIs for Testoprofen."},
      {{{"Leaflet", "pdf"}}, "There is one CMI for Testoprofen."},
      {{{"leaflet", "pdf"}, {"About", "html"}}, "Multiple CMIs for Testoprofen."},
  };
  for (const Case& c : cases) {
    TRef<TMIMS_CMIList> list = MakeRef<TMIMS_CMIList>();
    list->SetProduct("Testoprofen");
    for (const auto& [text, type] : c.Links) {
      // The list creates the entry and hands out a plain pointer for filling it in. The caller
      // must not delete it.
      TMIMS_CMIItem* item = list->Add();
      item->SetLinkText(text);
      item->SetCMIType(type);
    }
    EXPECT_EQ(list->RenderHTMLTitle(), c.Title);
  }
  TRef<TMIMS_CMIList> list = MakeRef<TMIMS_CMIList>();
  // Mixed case is the point here. Compared by character code, "Beta" would come before "alpha",
  // since capitals have the lower codes; the expected order ignores case.
  for (const char* text : {"zeta", "Beta", "alpha"}) list->Add()->SetLinkText(text);
  list->Sort();
  EXPECT_EQ(list->GetItem(0)->LinkText(), "alpha");
  EXPECT_EQ(list->GetItem(1)->LinkText(), "Beta");
  EXPECT_EQ(list->GetItem(2)->LinkText(), "zeta");
}

TEST(MimsCMIList, LinksKeepTheirFormatAndCarryAnyCodeOrLabelWhole) {
  TRef<TMIMS_CMIList> list = MakeRef<TMIMS_CMIList>();
  list->SetProdCode("P1");
  TMIMS_CMIItem* item = list->Add();
  item->SetCMICode("C7");
  item->SetCMIType("pdf");
  item->SetLinkText("Leaflet");
  // The visible label is the link text with the type in brackets. The hint repeats that label and
  // adds the code. The product code belongs to the list, not to the entry.
  EXPECT_EQ(list->RenderHTMLLinks(),
            "<tr><td><a href=\"action=open_cmi&prodcode=P1&cmicode=C7&cmitype=pdf&hint=Leaflet "
            "(pdf) [code: C7]\">Leaflet (pdf)</a></td></tr>");

  // Values with the link's own separators, quotes and markup come back whole from the link.
  list->SetProdCode("P&1=\"x\"");
  TMIMS_CMIItem* awkward = list->Add();
  // Written into the link unescaped, this code would end at the "&" and add a second cmitype of
  // html. The later check that cmitype is still "pdf" guards against that.
  awkward->SetCMICode("C&cmitype=html");
  awkward->SetCMIType("pdf");
  awkward->SetLinkText("Tom & \"Jerry\" <b>");
  const std::string row = awkward->RenderHTML();
  // The 6 skips the characters of href=" itself. The link is then taken up to the next double
  // quote, which works only if the quotes inside the values have been escaped.
  const std::size_t start = row.find("href=\"") + 6;
  const std::string link = row.substr(start, row.find('"', start) - start);
  EXPECT_EQ(GetLinkParameter(link, "action", ""), "open_cmi");
  EXPECT_EQ(GetLinkParameter(link, "prodcode", ""), "P&1=\"x\"");
  EXPECT_EQ(GetLinkParameter(link, "cmicode", ""), "C&cmitype=html");
  EXPECT_EQ(GetLinkParameter(link, "cmitype", ""), "pdf");
  EXPECT_EQ(GetLinkParameter(link, "hint", ""), "Tom & \"Jerry\" <b> (pdf) [code: C&cmitype=html]");
  // The label between the tags is escaped for HTML, separately from the escaping inside the link.
  EXPECT_NE(row.find(">Tom &amp; &quot;Jerry&quot; &lt;b&gt; (pdf)</a>"), std::string::npos) << row;
}

}  // namespace
}  // namespace halyard
