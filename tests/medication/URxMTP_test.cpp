// The trade products of a prescribable item: their JSON form, the lazily made lists and the
// identifier they are handed, the product-information page, and the list fetched through the
// REST tunnel from the loopback drug server.
#include "medication/URxMTP.h"

#include <gtest/gtest.h>

#include "MedicationTestSupport.h"
#include "RxCatalogueTestSupport.h"
#include "medication/UClientREST.h"

namespace halyard {
namespace {

using rxtest::ErrorOf;
using rxtest::Fixture;
using rxtest::Object;

// The page is the heading followed by the body, and GetHTMLBody returns the part after the
// heading. With a description alone the body is therefore empty. The S11 mark belongs to the
// heading paragraph, before its closing tag.
TEST(RxMTP, ThePageHeadingAndSections) {
  TRef<IRxMTPItem> plain = TRxMTPItem::FromJSON(Object(R"({"Description":"Paracetamol tablets"})"));
  EXPECT_EQ(plain->GetAsHTML(), "<p><strong><h2>Paracetamol tablets</h2></strong></p>");
  EXPECT_EQ(plain->GetHTMLBody(), "");
  plain->SetS11(true);
  EXPECT_EQ(plain->GetAsHTML(), "<p><strong><h2>Paracetamol tablets</h2></strong>&nbsp;[S11]</p>");

  // The list is a temporary, so the reference returned by FindByID must keep the product usable
  // after the list is gone.
  TRef<IRxMTPItem> full =
      TRxMedicinalTradeProducts::FromJSON(Fixture("trade_products.json"))->FindByID(12);
  ASSERT_TRUE(full);
  // The sections have a fixed order: pregnancy category and sport first, then uses,
  // contraindications, warning and adverse reactions.
  EXPECT_EQ(full->GetAsHTML(),
            "<p><strong><h2>Zelvarin 20 mg tablets</h2></strong>&nbsp;[S11]</p>"
            "<div><strong>Pregnancy category:&nbsp;</strong>B3</div>"
            "<div><strong>Sport:&nbsp;</strong>Prohibited in competition</div>"
            "<p><strong><h3>Uses/Indications</h3></strong>Moderate to severe pain.</p>"
            "<p><strong><h3>Contraindications</h3></strong>Severe hepatic impairment.</p>"
            "<p><strong><h3>Warning</h3></strong>May cause drowsiness.</p>"
            "<p><strong><h3>Adverse Reactions</h3></strong>Nausea, <b>dizziness</b>.</p>");
  // A blank warning has no section and no member.
  full->SetWarnings("   ");
  EXPECT_EQ(full->GetHTMLBody().find("Warning"), std::string::npos);
  // GetMember gives an empty reference for an absent member, so this shows that the member is
  // missing, not merely blank.
  EXPECT_FALSE(full->GetAsJSONObject()->GetMember("Warnings"));
}

TEST(RxMTP, IdentifierAndLists) {
  // An identifier of 0 is still written, and so are both flags at their default of false.
  TRef<IRxMTPItem> readZero = TRxMTPItem::FromJSON(Object(R"({"Id":0,"Description":"A"})"));
  EXPECT_EQ(Supports<TRxMTPItem>(readZero)->GetAsJSONObject()->GetcompactText(),
            R"({"Id":0,"Description":"A","IsGeneric":false,"S11":false})");

  // "Id" 12 makes both lists and hands them the identifier; a later "Mappings" replaces the list.
  TRef<IRxMTPItem> product = TRxMTPItem::FromJSON(Object(
      R"({"Id":12,"Description":"B","Mappings":[{"SourceId":99,"SourceType":2,"CodeType":"AMT","CodedValue":"1"}]})"));
  EXPECT_EQ(product->GetMappings()->GetCount(), 1);
  // The mapping keeps its own 99 and does not take the product's 12, because the list that was
  // read replaces the one that had received the identifier.
  EXPECT_EQ(product->GetMappings()->FirstMapping()->GetSource_ID(), 99);
  // The list exists although the JSON has no DrugsInSport member, so callers can use it without a
  // null test.
  EXPECT_EQ(product->GetDrugsInSport()->GetCount(), 0);
  // A changed identifier is handed on to the mappings and overwrites the 99.
  product->SetMTP_ID(13);
  EXPECT_EQ(product->GetMappings()->FirstMapping()->GetSource_ID(), 13);
  // The 5 is a marker: if setting the same identifier handed it on again, the mapping would go
  // back to 13.
  product->GetMappings()->FirstMapping()->SetSource_ID(5);
  product->SetMTP_ID(13);  // unchanged: nothing happens
  EXPECT_EQ(product->GetMappings()->FirstMapping()->GetSource_ID(), 5);

  // Releasing the product empties its lists, also for another holder of them.
  TRef<IRxCodeMappings> held = product->GetMappings();
  // The CMI list is the counterpart to the mappings: the product releases it without emptying it,
  // so its one entry must survive.
  TRef<IRxCMIList> cmi = MakeRef<TRxCMIList>();
  cmi->Add(MakeRef<TRxCMI>(1, "Leaflet", ""));
  product->SetCMIList(cmi);
  // This has to drop the last reference to the product, since the lists are emptied when it is
  // destroyed. Whoever holds the mapping list keeps a valid object but loses its entries.
  product = nullptr;
  EXPECT_EQ(held->GetCount(), 0);
  EXPECT_EQ(cmi->GetCount(), 1);  // only released

  EXPECT_EQ(ErrorOf([] { TRxMTPItem::FromJSON(Object(R"({"Id":1})")); }),
            "Object member \"Description\" not found.");
  // A list member may be absent, but when present it must be an array; null does not count as
  // absent.
  EXPECT_EQ(ErrorOf([] { TRxMTPItem::FromJSON(Object(R"({"Description":"A","Mappings":null})")); }),
            "type mismatch - read array");
  EXPECT_EQ(
      ErrorOf([] { TRxMTPItem::FromJSON(Object(R"({"Description":"A","DrugsInSport":{}})")); }),
      "type mismatch - read array");
  EXPECT_EQ(ErrorOf([] { TRxMTPItem::FromJSON(Object(R"({"Description":"A","S11":"maybe"})")); }),
            "bad conversion of string to boolean");
}

TEST(RxMTP, ListReadsFindsAndWrites) {
  TRef<IRxMedicinalTradeProducts> products =
      TRxMedicinalTradeProducts::FromJSON(Fixture("trade_products.json"));
  ASSERT_EQ(products->GetCount(), 3);
  // Two records share 12: the first is found.
  EXPECT_EQ(products->FindByID(12)->GetDescription(), "Zelvarin 20 mg tablets");
  EXPECT_TRUE(products->FindByID(13)->GetIsGeneric());
  // An unknown identifier gives null, not an error.
  EXPECT_EQ(products->FindByID(14), nullptr);
  TRef<IRxMTPItem> first = products->FindByID(12);
  EXPECT_EQ(first->GetPregnancyCategory()->GetDescription(), "B3");
  EXPECT_EQ(first->GetMappings()->GetAMTCode("TPP"), "81234011000036104");

  // Written and read back: the same text; the category is 'B3' again; a blank text is dropped.
  const std::string written = products->ToJSON();
  TRef<IJSONObject> firstWritten =
      Object(written)->ArraybyName(kMedicinalAndTradeProducts)->GetElements(0)->GetasObject();
  // The category is written as its plain description, not as an object with an identifier.
  EXPECT_EQ(firstWritten->GetMemberString("PregnancyCategory"), "B3");
  EXPECT_FALSE(firstWritten->GetMember("Precautions"));
  // The second writing is compared with the first, not with the input, because blank texts are
  // lost the first time and the text is stable from then on.
  EXPECT_EQ(TRxMedicinalTradeProducts::FromJSON(written)->ToJSON(), written);
  // Position 0 means that the list's page begins with the complete page of its first product.
  EXPECT_EQ(products->GetAsHTML().find(first->GetAsHTML()), 0u);

  // An empty list writes an object without members, and reading an object without the product
  // array gives an empty list, so the two forms fit together.
  EXPECT_EQ(Object(MakeRef<TRxMedicinalTradeProducts>()->ToJSON())->GetCount(), 0);
  EXPECT_EQ(TRxMedicinalTradeProducts::FromJSON(std::string(R"({"Other":[]})"))->GetCount(), 0);
  EXPECT_EQ(MakeRef<TRxMedicinalTradeProducts>()->GetAsHTML(), "");

  // The rows move inwards: the root, the array member, an element and finally a member of the
  // record.
  const struct {
    const char* Text;
    const char* Error;
  } errors[] = {
      {R"([])", "type mismatch - read object"},
      {R"({"MedicinalAndTradeProducts":{}})", "type mismatch - read array"},
      {R"({"MedicinalAndTradeProducts":[null]})", "Interface not supported"},
      {R"({"MedicinalAndTradeProducts":[{"Id":1}]})", "Object member \"Description\" not found."},
  };
  for (const auto& e : errors)
    EXPECT_EQ(ErrorOf([&] { TRxMedicinalTradeProducts::FromJSON(std::string(e.Text)); }), e.Error)
        << e.Text;
  // Unreadable JSON must raise some error; its wording is left open.
  EXPECT_NE(ErrorOf([] { TRxMedicinalTradeProducts::FromJSON(std::string("{")); }), "");
}

class RxMTPFetchTest : public TDrugServerTest {};

TEST_F(RxMTPFetchTest, TradeProductsFetchedThroughTheTunnel) {
  // The reply is registered under path and query together. The client has to build the same text
  // from SetURL and AddParameter, so both calls come before Execute.
  Server.SetRestReply("prescribable/lookup/prescribable/mtp?Id=4411",
                      Fixture("trade_products.json"));
  TRef<IClientREST> call = MakeRef<TClientPrescribableRESTViaHL7>();
  call->SetURL("prescribable/lookup/prescribable/mtp");
  call->AddParameter("Id", "4411");
  call->Execute();
  // Stops here when the call failed, so that an error reply is not parsed as a product list.
  ASSERT_EQ(call->GetResponseNo(), 200);
  TRef<IRxMedicinalTradeProducts> products =
      TRxMedicinalTradeProducts::FromJSON(call->GetResponse());
  EXPECT_EQ(products->GetCount(), 3);
  EXPECT_EQ(products->FindByID(12)->GetDrugsInSport()->ToString(), "Prohibited in competition");
}

}  // namespace
}  // namespace halyard
