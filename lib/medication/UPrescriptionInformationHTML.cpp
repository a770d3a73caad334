/*
 * Builds a small HTML page about one item as an XML tree and writes it out as text. The
 * constructor prepares the head and an empty body, Execute appends one paragraph per topic, and
 * Generate runs both for a single use. The pack facts come from the first pack and the sport and
 * pregnancy facts from the first trade product, so later ones have no influence.
 * SetDisableLinkClickable must be called before Execute to take effect on the page.
 */
#include "medication/UPrescriptionInformationHTML.h"

#include "XML/XMLLiteNode.h"
#include "collections/HDValue.h"
#include "medication/UMIMSAbbreviated.h"
#include "medication/URxBaseObject.h"

namespace halyard {

namespace {

// The class names here must match those set in the code: presInfoBody on the body, hintOnly or
// clickable on the pregnancy link.
constexpr const char* kPanelStyle =
    ".presInfoBody {font-family: Arial, Helvetica, sans-serif; font-size: 8pt} .presInfoBody p "
    "{margin: 0 0 5px 0} .presInfoBody a.hintOnly {text-decoration: none;color: blue;"
    "border-bottom: 1px solid green;} .presInfoBody a.clickable {color:black; "
    "text-decoration:none;}";

}  // namespace

// FXMLDoc owns the tree, and FBody is a plain pointer into it, valid only while the document
// lives.
TPrescriptionInformationHTMLGenerator::TPrescriptionInformationHTMLGenerator(
    TRef<IPrescribableItem> prescribableItem)
    : FXMLDoc(std::make_unique<TXMLDoc>("html")), FPrescribableItem(std::move(prescribableItem)) {
  FXMLDoc->Root()->NodeNew("head")->NodeNew("style")->SetValueAsString(kPanelStyle);
  FBody = FXMLDoc->Root()->NodeNew("body");
  FBody->AttributeAdd("class", "presInfoBody");
}

// Defined here because the header only declares TXMLDoc, and the unique_ptr needs the complete
// type to delete it.
TPrescriptionInformationHTMLGenerator::~TPrescriptionInformationHTMLGenerator() = default;

std::string TPrescriptionInformationHTMLGenerator::Generate(
    const TRef<IPrescribableItem>& prescribableItem, bool disableLinkClickable) {
  TRef<TPrescriptionInformationHTMLGenerator> generator =
      MakeRef<TPrescriptionInformationHTMLGenerator>(prescribableItem);
  generator->SetDisableLinkClickable(disableLinkClickable);
  return generator->Execute();
}

TRef<TRxPack> TPrescriptionInformationHTMLGenerator::FirstPack() {
  TRef<TRxPackList> packs = FPrescribableItem->GetPacks();
  TRef<IInterface> entry = packs->Get(0);  // the list's index error for an item without packs
  TRef<TRxPack> pack = Supports<TRxPack>(entry);
  if (!pack) RxRaiseCastError();
  return pack;
}

// A blank value is shown as "n/a", so callers can pass on a missing text without testing it: an
// empty cost gives "Cost: n/a".
void TPrescriptionInformationHTMLGenerator::Line(const std::string& label,
                                                 const std::string& value) {
  TXMLNode* line = FBody->NodeNew("p");
  line->NodeNew("b")->SetValueAsString(label + ": ");
  line->NodeNew("span")->SetValueAsString(RxIsBlank(value) ? std::string("n/a") : value);
}

// The flag has three states: 1 is yes, 0 is no, and any other value counts as not known.
void TPrescriptionInformationHTMLGenerator::FlagLine(const std::string& label,
                                                     std::uint8_t value) {
  Line(label, value == 1 ? "Yes" : value == 0 ? "No" : "n/a");
}

std::string TPrescriptionInformationHTMLGenerator::Execute() {
  // This read comes first, so an item without packs raises before a line is added.
  FlagLine("Gluten Free", FirstPack()->GetGlutenFree());
  Line("Food Advice", FirstPack()->GetFoodAdvice());
  TRef<TRxMedicinalTradeProducts> products =
      Supports<TRxMedicinalTradeProducts>(FPrescribableItem->GetMedicinalTradeProducts());
  // Without a first trade product, both the sport and the pregnancy line show "n/a".
  TRef<IRxMTPItem> product = products && products->GetCount() > 0 ? products->Item(0) : nullptr;
  if (!product) {
    Line("Pregnancy", "n/a");
    Line("Sport", "n/a");
  } else {
    Line("Sport", product->GetDrugsInSport()->ToString());
    // A category without a code is written as none, so it shows as none.
    TRef<IRxPregnancyCategory> category = product->GetPregnancyCategory();
    if (category && !RxIsBlank(category->GetDescription())) {
      TXMLNode* line = FBody->NodeNew("p");
      line->NodeNew("b")->SetValueAsString("Pregnancy: ");
      TXMLNode* link = line->NodeNew("a");
      link->SetValueAsString(category->GetDescription());
      const std::string definition =
          TMIMSAbbreviatedDisplay::ADECPregnancyDescription(category->GetDescription());
      // The definition goes into the title as a tooltip when links are disabled. Otherwise the
      // href carries it after "hint=", so whatever handles the click gets the text from the link
      // itself.
      if (FDisableLinkClickable) {
        link->AttributeAdd("class", "hintOnly");
        link->AttributeAdd("title", definition);
      } else {
        link->AttributeAdd("class", "clickable");
        link->AttributeAdd("href", "hint=" + definition);
      }
    } else {
      Line("Pregnancy", "n/a");
    }
  }
  FlagLine("Drowsiness", FirstPack()->GetCausesDrowsiness());
  // The panel is stored with the item and made again each time the item is written, so each
  // price is taken as the pack's JSON carries it: a blank price is no price.
  TRef<TRxPack> pack = FirstPack();
  const std::string pbsPrice = RxCarriedText(pack->GetPBSPrice());
  const std::string privatePrice = RxCarriedText(pack->GetPrivatePrice());
  const std::string brandPremium = RxCarriedText(pack->GetBrandPremiumPrice());
  const std::string therapeuticPremium = RxCarriedText(pack->GetTGP_PremiumPrice());
  // Prices that are present are joined in a fixed order: 10.00 and 12.00 with a brand premium of
  // 2.00 give "PBS 10.00  non-PBS 12.00 (BPP: 2.00)". With none, the text stays empty and Line
  // writes "n/a".
  std::string cost;
  if (!pbsPrice.empty()) cost += "PBS " + pbsPrice + "  ";
  if (!privatePrice.empty()) cost += "non-PBS " + privatePrice;
  if (!brandPremium.empty()) cost += " (BPP: " + brandPremium + ")";
  if (!therapeuticPremium.empty()) cost += " [" + therapeuticPremium + " TGP]";
  Line("Cost", cost);
  return FXMLDoc->WriteToString();
}

}  // namespace halyard
