#include "controls_ui/ebValueSetCombo.h"

#include "collections/HDValue.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/ebValueSetIntf.h"
#include "hl7client/ebValueSetModel.h"

namespace halyard {
namespace {

// The entry's value as its data type carries it; empty for a type not listed.
std::string ValueSetEntryValue(IebValueSet& entry) {
  const std::string type = entry.GetDataType();
  if (type == "CE") return entry.asCE()->GetIdentifier();
  if (type == "PL") return entry.asPL()->GetPointOfCare();
  if (type == "HD") return entry.asHD()->GetNameSpaceID();
  if (type == "XCN") return entry.asXCN()->GetIDNumber();
  return "";
}

}  // namespace

TebValueSetCombo::TebValueSetCombo(QWidget* parent) : QComboBox(parent) {}

void TebValueSetCombo::SetProviderID(const std::string& value) {
  FProviderID = value;
  if (count() > 0) BuildItemsList();
}

void TebValueSetCombo::BuildItemsList(const std::string& valueSet,
                                      const std::string& providerID) {
  if (!valueSet.empty()) FValueSet = valueSet;
  if (!providerID.empty()) FProviderID = providerID;
  FValueList = FSource ? FSource(FValueSet, FProviderID)
                       : GetValueSetModel().GetSingleValueSet(FValueSet, FProviderID);
  clear();
  FValues.clear();
  for (const TRef<IebValueSet>& entry : FValueList) {
    const std::string value = ValueSetEntryValue(*entry);
    const std::string description = entry->GetDescription();
    addItem(QString::fromStdString(FShowValue ? value + " " + description : description));
    FValues << QString::fromStdString(value);
  }
  setCurrentIndex(-1);
}

TRef<IebValueSet> TebValueSetCombo::SelectedValueSet() const {
  const int index = currentIndex();
  if (index < 0 || index >= static_cast<int>(FValueList.size())) return nullptr;
  return FValueList[static_cast<std::size_t>(index)];
}

void TebValueSetCombo::focusInEvent(QFocusEvent* event) {
  if (count() == 0) BuildItemsList();
  QComboBox::focusInEvent(event);
}

}  // namespace halyard
