// The editing model of one clinical document, over the base's skeleton: the segment metadata
// through which bound controls read and write fields by path, the error handler their checks
// collect in, the patient-history object and the rule-language patient model the mail merge
// reads archetype values from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "editing/HL7EditingModelBase.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/types/HL7EnumSet.h"

namespace halyard {

class IEHRObject;
class IHL7MetadataModel;
class ISinglePatient;
class TRzErrorHandler;
class TSegmentMetadata;
class THL7SegmentMetadataSet;
class TStringList;

inline constexpr const char* kCannotMixModelClasses = "Cannot mix base and client classes";
inline constexpr const char* kErrorGettingFieldValue = "Error getting field value";
inline constexpr const char* kGetFieldvalueLocation = "THL7EditingModel.GetFieldvalue";

class THL7EditingModel : public THL7EditingModelBase {
 public:
  explicit THL7EditingModel(TComponent* owner = nullptr);
  ~THL7EditingModel() override;

  // ---- Fields by path. A proxy asks its real model.
  // The field's value, or null for a kind without metadata (sNone, sPIDEx, sZUA). A metadata
  // error is logged ("Error getting field value") and answered with null.
  TRef<IInterface> GetFieldvalue(THL7SegmentType segment, THL7DataTypes dataTypes,
                                 const std::string& fieldName);
  // Counts the edit and writes the field; errors pass through to the control.
  void SetFieldValue(THL7SegmentType segment, THL7DataTypes dataTypes, const std::string& fieldName,
                     const TRef<IInterface>& value, TStringList* fieldsToSignal);
  // The paths of the segment kind's metadata whose type is in `dataTypes`; nothing for a kind
  // without metadata.
  void FilteredMetadata(THL7SegmentType segment, THL7DataTypes dataTypes, TStringList& list);
  // The catalogue of a segment kind; null for sNone, sPIDEx and sZUA.
  TSegmentMetadata* SegmentMetadata(THL7SegmentType segment) const;
  // The catalogue filed under a name ("MSH" ... "ZPP"; "Pv1" for the visit), case ignored.
  TSegmentMetadata* MetadataByName(const std::string& name) const;
  std::int32_t EditCounter() const { return FEditCounter; }

  // The text of an archetype value for the mail merge: "" without OBX, for no or an undefined
  // value, "<undefined>", "<structural>" and "False"; "X" for "True"; else the value's text.
  // `instanceNo` is not used.
  std::string GetArchetypeText(const std::string& archetypeID, const std::string& path,
                               std::int32_t instanceNo);
  // The patient model of MSH, PID, OBR and every OBX; made on first use, dropped when the OBX
  // list changes and by ClearAll.
  TRef<ISinglePatient> asGelloModel();

  // The handler the linked controls' checks collect in: the real model's on a proxy. It is
  // forgotten when it is destroyed.
  TRzErrorHandler* ErrorHandler() const;
  void SetErrorHandler(TRzErrorHandler* handler);

  // The patient-history object: the real model's on a proxy; for a valid patient a history
  // object is made when there is none or only the null object, which stands in otherwise.
  TRef<IEHRObject> EHRObject();
  void SetEHRObject(const TRef<IEHRObject>& value);

  // The real model as this class; raises "Cannot mix base and client classes" when there is
  // none or it is a base model.
  THL7EditingModel& RealModel() const;

  void AcceptModel(THL7EditingModelBase* model) override;
  void ClearAll() override;
  TRef<IOBX> AddOBX() override;
  void SetOBX_Count(std::int32_t value) override;

 private:
  class TMetadataAccess;
  struct TErrorHandlerRef;

  THL7EditingModel* RealEditingModel() const;

  TRef<IHL7MetadataModel> FMetadataAccess;
  std::unique_ptr<THL7SegmentMetadataSet> FMetadataHolder;
  std::unique_ptr<TErrorHandlerRef> FErrorHandler;
  TRef<ISinglePatient> FasGelloModel;
  TRef<IEHRObject> FEHRObject;
  std::int32_t FEditCounter = 0;
};

}  // namespace halyard
