// The drug-database queries: the request of every builder, the pack-list seam, the image types
// and the two readings of a reply that the component makes itself.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/StringList.h"
#include "hl7client/calls/DVQQGenerate.h"
#include "hl7client/HL7ClientFixture.h"
#include "hl7client/calls/RxPackIntf.h"
#include "support/LinesLog.h"
#include "hl7client/VQQTestSupport.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Stands in for a pack with just the two values that the interaction query writes, the term type
// and the key.
class TFakeRxPack : public TebInterfacedObject, public virtual IRxPack {
 public:
  TFakeRxPack(std::string termType, std::string key)
      : FTermType(std::move(termType)), FKey(std::move(key)) {}
  std::string TermType() override { return FTermType; }
  std::string SourcePrimaryKey() override { return FKey; }

 private:
  std::string FTermType;
  std::string FKey;
};

class TFakeRxPackItems : public TebInterfacedObject, public virtual IRxPackList {
 public:
  // Public so that a test can fill it directly, including with null entries.
  std::vector<TRef<IRxPack>> Packs;
  std::int32_t GetCount() override { return static_cast<std::int32_t>(Packs.size()); }
  // Hands a null entry on as it is, so the builder under test has to cope with it.
  TRef<IRxPack> GetPack(std::int32_t index) override { return Packs[index]; }
};

using TdmVQQMimsTest = THL7ClientTest;

TEST_F(TdmVQQMimsTest, EveryBuilderWritesItsQueryNameAndCriteria) {
  struct Case {
    const char* Name;
    std::function<void(TdmVQQ&)> Build;
    const char* Expected;
  };
  auto packs = MakeRef<TFakeRxPackItems>();
  // The null sits between two real packs. Skipping it must leave neither an empty criterion nor a
  // doubled "~", so the request reads MPP^EQ^101~TPP^EQ^202.
  packs->Packs = {MakeRef<TFakeRxPack>("MPP", "101"), nullptr, MakeRef<TFakeRxPack>("TPP", "202")};
  using L = TMIMSLookupType;
  // Criteria are repetitions joined by "~", and most are told apart by position alone. An optional
  // value at the end is left out, while one in the middle must keep its place. Drugs and allergies
  // carry a name instead, so either list may be empty.
  const Case cases[] = {
      {"full PI by mancode", [](TdmVQQ& q) { q.Build_Mims_FullProductInfo_By_MancodeQuery("M1"); },
       "VTQ|||MIMS_FULLPI_BY_MANCODE_QUERY||^^M1"},
      {"full PI by prodcode",
       [](TdmVQQ& q) { q.BuildMIMSFullProductInformationByProdCodeQuery("P1"); },
       "VTQ|||MIMS_FULL_PI_BY_PRODCODE_QUERY||^^P1"},
      {"image by prodcode", [](TdmVQQ& q) { q.BuildMIMSProductImageByProdCode("P1"); },
       "VTQ|||MIMS_PRODUCT_IMAGE_BY_PRODCODE||^^P1"},
      {"image for pack", [](TdmVQQ& q) { q.BuildMIMSProductImageforPack("P1", "F2", "K3"); },
       "VTQ|||MIMS_PRODUCT_IMAGE_FOR_PACK||^^P1~^^F2~^^K3"},
      {"TCI subsection", [](TdmVQQ& q) { q.Build_Mims_Drugs_By_TCI_subsection("1", "2a"); },
       "VTQ|||MIMS_LOOKUP_BY_FULL_TCI_SUBSECTION||^^1~^^2a"},
      {"product name, no max, no soundex",
       [](TdmVQQ& q) { q.Build_Mims_Lookup_By_Product_Name("para", false, L::mimsltGeneric, -1); },
       "VTQ|||MIMS_LOOKUP_BY_PRODUCT_NAME||^^para~^^GENERIC"},
      {"product name, max and soundex",
       [](TdmVQQ& q) {
         // With both options given, the maximum is the third criterion and SOUNDEX the fourth.
         q.Build_Mims_Lookup_By_Product_Name("para", true, L::mimsltScarrowGen, 20);
       },
       "VTQ|||MIMS_LOOKUP_BY_PRODUCT_NAME||^^para~^^SCARROW_GEN~^^20~^^SOUNDEX"},
      {"product name, soundex without max",
       [](TdmVQQ& q) {
         // A maximum of -1 means none, but its place is kept empty, hence the "~~", so that
         // SOUNDEX is still the fourth criterion.
         q.Build_Mims_Lookup_By_Product_Name("para", true, L::mimsltProductTradeName, -1);
       },
       "VTQ|||MIMS_LOOKUP_BY_PRODUCT_NAME||^^para~^^TRADENAME~~^^SOUNDEX"},
      {"product name, type outside the table",
       [](TdmVQQ& q) {
         // The cast makes a value that the enumeration does not name. The builder falls back to
         // FULLALL instead of raising, and the maximum of 5 is still written.
         q.Build_Mims_Lookup_By_Product_Name("para", false, static_cast<L>(42), 5);
       },
       "VTQ|||MIMS_LOOKUP_BY_PRODUCT_NAME||^^para~^^FULLALL~^^5"},
      {"allergy, no max", [](TdmVQQ& q) { q.Build_Mims_Lookup_Allergy("pen", "MA", 0); },
       "VTQ|||MIMS_LOOKUP_ALLERGY||^^pen~^^MA"},
      {"allergy, max", [](TdmVQQ& q) { q.Build_Mims_Lookup_Allergy("pen", "MA", 3); },
       "VTQ|||MIMS_LOOKUP_ALLERGY||^^pen~^^MA~^^3"},
      {"abbrev product", [](TdmVQQ& q) { q.Build_Mims_Query_Abbrev_Product_By_prodcode("P9"); },
       "VTQ|||Mims_Query_Abbrev_Product_By_prodcode_Ex||^^P9~^^SuppFlagSupport"},
      {"data version", [](TdmVQQ& q) { q.Build_Mims_Query_DataVersion(); },
       "VTQ|||Mims_Query_DataVersion"},
      {"AMT version", [](TdmVQQ& q) { q.Build_Mims_Query_AMTVersion(); },
       "VTQ|||Mims_Query_AMTVersion"},
      {"CMI list", [](TdmVQQ& q) { q.Build_Mims_Query_CMI_List("P1", "F1"); },
       "VTQ|||Mims_Query_CMI_List||^^P1~^^F1"},
      {"CMI", [](TdmVQQ& q) { q.Build_Mims_Query_CMI("C1", "pdf"); },
       "VTQ|||Mims_Query_CMI||^^C1~^^pdf"},
      {"images by attributes",
       [](TdmVQQ& q) { q.Build_Mims_Query_Images_by_attributes("red", "AB", true, false); },
       "VTQ|||MIMS_Query_Images_by_attributes||^^red~^^AB~^^True~^^False"},
      {"image colours", [](TdmVQQ& q) { q.Build_Mims_Query_List_Image_Colours(); },
       "VTQ|||Mims_Query_List_Image_Colours"},
      {"severity list", [](TdmVQQ& q) { q.Build_Mims_Query_Severity_List(); },
       "VTQ|||Mims_Query_Severity_List"},
      {"TOC", [](TdmVQQ& q) { q.Build_Mims_TOC_Query(); }, "VTQ|||MIMS_RETRIEVE_TOC"},
      {"interactions by codes",
       [](TdmVQQ& q) { q.Build_Mims_Interaction_Report(StringListOf({"11", "22"})); },
       "VTQ|||MIMS_Interactions||^^11~^^22"},
      {"interactions by packs, null skipped",
       [&](TdmVQQ& q) { q.Build_Mims_Interaction_Report(TRef<IRxPackList>(packs)); },
       "VTQ|||MIMS_Interactions||MPP^EQ^101~TPP^EQ^202"},
      {"allergy interactions",
       [](TdmVQQ& q) { q.Build_Mims_Allergy_Interaction(StringListOf({"d1", "d2"}), StringListOf({"a1"})); },
       "VTQ|||MIMS_Allergy_Interactions||drug^^d1~drug^^d2~allergy^^a1"},
      {"allergy interactions, no allergies",
       [](TdmVQQ& q) { q.Build_Mims_Allergy_Interaction(StringListOf({"d1"}), StringListOf({})); },
       "VTQ|||MIMS_Allergy_Interactions||drug^^d1"},
      {"allergy interactions, allergies first when no drugs",
       [](TdmVQQ& q) { q.Build_Mims_Allergy_Interaction(StringListOf({}), StringListOf({"a1", "a2"})); },
       "VTQ|||MIMS_Allergy_Interactions||allergy^^a1~allergy^^a2"},
      {"image", [](TdmVQQ& q) { q.Build_Mims_Query_Image("abc.gif", "IMAGE"); },
       "VTQ|||MIMS_RETRIEVE_IMAGE||^^abc"},
      {"CMI image", [](TdmVQQ& q) { q.Build_Mims_Query_Image("x.y.png", "CMI"); },
       "VTQ|||MIMS_RETRIEVE_CMI_IMAGE||^^x.y"},
      {"chemical", [](TdmVQQ& q) { q.Build_Mims_Query_Image("benzene", "CHEM"); },
       "VTQ|||MIMS_RETRIEVE_CHEM||^^benzene"},
      {"table", [](TdmVQQ& q) { q.Build_Mims_Query_Image("t1.htm", "TABLE"); },
       "VTQ|||MIMS_RETRIEVE_TABLE||^^t1"},
  };
  // One query object runs through all the cases, so every builder has to start afresh; a criterion
  // left by the case before would show up in the next comparison.
  TdmVQQ query;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    c.Build(query);
    // The tag changes with every request, so it is taken out before comparing.
    EXPECT_EQ(VTQWithoutTag(query.AsString()), c.Expected);
  }
}

TEST_F(TdmVQQMimsTest, UnknownImageTypeLeavesAnEmptyRequestAndSendsNothing) {
  TdmVQQ query;
  // A valid request comes first, so that the checks below can tell an emptied request from one
  // that was never built.
  query.Build_Mims_Query_Image("abc.gif", "IMAGE");
  // Image types are compared with case: "IMAGE" was accepted just above and "image" is refused.
  ExpectRaises<Exception>([&] { query.Build_Mims_Query_Image("abc.gif", "image"); },
                          "Unknown MIMS image type \"image\".");
  // The request was rebuilt: a tag, no query name and no criteria.
  EXPECT_EQ(SegmentLine(query.AsString(), "VTQ").find("VTQ|CTRL"), 0u);
  // Neither a query name nor criteria follow the tag, so the run of empty fields seen in a normal
  // request is absent.
  EXPECT_EQ(SegmentLine(query.AsString(), "VTQ").find("|||"), std::string::npos);
  EXPECT_TRUE(Main->Requests().empty());
}

TEST_F(TdmVQQMimsTest, ProductNameLookupCountsTheRowsOfTheReply) {
  // In this reply the column definition is segment 3 and the rows are segments 4 and 5, counted
  // from 0 at MSH.
  Main->QueueReply(TBRBatch("RDF|1|NAME^ST\rRDT|Panadol\rRDT|Panamax\r"));
  TdmVQQ query;
  // Starts at a value that no reply can give, so a count that was never written would be noticed.
  std::int32_t count = -1;
  // Two results come back: the return value is 4, where the first row stands, and the by-reference
  // count is the number of rows.
  EXPECT_EQ(query.Get_Mims_Lookup_By_Product_Name(count, "pana", false,
                                                  TMIMSLookupType::mimsltFullAll, 10),
            4);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(Main->Requests().back().Type, THL7MessageType::mtMASTER);
  Main->QueueReply(TBRBatch("RDF|1|NAME^ST\r"));
  // Without rows the call returns 0 and must overwrite the 2 left in the count by the call before.
  EXPECT_EQ(query.Get_Mims_Lookup_By_Product_Name(count, "zz", false,
                                                  TMIMSLookupType::mimsltFullAll, 10),
            0);
  EXPECT_EQ(count, 0);
  // Server failures reach the caller.
  Main->QueueReply(kErrorReply);
  EXPECT_THROW(query.Get_Mims_Lookup_By_Product_Name(count, "zz", false,
                                                     TMIMSLookupType::mimsltFullAll, 10),
               Exception);
}

// The fields of the one row belong to the codes by position, and the list passed in is changed in
// place.
TEST_F(TdmVQQMimsTest, SnomedMappingRewritesEntriesFromTheSingleRow) {
  struct Case {
    const char* Name;
    std::string Reply;
    bool Mapped;
    const char* Entries;
  };
  // One filled field is enough for true: 11 becomes "11=1234" and 22, whose field is empty, "22=".
  // A row with only empty fields still rewrites both entries but answers false. Without a row, or
  // after an error, the entries stay as they were.
  const Case cases[] = {
      {"one concept found", TBRBatch("RDF|2|A^ST~B^ST\rRDT|1234|\r"), true, "11=1234,22="},
      {"all empty", TBRBatch("RDF|2|A^ST~B^ST\rRDT||\r"), false, "11=,22="},
      {"no row", TBRBatch("RDF|2|A^ST~B^ST\r"), false, "11,22"},
      {"error reply", kErrorReply, false, "11,22"},
  };
  auto log = MakeRef<TLinesLog>();
  // Installed in the framework so that errors the mapping handles itself can be counted.
  RunningTestFramework().FLog = log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // The log is shared by the cases, so an error line from one must not be counted in the next.
    log->Clear();
    Main->QueueReply(c.Reply);
    TdmVQQ query;
    // Made anew for each case because the call rewrites its entries.
    TStringList codes = StringListOf({"11", "22"});
    EXPECT_EQ(query.MapMimsProductCodesToSnomed(codes, THL7MessageType::mtORU_R), c.Mapped);
    EXPECT_EQ(codes.CommaText(), c.Entries);
    // The request is the same whatever the reply, and it is built from the codes before they are
    // rewritten.
    EXPECT_EQ(VTQWithoutTag(Main->Requests().back().Body),
              "VTQ|||MIMS_PROD_TO_SNOMED||^^11~^^22");
    // Only the error reply contains MSA|AE, and it must give exactly one error line. A reply
    // without a row or with empty fields is an ordinary outcome and is not logged.
    EXPECT_EQ(log->CallsWith(llError, "TdmVQQ.MapMimsProductCodesToSnomed").size(),
              c.Reply.find("MSA|AE") != std::string::npos ? 1u : 0u);
  }
}

}  // namespace
}  // namespace halyard
