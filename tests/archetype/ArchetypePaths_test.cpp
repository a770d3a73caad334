// Finding definition items again: by archetype path (names and local-code qualifiers) and by the
// positional sub-ID the items produce themselves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArchetypeTestSupport.h"
#include "archetype/Archetype.h"
#include "archetype/ArchetypeDefinition.h"
#include "archetype/ArchetypeGroups.h"
#include "core/Exception.h"
#include "support/TestHelpers.h"
#include "util/UtilExceptions.h"

namespace halyard {
namespace {

class ArchetypePathsTest : public ArchetypeTest {
 protected:
  void SetUp() override {
    ArchetypeTest::SetUp();
    Doc = TArchetypeCollection::Create();
    Doc->LoadFromFile(ArchetypeFixture("node_paths.xml"));
    ASSERT_EQ(Doc->count(), 1);
  }
  TArchetype& Paths() { return *Doc->GetArchetype(0); }
  TDataGroup& RootGroup() {
    return *static_cast<TDataGroup*>(Paths().Definition().RootNode()->DataItem(0));
  }

  TRef<IArchetypeCollection> Doc;
};

// The local code of what a path leads to; "<synthetic>" for the synthetic root.
std::string CodeOf(TArchetype& archetype, const TDataItem* item) {
  if (item == archetype.Definition().RootNode()) return "<synthetic>";
  return item->LocalCode();
}

TEST_F(ArchetypePathsTest, NodeFromPathFollowsNamesAndQualifiers) {
  struct Case {
    const char* Path;
    const char* Code;
  };
  const std::vector<Case> cases = {
      // A leading "/" starts at the root group, otherwise the synthetic root is the start; each
      // piece, name or qualifier, names one more level down.
      {"/CLUSTER/[at0002]", "at0002"},
      {"OBSERVATION/[at0001]", "at0001"},
      {"OBSERVATION", "at0000"},
      {"/", "at0000"},
      // The first CLUSTER has no at0004: the walk goes back and tries the second.
      {"/CLUSTER/[at0004]", "at0004"},
      {"/[at0003]/ELEMENT", "at0004"},
      // Blanks around pieces are dropped; of two words only the first counts.
      {"/ CLUSTER / [ at0005 ] ", "at0005"},
      {"/CLUSTER/[at0005 the second reading]", "at0005"},
      {"/CLUSTER first/[at0002]", "at0002"},
      // A REPEAT item is named by none of the path: its first child stands in for it.
      {"/[at0008]", "at0008"},
      {"/[at0009]", "at0009"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Path);
    TDataItem* found = Paths().NodeFromPath(c.Path);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(CodeOf(Paths(), found), c.Code);
  }
}

TEST_F(ArchetypePathsTest, NodeFromPathFailures) {
  ExpectRaises<EAssertionFailed>([&] { Paths().NodeFromPath(""); }, kBlankArchetypePath);
  // Letter case counts; "/" and "[" inside a qualifier are part of it; the child standing in for a
  // REPEAT item is not named either.
  for (const char* path :
       {"/OBSERVATION", "CLUSTER", "/cluster", "/REPEAT", "/CLUSTER/[at0008]",
        "/CLUSTER/[at0002/x]", "/ELEMENT[at0002]", "/CLUSTER[at0001]", "/CLUSTER/[at9999]"}) {
    SCOPED_TRACE(path);
    ExpectRaises<EHL7FailedMethod>(
        [&] { Paths().NodeFromPath(path); },
        std::string("Unable to follow path \"openEHR-EHR-OBSERVATION.paths.v1:") + path + "\"");
  }
}

TEST_F(ArchetypePathsTest, NodeFromSubIDReadsPositions) {
  struct Case {
    const char* SubID;
    const char* Code;
  };
  const std::vector<Case> cases = {
      {"1", "at0000"},
      {"1.1", "at0001"},
      {"1.1.1", "at0002"},
      // The cluster at position 2 repeats: the marker after it is skipped unread.
      {"1.2.*.3", "at0006"},
      {"1-2-x-1", "at0004"},
      {"1.3.*.1.1", "at0008"},
      // The first piece is not read.
      {"7.1", "at0001"},
      {"1.1.1.", "at0002"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.SubID);
    TDataItem* found = Paths().NodeFromSubID(c.SubID);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->LocalCode(), c.Code);
  }
  EXPECT_EQ(Paths().NodeFromSubID(""), nullptr);
  EXPECT_EQ(Paths().NodeFromSubID("1"), &RootGroup());

  // A use-node element stands for the node it uses; that node itself stays as it was.
  TDataItem* used = Paths().NodeFromSubID("1.4");
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->LocalCode(), "at0002");
  EXPECT_EQ(Paths().NodeFromPath("/CLUSTER/[at0002]")->LocalCode(), "at0002");
}

TEST_F(ArchetypePathsTest, NodeFromSubIDRefusesPositionsOutsideTheChildren) {
  // Positions below 1 fail as those past the last child do.
  for (const char* subID : {"1.5", "1.0", "1.1.2", "1.1.1.1", "1.2.*.4", "1.2.*.0"}) {
    SCOPED_TRACE(subID);
    ExpectRaises<Exception>([&] { Paths().NodeFromSubID(subID); }, kBadArchetypePath);
  }
  EXPECT_THROW(Paths().NodeFromSubID("1.x"), EConvertError);
  EXPECT_THROW(Paths().NodeFromSubID("1..1"), EConvertError);
}

TEST_F(ArchetypePathsTest, AnEmptyDefinitionHasNoNodes) {
  TArchetype* empty = Doc->Add("");
  empty->SetArchetypeID("empty.v1");
  EXPECT_EQ(empty->NodeFromSubID(""), nullptr);
  ExpectRaises<Exception>([&] { empty->NodeFromSubID("1"); }, kBadArchetypePath);
  ExpectRaises<EHL7FailedMethod>([&] { empty->NodeFromPath("/"); },
                                 "Unable to follow path \"empty.v1:/\"");
}

}  // namespace
}  // namespace halyard
