/*
 * Pins down that the base object can be handed out through interface references without being
 * counted itself, so an instance on the stack outlives the references to it.
 */
#include "hl7/types/HL7TypesBase.h"

#include <gtest/gtest.h>

#include "hl7/types/HL7Contrns.h"

namespace halyard {
namespace {

TEST(THL7Object, ServesAssignWithoutCountingAndItsAssignDoesNothing) {
  THL7Object object;
  EXPECT_EQ(object._AddRef(), -1);
  EXPECT_EQ(object._Release(), -1);
  {
    TRef<IInterface> ref(static_cast<IHL7Assign*>(&object));  // must not free a stack object
    EXPECT_TRUE(Supports<IHL7Assign>(ref));
    EXPECT_TRUE(Supports<IebObjectInfo>(ref));
    EXPECT_FALSE(Supports<IHL7Segment>(ref));
    EXPECT_FALSE(Supports<IHL7HD>(ref));
  }
  // A filled value and then null with an unknown version must both return without raising.
  object.HL7Assign(TRef<IInterface>(MakeRef<TDefaultHD>("NS", "", "")), true, THL7Version::hl7v2_2);
  object.HL7Assign(nullptr, false, THL7Version::hl7v_unknown);
  EXPECT_EQ(object.MyClassname(), "THL7Object");
  EXPECT_EQ(object.ObjectRef(), &object);
}

}  // namespace
}  // namespace halyard
