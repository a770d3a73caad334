#include "medication/UPrescriptionInformationHTML.h"

#include "XML/XMLLiteNode.h"
#include "collections/HDValue.h"
#include "medication/UMIMSAbbreviated.h"

namespace halyard {

namespace {

constexpr const char* kPanelStyle =
    ".presInfoBody {font-family: Arial, Helvetica, sans-serif; font-size: 8pt} .presInfoBody p "
    "{margin: 0 0 5px 0} .presInfoBody a.hintOnly {text-decoration: none;color: blue;"
    "border-bottom: 1px solid green;} .presInfoBody a.clickable {color:black; "
    "text-decoration:none;}";

}  // namespace

TPrescriptionInformationHTMLGenerator::TPrescriptionInformationHTMLGenerator(
    TRef<IPrescribableItem> prescribableItem)
    : FXMLDoc(std::make_unique<TXMLDoc>("html")), FPrescribableItem(std::move(prescribableItem)) {
  FXMLDoc->Root()->NodeNew("head")->NodeNew("style")->SetValueAsString(kPanelStyle);
  FBody = FXMLDoc->Root()->NodeNew("body");
  FBody->AttributeAdd("class", "presInfoBody");
}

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

void TPrescriptionInformationHTMLGenerator::Line(const std::string& label,
                                                 const std::string& value) {
  TXMLNode* line = FBody->NodeNew("p");
  line->NodeNew("b")->SetValueAsString(label + ": ");
  line->NodeNew("span")->SetValueAsString(value.empty() ? std::string("n/a") : value);
}

void TPrescriptionInformationHTMLGenerator::FlagLine(const std::string& label,
                                                     std::uint8_t value) {
  Line(label, value == 1 ? "Yes" : value == 0 ? "No" : "n/a");
}

std::string TPrescriptionInformationHTMLGenerator::Execute() {
  FlagLine("Gluten Free", FirstPack()->GetGlutenFree());
  Line("Food Advice", FirstPack()->GetFoodAdvice());
  TRef<TRxMedicinalTradeProducts> products =
      Supports<TRxMedicinalTradeProducts>(FPrescribableItem->GetMedicinalTradeProducts());
  TRef<IRxMTPItem> product = products && products->GetCount() > 0 ? products->Item(0) : nullptr;
  if (!product) {
    Line("Pregnancy", "n/a");
    Line("Sport", "n/a");
  } else {
    Line("Sport", product->GetDrugsInSport()->ToString());
    if (TRef<IRxPregnancyCategory> category = product->GetPregnancyCategory()) {
      TXMLNode* line = FBody->NodeNew("p");
      line->NodeNew("b")->SetValueAsString("Pregnancy: ");
      TXMLNode* link = line->NodeNew("a");
      link->SetValueAsString(category->GetDescription());
      const std::string definition =
          TMIMSAbbreviatedDisplay::ADECPregnancyDescription(category->GetDescription());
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
  TRef<TRxPack> pack = FirstPack();
  std::string cost;
  if (!pack->GetPBSPrice().empty()) cost += "PBS " + pack->GetPBSPrice() + "  ";
  if (!pack->GetPrivatePrice().empty()) cost += "non-PBS " + pack->GetPrivatePrice();
  if (!pack->GetBrandPremiumPrice().empty()) cost += " (BPP: " + pack->GetBrandPremiumPrice() + ")";
  if (!pack->GetTGP_PremiumPrice().empty()) cost += " [" + pack->GetTGP_PremiumPrice() + " TGP]";
  Line("Cost", cost);
  return FXMLDoc->WriteToString();
}

}  // namespace halyard
