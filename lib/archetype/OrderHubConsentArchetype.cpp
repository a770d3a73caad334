// The order-hub consent archetype: its definition and items, the read view over the archetyped
// message reader, the writer and the order-entry seam it fills.
#include "archetype/OrderHubConsentArchetype.h"

#include <array>
#include <utility>

#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORMAccess.h"
#include "hl7/types/HL7TypesAssign.h"
#include "hl7/util/HL7UtilSegments.h"
#include "hl7/util/HL7UtilValues.h"
#include "orders/OrderHubConsent.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// These sub-IDs tie the file together: ConsentItems writes them into the definition, the writer
// names them when an item is missing, and the view's getters in the header look up the same digits
// as literals. A changed number has to change in all three places.
constexpr const char* kUploadItem = "1";
constexpr const char* kEmailConsentItem = "2";
constexpr const char* kEmailAddressItem = "3";
constexpr const char* kSMSConsentItem = "4";
constexpr const char* kMobileNumberItem = "5";

// A reader over the message. A reading that fails (a sub-ID that is no dotted whole numbers, an
// OBX outside any order) keeps what it read up to there: the consent of the orders before it
// stays readable, and an order after it reports its items missing.
template <class TRead>
TRef<TArchetypedMessageReader> ConsentReader(TRead read) {
  // The reader exists before the reading starts, so the caller gets a usable object even when the
  // reading stops halfway.
  TRef<TArchetypedMessageReader> reader = MakeRef<TArchetypedMessageReader>();
  try {
    // Only Exception and its descendants end here; any other C++ exception passes on to the
    // caller.
    read(*reader);
  } catch (const Exception&) {
  }
  return reader;
}

// Only the identifier of OBX-5 repetition 0 is compared; text and coding system play no part. A
// cleared item, a different code and a value that is no CE all read as false. The item itself must
// not be null, which the writer ensures through Required.
bool ReadConsentCode(const TRef<IOBX>& item, const char* trueCode) {
  TRef<IHL7CE> value = Supports<IHL7CE>(item->GetObservation_Value(0));
  return value && value->GetIdentifier() == trueCode;
}

}  // namespace

const TArchetypeDefinition& OrderHubConsentDefinition() {
  static const TArchetypeDefinition definition{kOrderHubConsentArchetype,
                                               kOrderHubConsentDescription};
  return definition;
}

std::span<const TArchetypeItemDefinition> ConsentItems() {
  // Items 2 and 4 carry the same code, so only the sub-ID tells e-mail consent from SMS consent.
  // The last column decides the access path: "CE" items are read and written as coded values, "ST"
  // items as simple values. The array is static, so the returned span stays valid after the call.
  static const std::array<TArchetypeItemDefinition, 5> items = {{
      {kUploadItem, "728301000168101", "Patient consent to upload healthcare document", "SCT",
       "CE"},
      {kEmailConsentItem, "309370004", "Consent Status", "SCT", "CE"},
      {kEmailAddressItem, "424966008", "Patient - email address", "SCT", "ST"},
      {kSMSConsentItem, "309370004", "Consent Status", "SCT", "CE"},
      {kMobileNumberItem, "428481002", "Patient mobile telephone number", "SCT", "ST"},
  }};
  return items;
}

// ---------------------------------------------------------------------------------------------
// The read view

std::string TArchOrderHubConsent::GetSimpleTypeValue(const TRef<IOBX>& obx) {
  // Precondition: `obx` is not null, since it is dereferenced before any check.
  TRef<IHL7SimpleTypes> value = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  return value ? value->GetSimpleTypeValue(false) : std::string();
}

void TArchOrderHubConsent::SetSimpleTypeValue(const TRef<IOBX>& obx,
                                                   const std::string& value) {
  TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(obx->GetObservation_Value(0));
  // Reading answers "" for a value that is not simple, but a write has nowhere to go, so it
  // asserts.
  HALYARD_ASSERT(simple, "Consent item is not a simple value");
  simple->SetSimpleTypeValue(value);
}

TRef<TArchOrderHubConsent> TArchOrderHubConsent::CreateForCENObject(
    TRef<IInterface> container, TRef<IArchetypedMessageReader> reader,
    const TStringList* parentIndexes, std::int32_t myIndex, const std::string& archetypeID) {
  TRef<TArchOrderHubConsent> view = MakeRef<TArchOrderHubConsent>(
      nullptr, std::move(reader),
      archetypeID.empty() ? std::string(kOrderHubConsentArchetype) : archetypeID);
  view->FHeldContainer = std::move(container);
  if (parentIndexes) view->ParentIndexes().Assign(*parentIndexes);
  // Added after the parent's indexes so that it stands last: parent indexes "2" with myIndex 0
  // give "2", "1".
  if (myIndex != -1) view->ParentIndexes().Add(std::to_string(myIndex + 1));
  view->SetInstanceIndex(0);
  return view;
}

void TArchOrderHubConsent::SetRootSubID(const std::string& value) {
  TebArchetypeIntfBase::SetRootSubID(value);
}

// The path is the root sub-ID followed by "1." and the item number, so e-mail consent is looked up
// at "1.2" below the root. FindOBX's result can be ignored because `obx` stays null when nothing
// is found. The lookup runs on every call, so a new instance index or root sub-ID takes effect at
// the next getter.
TRef<IOBX> TArchOrderHubConsent::Item(const std::string& subID) {
  TRef<IOBX> obx;
  FindOBX(MakeChildPath(RootSubID(), "1." + subID), FInstanceIndex, obx);
  return obx;
}

TRef<IArchOrderHubConsent> GetOrderHubConsentArchetype(THL7ComboBase& combo) {
  // The groups have to be completed before the reader runs: the view answers from what the reader
  // found, and items added afterwards would be missing from it.
  EnsureArchetypeOBXGroup(combo, OrderHubConsentDefinition(), ConsentItems());
  TRef<TArchetypedMessageReader> reader = ConsentReader(
      [&](TArchetypedMessageReader& r) { r.ReadHL7Message(combo.HL7Decoder()); });
  // Reached without a consent root when there is no order to hold a group; Open turns this null
  // into kOrderMessageHoldsNoOrder.
  if (reader->GetArchetypeRootInstanceCount(kOrderHubConsentArchetype) < 1) return nullptr;
  return TArchOrderHubConsent::CreateForCENObject(nullptr, reader, nullptr, -1, "");
}

bool IsOrderHubConsentWithdrawn(const TRef<IMESSAGE_ORM>& message) {
  // The proxy walks the orders; the order the caller had selected is put back.
  const std::int32_t selected = message->ORCIndex();
  TRef<TArchetypedMessageReader> reader =
      ConsentReader([&](TArchetypedMessageReader& r) { r.ReadORMInterface(message); });
  // This runs after a failed reading too, because ConsentReader swallows the Exception. The range
  // check keeps an index that selects no order, such as -1, from being set.
  if (selected >= 0 && selected < message->ORCCount()) message->SetORCIndex(selected);
  if (reader->GetArchetypeRootInstanceCount(kOrderHubConsentArchetype) < 1) return true;
  // The view starts at instance 0, so only the first consent group decides, however many orders
  // the message has.
  TRef<TArchOrderHubConsent> consent =
      TArchOrderHubConsent::CreateForCENObject(nullptr, reader, nullptr, -1, "");
  TRef<IOBX> upload = consent->GetPatientConsentToUploadHealthCareDocument();
  // A group without its upload item says nothing of consent: read it as a message without one.
  if (!upload) return true;
  TRef<IHL7CE> value = Supports<IHL7CE>(upload->GetObservation_Value(0));
  // An upload item that is present counts as withdrawn only with the withdrawn code. Any other
  // identifier, an empty one included, gives false.
  return value && value->GetIdentifier() == kConsentWithdrawnCode;
}

// ---------------------------------------------------------------------------------------------
// The writer

TOrderHubConsentArchetypeWriter::TOrderHubConsentArchetypeWriter(THL7ComboBase& combo,
                                                                 std::int32_t instanceIndex) {
  Open(combo, instanceIndex);
}

TOrderHubConsentArchetypeWriter::TOrderHubConsentArchetypeWriter(const std::string& hl7Message) {
  THL7ComboBase combo;
  combo.LoadFromString(hl7Message);
  Open(combo, 0);
}

// Both constructors end here. A message without an order makes construction fail, so the other
// methods can use FOrderHubConsent without a null check. The instance index is not checked here:
// one past the orders shows up at the first item access, through Required.
void TOrderHubConsentArchetypeWriter::Open(THL7ComboBase& combo, std::int32_t instanceIndex) {
  FOrderHubConsent = GetOrderHubConsentArchetype(combo);
  if (!FOrderHubConsent) throw EQDException(kOrderMessageHoldsNoOrder);
  FOrderHubConsent->SetInstanceIndex(instanceIndex);
}

// Getters and setters pass their item through here before touching its value. For the e-mail
// address of instance 2 the message reads "Order hub consent item 3 of instance 2 is missing".
TRef<IOBX> TOrderHubConsentArchetypeWriter::Required(const TRef<IOBX>& item, const char* subID) {
  if (!item)
    throw EQDException(Format(kOrderHubConsentItemMissing,
                              {std::string(subID), FOrderHubConsent->GetInstanceIndex()}));
  return item;
}

std::string TOrderHubConsentArchetypeWriter::GetEMailAddress() {
  return TArchOrderHubConsent::GetSimpleTypeValue(
      Required(FOrderHubConsent->GetPatientEmailAddress(), kEmailAddressItem));
}

bool TOrderHubConsentArchetypeWriter::GetEmailConsent() {
  return ReadConsentCode(Required(FOrderHubConsent->GetEmailConsentStatus(), kEmailConsentItem),
                         kEmailConsentGivenCode);
}

std::string TOrderHubConsentArchetypeWriter::GetMobileNumber() {
  return TArchOrderHubConsent::GetSimpleTypeValue(
      Required(FOrderHubConsent->GetPatientMobileTelephoneNumber(), kMobileNumberItem));
}

bool TOrderHubConsentArchetypeWriter::GetSMSConsent() {
  return ReadConsentCode(Required(FOrderHubConsent->GetSMSConsentStatus(), kSMSConsentItem),
                         kSMSConsentGivenCode);
}

// True needs the "not withdrawn" code itself. This is not the exact opposite of
// IsOrderHubConsentWithdrawn: for an upload item with an empty identifier both return false.
bool TOrderHubConsentArchetypeWriter::GetUploadConsent() {
  return ReadConsentCode(
      Required(FOrderHubConsent->GetPatientConsentToUploadHealthCareDocument(), kUploadItem),
      kConsentNotWithdrawnCode);
}

void TOrderHubConsentArchetypeWriter::SetEMailAddress(const std::string& value) {
  TArchOrderHubConsent::SetSimpleTypeValue(
      Required(FOrderHubConsent->GetPatientEmailAddress(), kEmailAddressItem), value);
}

namespace {

// The CE of a coded consent item (OBX-2 "CE").
TRef<IHL7CE> ConsentCE(const TRef<IOBX>& item) {
  TRef<IHL7CE> value = Supports<IHL7CE>(item->GetObservation_Value(0));
  HALYARD_ASSERT(value, "Consent item is not a coded value");
  return value;
}

// A null `falseCode` means the item has no code for "no". False then clears the value, so a
// consent code written earlier does not remain and ReadConsentCode gives false afterwards.
void WriteConsentCode(const TRef<IOBX>& item, bool value, const char* trueCode,
                      const char* trueText, const char* falseCode, const char* falseText) {
  TRef<IHL7CE> ce = ConsentCE(item);
  if (value) {
    AssignCodeToCE({trueCode, trueText, kConsentCodingSystem}, ce);
  } else if (falseCode) {
    AssignCodeToCE({falseCode, falseText, kConsentCodingSystem}, ce);
  } else {
    ClearCE(ce);
  }
}

}  // namespace

// No code is passed for a refusal, so false empties the item.
void TOrderHubConsentArchetypeWriter::SetEmailConsent(bool value) {
  WriteConsentCode(Required(FOrderHubConsent->GetEmailConsentStatus(), kEmailConsentItem), value,
                   kEmailConsentGivenCode, kEmailConsentGivenText, nullptr, nullptr);
}

void TOrderHubConsentArchetypeWriter::SetMobileNumber(const std::string& value) {
  TArchOrderHubConsent::SetSimpleTypeValue(
      Required(FOrderHubConsent->GetPatientMobileTelephoneNumber(), kMobileNumberItem), value);
}

void TOrderHubConsentArchetypeWriter::SetSMSConsent(bool value) {
  WriteConsentCode(Required(FOrderHubConsent->GetSMSConsentStatus(), kSMSConsentItem), value,
                   kSMSConsentGivenCode, kSMSConsentGivenText, nullptr, nullptr);
}

// Unlike the e-mail and SMS items, upload consent has a code for each answer, so false writes the
// withdrawn code that IsOrderHubConsentWithdrawn looks for.
void TOrderHubConsentArchetypeWriter::SetUploadConsent(bool value) {
  WriteConsentCode(
      Required(FOrderHubConsent->GetPatientConsentToUploadHealthCareDocument(), kUploadItem),
      value, kConsentNotWithdrawnCode, kConsentNotWithdrawnText, kConsentWithdrawnCode,
      kConsentWithdrawnText);
}

// ---------------------------------------------------------------------------------------------
// The order-entry seam

namespace {

class TOrderHubConsentArchetypeSeam : public TebInterfacedObject, public virtual IOrderHubConsent {
 public:
  void Write(THL7ComboBase& combo, std::int32_t groupIndex,
             const TOrderHubConsentValues& values) override {
    // `groupIndex` is the consent instance, counted from 0. Creating the writer completes the
    // groups of every order, while the setters below change this one instance. An index past the
    // orders raises at the first setter, before any value is set.
    TRef<IOrderHubConsentArchetypeWriter> writer =
        MakeRef<TOrderHubConsentArchetypeWriter>(combo, groupIndex);
    writer->SetUploadConsent(values.UploadConsent);
    writer->SetEmailConsent(values.EmailConsent);
    writer->SetEMailAddress(values.EMailAddress);
    writer->SetSMSConsent(values.SMSConsent);
    writer->SetMobileNumber(values.MobileNumber);
  }
  bool UploadWithdrawn(const TRef<IMESSAGE_ORM>& orm) override {
    return IsOrderHubConsentWithdrawn(orm);
  }
};

}  // namespace

void InstallOrderHubConsentArchetype() {
  // The seam has no fields and makes a writer per call, so this one object serves every message.
  SetOrderHubConsent(MakeRef<TOrderHubConsentArchetypeSeam>());
}

}  // namespace halyard
