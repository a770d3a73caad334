// Prescribable items and the search answer's list: their JSON form and dates, the search text,
// pack look-ups, doses and generic names; and the item's prescription information panel.
#include "medication/UPrescribableItem.h"

#include <gtest/gtest.h>

#include <vector>

#include "RxCatalogueTestSupport.h"
#include "json/RegisterJSON.h"
#include "medication/UMIMSAbbreviated.h"
#include "medication/UPrescriptionInformationHTML.h"

namespace halyard {
namespace {

using rxtest::ErrorOf;
using rxtest::Object;

TRef<IPrescribableItem> ReadItem(const std::string& json) {
  return TPrescribableItem::FromJSON(Object(json));
}

// A new item writes its identifier and both dates even though nothing was set. The lower date, 1
// January 0100, is day -657434 when days are counted from 30 December 1899, and it must survive
// the trip through text.
TEST(PrescribableItem, NewItemAndDates) {
  TRef<IPrescribableItem> fresh = MakeRef<TPrescribableItem>();
  EXPECT_EQ(fresh->GetAsJSONObject()->GetcompactText(),
            R"({"Id":0,"EffectiveDate":"01000101","NonEffectiveDate":"99991231"})");
  TRef<IPrescribableItem> back = TPrescribableItem::FromJSON(fresh->ToJSON());
  EXPECT_EQ(back->GetEffectiveDate(), -657434.0);
  EXPECT_EQ(back->GetNonEffectiveDate(), EncodeDate(9999, 12, 31));

  // Seven digits are accepted, with the last one read as a one-digit day: "2023071" is 2023, 07,
  // 1. Six digits or dashes raise instead of giving a default date.
  EXPECT_EQ(ReadItem(R"({"EffectiveDate":"2023071"})")->GetEffectiveDate(), EncodeDate(2023, 7, 1));
  EXPECT_NE(ErrorOf([] { ReadItem(R"({"EffectiveDate":"202307"})"); }), "");
  EXPECT_NE(ErrorOf([] { ReadItem(R"({"EffectiveDate":"2023-07-15"})"); }), "");
  // A null list is not treated as an absent one; the reader insists on an array.
  EXPECT_EQ(ErrorOf([] { ReadItem(R"({"Packs":null})"); }), "type mismatch - read array");
}

TEST(PrescribableItem, IdentifierDescriptionAndPacks) {
  TRef<TPrescribableItem> five = Supports<TPrescribableItem>(ReadItem(R"({"Id":5})"));
  // An item without packs leaves the member out instead of writing an empty array.
  EXPECT_EQ(five->GetAsJSONObject()->GetMember("Packs"), nullptr);
  // The identifier's write made the pack list.
  TRef<IPrescribableItem> item = ReadItem(R"({"Id":5,"Description":"Vitamin B<sub>12</sub>"})");
  // Subscript tags become parentheses, and the changed text is also what gets written, so the
  // original markup does not come back from the JSON.
  EXPECT_EQ(item->GetDisplayField(), "Vitamin B(12)");
  EXPECT_EQ(item->GetAsJSONObject()->GetMemberString("Description"), "Vitamin B(12)");
  EXPECT_EQ(item->GetPacks()->GetCount(), 0);
  TRef<IPrescribableItem> packed = ReadItem(
      R"({"Id":1,"Packs":[{"ID":10,"ActiveAmount":"5","ActiveUnits":"mg"},{"ID":11}]})");
  // Look-up goes by the pack's own ID and not its position: 11 is the second pack, and an unknown
  // ID gives null instead of raising.
  EXPECT_EQ(packed->PackByID(11), packed->GetPacks()->GetRxPack(1));
  EXPECT_EQ(packed->PackByID(12), nullptr);
  // Each pack read with an item must point back to that same item.
  EXPECT_EQ(packed->GetPacks()->GetRxPack(0)->GetPrescribableItem(), packed.get());
  // Doses replaces what the list held, so "old" is gone. A pack without an amount still adds a
  // blank line, which keeps line numbers in step with pack numbers.
  TStringList doses;
  doses.Add("old");
  packed->Doses(doses);
  ASSERT_EQ(doses.Count(), 2);
  EXPECT_EQ(doses[0], "5 mg");
  EXPECT_EQ(doses[1], "");
}

// The two orders differ because a word is left out when the text already contains it. "PBS" then
// "RPBS" adds both, but after "RPBS" the letters "PBS" are already present. The coded value is
// trimmed before it is added.
TEST(PrescribableItem, SearchField) {
  struct Case {
    const char* status;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"PBS, RPBS", "Pain relief tablets 1234X PBS RPBS codeine"},
      {"RPBS, PBS", "Pain relief tablets 1234X RPBS codeine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    TRef<IPrescribableItem> item = ReadItem(
        std::string(R"({"Description":"Pain relief tablets","Packs":[{"PrescribingStatus":")") +
        c.status +
        R"(","Mappings":[{"SourceId":1,"SourceType":1,"CodeType":"PBS","CodedValue":" 1234X "}],)"
        R"("Contents":[{"Ingredients":[{"Generic":"codeine"}]}]}]})");
    EXPECT_EQ(item->GetSearchField(), c.expected);
  }
  // The containment check ignores case: code 1234X is dropped because the description has 1234x.
  // The code type " sct " still matches despite its spaces and small letters, so 5550 is added.
  TRef<IPrescribableItem> held = ReadItem(
      R"({"Description":"Zelvarin 1234x","Packs":[{"Mappings":[)"
      R"({"SourceId":1,"SourceType":1,"CodeType":"PBS","CodedValue":"1234X"},)"
      R"({"SourceId":1,"SourceType":1,"CodeType":" sct ","CodedValue":"5550"}]}],)"
      R"("MedicinalAndTradeProducts":[{"Description":"Brandix"}]})");
  EXPECT_EQ(held->GetSearchField(), "Zelvarin 1234x 5550 Brandix");
  // With no packs, the description is returned as it stands, trailing space included, and the
  // trade product is not added.
  EXPECT_EQ(ReadItem(R"({"Description":"Alone ","MedicinalAndTradeProducts":[{"Description":"B"}]})")
                ->GetSearchField(),
            "Alone ");
}

// The names come back in a different order from the one they were read in. Each word of the
// two-word name has a space on both sides, while the single word has none, so the spacing is part
// of the expected text.
TEST(PrescribableItem, GenericNames) {
  EXPECT_EQ(ReadItem("{}")->GenericNames(','), "");
  TRef<IPrescribableItem> item = ReadItem(
      R"({"Packs":[{"Contents":[{"Ingredients":[{"Generic":"paracetamol"},)"
      R"({"Generic":"codeine phosphate"}]}]}]})");
  EXPECT_EQ(item->GenericNames(','), " codeine  phosphate ,paracetamol");
}

TEST(PrescribableList, ReadingFindingAndWriting) {
  const std::string answer =
      R"({"PrescribableItems":[{"Id":1,"Description":"Paracetamol","Packs":[{"ID":1}]},)"
      R"({"Id":2,"Description":"Zelvarin","Packs":[{"ID":2,"Description":"z"},{"ID":3,"Description":"Z"}]}]})";
  TRef<IPrescribableList> list = TPrescribableList::FromJSON(answer);
  ASSERT_EQ(list->GetCount(), 2);
  // Only the product code is set; the other two numbers passed to FindPack are 0 and match the
  // values the pack was left with. The search goes past the first item and the first pack of the
  // second.
  list->GetPrescribableItem(1)->GetPacks()->GetRxPack(1)->SetProdCode(7);
  EXPECT_EQ(list->FindPack(7, 0, 0), list->GetPrescribableItem(1)->GetPacks()->GetRxPack(1));
  EXPECT_EQ(list->FindPack(8, 0, 0), nullptr);
  // The comparison is case-sensitive here, so "paracetamol" does not match "Paracetamol". On a
  // miss the index is left untouched, so callers must test the result before using it.
  int index = -1;
  EXPECT_FALSE(list->DuplicateItemExist("paracetamol", index));
  EXPECT_EQ(index, -1);
  EXPECT_TRUE(list->DuplicateItemExist("Zelvarin", index));
  EXPECT_EQ(index, 1);
  // GetAllPacks takes the packs of both items, 1 + 2 = 3, while GetProductPacks gives a shorter
  // list from the same data.
  EXPECT_EQ(list->GetAllPacks()->GetCount(), 3);
  EXPECT_EQ(list->GetProductPacks()->GetCount(), 2);
  EXPECT_NE(ErrorOf([&] { list->GetPrescribableItem(2); }), "");

  // An object without the items member reads as an empty list, and an empty list writes its title
  // alone. A root that is not an object raises.
  TRef<IPrescribableList> empty = TPrescribableList::FromJSON(std::string(R"({"Other":1})"));
  EXPECT_EQ(empty->GetCount(), 0);
  const std::string text = empty->ToJSON();
  EXPECT_EQ(Object(text)->GetcompactText(), R"({"Title":"Prescribables"})");
  EXPECT_EQ(TPrescribableList::FromJSON(text)->GetCount(), 0);
  EXPECT_EQ(ErrorOf([] { TPrescribableList::FromJSON(std::string("[]")); }),
            "type mismatch - read object");
}

// ForLookup changes the item in place and returns the same object, so the mappings, contents and
// indication are gone for every other holder of it as well. The pack itself stays.
TEST(PrescribableItem, ForLookupStripsPacks) {
  TRef<IPrescribableItem> item = ReadItem(
      R"({"Mappings":[{"SourceId":1,"SourceType":1,"CodeType":"PK","CodedValue":"1"}],)"
      R"("Packs":[{"S100Indication":{"Id":1},"Contents":[{}],"Mappings":[)"
      R"({"SourceId":1,"SourceType":1,"CodeType":"PK","CodedValue":"1"}]}]})");
  EXPECT_EQ(item->ForLookup(), item.get());
  EXPECT_EQ(item->GetCodeMappings()->GetCount(), 0);
  TRef<TRxPack> pack = item->GetPacks()->GetRxPack(0);
  EXPECT_EQ(pack->GetS100Indication(), nullptr);
  EXPECT_EQ(pack->GetCompoundContents()->GetCount(), 0);
  EXPECT_EQ(pack->GetMappings()->GetCount(), 0);
}

// ---- The information panel

std::string InformationPanel(const std::string& json, bool disableLinks) {
  // The item is read anew for each panel, so nothing carries over between calls.
  return TPrescriptionInformationHTMLGenerator::Generate(ReadItem(json), disableLinks);
}

// A trade product changes the order of the lines: without one Pregnancy comes before Sport, with
// one it comes after. A flag sent as false shows "No", and only an absent value shows "n/a".
TEST(PrescriptionInformation, LinesAndOrders) {
  const std::string withoutProducts = InformationPanel(R"({"Packs":[{"GlutenFree":false}]})", true);
  EXPECT_NE(withoutProducts.find("<p><b>Gluten Free: </b><span>No</span></p>"), std::string::npos);
  EXPECT_LT(withoutProducts.find("Pregnancy: "), withoutProducts.find("Sport: "));
  const std::string withProduct =
      InformationPanel(R"({"Packs":[{}],"MedicinalAndTradeProducts":[{"Description":"A"}]})", true);
  EXPECT_LT(withProduct.find("Sport: "), withProduct.find("Pregnancy: "));
  EXPECT_NE(withProduct.find("<p><b>Sport: </b><span>n/a</span></p>"), std::string::npos);
  EXPECT_NE(withProduct.find("<p><b>Gluten Free: </b><span>n/a</span></p>"), std::string::npos);
  EXPECT_NE(withProduct.find("<p><b>Drowsiness: </b><span>n/a</span></p>"), std::string::npos);
  EXPECT_NE(withProduct.find(".presInfoBody {font-family: Arial"), std::string::npos);
  EXPECT_NE(withProduct.find("class=\"presInfoBody\""), std::string::npos);
}

// Each price brings its own surrounding text. The PBS part ends in two spaces, which stay when
// nothing follows and separate it from the non-PBS part when something does. The line is "n/a"
// only when there is no price at all.
TEST(PrescriptionInformation, Cost) {
  struct Case {
    std::string prices;
    std::string cost;
  };
  const std::vector<Case> cases = {
      {R"("PBSPrice":"12.50")", "PBS 12.50  "},
      {R"("PBSPrice":"12.50","PrivatePrice":"20.00")", "PBS 12.50  non-PBS 20.00"},
      {R"("PrivatePrice":"20.00","BrandPremiumPrice":"1.00","TGP_PremiumPrice":"2.00")",
       "non-PBS 20.00 (BPP: 1.00) [2.00 TGP]"},
      {"", "n/a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prices);
    const std::string page = InformationPanel(R"({"Packs":[{)" + c.prices + "}]}", true);
    EXPECT_NE(page.find("<p><b>Cost: </b><span>" + c.cost + "</span></p>"), std::string::npos)
        << page;
  }
}

// The panel a TPUU item stores, from the item written once; writing the item read back from
// that text must give the same text.
std::string StoredPanel(const std::string& itemJSON) {
  RegisterJSON();  // the text parser
  const std::string written = ReadItem(itemJSON)->ToJSON();
  EXPECT_EQ(TPrescribableItem::FromJSON(written)->ToJSON(), written) << written;
  // The default cannot be mistaken for a panel, so a missing member makes the caller's later
  // search fail visibly.
  return Object(written)->GetMemberStringDef("AdditionalInformation", "<no panel>");
}

std::string StoredPanelOfPack(const std::string& packMembers) {
  // The term type matters: it is what makes the item store its panel when it is read.
  return StoredPanel(R"({"TermType":"TPUU","Packs":[{)" + packMembers + "}]}");
}

// Cuts out the text between the opening and closing marks of the cost line. The closing mark is
// searched for from the line's start, because other lines end the same way.
std::string CostLine(const std::string& page) {
  const std::string open = "<p><b>Cost: </b><span>";
  const std::size_t from = page.find(open);
  if (from == std::string::npos) return "<no cost line>";
  const std::size_t to = page.find("</span></p>", from);
  return page.substr(from + open.size(), to - from - open.size());
}

// Blank: nothing left once the characters up to and including the blank are taken off both ends.
bool BlankByRule(const std::string& text) {
  // The cast matters where char is signed: a byte from 0x80 up would otherwise be negative and
  // count as blank. Empty text is blank, and 0x7F is not.
  for (const char ch : text)
    if (static_cast<unsigned char>(ch) > 0x20) return false;
  return true;
}

// The fixed text a price is wrapped in on the cost line. A PBS price of 9 shows as "PBS 9" and two
// spaces.
struct PriceMember {
  const char* name;
  std::string before;
  std::string after;
};
const std::vector<PriceMember> kPriceMembers = {{"PBSPrice", "PBS ", "  "},
                                                {"PrivatePrice", "non-PBS ", ""},
                                                {"BrandPremiumPrice", " (BPP: ", ")"},
                                                {"TGP_PremiumPrice", " [", " TGP]"}};

// Prices are text and are never parsed: "free" and "1e400" pass through, and "0" is a price.
// Control characters inside a shown price become references such as &#1;, but a price made only of
// such characters and spaces counts as absent. In the last case the two spaces after 10.00 and the
// one before "[" add up to three.
TEST(PrescriptionInformation, StoredCostShowsEachPriceAsSentAndABlankPriceAsNone) {
  struct Case {
    std::vector<std::pair<const char*, std::string>> prices;
    std::string cost;
  };
  const std::vector<Case> cases = {
      {{{"PBSPrice", "12.50"}}, "PBS 12.50  "},
      {{{"PBSPrice", "12.5"}}, "PBS 12.5  "},
      {{{"PBSPrice", "0"}}, "PBS 0  "},
      {{{"PBSPrice", " 12.50 "}}, "PBS  12.50   "},
      {{{"PBSPrice", "free"}}, "PBS free  "},
      {{{"PBSPrice", "$12.50"}}, "PBS $12.50  "},
      {{{"PBSPrice", "1e400"}}, "PBS 1e400  "},
      {{{"PBSPrice", "12.50\x01"}}, "PBS 12.50&#1;  "},
      {{{"PBSPrice", "12\x1b.50"}}, "PBS 12&#27;.50  "},
      {{{"PBSPrice", "\x01 9.95"}}, "PBS &#1; 9.95  "},
      {{{"PBSPrice", "\x7f"}}, "PBS \x7f  "},
      {{{"PBSPrice", ""}}, "n/a"},
      {{{"PBSPrice", " "}}, "n/a"},
      {{{"PBSPrice", "\t\r\n "}}, "n/a"},
      {{{"PBSPrice", "\x01"}}, "n/a"},
      {{{"PBSPrice", "\x11\x1f"}}, "n/a"},
      {{{"PrivatePrice", "20.00"}}, "non-PBS 20.00"},
      {{{"PrivatePrice", "\x02"}}, "n/a"},
      {{{"BrandPremiumPrice", "1.00"}}, " (BPP: 1.00)"},
      {{{"BrandPremiumPrice", " "}}, "n/a"},
      {{{"TGP_PremiumPrice", "2.00"}}, " [2.00 TGP]"},
      {{{"TGP_PremiumPrice", "\x03"}}, "n/a"},
      {{{"PBSPrice", "\x01"}, {"PrivatePrice", "20.00"}}, "non-PBS 20.00"},
      {{{"PBSPrice", "10.00"},
        {"PrivatePrice", " "},
        {"BrandPremiumPrice", "\x05"},
        {"TGP_PremiumPrice", "2.00"}},
       "PBS 10.00   [2.00 TGP]"},
  };
  for (const Case& c : cases) {
    std::string members;
    // Joins the prices into JSON members, with a comma before each one but the first. Quoted turns
    // control characters into valid JSON text.
    for (const auto& [name, price] : c.prices)
      members +=
          std::string(members.empty() ? "" : ",") + "\"" + name + "\":" + rxtest::Quoted(price);
    SCOPED_TRACE(members);
    EXPECT_EQ(CostLine(StoredPanelOfPack(members)), c.cost);
  }
}

// Tries all 128 ASCII codes in each of the four prices, once alone and once on both sides of 4.40.
TEST(PrescriptionInformation, StoredCostSweepOfOneCharacterPrices) {
  for (const PriceMember& member : kPriceMembers)
    for (int code = 0; code < 0x80; ++code) {
      // Built from a count and a character so that code 0 gives a one-character string; a C string
      // would come out empty.
      const std::string character(1, static_cast<char>(code));
      SCOPED_TRACE(std::string(member.name) + " " + std::to_string(code));
      const std::string alone = CostLine(
          StoredPanelOfPack(std::string("\"") + member.name + "\":" + rxtest::Quoted(character)));
      if (BlankByRule(character)) {
        EXPECT_EQ(alone, "n/a");
      } else {
        // Only the wrapping is compared, because the character itself may be shown as a reference.
        EXPECT_EQ(alone.rfind(member.before, 0), 0u) << alone;
        EXPECT_EQ(alone.substr(alone.size() - member.after.size()), member.after) << alone;
      }
      // With digits in the middle the price is no longer blank, so even code 0 at both ends must
      // leave 4.40 on the page.
      const std::string padded =
          CostLine(StoredPanelOfPack(std::string("\"") + member.name +
                                     "\":" + rxtest::Quoted(character + "4.40" + character)));
      EXPECT_NE(padded.find("4.40"), std::string::npos) << padded;
    }
}

TEST(PrescriptionInformation, BlankFoodAdviceAndPregnancyCategoryShowAsNone) {
  std::vector<std::string> blanks = {"", " \x01 ", "\t\x1f\r\n"};
  // Adds the 33 single characters from 0 to 0x20 to the three longer blanks above.
  for (int code = 0; code <= 0x20; ++code) blanks.emplace_back(1, static_cast<char>(code));
  for (const std::string& blank : blanks) {
    SCOPED_TRACE(rxtest::Quoted(blank));
    EXPECT_NE(StoredPanelOfPack("\"FoodAdvice\":" + rxtest::Quoted(blank))
                  .find("<p><b>Food Advice: </b><span>n/a</span></p>"),
              std::string::npos);
    // The category belongs to the trade product and not to the pack, so this item is written out
    // in full.
    const std::string page = StoredPanel(
        R"({"TermType":"TPUU","Packs":[{}],"MedicinalAndTradeProducts":[{"Description":"A",)"
        R"("PregnancyCategory":)" +
        rxtest::Quoted(blank) + "}]}");
    EXPECT_NE(page.find("<p><b>Pregnancy: </b><span>n/a</span></p>"), std::string::npos) << page;
  }
  // A text that is not blank keeps its leading space; blanks are detected by trimming, but the
  // shown value is not trimmed.
  EXPECT_NE(StoredPanelOfPack(R"("FoodAdvice":" Take with food")")
                .find("<p><b>Food Advice: </b><span> Take with food</span></p>"),
            std::string::npos);
  EXPECT_NE(StoredPanel(R"({"TermType":"TPUU","Packs":[{}],"MedicinalAndTradeProducts":[)"
                        R"({"Description":"A","PregnancyCategory":"B3"}]})")
                .find(">B3</a>"),
            std::string::npos);
}

TEST(PrescriptionInformation, PregnancyHintOrLink) {
  const std::string item =
      R"({"Packs":[{}],"MedicinalAndTradeProducts":[{"Description":"A",)"
      R"("PregnancyCategory":"B3"}]})";
  // The checks below rest on B3 having a description, so this is asserted first.
  const std::string definition = TMIMSAbbreviatedDisplay::ADECPregnancyDescription("B3");
  ASSERT_NE(definition, "");
  // With links disabled the description is carried in a title and there is no href. With links
  // enabled it is the other way round, and the visible text is still the category.
  const std::string hint = InformationPanel(item, true);
  EXPECT_NE(hint.find("class=\"hintOnly\""), std::string::npos);
  EXPECT_NE(hint.find("title=\""), std::string::npos);
  EXPECT_EQ(hint.find("href="), std::string::npos);
  const std::string link = InformationPanel(item, false);
  EXPECT_NE(link.find("class=\"clickable\""), std::string::npos);
  EXPECT_NE(link.find("href=\"hint="), std::string::npos);
  EXPECT_EQ(link.find("title="), std::string::npos);
  EXPECT_NE(link.find(">B3</a>"), std::string::npos);
}

TEST(PrescriptionInformation, ItemWithoutPacksRaisesAndTPUUItemsStoreThePanel) {
  // The panel needs at least one pack. Reading "{}" by itself works, so the error comes from
  // generating the panel.
  EXPECT_NE(ErrorOf([] { InformationPanel("{}", true); }), "");
  TRef<IPrescribableItem> item = ReadItem(R"({"TermType":"TPUU","Packs":[{"GlutenFree":true}]})");
  // The panel is stored while the item is being read, so it is there without any call to the
  // generator. An MPUU item does not get the member at all.
  const std::string stored = item->GetAsJSONObject()->GetMemberString("AdditionalInformation");
  EXPECT_NE(stored.find("<span>Yes</span>"), std::string::npos);
  EXPECT_EQ(ReadItem(R"({"TermType":"MPUU","Packs":[{}]})")->GetAsJSONObject()->GetMember(
                "AdditionalInformation"),
            nullptr);
}

}  // namespace
}  // namespace halyard
