/*
 * Reads and writes message fields by path and keeps what an editing session needs beside the
 * message: patient history, archetype values, medications, allergies and the error handler. A
 * model may be a proxy for a real one; field access, the history and reads of the error handler
 * are then passed on to that real model. Field paths are resolved by the segment metadata, which
 * reaches back into the model through a small access object. Archetype values come from a patient
 * object built from the current segments, cached until the observations change in number or the
 * model is cleared.
 */
#include "editing/HL7EditingModel.h"

#include <QPointer>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/ebLogIntf.h"
#include "editing/EHRObjectIntf.h"
#include "editing/SinglePatientIntf.h"
#include "hl7/metadata/HL7EditingModelIntf.h"
#include "hl7/metadata/HL7SegmentMetadataSet.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/types/HL7Contrns.h"
#include "hl7client/lookups/HL7Finders.h"
#include "ui/ClientErrHnd.h"
#include "util/ebTable.h"

namespace halyard {

// What the segment metadata reads through: the model's skeleton segments (the real model's on a
// proxy) and its patient's past history.
class THL7EditingModel::TMetadataAccess : public TebInterfacedObject,
                                          public virtual IHL7MetadataModel {
 public:
  // Holds a plain reference, so the access object must not be used once the model is gone.
  explicit TMetadataAccess(THL7EditingModel& model) : FModel(model) {}

  TRef<IInterface> MetadataSegment(const std::string& segmentName) override {
    return FModel.SkeletonSegment(segmentName);
  }
  TRef<IInterface> EHRPastHistory() override {
    // Not a bare read: EHRObject may create the history or point it at the current PID first.
    TRef<IEHRObject> history = FModel.EHRObject();
    return history ? TRef<IInterface>(history->PastHistory()) : nullptr;
  }

 private:
  THL7EditingModel& FModel;
};

struct THL7EditingModel::TErrorHandlerRef {
  // A QPointer becomes null by itself when the handler is destroyed, so ErrorHandler then answers
  // null and not a dead pointer.
  QPointer<TRzErrorHandler> Handler;
};

namespace {

constexpr std::int32_t kFailureLevel = 2;

}  // namespace

// The metadata holder is built on the bare pointer of the access object, so FMetadataAccess has to
// be initialised first. Members follow their order of declaration, not the order of this list.
THL7EditingModel::THL7EditingModel(TComponent* owner)
    : THL7EditingModelBase(owner),
      FMetadataAccess(MakeRef<TMetadataAccess>(*this)),
      FMetadataHolder(std::make_unique<THL7SegmentMetadataSet>(FMetadataAccess.get())),
      FErrorHandler(std::make_unique<TErrorHandlerRef>()),
      FReferenceList(std::make_unique<THL7ComboBase>()) {}

THL7EditingModel::~THL7EditingModel() {
  // An answer arriving while the model goes has nowhere to land.
  if (FHL7PatientFinder) {
    FHL7PatientFinder->OnHaveFoundPatient = nullptr;
    FHL7PatientFinder->OnHaveFoundMultiplePatients = nullptr;
  }
  if (FHL7ProviderFinder) FHL7ProviderFinder->OnHaveFoundProvider = nullptr;
}

// Null on a real model, and also when the model behind a proxy is of another class. The forwarding
// methods depend on that null: it is what stops them from calling themselves.
THL7EditingModel* THL7EditingModel::RealEditingModel() const {
  return dynamic_cast<THL7EditingModel*>(RealModelBase());
}

// For callers that cannot go on without a model behind this one; it raises where RealEditingModel
// answers null.
THL7EditingModel& THL7EditingModel::RealModel() const {
  THL7EditingModel* real = RealEditingModel();
  if (!real) throw Exception(kCannotMixModelClasses);
  return *real;
}

// ---------------------------------------------------------------------------------------------
// Fields by path

TSegmentMetadata* THL7EditingModel::SegmentMetadata(THL7SegmentType segment) const {
  return FMetadataHolder->ForKind(segment);
}

TSegmentMetadata* THL7EditingModel::MetadataByName(const std::string& name) const {
  return FMetadataHolder->ForName(name);
}

TRef<IInterface> THL7EditingModel::GetFieldvalue(THL7SegmentType segment, THL7DataTypes dataTypes,
                                                 const std::string& fieldName) {
  if (THL7EditingModel* real = RealEditingModel())
    return real->GetFieldvalue(segment, dataTypes, fieldName);
  // A failed read is logged and answered with null, so to the caller it looks like a missing
  // value. SetFieldValue has no such net and lets its errors through.
  try {
    return FMetadataHolder->GetFieldValue(segment, dataTypes, fieldName);
  } catch (const Exception& error) {
    if (TRef<IebLog> log = FrameworkLog()) {
      log->SendString(kFailureLevel, kErrorGettingFieldValue, fieldName);
      log->SendException(error, kGetFieldvalueLocation, true);
    }
    return nullptr;
  }
}

void THL7EditingModel::SetFieldValue(THL7SegmentType segment, THL7DataTypes dataTypes,
                                     const std::string& fieldName, const TRef<IInterface>& value,
                                     TStringList* fieldsToSignal) {
  // Counted before forwarding, so an edit made through a proxy raises the proxy's counter and the
  // real model's. A write that then raises has been counted too.
  ++FEditCounter;
  if (THL7EditingModel* real = RealEditingModel())
    return real->SetFieldValue(segment, dataTypes, fieldName, value, fieldsToSignal);
  FMetadataHolder->SetFieldValue(segment, dataTypes, fieldName, value, fieldsToSignal);
}

void THL7EditingModel::FilteredMetadata(THL7SegmentType segment, THL7DataTypes dataTypes,
                                        TStringList& list) {
  FMetadataHolder->FilteredMetadata(segment, dataTypes, list);
}

// ---------------------------------------------------------------------------------------------
// Archetype values

TRef<ISinglePatient> THL7EditingModel::asGelloModel() {
  // Encodes the segments as HL7 text in a temporary message and parses that into the patient
  // object. MSH has to be written first, as an HL7 message opens with it. A null result is not
  // remembered, so the next call tries again.
  if (!FasGelloModel) {
    THL7ComboBase message;
    THL7MsgTranslator& out = message.HL7Decoder();
    const THL7Version version = THL7Version::hl7v2_3_1;
    out.WriteSegment(kMSH, MSH(), false, version);
    out.WriteSegment(kPID, PID(), false, version);
    out.WriteSegment(kOBR, OBR(), false, version);
    const std::int32_t count = OBX_Count();
    for (std::int32_t index = 0; index < count; ++index)
      out.WriteSegment(kOBX, OBX(index), false, version);
    FasGelloModel = CreateSinglePatientFromHL7Data(message.AsString());
  }
  return FasGelloModel;
}

std::string THL7EditingModel::GetArchetypeText(const std::string& archetypeID,
                                               const std::string& path, std::int32_t) {
  // Leaves before the costly build when there are no observations.
  if (OBX_Count() == 0) return {};
  TRef<ISinglePatient> patient = asGelloModel();
  const std::optional<std::string> value =
      patient ? patient->ArchetypeValue(archetypeID, path) : std::nullopt;
  if (!value) return {};
  // Placeholders and "False" read as empty and "True" as "X", so a yes/no value comes out as a
  // mark or nothing.
  if (*value == "<undefined>" || *value == "<structural>" || *value == "False") return {};
  if (*value == "True") return "X";
  return *value;
}

// ---------------------------------------------------------------------------------------------
// Error handler and patient history

TRzErrorHandler* THL7EditingModel::ErrorHandler() const {
  if (THL7EditingModel* real = RealEditingModel()) return real->ErrorHandler();
  return FErrorHandler->Handler.data();
}

void THL7EditingModel::SetErrorHandler(TRzErrorHandler* handler) {
  // Kept in this model only; a proxy with a real model behind it answers ErrorHandler from there.
  FErrorHandler->Handler = handler;
}

TRef<IEHRObject> THL7EditingModel::EHRObject() {
  if (THL7EditingModel* real = RealEditingModel()) return real->EHRObject();
  // A null object counts as not made yet, so it is replaced as soon as the PID is valid. Until
  // then it stays in place and, like a real history, is only told of the current PID.
  const bool made = !FEHRObject || FEHRObject->IsNullObject();
  if (made && isPIDValid()) {
    FEHRObject = CreateEHRObjectForPID(PID());
  } else if (!FEHRObject) {
    FEHRObject = MakeRef<TEHRDataNullObject>();
  } else {
    FEHRObject->UpdatePID(PID());
  }
  return FEHRObject;
}

void THL7EditingModel::SetEHRObject(const TRef<IEHRObject>& value) {
  if (THL7EditingModel* real = RealEditingModel()) return real->SetEHRObject(value);
  FEHRObject = value;
  // The history handed in may come from elsewhere, so it is matched to this model's PID at once.
  // Null is accepted; the next EHRObject call then makes a new one.
  if (FEHRObject) FEHRObject->UpdatePID(PID());
}

// ---------------------------------------------------------------------------------------------
// Overrides

void THL7EditingModel::AcceptModel(THL7EditingModelBase* model) {
  // Asked before the base call, which may change whether this model is a proxy.
  const bool detaching = model == nullptr && isProxy();
  THL7EditingModelBase::AcceptModel(model);
  if (detaching) FErrorHandler->Handler = nullptr;
}

void THL7EditingModel::ClearAll() {
  THL7EditingModelBase::ClearAll();
  // What follows is the real model's own state, so clearing a proxy leaves it alone.
  if (isProxy()) return;
  if (FHL7PatientFinder) FHL7PatientFinder->Clear();
  if (FHL7ProviderFinder) FHL7ProviderFinder->Clear();
  FFieldvalues.Clear();
  FEHRObject = nullptr;
  SetMedication(nullptr);
  FAllergies = nullptr;
  // The cached patient object was built from the segments just cleared.
  FasGelloModel = nullptr;
  FPDFAttachmentFilename.clear();
  FReferenceList->Clear();
  // Emptied and not replaced, so references handed out by OtherData remain good.
  if (FOtherData) FOtherData->Clear();
}

// Attached images are enough to make a document, even when the base class finds none.
bool THL7EditingModel::HaveValidDocument() {
  return THL7EditingModelBase::HaveValidDocument() ||
         (HL7ImageList() && HL7ImageList()->Count() > 0);
}

TRef<IQDMedications> THL7EditingModel::Medication() {
  // Made at the first read, but never by a proxy, which leaves the answer to the base class.
  if (!HasMedication() && !isProxy()) SetMedication(MakeRef<TQDMedicationList>());
  return THL7EditingModelBase::Medication();
}

TRef<IOBX> THL7EditingModel::FirstOBX() {
  return OBX_Count() > 0 ? OBX(0) : nullptr;
}

THL7ComboBase& THL7EditingModel::OtherData() {
  // Created on demand with this model as its owner, so the destructor does not delete it.
  if (!FOtherData) FOtherData = new THL7ComboBase(this);
  return *FOtherData;
}

TRef<IQDAllergies> THL7EditingModel::Allergies() {
  // Never null. ClearAll drops the list and the next read starts an empty one, so a caller should
  // not hold on to an old list across a clear.
  if (!FAllergies) FAllergies = MakeRef<TQDAllergyList>();
  return FAllergies;
}

TRef<IOBX> THL7EditingModel::AddOBX() {
  TRef<IOBX> obx = THL7EditingModelBase::AddOBX();
  // The cached patient object holds the observations as they were, so it is dropped and
  // asGelloModel builds it anew when next asked.
  FasGelloModel = nullptr;
  return obx;
}

void THL7EditingModel::SetOBX_Count(std::int32_t value) {
  THL7EditingModelBase::SetOBX_Count(value);
  // Dropped for the same reason as in AddOBX, whether the count grew or shrank.
  FasGelloModel = nullptr;
}

}  // namespace halyard
