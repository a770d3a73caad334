// The consumer facts of a product form and the product pages for a code.
#include "medication/UMIMSAbbreviated.h"

#include "collections/HDValue.h"  // the display parameters hold a counted HD
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "html/style/UHTMLDisplayParams.h"
#include "medication/ebHTMLMIMSAbbreviated.h"
#include "medication/ebHTMLMIMSReport.h"
#include "medication/ebMimsCache.h"

namespace halyard {

namespace {

// Turns one product's abbreviated drug data into typed facts, then into display sentences, and
// renders the product's two HTML pages. Populate fetches a reply by product code through
// MimsDiskCache and wraps its drug view in a TMIMSAbbreviated, whose constructor points the view
// at the wanted form and pack. The getters then read whatever the view points at, so those indexes
// are state shared with other holders of the same view. The kCategories table serves both
// directions, from code to typed value and from typed value to sentence. The page functions fetch
// their own reply and do not use these facts.
struct TCategory {
  TMIMSPregnancyCategory Category;
  // Matched without regard to case, but shown in the sentence exactly as written here.
  const char* Code;
  const char* Definition;
};

// The Australian categorisation of medicines for use in pregnancy.
const TCategory kCategories[] = {
    {pcA, "A",
     "Drugs which have been taken by a large number of pregnant women and women of childbearing "
     "age without any proven increase in the frequency of malformations or other direct or "
     "indirect harmful effects on the fetus having been observed."},
    {pcB1, "B1",
     "Drugs which have been taken by only a limited number of pregnant women and women of "
     "childbearing age, without an increase in the frequency of malformation or other direct or "
     "indirect harmful effects on the human fetus having been observed. Studies in animals have "
     "not shown evidence of an increased occurrence of fetal damage."},
    {pcB2, "B2",
     "Drugs which have been taken by only a limited number of pregnant women and women of "
     "childbearing age, without an increase in the frequency of malformation or other direct or "
     "indirect harmful effects on the human fetus having been observed. Studies in animals are "
     "inadequate or may be lacking, but available data show no evidence of an increased "
     "occurrence of fetal damage."},
    {pcB3, "B3",
     "Drugs which have been taken by only a limited number of pregnant women and women of "
     "childbearing age, without an increase in the frequency of malformation or other direct or "
     "indirect harmful effects on the human fetus having been observed. Studies in animals have "
     "shown evidence of an increased occurrence of fetal damage, the significance of which is "
     "considered uncertain in humans."},
    {pcC, "C",
     "Drugs which, owing to their pharmacological effects, have caused or may be suspected of "
     "causing harmful effects on the human fetus or neonate without causing malformations. These "
     "effects may be reversible."},
    {pcD, "D",
     "Drugs which have caused, are suspected to have caused or may be expected to cause, an "
     "increased incidence of human fetal malformations or irreversible damage. These drugs may "
     "also have adverse pharmacological effects."},
    {pcX, "X",
     "Drugs which have such a high risk of causing permanent damage to the fetus that they should "
     "not be used in pregnancy or when there is a possibility of pregnancy."},
};

}  // namespace

// Selects by moving the view's own indexes instead of keeping copies of the records. With forms
// coded T1, C1, C2 and formCode "C1", the form loop stops at index 1; packs are searched
// separately, so their index may differ. With a null message the object still answers: false,
// empty text, mfNone or pcNone.
TMIMSAbbreviated::TMIMSAbbreviated(TRef<IMIMS_ABBREV_DRUG> AMessage, const std::string& formCode)
    : FMessage(std::move(AMessage)) {
  if (!FMessage) return;
  std::int32_t formIndex = 0;
  const std::int32_t forms = FMessage->GetFORMDAT_Count();
  for (std::int32_t index = 0; index < forms; ++index) {
    FMessage->SetFORMDAT_Index(index);
    // GetFORMDAT takes no index and reads the current one, so the index has to be moved first.
    const TRef<IMims_AB_FORMDAT> form = FMessage->GetFORMDAT();
    if (form && form->formcode() == formCode) {
      formIndex = index;
      break;
    }
  }
  // The search leaves the index on the last form it tried. With three forms and no match it stands
  // at 2, and this puts it back to 0.
  FMessage->SetFORMDAT_Index(formIndex);
  std::int32_t packIndex = 0;
  const std::int32_t packs = FMessage->GetPACKDAT_Count();
  for (std::int32_t index = 0; index < packs; ++index) {
    FMessage->SetPACKDAT_Index(index);
    const TRef<IMims_AB_PACKDAT> pack = FMessage->GetPACKDAT();
    // Packs are tied to a form by its code; when a form has several packs, the first one supplies
    // both prices.
    if (pack && pack->formcode() == formCode) {
      packIndex = index;
      break;
    }
  }
  FMessage->SetPACKDAT_Index(packIndex);
}

// False covers a missing form and every text other than "yes", so it also stands for "not stated".
bool TMIMSAbbreviated::GlutenFree() {
  const TRef<IMims_AB_FORMDAT> form = FMessage ? FMessage->GetFORMDAT() : nullptr;
  return form && SameText(form->gf(), "yes");
}

// A missing form is treated as an empty code, which matches none of the three letters and falls
// through to mfNone, as does an unknown code.
TMIMSFood TMIMSAbbreviated::Food() {
  const TRef<IMims_AB_FORMDAT> form = FMessage ? FMessage->GetFORMDAT() : nullptr;
  const std::string code = form ? form->foodcode() : std::string();
  if (SameText(code, "B")) return mfEmptyStomach;
  if (SameText(code, "D")) return mfWithOrWithout;
  if (SameText(code, "W")) return mfWithFood;
  return mfNone;
}

// Not tied to the chosen form: the constructor selects a form and a pack but leaves the sport
// record as the view has it.
std::string TMIMSAbbreviated::Sport() {
  const TRef<IMims_AB_SPORTDAT> sport = FMessage ? FMessage->GetSPORTDAT() : nullptr;
  return sport ? sport->sportcodetxt() : std::string();
}

// Read from the product record, so the answer is the same whichever form was chosen. A code of
// "b1" gives pcB1; an empty or unlisted code gives pcNone.
TMIMSPregnancyCategory TMIMSAbbreviated::Pregnancy() {
  const TRef<IMims_AB_PRODDAT> product = FMessage ? FMessage->GetPRODDAT() : nullptr;
  const std::string code = product ? product->pc() : std::string();
  for (const TCategory& category : kCategories) {
    if (SameText(code, category.Code)) return category.Category;
  }
  return pcNone;
}

bool TMIMSAbbreviated::Drowsiness() {
  const TRef<IMims_AB_FORMDAT> form = FMessage ? FMessage->GetFORMDAT() : nullptr;
  return form && SameText(form->drowsy(), "Yes");
}

// Depends on the pack the constructor selected; moving the view's pack index later changes the
// price returned.
std::string TMIMSAbbreviated::Price() {
  const TRef<IMims_AB_PACKDAT> pack = FMessage ? FMessage->GetPACKDAT() : nullptr;
  return pack ? pack->price() : std::string();
}

std::string TMIMSAbbreviated::PBSPrice() {
  const TRef<IMims_AB_PACKDAT> pack = FMessage ? FMessage->GetPACKDAT() : nullptr;
  return pack ? pack->pbs_price() : std::string();
}

std::string TMIMSAbbreviatedDisplay::ADECPregnancyDescription(const std::string& Category) {
  const std::string code = UpperCase(Category);
  for (const TCategory& category : kCategories) {
    if (SameText(code, category.Code)) return category.Definition;
  }
  return {};
}

// Empty text means that no facts are loaded, which keeps that case apart from "False.".
std::string TMIMSAbbreviatedDisplay::GlutenFree() {
  if (!FAbbreviated) return {};
  return FAbbreviated->GlutenFree() ? "True." : "False.";
}

std::string TMIMSAbbreviatedDisplay::Food() {
  if (!FAbbreviated) return {};
  switch (FAbbreviated->Food()) {
    case mfEmptyStomach:
      return "Take on an empty stomach.";
    case mfWithOrWithout:
      return "May be taken with or without food.";
    case mfWithFood:
      return "Take with food.";
    case mfNone:
      break;
  }
  return {};
}

std::string TMIMSAbbreviatedDisplay::Sport() {
  return FAbbreviated ? FAbbreviated->Sport() : std::string();
}

// Goes back through the table from the typed value. A product code of "b3" becomes pcB3 and reads
// "(Category B3) Drugs which have been...". pcNone has no row, so it ends at "(none)".
std::string TMIMSAbbreviatedDisplay::Pregnancy() {
  if (!FAbbreviated) return {};
  const TMIMSPregnancyCategory pregnancy = FAbbreviated->Pregnancy();
  for (const TCategory& category : kCategories) {
    if (category.Category == pregnancy) {
      return Format("(Category %s) %s", {category.Code, category.Definition});
    }
  }
  return "(none)";
}

std::string TMIMSAbbreviatedDisplay::Drowsiness() {
  return FAbbreviated && FAbbreviated->Drowsiness() ? kMIMSDrowsinessText : "";
}

// Joins whichever prices exist: 12.50 and 7.30 give "Private: 12.50 PBS: 7.30". With a private
// price alone, Trim removes the space left after it.
std::string TMIMSAbbreviatedDisplay::Cost() {
  if (!FAbbreviated) return {};
  std::string cost;
  if (const std::string price = FAbbreviated->Price(); !price.empty()) {
    cost += "Private: " + price + " ";
  }
  if (const std::string price = FAbbreviated->PBSPrice(); !price.empty()) cost += "PBS: " + price;
  return Trim(cost);
}

bool TMIMSAbbreviatedDisplay::Populate(const std::string& prodCode, const std::string& formCode) {
  // Dropped before the fetch, so a failed call leaves empty sentences instead of those of the
  // previous product.
  FAbbreviated = nullptr;
  const TRef<IMIMS_ACCESS> reply = MimsDiskCache().GetMimsQueryAbbrevProductByProdCode(prodCode);
  if (!reply) return false;
  FAbbreviated = MakeRef<TMIMSAbbreviated>(reply->GetMIMS_ABBREV_DRUG(), formCode);
  return true;
}

// Fetches with the same cache call as Populate, but gives the whole drug view to the page without
// selecting a form.
std::string GenerateMIMSAbbreviatedInformationHTML(const std::string& prodCode,
                                                   const TRef<IMedicationHTMLAdapter>& adapter) {
  const TRef<IMIMS_ACCESS> reply = MimsDiskCache().GetMimsQueryAbbrevProductByProdCode(prodCode);
  if (!reply) return {};
  auto params = MakeRef<THtmlDisplayParams>();
  auto page = MakeRef<TebHTMLForMIMSAbbreviated>(adapter);
  page->SetBasicDisplay(true);
  page->SetMIMSMessage(reply->GetMIMS_ABBREV_DRUG());
  return page->RenderHTML(params);
}

bool GenerateMIMSProductInformationHTML(const std::string& prodCode, std::string& html,
                                        const TRef<IMedicationHTMLAdapter>& adapter) {
  // Cleared first so that the caller's old text does not survive a false result or an exception.
  html.clear();
  const TRef<IMIMS_ACCESS> reply = MimsDiskCache().GetFullProductInfoByProdcode(prodCode);
  auto params = MakeRef<THtmlDisplayParams>();
  auto page = MakeRef<TebHTMLForMIMSReport>(adapter);
  page->SetBasicDisplay(true);
  page->SetMIMSMessage(reply);
  std::string rendered = page->RenderHTML(params);
  // Success is judged by the rendered text, not by the reply; html is filled only once there is
  // text to give.
  if (rendered.empty()) return false;
  html = std::move(rendered);
  return true;
}

}  // namespace halyard
