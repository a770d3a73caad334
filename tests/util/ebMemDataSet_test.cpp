// The in-memory data set: where inserted records land, cancelling, and misuse errors.
#include "util/ebMemDataSet.h"

#include <gtest/gtest.h>

namespace halyard {
namespace {

TEST(TebMemDataSet, InsertsBeforeTheCurrentRecord) {
  TebMemDataSet dataSet({"Code", "Name"});
  for (const char* code : {"c", "b", "a"}) {
    dataSet.Insert();
    dataSet.SetFieldAsString(0, code);
    dataSet.Post();
    EXPECT_EQ(dataSet.CurrentRecord(), 0);
  }
  ASSERT_EQ(dataSet.RecordCount(), 3);
  EXPECT_EQ(dataSet.Value(0, "code"), "a");
  EXPECT_EQ(dataSet.Value(1, 0), "b");
  EXPECT_EQ(dataSet.Value(2, "Code"), "c");
  EXPECT_EQ(dataSet.Value(2, "Name"), "");
}

TEST(TebMemDataSet, CancelDropsThePendingRecordAndInsertPostsIt) {
  TebMemDataSet dataSet({"Code"});
  dataSet.Insert();
  dataSet.SetFieldAsString(0, "dropped");
  dataSet.Cancel();
  EXPECT_EQ(dataSet.RecordCount(), 0);
  dataSet.Insert();
  dataSet.SetFieldAsString(0, "kept");
  dataSet.Insert();
  EXPECT_EQ(dataSet.RecordCount(), 1);
  EXPECT_EQ(dataSet.Value(0, 0), "kept");
}

TEST(TebMemDataSet, MisuseRaises) {
  TebMemDataSet dataSet({"Code"});
  EXPECT_THROW(dataSet.SetFieldAsString(0, "x"), EebDataSetError);
  EXPECT_THROW(dataSet.Post(), EebDataSetError);
  dataSet.Insert();
  EXPECT_THROW(dataSet.SetFieldAsString(1, "x"), EebDataSetError);
  EXPECT_THROW(dataSet.SetFieldAsString(-1, "x"), EebDataSetError);
  dataSet.Post();
  EXPECT_THROW(dataSet.Value(1, 0), EebDataSetError);
  try {
    dataSet.Value(0, "Missing");
    ADD_FAILURE() << "no exception";
  } catch (const EebDataSetError& e) {
    EXPECT_STREQ(e.what(), "Field 'Missing' not found");
  }
}

}  // namespace
}  // namespace halyard
