#include "controls_ui/ebValueSetCombo.h"

#include "collections/HDValue.h"
#include "core/Exception.h"
#include "core/ebSubNotify.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/model/HL7RDTIntf.h"
#include "hl7client/lookups/DThreadedLookup.h"
#include "hl7client/masterfiles/DMFQCreate.h"
#include "hl7client/masterfiles/ebValueSet.h"
#include "hl7client/masterfiles/ebValueSetIntf.h"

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

// The value-set query as the master-file query builds it, taken before it is sent.
std::string ValueSetRequestText(const std::string& valueSet, const std::string& providerID) {
  return CapturedMFQText([&](TMFQCreate& query) { query.ValueSet(valueSet, providerID); });
}

}  // namespace

TebValueSetCombo::TebValueSetCombo(QWidget* parent) : QComboBox(parent) {}

TebValueSetCombo::~TebValueSetCombo() = default;

void TebValueSetCombo::SetProviderID(const std::string& value) {
  FProviderID = value;
  // A request under way for the old provider is replaced too.
  if (count() > 0 || FRequest.Waiting()) BuildItemsList();
}

void TebValueSetCombo::BuildItemsList(const std::string& valueSet, const std::string& providerID) {
  if (!valueSet.empty()) FValueSet = valueSet;
  if (!providerID.empty()) FProviderID = providerID;
  if (FSource) {
    ShowEntries(FSource(FValueSet, FProviderID));
    return;
  }
  FRequest.Send(ValueSetRequestText(FValueSet, FProviderID), THL7MessageType::mtORU_R,
                [this](const std::string& reply) { ReplyArrived(reply); });
}

void TebValueSetCombo::ReplyArrived(const std::string& reply) {
  auto message = std::make_unique<THL7ComboBase>();
  std::vector<TRef<IebValueSet>> entries;
  if (!reply.empty()) {
    message->LoadFromString(reply);
    THL7MsgTranslator& rows = message->HL7Decoder();
    for (std::int32_t index = 0; index < rows.GetCount(); ++index)
      if (rows.GetSegmentName(index) == "RDT")
        entries.push_back(TebValueSet::CreateForRDT(Supports<IRDT>(rows.GetSegment(index))));
  }
  ShowEntries(std::move(entries));
  FReply = std::move(message);
}

void TebValueSetCombo::ShowEntries(std::vector<TRef<IebValueSet>> entries) {
  FValueList = std::move(entries);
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
  if (count() == 0 && !FRequest.Waiting()) BuildItemsList();
  QComboBox::focusInEvent(event);
}

}  // namespace halyard
