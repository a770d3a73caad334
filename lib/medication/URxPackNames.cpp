// The pack's names, quantities and page, made from its fields on every call. Containment tests
// are case-sensitive (an empty text is never contained); the description's strength, form and
// pack size come off only as whole words at its end.
#include <iterator>
#include <vector>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "medication/UPrescribableItem.h"
#include "medication/URxMTP.h"
#include "medication/URxPack.h"
#include "medication/URxPackList.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// std::string::find reports an empty part at position 0, so emptiness needs its own test.
bool Contains(const std::string& text, const std::string& part) {
  return !part.empty() && text.find(part) != std::string::npos;
}

// The words of a text: its runs of characters above the blank.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (const char c : text) {
    // Without the cast, bytes above 127 (the letters of UTF-8 text outside ASCII) would be
    // negative where char is signed and would split words. Tabs and line ends count as blanks too.
    if (static_cast<unsigned char>(c) > ' ') {
      word += c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      // A moved-from string has no specified content, so it is cleared before the next word is
      // collected.
      word.clear();
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

// The text without its blanks, upper-cased when `ignoreCase`: "5 mg/ mL" and "5mg/mL" read
// alike.
std::string Squeezed(const std::string& text, bool ignoreCase) {
  std::string squeezed;
  for (const std::string& word : Words(text)) squeezed += word;
  return ignoreCase ? UpperCase(squeezed) : squeezed;
}

// How many of the last words of `words` spell one of `phrases` (blanks aside, letter case too
// when `ignoreCase`); 0 when none does, or when the phrase would take every word (a pack keeps
// a name).
std::size_t TailWords(const std::vector<std::string>& words,
                      const std::vector<std::string>& phrases, bool ignoreCase) {
  for (const std::string& phrase : phrases) {
    const std::string wanted = Squeezed(phrase, ignoreCase);
    // A pack without a strength or pack size passes an empty phrase, which must not match
    // anything.
    if (wanted.empty()) continue;
    std::string tail;
    // Adds words from the end until the tail spells the phrase. For "Brand 500 mg" and the phrase
    // "500 mg", the tail is "mg", then "500mg", and the result is 2. The count stops short of the
    // number of words, so the first word is never taken.
    for (std::size_t count = 1; count < words.size(); ++count) {
      const std::string& word = words[words.size() - count];
      tail = (ignoreCase ? UpperCase(word) : word) + tail;
      if (tail == wanted) return count;
      // A tail as long as the phrase but different cannot match by growing. This also keeps
      // "Emulgel" whole when the form is "gel", because words are compared complete.
      if (tail.size() >= wanted.size()) break;
    }
  }
  return 0;
}

// The form as a description may end with it: as given, plural ("tablets", "patches") or, for a
// plural form, singular.
std::vector<std::string> FormSpellings(const std::string& form) {
  const std::string trimmed = Trim(form);
  if (trimmed.empty()) return {};
  // "patch" gives "patch", "patchs" and "patches"; a spelling that is no real word does no harm,
  // as it just fails to match. "Tablets" also gives "Tablet" below.
  std::vector<std::string> spellings = {trimmed, trimmed + "s", trimmed + "es"};
  if (trimmed.size() > 1 && (trimmed.back() == 's' || trimmed.back() == 'S'))
    spellings.push_back(trimmed.substr(0, trimmed.size() - 1));
  return spellings;
}

// "Base (inner)", or the one that is not empty: a part with no text of its own leaves no
// bracket behind.
std::string Decorated(const std::string& base, const std::string& inner) {
  // "Base" with a blank inner text stays "Base", and a blank base with "Inner" gives "Inner". When
  // both are blank the base comes back as it is.
  if (Trim(inner).empty()) return base;
  if (Trim(base).empty()) return inner;
  return base + " (" + inner + ")";
}

}  // namespace

// ---- Quantities and small texts

std::string TRxPack::Strength() {
  std::string s;
  if (!RxIsBlank(GetActiveAmount())) s = Trim(GetActiveAmount()) + " " + Trim(GetActiveUnits());
  // An amount of "250" "mg" per "5" "mL" reads "250 mg/5 mL". A volume of "1" is left unsaid but
  // its unit stays, giving "250 mg/ mL"; Squeezed evens out that blank when a description is
  // compared.
  if (!RxIsBlank(GetPerVolume())) {
    if (!RxIsBlank(s)) s += "/";
    if (Trim(GetPerVolume()) != "1") s += GetPerVolume();
    s += " " + Trim(GetPerVolUnits());
  }
  // With neither an amount nor a volume the additional information stands in for the strength.
  // AdditionalInformationUnlessStrength exists for this case, so that the same text is not shown
  // twice.
  if (RxIsBlank(s)) s = GetAdditionalInformation();
  return ReplaceSubSupTags(s);
}

std::string TRxPack::PackSize() {
  // A volume without units, or units without a volume, gives no pack size at all.
  if (RxIsBlank(GetPackUnitVolume()) || RxIsBlank(GetPackUnitVolUnits())) return {};
  return GetPackUnitVolume() + " " + GetPackUnitVolUnits();
}

std::string TRxPack::PrescribableQuantity() {
  // 30 units in one pack read "[30]", in two packs "[30] x 2".
  std::string text = "[" + IntToStr(GetUnitsPerPack()) + "]";
  if (GetNumberOfPacks() > 1) text += " x " + IntToStr(GetNumberOfPacks());
  return text;
}

namespace {
std::int32_t Times(std::int32_t a, std::int32_t b) {
  // The product is taken in unsigned arithmetic, where overflow wraps, because signed overflow is
  // undefined behaviour. 65536 times 65536 gives 0.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
}  // namespace

std::string TRxPack::TotalUnits() {
  // A pack number of 0 or 1 leaves the units as they are, so 30 units with 0 packs give "30",
  // where DefaultScriptQuantity multiplies and gives "0".
  const std::int32_t total =
      GetNumberOfPacks() > 1 ? Times(GetUnitsPerPack(), GetNumberOfPacks()) : GetUnitsPerPack();
  return IntToStr(total);
}

// A blank volume is no volume and blank units are none, as the pack's JSON carries them.
std::string TRxPack::DisplayableQuantity() {
  const std::string volume = RxCarriedText(GetPackUnitVolume());
  std::string text;
  // Volume and units are joined without a blank, unlike in PackSize: "100mL [1]".
  if (!volume.empty()) text = volume + RxCarriedText(GetPackUnitVolUnits()) + " ";
  return text + PrescribableQuantity();
}

std::string TRxPack::DefaultScriptQuantity() {
  const std::string volume = RxCarriedText(GetPackUnitVolume());
  // The multiplied count is used only when there is no volume: 30 units in 2 packs give "60",
  // while a volume of "100" "mL" gives "100mL" whatever the counts.
  if (volume.empty()) return IntToStr(Times(GetUnitsPerPack(), GetNumberOfPacks()));
  return volume + RxCarriedText(GetPackUnitVolUnits());
}

std::string TRxPack::DefaultScriptQuantityExtended() {
  const std::string volume = RxCarriedText(GetPackUnitVolume());
  if (!volume.empty()) return volume + RxCarriedText(GetPackUnitVolUnits()) + " x " + TotalUnits();
  const std::int32_t quantity = Times(GetUnitsPerPack(), GetNumberOfPacks());
  const std::int32_t maximum = GetMaximumQuantity();
  // The maximum replaces the full quantity when it equals the number of packs or is smaller than
  // the quantity. With 30 units and 2 packs (60), a maximum of 2 gives "2", 50 gives "50", and 90
  // or 0 gives "60".
  if (maximum > 0 && (maximum == GetNumberOfPacks() || maximum < quantity))
    return IntToStr(maximum);
  return IntToStr(quantity);
}

std::string TRxPack::IngredientDescription() {
  TRef<IRxIngredients> ingredients = GetAllIngredients();
  return ingredients->GetCount() == 0 ? std::string() : ingredients->GetDescription();
}

std::string TRxPack::IngredientDescriptionWithoutStrengthForm() {
  TRef<IRxIngredients> ingredients = GetAllIngredients();
  return ingredients->GetCount() == 0 ? std::string()
                                      : ingredients->GetDescriptionWithoutStrengthForm();
}

std::string TRxPack::IngredientStrength() {
  TRef<IRxIngredients> ingredients = GetAllIngredients();
  return ingredients->GetCount() == 0 ? std::string() : ingredients->GetStrengthMultiple();
}

std::string TRxPack::DescriptionWithoutStrengthForm() {
  // The catalogue ends a description with the strength, the form and the pack size (and AMT's
  // ", 30" count); each comes off once, only as whole words at the end, so that a brand holding
  // a form word ("Emulgel", "Gelclair oral gel") keeps it.
  std::vector<std::string> words = Words(ReplaceSubSupTags(GetDescription()));
  const std::string count = IntToStr(GetUnitsPerPack());
  // The count goes first, since it would hide the form from the tail search: "Brand tablet, 30"
  // with 30 units becomes "Brand tablet". The word before it must be longer than its comma, so
  // that removing the comma leaves some text.
  if (words.size() > 1 && words.back() == count && words[words.size() - 2].size() > 1 &&
      words[words.size() - 2].back() == ',') {
    words.pop_back();
    words.back().pop_back();
  }
  // The form in any letter case; the strength and the pack size as the pack writes them.
  struct TPart {
    std::vector<std::string> Spellings;
    bool IgnoreCase;
  };
  const TPart parts[] = {
      {{PackSize()}, false}, {FormSpellings(GetForm()), true}, {{Strength()}, false}};
  bool taken[std::size(parts)] = {};
  // Removing one part can bring another to the end, so passes repeat until one removes nothing. If
  // a description ends in form, pack size, strength, the first pass takes the strength and the
  // second the pack size and the form. The taken flags let each part go once, which also bounds
  // the loop.
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t part = 0; part < std::size(parts); ++part) {
      if (taken[part]) continue;
      if (const std::size_t tail =
              TailWords(words, parts[part].Spellings, parts[part].IgnoreCase)) {
        words.resize(words.size() - tail);
        taken[part] = changed = true;
      }
    }
  }
  std::string d;
  // Words are joined by single blanks, so runs of blanks in the description do not survive.
  for (const std::string& word : words) d += (d.empty() ? "" : " ") + word;
  return d;
}

// ---- Name completion

namespace {

// The steps that finish a name; which ones run is the caller's.
struct TNameSteps {
  TRxPack& pack;
  std::string b;

  void StrengthStep(bool ignoreCase) {
    const std::string s = pack.Strength();
    if (s.empty()) return;
    // The strength is left out when the name already holds it: "Brand 5 mg" stays as it is for "5
    // mg". With ignoreCase, "Brand 5 MG" does too.
    const bool held = ignoreCase ? Contains(UpperCase(b), UpperCase(s)) : Contains(b, s);
    if (!held) b += " " + s;
  }
  void FormStep() {
    if (!Contains(b, pack.GetForm())) b += " " + pack.GetForm();
  }
  void PackSizeStep() {
    const std::string size = pack.PackSize();
    if (!size.empty() && !Contains(b, size)) b += " " + size;
  }
  void SolventStep() {
    if (RxIsBlank(pack.GetSolvent())) return;
    if (!RxIsBlank(b)) b += " ";
    b += " (" + Trim(pack.GetSolvent()) + ")";
  }
  void AdditionalInformationStep() {
    const std::string info = pack.GetAdditionalInformation();
    if (RxIsBlank(info)) return;
    // Information becomes the whole name when nothing came before it, and otherwise follows in
    // brackets.
    if (RxIsBlank(b))
      b = info;
    else
      b += " (" + Trim(info) + ")";
  }
  // Only when the flattened information differs from the strength.
  void AdditionalInformationUnlessStrength() {
    // Strength returns flattened text, so the information is flattened as well before the two are
    // compared.
    if (pack.ReplaceSubSupTags(pack.GetAdditionalInformation()) != pack.Strength())
      AdditionalInformationStep();
  }
  std::string Flattened() { return pack.ReplaceSubSupTags(b); }
  // A pack described as "Brand" with strength "5 mg" and form "tablet" gives "Brand 5 mg tablet",
  // followed by pack size, solvent and information where present. Tags are flattened last, over
  // the finished text.
  std::string AllSteps() {
    StrengthStep(false);
    FormStep();
    PackSizeStep();
    SolventStep();
    AdditionalInformationStep();
    return Flattened();
  }
};

}  // namespace

std::string TRxPack::BrandDecoration() {
  const std::string d = DescriptionWithoutStrengthForm();
  // A pack of type "MPUU" shows its own description with the brand in brackets, and "TPUU" shows
  // the ingredients with its own description in brackets. An "MPUU" pack without equivalent packs
  // falls through to its plain description.
  if (FTermType == "MPUU" && GetEquivalentPacks()->GetCount() > 0) {
    // With no equivalent pack of its primary key there is no brand to show.
    TRef<TRxPack> brand = GetEquivalentPacks()->FindPKPack(SourcePrimaryKey());
    if (!brand) return d;
    // The brand's plain description is used, not its BrandDecoration, so the lookup goes no
    // further than one pack.
    return Decorated(d, brand->DescriptionWithoutStrengthForm());
  }
  if (FTermType == "TPUU") return Decorated(IngredientDescriptionWithoutStrengthForm(), d);
  return d;
}

std::string TRxPack::ProductPackName() {
  // TRxPackList::MergeUnique tells packs apart by this text.
  return TNameSteps{*this, GetDescription()}.AllSteps();
}

std::string TRxPack::IngredientPackName() {
  return TNameSteps{*this, IngredientDescription()}.AllSteps();
}

std::string TRxPack::PackNameWithActiveIngredientNBrand() {
  return TNameSteps{*this, BrandDecoration()}.AllSteps();
}

std::string TRxPack::PackNameWithBrand() {
  return ReplaceSubSupTags(BrandDecoration());
}

// ---- What the extended names are built on: the words that name the medicine

bool TRxPack::IngredientsNamed() {
  // True only if there is at least one ingredient and each one has a generic name; a single
  // missing entry or blank name is enough for false.
  TRef<IRxIngredients> ingredients = GetAllIngredients();
  if (ingredients->GetCount() == 0) return false;
  for (int index = 0; index < ingredients->GetCount(); ++index) {
    const TRef<IRxIngredientItem> ingredient = ingredients->GetIngredient(index);
    if (!ingredient || RxIsBlank(ingredient->GetGeneric())) return false;
  }
  return true;
}

std::string TRxPack::ProductAMTName() {
  // An empty result tells the callers to build the name from the description. An AMT text is
  // looked up only when the maximum quantity equals the number of packs.
  if (GetMaximumQuantity() != GetNumberOfPacks()) return {};
  return GetMappings()->GetAMTDescription(IsMPUU() ? "MPP" : "TPP");
}

std::string TRxPack::ProductPackNameBase() {
  const std::string amt = ProductAMTName();
  return amt.empty() ? GetDescription() : amt;
}

std::string TRxPack::IngredientPackNameBase() {
  // When the quantities agree, the AMT text is used even if it is empty; the ingredients are not
  // tried as a second choice.
  if (GetMaximumQuantity() == GetNumberOfPacks()) return GetMappings()->GetAMTDescription("MPP");
  return IngredientsNamed() ? IngredientDescription() : std::string();
}

std::string TRxPack::PackNameWithActiveIngredientNBrandBase() { return BrandDecoration(); }

std::string TRxPack::ProductPackNameExtended() {
  // This must be the same test that ProductPackNameBase makes. An AMT name is taken as complete
  // and gets only the additional information, while a description still needs strength, form, pack
  // size and solvent.
  const bool fromDescription = ProductAMTName().empty();
  TNameSteps steps{*this, ProductPackNameBase()};
  if (fromDescription) {
    steps.StrengthStep(false);
    steps.FormStep();
    steps.PackSizeStep();
    steps.SolventStep();
  }
  steps.AdditionalInformationUnlessStrength();
  return steps.Flattened();
}

std::string TRxPack::IngredientPackNameExtended() {
  // Repeats the condition in IngredientPackNameBase, so a change to one has to be made in the
  // other.
  const bool fromAMT = GetMaximumQuantity() == GetNumberOfPacks();
  TNameSteps steps{*this, IngredientPackNameBase()};
  if (!fromAMT) {
    steps.StrengthStep(true);
    steps.FormStep();
    steps.PackSizeStep();
    steps.SolventStep();
  }
  steps.AdditionalInformationUnlessStrength();
  return steps.Flattened();
}

std::string TRxPack::PackNameWithActiveIngredientNBrandExtended() {
  TNameSteps steps{*this, PackNameWithActiveIngredientNBrandBase()};
  // With two or more ingredients the pack's single strength is replaced by the combined one from
  // the ingredient list, which is appended without looking for it in the name.
  if (GetAllIngredients()->GetCount() < 2) {
    steps.StrengthStep(true);
  } else {
    const std::string strength = IngredientStrength();
    if (!strength.empty()) steps.b += " " + strength;
  }
  steps.FormStep();
  steps.PackSizeStep();
  steps.SolventStep();
  steps.AdditionalInformationUnlessStrength();
  // Adds the count as ", 30", the same ending that DescriptionWithoutStrengthForm removes from a
  // description.
  if (GetMaximumQuantity() == GetNumberOfPacks()) steps.b += ", " + IntToStr(GetUnitsPerPack());
  return steps.Flattened();
}

std::string TRxPack::ScriptPackDetails() {
  // Starts from the strength instead of a name, so the result holds no medicine name: "500 mg
  // [30]" for a pack without size, solvent or information.
  TNameSteps steps{*this, Strength()};
  const std::string size = PackSize();
  if (!size.empty()) steps.b += " " + size;
  steps.SolventStep();
  steps.AdditionalInformationStep();
  const std::string quantity = PrescribableQuantity();
  if (!quantity.empty()) steps.b += " " + quantity;
  return steps.b;
}

// ---- The page

std::string TRxPack::AsHTML() {
  std::vector<std::string> lines;
  lines.push_back("<?xml version=\"1.0\" encoding=\"UTF-8\" ?>");
  lines.push_back("<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.1//EN\"");
  lines.push_back("\"http://www.w3.org/TR/xhtml11/DTD/xhtml11.dtd\">");
  lines.push_back("<html xmlns=\"http://www.w3.org/1999/xhtml\">");
  lines.push_back("<head>");
  lines.push_back("<title>" + GetDescription() + "</title>");
  lines.push_back("</head>");
  lines.push_back("<body>");
  lines.push_back("<p><b><h2>" + GetDescription() + "</h2></b>");
  lines.push_back("<strong>Generic:&nbsp;</strong>" + GetAllIngredients()->AsString() + "</p>");
  const std::string schedule = GetPoisonSchedule()->GetAsHTML();
  if (!schedule.empty()) lines.push_back(schedule);
  // Only 1 and 0 produce a line; any other value is treated as not known and the page says nothing
  // about gluten.
  if (GetGlutenFree() == 1) lines.push_back("<div>Gluten Free</div>");
  if (GetGlutenFree() == 0) lines.push_back("<div><strong>Contains Gluten</strong></div>");
  if (GetCausesDrowsiness() == 1)
    lines.push_back("<div><strong>May cause drowsiness</strong></div>");
  if (!RxIsBlank(GetFoodAdvice()))
    lines.push_back("<div><strong>Food Advice:&nbsp;</strong>" + GetFoodAdvice() + "</div>");
  TRef<IRxMedicinalTradeProducts> products;
  // Without a prescribable item there are no products, so productList has to be tested before each
  // use below.
  if (FPrescribableItem) products = FPrescribableItem->GetMedicinalTradeProducts();
  TRef<TRxMedicinalTradeProducts> productList = Supports<TRxMedicinalTradeProducts>(products);
  // Pregnancy category and drugs in sport are shown here only for exactly one product. With
  // several, the list's own HTML is added further down.
  if (productList && productList->GetCount() == 1) {
    if (TRef<IRxMTPItem> product = productList->Item(0)) {
      if (TRef<IRxPregnancyCategory> category = product->GetPregnancyCategory())
        lines.push_back(category->GetAsHTML());
      lines.push_back(product->GetDrugsInSport()->GetAsHTML());
    }
  }
  if (!RxIsBlank(GetComposition()))
    lines.push_back("<div><strong>Composition:&nbsp;</strong>" + GetComposition() + "</div>");
  if (!RxIsBlank(GetDirectionsForUse())) {
    lines.push_back("<p><strong><h3>Directions For Use</h3></strong>");
    lines.push_back(GetDirectionsForUse());
    lines.push_back("</p>");
  }
  if (productList) {
    if (productList->GetCount() == 1) {
      if (TRef<IRxMTPItem> product = productList->Item(0)) lines.push_back(product->GetHTMLBody());
    } else if (productList->GetCount() > 1) {
      lines.push_back(productList->GetAsHTML());
    }
  }
  lines.push_back("<p><h3>Pack Information</h3><strong>Pack:&nbsp;</strong>" + Strength() + " [" +
                  IntToStr(GetUnitsPerPack()) + "] " + GetForm() + "; " + GetPrescribingStatus() +
                  " (Rp " + PBSRepeats() + ") " + "</p>");
  // The headings passed in end with an opened div element, which the lambda closes after the
  // indication text. A note appears only together with its indication, so one with blank text adds
  // nothing.
  auto indication = [&lines](const TRef<IRxIndication>& value, const char* heading) {
    if (!value || RxIsBlank(value->GetIndication())) return;
    lines.push_back(std::string(heading) + value->GetIndication() + "</div>");
    if (!RxIsBlank(value->GetNote()))
      lines.push_back("<p><strong>Note:&nbsp;</strong>" + value->GetNote() + "</p>");
  };
  indication(GetAuthorityIndication(),
             "<div><strong>Authority Indication:</strong></div><div>");
  indication(GetRestrictedBenefitsIndication(),
             "<div><strong>Restricted Benefits Indication:</strong></div><div>");
  indication(GetS100Indication(), "<div><strong>S100 Indication:</strong></div><div>");
  lines.push_back("</body>");
  lines.push_back("</html>");
  std::string page;
  // Each line ends with CR LF, the last one included.
  for (const std::string& line : lines) page += line + "\r\n";
  return page;
}

}  // namespace halyard
