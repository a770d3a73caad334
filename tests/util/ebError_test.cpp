// The error list: order, types, clearing and the index error.
#include "util/ebError.h"

#include <gtest/gtest.h>

#include "core/Exception.h"

namespace halyard {
namespace {

TEST(TebErrorList, KeepsErrorsInTheOrderAdded) {
  TebErrorList list;
  list.Add("Surname missing", etValidation);
  list.Add("Server down", etCritical);
  ASSERT_EQ(list.ErrorCount(), 2);
  EXPECT_EQ(list.GetError(0).ErrorText(), "Surname missing");
  EXPECT_EQ(list.GetError(0).ErrorType(), etValidation);
  EXPECT_EQ(list.GetError(1).ErrorText(), "Server down");
  EXPECT_EQ(list.GetError(1).ErrorType(), etCritical);
  list.Clear();
  EXPECT_EQ(list.ErrorCount(), 0);
}

TEST(TebErrorList, IndexOutsideTheListRaises) {
  TebErrorList list;
  list.Add("x", etNormal);
  for (int index : {-1, 1}) {
    SCOPED_TRACE(index);
    try {
      list.GetError(index);
      ADD_FAILURE() << "no exception";
    } catch (const EListError& e) {
      EXPECT_EQ(e.Message(), "List index out of bounds (" + std::to_string(index) + ")");
    }
  }
}

}  // namespace
}  // namespace halyard
