// The built-in message structures matched against segment lists, with the location queries the
// referral, document and analysis handlers make.
#include "hl7/structures/HL7BuiltinStructures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Exception.h"
#include "core/StringList.h"
#include "hl7/structures/RepeatOptional.h"
#include "support/TestHelpers.h"

namespace halyard {
namespace {

// Turns a segment list written as text into the items a structure is matched against. An item's
// place in the text is the index the tests later expect, so in "MSH RF1 PRD" the PRD is item 2.
TStringList Items(const std::string& spaced) {
  TStringList items;
  items.SetDelimiter(' ');
  items.SetStrictDelimiter(true);
  items.SetDelimitedText(spaced);
  return items;
}

// The outcome of one match. Here accepted does not mean that the whole list was used: a match can
// succeed and leave items over, so the tests compare index with the number of items as well.
struct TParse {
  bool accepted;
  int index;
  std::vector<std::string> parsed;
};

// Matches from item 0 and returns where the match stopped, which is also the number of items
// taken. The debug list gets one entry per matched item, its location and then its index, as in
// "HISTORY=0,OBR=0,OBX=1@7". The root keeps the parse tree, so location queries must follow the
// parse on the same root.
TParse Parse(TRootNode& root, const std::string& spaced) {
  TStringList items = Items(spaced);
  TStringList debug;
  int index = 0;
  bool accepted = root.ParseList(items, index, "", 0, &debug);
  return {accepted, index, std::vector<std::string>(debug.begin(), debug.end())};
}

struct TQuery {
  std::string position;
  int index;
  int count;
};

// Checks both queries for each position. In the expected values, an index of -1 marks a position
// that names a group instead of a segment, and a count of 0 goes with a last part that already
// carries a repetition number.
void ExpectQueries(const TRootNode& root, const std::vector<TQuery>& queries) {
  for (const TQuery& query : queries) {
    SCOPED_TRACE(query.position);
    EXPECT_EQ(root.HL7SegmentIndex(query.position), query.index);
    EXPECT_EQ(root.HL7SegmentCount(query.position), query.count);
  }
}

TEST(HL7BuiltinStructures, ReferralParsesIntoLocationsAndAnswersQueries) {
  std::unique_ptr<TRootNode> ref = BuildREFStructure();
  TParse result = Parse(*ref, "MSH RF1 PRD PRD PID OBR OBX OBX");
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.index, 8);
  EXPECT_EQ(result.parsed,
            (std::vector<std::string>{"MSH=0@0", "RF1=0@1", "PRD=0@2", "PRD=1@3", "PID=0@4",
                                      "HISTORY=0,OBR=0@5", "HISTORY=0,OBR=0,OBX=0@6",
                                      "HISTORY=0,OBR=0,OBX=1@7"}));
  // PRD without a number finds the first of the two, item 2, and counts both. PRD=1 picks the
  // second, item 3, and has nothing left to count. HISTORY is a group, so it has a count of 1 but
  // no item index of its own.
  ExpectQueries(*ref, {
                          {"PRD", 2, 2},
                          {"PRD=1", 3, 0},
                          {"HISTORY=0,OBR,OBX", 6, 2},
                          {"HISTORY=0,OBR=0,OBX=1", 7, 0},
                          {"HISTORY=0", -1, 0},
                          {"HISTORY", -1, 1},
                      });
  // The index query must read each repetition number and raises on "x". The count query below does
  // not raise: with OBR=x it still gives the 2 OBX items that lie under OBR=0.
  ExpectRaises<EConvertError>([&] { ref->HL7SegmentIndex("HISTORY=0,OBR=0,OBX=x"); },
                              "'x' is not a valid integer value");
  EXPECT_EQ(ref->HL7SegmentCount("HISTORY=0,OBR=x,OBX"), 2);
}

TEST(HL7BuiltinStructures, ReferralEdgeCases) {
  struct Case {
    const char* name;
    std::string items;
    bool accepted;
    int index;
  };
  // Index shows how far each match got. In the third row the OBR needs an OBX, so its started
  // group is given back and the match ends at 4, in front of the OBR. The PV1 behind it is then
  // never reached.
  const Case cases[] = {
      {"at least one PRD is needed", "MSH RF1 PID", false, 0},
      {"an item that fits nowhere stops the match", "MSH RF1 PRD PID ZZZ PV1", true, 4},
      {"an OBR without OBX is left with its group iteration", "MSH RF1 PRD PID OBR PV1", true, 4},
      {"lower case is accepted", "msh rf1 prd pid obr obx", true, 6},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    std::unique_ptr<TRootNode> ref = BuildREFStructure();
    TParse result = Parse(*ref, test.items);
    EXPECT_EQ(result.accepted, test.accepted);
    EXPECT_EQ(result.index, test.index);
    // A refused match must leave no partial tree behind, or later queries would answer from
    // segments that were not accepted.
    if (!test.accepted) {
      EXPECT_EQ(ref->ParseTree().Count(), 0);
    }
  }
  // Items are recorded under the names the structure writes.
  std::unique_ptr<TRootNode> ref = BuildREFStructure();
  Parse(*ref, "msh rf1 prd pid obr obx");
  // Matching ignores case but queries do not: the lower-case obx at item 5 is found as OBX=0,
  // while obx=0 gives -1.
  EXPECT_EQ(ref->HL7SegmentIndex("HISTORY=0,OBR=0,OBX=0"), 5);
  EXPECT_EQ(ref->HL7SegmentIndex("HISTORY=0,OBR=0,obx=0"), -1);
}

TEST(HL7BuiltinStructures, ReferralGroupsOfEveryKindGiveTheirLocations) {
  std::unique_ptr<TRootNode> ref = BuildREFStructure();
  // One long message that repeats segments within nested groups. The ORC at 14 opens the second
  // HISTORY iteration, as the OBR at 12 already began the first. The ORC at 23 follows PV1, so it
  // falls to MEDICATIONS instead. The VAR at 34 belongs to the third ROL, not to the PRB.
  const std::string message =
      "MSH RF1 PRD PRD PRD PID PD1 NK1 DG1 PR1 AL1 AL1 "  // 0-11
      "OBR OBX ORC OBR OBX OBX OBX OBX "                  // 12-19
      "PV1 PV2 NTE ORC RXO ORC RXO RXR "                  // 20-27
      "PRB VAR VAR ROL ROL ROL VAR OBX "                  // 28-35
      "GOL GOL OBX PTH";                                  // 36-39
  TParse result = Parse(*ref, message);
  EXPECT_EQ(result.index, 40);
  ExpectQueries(*ref, {
                          {"PRD=2", 4, 0},
                          {"AL1=1", 11, 0},
                          {"HISTORY=1,OBR=0,OBX=3", 19, 0},
                          {"HISTORY=1,ORC", 14, 1},
                          {"MEDICATIONS=0,DRUGS=1,RXR=0", 27, 0},
                          {"MEDICATIONS=0,DRUGS", -1, 2},
                          {"PROBLEMS=0,PRB=0,VAR=1", 30, 0},
                          {"PROBLEMS=0,ROL=2,VAR=0", 34, 0},
                          {"PROBLEMS=0,ROL", 31, 3},
                          {"GOALS=1,OBX=0", 38, 0},
                          {"GOALS", -1, 2},
                          {"PATHWAYS=0,PTH", 39, 1},
                      });
}

TEST(HL7BuiltinStructures, DocumentStructureTakesEachSegmentOnce) {
  std::unique_ptr<TRootNode> mdm = BuildMDMStructure();
  // Six of the seven items are taken: the structure has room for one OBX, so the second is left
  // over and the match still succeeds. Without PV1, as in the last check, the match is refused.
  TParse result = Parse(*mdm, "MSH EVN PID PV1 TXA OBX OBX");
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.index, 6);
  EXPECT_EQ(mdm->HL7SegmentIndex("TXA"), 4);
  EXPECT_FALSE(Parse(*mdm, "MSH EVN PID TXA OBX").accepted);
}

TEST(HL7BuiltinStructures, EditingAnalysisReadsResultItems) {
  std::unique_ptr<TRootNode> analysis = BuildEditingAnalysisStructure();
  // The items here are result identifiers with their coding system, such as QD_IMAGE^L, and
  // queries use that whole text as the segment name.
  TParse result = Parse(*analysis, "11488-4^LN QD_IMAGE^L SIGNATURE_HEADER^L AUSMD5HASH^L");
  EXPECT_EQ(result.index, 4);
  ExpectQueries(*analysis, {
                               {"FREETEXT", 0, 1},
                               {"IMAGES=0,QD_IMAGE^L", 1, 1},
                               {"SIGNATURE_HEADER^L", 2, 1},
                               {"AUSMD5HASH^L", 3, 1},
                           });
  struct Case {
    std::string items;
    int index;
  };
  const Case cases[] = {
      {"12345^SNOMED-CT RTF^AUSPDI", 2},
      {"QD_IMAGE_TITLE^L QD_IMAGE^L QD_IMAGE_COMMENT^L QD_IMAGE^L HTML^AUSPDI", 5},
      {"SIGNATURE_HEADER^L QD_SIGNATURE_V2^L RTF^AUSPDI", 3},
      {"SIGNATURE_HEADER^L RTF^AUSPDI", 0},  // a header needs one of the signatures
      {"ABC^LN", 0},
  };
  // The same structure object is parsed again for each row, so every parse has to start afresh and
  // give an index that owes nothing to the row before.
  for (const Case& test : cases) {
    SCOPED_TRACE(test.items);
    EXPECT_EQ(Parse(*analysis, test.items).index, test.index);
  }
}

TEST(HL7BuiltinStructures, ImageListNeedsOneImagePerGroup) {
  std::unique_ptr<TRootNode> images = BuildImageListStructure();
  // Title, image and comment form IMAGES=0. The second image cannot join a group that already has
  // one, so it opens IMAGES=1 at item 3.
  TParse result =
      Parse(*images, "QD_IMAGE_TITLE^L QD_IMAGE^L QD_IMAGE_COMMENT^L QD_IMAGE^L");
  EXPECT_TRUE(result.accepted);
  EXPECT_EQ(result.index, 4);
  ExpectQueries(*images, {
                             {"IMAGES", -1, 2},
                             {"IMAGES=1,QD_IMAGE^L", 3, 1},
                             {"IMAGES=0,QD_IMAGE_COMMENT^L", 2, 1},
                         });
  EXPECT_FALSE(Parse(*images, "QD_IMAGE_TITLE^L QD_IMAGE_COMMENT^L").accepted);
}

TEST(HL7BuiltinStructures, RepeatOptionalWrapsZeroOrMore) {
  auto root = std::make_unique<TRootNode>("R");
  auto rol = std::make_unique<TDefinedNode>("ROL");
  // VAR has to be added before the next statement, because the move hands the ROL node to its
  // wrapper and leaves rol empty.
  rol->AddNode(RepeatOptional("VAR"));
  root->AddNode(RepeatOptionalNode(std::move(rol)));
  root->AddNode(std::make_unique<TDefinedNode>("END"));
  EXPECT_EQ(Parse(*root, "END").index, 1);
  // The second ROL has no VAR, which the wrapper allows. The wrappers add no level of their own to
  // the locations: VAR is recorded as ROL=0,VAR=0.
  TParse result = Parse(*root, "ROL VAR ROL END");
  EXPECT_EQ(result.parsed,
            (std::vector<std::string>{"ROL=0@0", "ROL=0,VAR=0@1", "ROL=1@2", "END=0@3"}));
}

}  // namespace
}  // namespace halyard
