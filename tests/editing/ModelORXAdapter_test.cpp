/*
 * Checks the read view that an editing model hands out over its segments, and the finder that maps
 * segment names to positions in a parsed message. The view tests fill a THL7EditingModel, take a
 * view through asORX, then compare counts, the selected observation and single fields. They also
 * pin which calls raise an assertion, a not-implemented failure or a list error.
 */
#include "editing/ModelORXAdapter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "EditingTestSupport.h"
#include "editing/SegmentFinder.h"
#include "hl7/IDSCGen.h"
#include "hl7/INTEGen.h"
#include "hl7/IPD1Gen.h"
#include "support/TestHelpers.h"

namespace halyard {

class ModelORXAdapterTest : public TEditingTest {};

TEST_F(ModelORXAdapterTest, FinderKeepsTheFirstIndexOfEachName) {
  THL7ComboBase combo;
  combo.LoadFromString("MSH|^~\\&|APP\rPID|1\rOBX|1\rOBX|2\r");
  TSegmentFinder finder;
  finder.ParseCombo(combo);
  struct Case {
    const char* name;
    int index;
  };
  // The container holds MSH, PID, OBX, OBX at 0 to 3, so OBX must answer 2 and not 3. Lookup
  // ignores case, and an unknown or empty name gives -1.
  const Case cases[] = {{"MSH", 0}, {"PID", 1}, {"OBX", 2}, {"obx", 2}, {"NTE", -1}, {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(finder.SegmentIndex(c.name), c.index);
  }
  finder.SetSegmentIndex("NTE", 9);
  EXPECT_EQ(finder.SegmentIndex("nte"), 9);
  // Parsing again forgets what is not in the container.
  finder.ParseCombo(combo);
  EXPECT_EQ(finder.SegmentIndex("NTE"), -1);
}

TEST_F(ModelORXAdapterTest, ObservationsAreTheSimpleOBXWithTextThenTheList) {
  THL7EditingModel model;
  model.AddOBX()->SetSet_ID("A");
  model.AddOBX()->SetSet_ID("B");
  TRef<IMESSAGE_ORX> view = model.asORX();
  EXPECT_EQ(view->GetOBXCount(), 2);
  EXPECT_EQ(view->GetOBX()->GetSet_ID(), "A");

  // The simple OBX counts only once it has text: the same two observations gave 2 before and give
  // 3 now. It takes index 0, which moves "B" from 1 to 2.
  model.SetSimpleOBXString("letter");
  view = model.asORX();
  ASSERT_EQ(view->GetOBXCount(), 3);
  EXPECT_EQ(view->GetOBX()->GetValue_Type(), "FT");
  view->SetOBXIndex(2);
  EXPECT_EQ(view->GetOBX()->GetSet_ID(), "B");

  // The list is fixed when the view is made; the segments show later edits.
  model.AddOBX();
  model.SetPID_Text("PID|1||42");
  EXPECT_EQ(view->GetOBXCount(), 3);
  EXPECT_EQ(view->GetPID()->GetInternal_ID(0)->GetIDNumber(), "42");
  EXPECT_EQ(view->GetMessageType(), "ORU");
  EXPECT_TRUE(model.HasPV2());  // the view read the PV2
}

TEST_F(ModelORXAdapterTest, OneOfEachAndNothingElse) {
  THL7EditingModel model;
  TRef<IMESSAGE_ORX> view = model.asORX();
  TRef<IMESSAGE_ORU> oru = Supports<IMESSAGE_ORU>(view);
  ASSERT_TRUE(oru);
  EXPECT_EQ(view->GetPIDCount() + view->GetPV1Count() + view->GetPV2Count() + view->GetORCCount() +
                view->GetOBRCount(),
            5);
  EXPECT_EQ(oru->GetPD1Count() + oru->GetCTICount() + oru->GetDSCCount() + oru->GetPID_NTECount() +
                oru->GetOBR_NTECount() + oru->GetOBX_NTECount(),
            0);
  // With one PID and one OBR, 0 is the sole index accepted; 1 and -1 both assert.
  view->SetPIDIndex(0);
  view->SetOBRIndex(0);
  for (const std::function<void()>& call : std::initializer_list<std::function<void()>>{
           [&] { view->SetPIDIndex(1); }, [&] { view->SetOBRIndex(-1); }})
    ExpectEditingAssertion(call, "Assertion failure");

  const std::function<void()> notImplemented[] = {
      [&] { oru->GetPD1(); },      [&] { oru->GetDSC(); },      [&] { oru->GetCTI(0); },
      [&] { oru->GetPID_NTE(0); }, [&] { oru->GetOBR_NTE(0); }, [&] { oru->GetOBX_NTE(0); }};
  for (const auto& call : notImplemented) ExpectEditingFailure(call, kNotImplemented);

  // An index past the observations is taken; reading there raises.
  view->SetOBXIndex(5);
  EXPECT_EQ(view->GetOBXIndex(), 5);
  // The index 5 in the message is the one stored above, so the range is checked on reading, not on
  // setting.
  ExpectRaises<EListError>([&] { view->GetOBX(); }, "List index out of bounds (5)");
  ExpectEditingAssertion([] { TModelORXAdapter::CreateForModel(nullptr); }, "Assertion failure");
}

}  // namespace halyard
