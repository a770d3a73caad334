// Fuzz target: the catalogue's pack and prescribable-item readers. The bytes are read as one
// pack, as a pack list ("Packs") and as a search answer ("PrescribableItems"). Each read gives
// its record or raises one of the program's errors; every name, quantity and rule of every pack
// read is asked for; what was read writes, the written text reads again and writes the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/Exception.h"
#include "core/StringList.h"
#include "json/RegisterJSON.h"
#include "medication/UPrescribableItem.h"
#include "medication/UPrescriptionInformationHTML.h"
#include "medication/URxPackList.h"

using namespace halyard;

namespace {

// The name without strength and form is the description's first whole words, one blank apart;
// a brand decoration never opens on an empty part.
void CheckName(TRxPack& pack) {
  const std::string name = pack.DescriptionWithoutStrengthForm();
  if (name.find("  ") != std::string::npos) std::abort();
  if (!name.empty() && (static_cast<unsigned char>(name.front()) <= ' ' ||
                        static_cast<unsigned char>(name.back()) <= ' '))
    std::abort();
  const std::string description = pack.ReplaceSubSupTags(pack.GetDescription());
  std::size_t at = 0;
  std::size_t matched = 0;
  while (matched < name.size()) {
    while (at < description.size() && static_cast<unsigned char>(description[at]) <= ' ') ++at;
    while (matched < name.size() && name[matched] != ' ') {
      if (at >= description.size() || description[at] != name[matched]) std::abort();
      ++at;
      ++matched;
    }
    // A whole word; the last may have left the comma before a count behind.
    if (at < description.size() && static_cast<unsigned char>(description[at]) > ' ' &&
        !(matched == name.size() && description[at] == ','))
      std::abort();
    if (matched < name.size()) ++matched;
  }
  if (pack.PackNameWithBrand().rfind(" (", 0) == 0) std::abort();
}

void Touch(TRxPack& pack) {
  pack.Strength();
  pack.PackSize();
  pack.DisplayableQuantity();
  pack.DefaultScriptQuantity();
  CheckName(pack);
  pack.IngredientDescription();
  pack.IngredientStrength();
  pack.ProductPackName();
  pack.ProductPackNameExtended();
  pack.IngredientPackName();
  pack.IngredientPackNameExtended();
  pack.PackNameWithActiveIngredientNBrand();
  pack.PackNameWithActiveIngredientNBrandExtended();
  pack.PackNameWithBrand();
  pack.ScriptPackDetails();
  pack.AsHTML();
  pack.HasCMI();
  pack.IsRPBSOnly();
  pack.IsExtemporaneous();
  pack.GenericCode();
  pack.SCTProductCode();
  pack.SCTSubstanceCode();
  pack.LikelyRoute();
  pack.IsMinIntervalRequired("TAS");
  pack.IsControlledSubstance("NSW");
  std::string value;
  pack.RetrievePackSuppFlag(11, value);
  TRef<TRxPack> self(&pack);
  pack.IsGenericEquivalent(self);
  pack.IsIndicatorIDEquivalent(self);
}

void Touch(TRxPackList& packs) {
  for (const TRef<TRxPack>& pack : packs.Items()) Touch(*pack);
  packs.GetEffectiveDate();
  packs.GetNonEffectiveDate();
  packs.GetAllIngredients()->AsString();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool registered = [] {
    RegisterJSON();
    return true;
  }();
  (void)registered;
  const std::string text(reinterpret_cast<const char*>(data), size);

  try {
    TRef<TRxPack> pack = TRxPack::FromJSON(text);
    Touch(*pack);
    const std::string written = pack->ToJSON();
    if (TRxPack::FromJSON(written)->ToJSON() != written) std::abort();
  } catch (const Exception&) {
  }

  try {
    TRef<TRxPackList> packs = TRxPackList::FromJSON(text);
    Touch(*packs);
    TRef<TRxPackList> merged = MakeRef<TRxPackList>();
    merged->Merge(packs);
    merged->MergeUnique(packs);
    merged->IsDuplicate(packs);
    const std::string written = packs->ToJSON();
    if (TRxPackList::FromJSON(written)->ToJSON() != written) std::abort();
  } catch (const Exception&) {
  }

  try {
    TRef<IPrescribableList> items = TPrescribableList::FromJSON(text);
    TRef<TPrescribableList> list = Supports<TPrescribableList>(items);
    for (const TRef<IPrescribableItem>& item : list->Items()) {
      item->GetSearchField();
      item->GenericNames(',');
      TStringList doses;
      item->Doses(doses);
      if (item->GetPacks()->GetCount() > 0) {
        TPrescriptionInformationHTMLGenerator::Generate(item, false);
        Touch(*item->GetPacks());
      }
    }
    list->GetProductPacks();
    const std::string written = list->ToJSON();
    if (TPrescribableList::FromJSON(written)->ToJSON() != written) std::abort();
  } catch (const Exception&) {
  }
  return 0;
}
