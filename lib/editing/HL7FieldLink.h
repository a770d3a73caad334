// The link every HL7-bound control owns: it joins the control to an editing model by segment
// kind, field path ("Patient_Name.FamilyName") and the data types the control shows, asks the
// model for the field's value, hands edited values back and tells the other controls showing
// that field (or one that changed with it) to reload.
#pragma once

#include <string>

#include "core/StringList.h"
#include "core/ebSubNotify.h"
#include "hl7/HL7EnumsGen.h"
#include "hl7/types/HL7EnumSet.h"

namespace halyard {

class THL7EditingModel;

class THL7FieldLink : public TSigClient {
 public:
  // Hears "LOAD", "SAVE" and "VALIDATE" as soon as a model is assigned.
  explicit THL7FieldLink(TComponent* owner = nullptr);

  // The model is the link's server component; null unbinds the link.
  THL7EditingModel* Model() const;
  void SetModel(THL7EditingModel* model);

  const std::string& FieldName() const { return FFieldName; }
  // Also hears the field's own key from now on (a previous field name stays heard).
  void SetFieldName(const std::string& value);
  THL7SegmentType Segment() const { return FSegment; }
  void SetSegment(THL7SegmentType value) { FSegment = value; }
  THL7DataTypes DataTypes() const { return FDataTypes; }
  void SetDataTypes(THL7DataTypes value) { FDataTypes = value; }
  // Every field name any write of this link reported as changed along with it.
  const TStringList& FieldsToSignal() const { return FFieldsToSignal; }

  // The field's value from the model; null without a segment kind, model or field name, or when
  // the data types name no field.
  TRef<IInterface> GetModelValue();
  // Writes the value into the model and signals the change; false (nothing written) without a
  // value, segment kind, model, field name or data types. The model's errors pass through.
  bool SetModelValue(const TRef<IInterface>& value);
  // Tells the controls of this field (not this one) and of the fields that changed with it.
  void SignalChange();

 protected:
  // The field's own key arrives as "LOAD": another control changed the field.
  void SignalFired(const std::string& key, ISignalServer& server) override;

 private:
  std::string FFieldName;
  THL7SegmentType FSegment = THL7SegmentType::sNone;
  THL7DataTypes FDataTypes;
  TStringList FFieldsToSignal;
};

}  // namespace halyard
