/*
 * Sets up orders, self-determined orders and dispenses on an editing model, then has the model
 * write them into a container whose segments are read back and compared. Order numbers come from a
 * counter in the fixture's Registrar, so an expected ORDER2 depends on how many groups the test
 * has taken before. A setup call has to come first, as it fills the numbers, dates and provider
 * that the create calls carry over. Small request classes stand in for the list of tests that a
 * caller would order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EditingTestSupport.h"
#include "editing/ReportTitleCatalogue.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7client/handlers/ORMHandler.h"
#include "hl7client/orders/MessageKey.h"
#include "hl7client/orders/RequestListIntf.h"
#include "support/TestHelpers.h"

namespace halyard {

namespace {

struct TOrdersRequestValues {
  std::string Code, Description, CodingScheme, PlacerOrderID, RequestDate, SpecimenSource,
      SiteModifier;
};

// Answers each question from fixed values, so a test can state a whole request in one line.
class TOrdersRequest : public TebInterfacedObject, public virtual IRequestItem {
 public:
  explicit TOrdersRequest(TOrdersRequestValues values) : V(std::move(values)) {}
  std::string Code() override { return V.Code; }
  std::string Description() override { return V.Description; }
  std::string CodingScheme() override { return V.CodingScheme; }
  std::string PlacerOrderID() override { return V.PlacerOrderID; }
  std::string RequestDate() override { return V.RequestDate; }
  std::string SpecimenSource() override { return V.SpecimenSource; }
  std::string SiteModifier() override { return V.SiteModifier; }

 private:
  TOrdersRequestValues V;
};

// Serves requests to the model and also takes a value back: the model stores the group number it
// used through SetPlacerOrderID, and the test reads it from Placer.
class TOrdersRequestList : public TebInterfacedObject, public virtual IRequestList {
 public:
  std::int32_t Count() override { return static_cast<std::int32_t>(Items.size()); }
  TRef<IRequestItem> GetRequest(std::int32_t index) override {
    // A bad index throws out_of_range; a negative one turns into a huge unsigned value in the cast
    // and throws too.
    return Items.at(static_cast<std::size_t>(index));
  }
  std::string PlacerOrderID() override { return Placer; }
  void SetPlacerOrderID(const std::string& value) override { Placer = value; }

  std::vector<TRef<IRequestItem>> Items;
  std::string Placer;
};

// Each ORC of a container as "ORC-2|ORC-4" joined with " ".
std::string OrdersNumbers(THL7ComboBase& combo) {
  std::string result;
  THL7MsgTranslator& translator = combo.HL7Decoder();
  for (std::int32_t index = 0; index < translator.GetCount(); ++index) {
    TRef<IORC> orc = Supports<IORC>(translator.GetSegment(index));
    // Supports gives a null reference for a segment that is not an ORC, so the other segments are
    // passed over.
    if (!orc) continue;
    if (!result.empty()) result += ' ';
    result += orc->getPlacer_Order_Number()->GetEntityIdentifier() + "|" +
              orc->getPlacer_Group_Number()->GetEntityIdentifier();
  }
  return result;
}

}  // namespace

// Clears the hooks that tests here install through free functions. The coding lookup captures a
// local vector by reference, so it must not stay installed once its test has returned.
class OrderSetupTest : public TEditingTest {
 protected:
  void TearDown() override {
    SetCodingDetailsLookup(nullptr);
    SetMessageKeyHashFunction(nullptr);
    TEditingTest::TearDown();
  }
};

TEST_F(OrderSetupTest, EachNewOrderGetsItsOwnGroupAndPlacerNumber) {
  THL7EditingModel model;
  std::vector<std::string> numbers;
  // The same model is set up twice on purpose: the second call must replace the first order's
  // numbers, not keep or extend them.
  for (int round = 0; round < 2; ++round) {
    model.ORM_SetupNewOrder();
    TRef<IORC> orc = model.ORC();
    numbers.push_back(orc->getPlacer_Order_Number()->GetEntityIdentifier() + "|" +
                      orc->getPlacer_Group_Number()->GetEntityIdentifier() + "|" +
                      model.OBR()->GetPlacer_Order_No()->GetEntityIdentifier());
  }
  EXPECT_EQ(numbers,
            (std::vector<std::string>{"ORDER1-1|ORDER1|ORDER1-1", "ORDER2-1|ORDER2|ORDER2-1"}));
  TRef<IORC> orc = model.ORC();
  TRef<IOBR> obr = model.OBR();
  EXPECT_EQ(orc->getPlacer_Order_Number()->GetNameSpaceID(), "HOMEAF");
  EXPECT_EQ(obr->GetPlacer_Order_No()->GetNameSpaceID(), "HOMEAF");
  EXPECT_EQ(orc->getOrder_Control(), "NW");
  EXPECT_EQ(orc->getOrdering_Provider()->GetIDNumber(), "0499999A");
  EXPECT_EQ(obr->GetOrdering_Provider(0)->GetFamilyName(), "CITIZEN");
  // Eight characters are a plain date, with neither time nor zone.
  EXPECT_EQ(obr->GetQuantityTiming(0)->GetStartDate().size(), 8u);
  EXPECT_EQ(obr->GetSpecimen_Received_Date(), obr->GetQuantityTiming(0)->GetStartDate());
  EXPECT_EQ(obr->GetDiagnostic_Serv_Sect_ID(), "PHY");
  EXPECT_EQ(model.PV1()->GetPatient_Class(), "O");
  EXPECT_NE(model.MSH_Text().find("|ORM^O01^ORM_O01|"), std::string::npos);
}

TEST_F(OrderSetupTest, FailingOrderNumbersFallBackToTheNextControlID) {
  // Makes the Registrar fail to hand out order numbers, so the model has to find a placer number
  // elsewhere.
  Registrar->FailOrderIDs = true;
  THL7EditingModel model;
  model.ORM_SetupNewOrder();
  const std::string placer = model.ORC()->getPlacer_Order_Number()->GetEntityIdentifier();
  // rfind with position 0 tests for a prefix. The rest of the control ID is left open, and the
  // value is printed if the test fails.
  EXPECT_EQ(placer.rfind("CTRL", 0), 0u) << placer;
  // The control ID replaces the order number only; there is no group to go with it.
  EXPECT_EQ(model.ORC()->getPlacer_Group_Number()->GetEntityIdentifier(), "");
  EXPECT_EQ(model.OBR()->GetPlacer_Order_No()->GetEntityIdentifier(), placer);

  // The dispense setup, asked to number the order, takes the same way out.
  model.RDS_SetupNewDispense(true);
  EXPECT_EQ(model.ORC()->getPlacer_Order_Number()->GetEntityIdentifier().rfind("CTRL", 0), 0u);
}

TEST_F(OrderSetupTest, ArchetypedOrderCopiesTheMessageAndNumbersTheObservations) {
  THL7EditingModel model;
  model.ORM_SetupNewOrder();
  // Changed after the setup to show the order of work: the message's ORC still says EARLIER, while
  // its OBR and the model's own ORC have the usual provider again. The ORC is therefore copied
  // before the provider is filled in anew.
  model.ORC()->getOrdering_Provider()->SetIDNumber("EARLIER");
  // The requested date of the OBR becomes the transaction date of the ORC in the message.
  model.OBR()->SetRequested_Date("20240301");
  // One observation starts with set ID 9 and the other with status P. Neither survives: the
  // message numbers them 1 and 2 and marks both F.
  model.AddOBX()->SetSet_ID("9");
  model.AddOBX()->SetObserv_Results_Status("P");
  THL7ComboBase combo;
  model.ORM_CreateArchetypedOrder(combo);
  EXPECT_EQ(Names(combo), "MSH PID PV1 ORC OBR OBX OBX");
  THL7MsgTranslator& out = combo.HL7Decoder();
  TRef<IORC> orc = Supports<IORC>(out.GetSegment(3));
  EXPECT_EQ(orc->getDate_Of_Transaction(), "20240301");
  EXPECT_EQ(orc->getOrdering_Provider()->GetIDNumber(), "EARLIER");
  EXPECT_EQ(model.ORC()->getOrdering_Provider()->GetIDNumber(), "0499999A");
  EXPECT_EQ(Supports<IOBR>(out.GetSegment(4))->GetOrdering_Provider(0)->GetIDNumber(), "0499999A");
  for (int position = 1; position <= 2; ++position) {
    // Segment positions count from 0 and the OBR is at 4, so the observations are at 5 and 6.
    TRef<IOBX> obx = Supports<IOBX>(out.GetSegment(4 + position));
    EXPECT_EQ(obx->GetSet_ID(), std::to_string(position));
    EXPECT_EQ(obx->GetObserv_Results_Status(), "F");
  }
}

TEST_F(OrderSetupTest, AFailureLeavesWhatWasAppended) {
  THL7EditingModel model;
  model.ORM_SetupNewOrder();
  // Taken away only after the setup, so that the failure happens inside the create call.
  RunningTestFramework().FSecurity = nullptr;
  THL7ComboBase combo;
  ExpectEditingFailure([&] { model.ORM_CreateArchetypedOrder(combo); },
                       "Nothing to implement Security with");
  // There is no rollback: the segments written before the failure stay, so a caller must not take
  // a filled container for a finished message.
  EXPECT_EQ(Names(combo), "MSH PID PV1 ORC OBR");
}

TEST_F(OrderSetupTest, ManyRequestsShareOneGroup) {
  std::vector<std::string> lookups;
  // Knows only LFT. For any other code it returns false but still fills in the code as its own
  // description with system L, which is how ZZZ ends up as ZZZ^ZZZ^L.
  SetCodingDetailsLookup([&](const std::string& table, const std::string& code,
                             std::string& description, std::string& codingSystem) {
    lookups.push_back(table + "/" + code);
    if (code == "LFT") {
      description = "Left";
      codingSystem = "HL70163";
      return true;
    }
    description = code;
    codingSystem = "L";
    return false;
  });
  THL7EditingModel model;
  model.ORM_SetupNewOrder();
  // Priority and copy recipient are set once on the model's OBR and are expected in the OBR of
  // each request.
  model.OBR()->GetQuantityTiming(0)->SetPriority("S");
  model.OBR()->GetResult_Copies_To(0)->SetIDNumber("COPY1");
  model.AddOBX();
  TOrdersRequestList list;
  list.Items = {
      MakeRef<TOrdersRequest>(
          TOrdersRequestValues{"FBC", "Full blood count", "L", "P-1", "20240301", "BLD", ""}),
      MakeRef<TOrdersRequest>(TOrdersRequestValues{"XR", "X-ray", "L", "P-2", "", "", "LFT"}),
      MakeRef<TOrdersRequest>(TOrdersRequestValues{"US", "Ultrasound", "L", "P-3", "", "", "ZZZ"}),
  };
  THL7ComboBase combo;
  model.ORM_CreateArchetypedOrderMany(combo, list);
  // The setup used ORDER1, so the list gets ORDER2. Each ORC keeps its request's own placer number
  // and shares only the group.
  EXPECT_EQ(list.Placer, "ORDER2");
  EXPECT_EQ(Names(combo), "MSH PID PV1 ORC OBR ORC OBR ORC OBR OBX");
  EXPECT_EQ(OrdersNumbers(combo), "P-1|ORDER2 P-2|ORDER2 P-3|ORDER2");
  // Only requests with a site modifier cause a lookup, so the first request is missing here.
  EXPECT_EQ(lookups, (std::vector<std::string>{"163/LFT", "163/ZZZ"}));
  THL7MsgTranslator& out = combo.HL7Decoder();
  struct Case {
    int index;  // the OBR's position in the container
    const char* setID;
    const char* specimen;  // OBR-15.1 identifier^coding system
    const char* site;      // OBR-15.5 identifier^text^coding system
  };
  const Case cases[] = {
      {4, "1", "BLD^HL70070", "^^"}, {6, "2", "^", "LFT^Left^HL70163"}, {8, "3", "^", "ZZZ^ZZZ^L"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setID);
    TRef<IOBR> obr = Supports<IOBR>(out.GetSegment(c.index));
    // Each request writes its ORC directly before its OBR, hence the position one lower.
    TRef<IORC> orc = Supports<IORC>(out.GetSegment(c.index - 1));
    EXPECT_EQ(obr->GetSet_ID(), c.setID);
    EXPECT_EQ(obr->GetResult_Status(), "F");
    EXPECT_EQ(obr->GetPlacer_Order_No()->GetEntityIdentifier(),
              orc->getPlacer_Order_Number()->GetEntityIdentifier());
    EXPECT_EQ(obr->GetQuantityTiming(0)->GetPriority(), "S");
    EXPECT_EQ(obr->GetResult_Copies_To(0)->GetIDNumber(), "COPY1");
    TRef<IHL7CE> specimen = obr->GetSpecimen_Source()->GetSpecimenSourceName();
    EXPECT_EQ(specimen->GetIdentifier() + "^" + specimen->GetNameOfCodingSystem(), c.specimen);
    TRef<IHL7CE> site = obr->GetSpecimen_Source()->GetSiteModifier();
    EXPECT_EQ(site->GetIdentifier() + "^" + site->GetText() + "^" + site->GetNameOfCodingSystem(),
              c.site);
    EXPECT_EQ(orc->getOrdering_Facility_Name()->GetOrganisationName(), "HOMEAF");
    EXPECT_EQ(obr->GetOrdering_Provider(0)->GetIDNumber(), "0499999A");
  }

  TOrdersRequestList empty;
  THL7ComboBase none;
  // An empty list still uses up a group number and still writes the leading segments and the
  // observation; only the ORC and OBR pairs are absent.
  model.ORM_CreateArchetypedOrderMany(none, empty);
  EXPECT_EQ(empty.Placer, "ORDER3");
  EXPECT_EQ(Names(none), "MSH PID PV1 OBX");
}

TEST_F(OrderSetupTest, SelfDeterminedOrderCarriesItsNonceIntoTheKey) {
  // The ORM access and the key hash are installed first, because the end of the test creates an
  // access object and hashes a key.
  RegisterORMAccess();
  InstallMessageKeyHash();
  THL7EditingModel model;
  model.ORM_SetupForSelfDeterminedOrder();
  const std::string nonce = model.MSH()->GetSecurity();
  EXPECT_EQ(nonce.size(), 40u);
  const std::string placer = model.ORC()->getPlacer_Order_Number()->GetEntityIdentifier();
  EXPECT_EQ(placer.rfind("CTRL", 0), 0u) << placer;
  // The placer number is a control ID of its own, not the one the message carries.
  EXPECT_NE(placer, model.MSH()->GetMessage_Control_ID());
  EXPECT_EQ(model.OBR()->GetPlacer_Order_No()->GetEntityIdentifier(), placer);
  EXPECT_EQ(model.OBR()->GetFiller_Order_No()->GetEntityIdentifier(), "");
  EXPECT_EQ(model.OBR()->GetFiller_Order_No()->GetNameSpaceID(), "HOMEAF");

  // Entered in lower case to show that creating the message turns it into upper case and copies it
  // to the filler and group numbers of the ORC.
  model.OBR()->GetFiller_Order_No()->SetEntityIdentifier("ab12");
  THL7ComboBase combo;
  model.ORM_CreateSelfDeterminedOrder(combo);
  EXPECT_EQ(Names(combo), "MSH PID PV1 ORC OBR");
  TRef<IORC> orc = Supports<IORC>(combo.HL7Decoder().GetSegment(3));
  TRef<IOBR> obr = Supports<IOBR>(combo.HL7Decoder().GetSegment(4));
  EXPECT_EQ(obr->GetFiller_Order_No()->GetEntityIdentifier(), "AB12");
  EXPECT_EQ(orc->getFiller_Order_Number()->GetEntityIdentifier(), "AB12");
  EXPECT_EQ(orc->getPlacer_Group_Number()->GetEntityIdentifier(), "AB12");

  // Goes through the message text, so the key is computed from what a receiver would parse and not
  // from the model's objects.
  TRef<IORMAccess> access = CreateORMAccess(Text(combo));
  // Selects the first message before the ORM is asked for.
  access->SetMessageIndex(0);
  TRef<IMESSAGE_ORM> orm = access->ORM();
  ASSERT_TRUE(orm);
  const std::string key = MessageKey(orm);
  // A 40-character nonce leaves the control ID out of the key; ORC-4 holds the identifier only.
  EXPECT_EQ(key, ":HOMEAF:::AB12::::" + nonce);
  EXPECT_EQ(MessageKeyHash(orm), MessageDigestText(key));
  UnregisterORMAccess();
}

TEST_F(OrderSetupTest, DispenseSetUp) {
  struct Case {
    bool autoSetOrderNo;
    const char* placer;
    const char* group;
  };
  const Case cases[] = {{false, "", ""}, {true, "ORDER1-1", "ORDER1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.autoSetOrderNo);
    // The rows share one Registrar, so the counter goes back to 0 and the numbers do not depend on
    // the order of the rows.
    Registrar->FOrderIDs = 0;
    THL7EditingModel model;
    model.RXO_Text();
    // Leaves a drug in the RXO to show that setting up a new dispense empties the segment.
    model.SetRXO_Text("RXO|drug");
    model.RDS_SetupNewDispense(c.autoSetOrderNo);
    TRef<IORC> orc = model.ORC();
    EXPECT_EQ(orc->getPlacer_Order_Number()->GetEntityIdentifier(), c.placer);
    EXPECT_EQ(orc->getPlacer_Group_Number()->GetEntityIdentifier(), c.group);
    EXPECT_EQ(orc->getOrder_Control(), "NW");
    EXPECT_EQ(orc->getOrdering_Provider()->GetIDNumber(), "0499999A");
    EXPECT_EQ(model.RXO_Text(), "RXO|");
    EXPECT_NE(model.MSH_Text().find("|RDS^O01^RDS_O01|"), std::string::npos);
  }
}

}  // namespace halyard
