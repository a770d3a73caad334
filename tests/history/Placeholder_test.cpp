#include <gtest/gtest.h>

#include "history/FamilyHistoryImpl.h"

using namespace halyard;

TEST(FamilyHistoryBuild, Placeholder) { EXPECT_TRUE(MakeRef<TFamilyHistory>()->GetIsProband()); }
