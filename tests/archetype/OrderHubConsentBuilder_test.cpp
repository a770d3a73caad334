// The consent archetype behind the order-entry seam: the pathology order builder's message
// carries one consent group per order, and a reloaded order reads its upload choice back.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "archetype/OrderHubConsentArchetype.h"
#include "archetype/RegisterArchetype.h"
#include "editing/EditingTestSupport.h"
#include "hl7client/handlers/ORMHandler.h"
#include "orders/OrderHubConsent.h"
#include "orders/PathologyOrderBuilder.h"
#include "repository/ebAUSPathListRequests.h"

namespace halyard {
namespace {

// Holds a model and a builder filled with the segments of one small order, made anew for each
// test. Selected starts empty, so a test calls Add for each request before it asks the builder for
// a message.
class OrderHubConsentBuilderTest : public TEditingTest {
 protected:
  void SetUp() override {
    TEditingTest::SetUp();
    RegisterArchetype();
    RegisterORMAccess();
    InstallOrderHubConsentArchetype();
    Registrar->FAF = MakeRef<TDefaultHD>("HOMEAF", "", "");
    // The model needs the running framework.
    Model = std::make_unique<THL7EditingModel>();
    Builder = std::make_unique<TPathologyOrderBuilder>(*Model, *Selected, Prompts);
    Model->SetMSH_Text("MSH|^~\\&||||LAB^1.2.36^ISO||||||P|2.3.1");
    Model->SetPID_Text("PID|1||123^^^HOMEAA^MR||CITIZEN^John||19700101|M");
    Model->SetPV1_Text("PV1|1|O");
    Model->SetORC_Text("ORC|NW|||||||||||0499999A^CITIZEN^Jane");
    Model->SetOBR_Text("OBR|1||||||||||||||||||||||||||^^^20240301");
    Model->SetSimpleOBXString("Tired all the time");
  }
  void TearDown() override {
    // The builder goes before the model it was constructed over, and both go while the base
    // fixture is still up.
    Builder.reset();
    Model.reset();
    SetOrderHubConsent(nullptr);
    UnregisterORMAccess();
    TEditingTest::TearDown();
  }
  void Add(const std::string& code, const std::string& description) {
    TRef<TRequestItem> item = TRequestItem::CreateValued(code, description, "L", "");
    item->SetRequestDate("202403011030");
    Selected->AddRequest(item);
    item->SetCode(code);
  }

  std::unique_ptr<THL7EditingModel> Model;
  TRef<TRequestList> Selected = MakeRef<TRequestList>();
  TOrderPromptValues Prompts;
  std::unique_ptr<TPathologyOrderBuilder> Builder;
};

TEST_F(OrderHubConsentBuilderTest, BuiltOrdersCarryTheirConsentAndReloadIt) {
  Add("FBC", "Full blood count");
  Add("ECG", "Electrocardiogram");
  // Withdrawing is the inverse of the writer's upload consent: true here has to read back as
  // GetUploadConsent() false in both orders.
  Builder->Form().UploadOrderHubWithdrawConsent = true;
  Builder->Form().EMailAddress = "john@example.org";
  Builder->Form().MobileNumber = "0412 345 678";
  Builder->FieldsAndModelToHL7();

  THL7ComboBase combo;
  combo.LoadFromString(Builder->OrderMessage());
  const std::string built = combo.AsString();
  for (std::int32_t order = 0; order < 2; ++order) {
    SCOPED_TRACE(order);
    TOrderHubConsentArchetypeWriter writer(combo, order);
    EXPECT_FALSE(writer.GetUploadConsent());
    EXPECT_EQ(writer.GetEMailAddress(), "john@example.org");
    EXPECT_EQ(writer.GetMobileNumber(), "0412 345 678");
  }
  // A writer that had to add missing parts to a group would change the combo's text, so unchanged
  // text shows that the builder had already written both groups in full.
  EXPECT_EQ(combo.AsString(), built) << "the built groups were not complete";

  // The flag is turned off first, so that a true after LoadMessage can only have come from the
  // message text.
  Builder->Form().UploadOrderHubWithdrawConsent = false;
  Builder->LoadMessage(built);
  EXPECT_TRUE(Builder->Form().UploadOrderHubWithdrawConsent);
}

}  // namespace
}  // namespace halyard
