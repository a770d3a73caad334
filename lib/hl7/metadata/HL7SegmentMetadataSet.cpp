/*
 * Builds one catalogue for each supported segment kind over a single editing model and forwards
 * reads, writes and path listings to the one that fits. The constructor files every catalogue
 * under a name and a kind; ForKind and ForName search those entries in turn. The forwarding
 * methods go through ForKind, so a catalogue filed without a kind is reached by name alone.
 */
#include "hl7/metadata/HL7SegmentMetadataSet.h"

#include "core/StrCase.h"
#include "hl7/HL7ARQMetadataGen.h"
#include "hl7/HL7QRDMetadataGen.h"
#include "hl7/HL7RF1MetadataGen.h"
#include "hl7/HL7SCHMetadataGen.h"
#include "hl7/HL7ZPPMetadataGen.h"
#include "hl7/metadata/HL7MSHMessageObjects_MD.h"
#include "hl7/metadata/HL7OBRMessageObjects_MD.h"
#include "hl7/metadata/HL7OBXMessageObjects_MD.h"
#include "hl7/metadata/HL7ORCMessageObjects_MD.h"
#include "hl7/metadata/HL7PIDMessageObjects_MD.h"
#include "hl7/metadata/HL7PV1MessageObjects_MD.h"
#include "hl7/metadata/HL7RXOMessageObjects_MD.h"
#include "hl7/metadata/HL7STFMessageObjects_MD.h"
#include "hl7/metadata/HL7ZDLMessageObjects_MD.h"

namespace halyard {

// Every catalogue keeps the bare model pointer and asserts that it is not null, so the model has
// to outlive this set.
THL7SegmentMetadataSet::THL7SegmentMetadataSet(IHL7MetadataModel* editingModel) {
  // In the editing model's order of creation; RF1 is filed by name only.
  auto add = [this](const char* name, THL7SegmentType kind, std::unique_ptr<TSegmentMetadata> md) {
    // The entry takes over ownership, and the pointers given out by ForKind and ForName stay valid
    // only as long as the set lives.
    FEntries.push_back(TEntry{name, kind, std::move(md)});
  };
  add("MSH", THL7SegmentType::sMSH, std::make_unique<TMSHMetaData>(editingModel));
  add("ZDL", THL7SegmentType::sZDL, std::make_unique<TZDLMetaData>(editingModel));
  add("ORC", THL7SegmentType::sORC, std::make_unique<TORCMetaData>(editingModel));
  add("OBR", THL7SegmentType::sOBR, std::make_unique<TOBRMetaData>(editingModel));
  add("PID", THL7SegmentType::sPID, std::make_unique<TPIDMetaData>(editingModel));
  // The mixed case does no harm to look-ups, since ForName ignores case and finds this entry for
  // "PV1" too.
  add("Pv1", THL7SegmentType::sPV1, std::make_unique<TPV1MetaData>(editingModel));
  add("STF", THL7SegmentType::sSTF, std::make_unique<TSTFMetaData>(editingModel));
  add("RXO", THL7SegmentType::sRXO, std::make_unique<TRXOMetaData>(editingModel));
  add("QRD", THL7SegmentType::sQRD, std::make_unique<TQRDMetaData>(editingModel));
  add("OBX", THL7SegmentType::sOBX, std::make_unique<TOBXMetaData>(editingModel));
  add("ARQ", THL7SegmentType::sARQ, std::make_unique<TARQMetaData>(editingModel));
  add("SCH", THL7SegmentType::sSCH, std::make_unique<TSCHMetaData>(editingModel));
  add("RF1", THL7SegmentType::sNone, std::make_unique<TRF1MetaData>(editingModel));
  add("ZPP", THL7SegmentType::sZPP, std::make_unique<TZPPMetaData>(editingModel));
}

THL7SegmentMetadataSet::~THL7SegmentMetadataSet() = default;

TSegmentMetadata* THL7SegmentMetadataSet::ForKind(THL7SegmentType kind) const {
  // RF1 is filed under sNone, so without this check a request for no kind would be answered with
  // the RF1 catalogue.
  if (kind == THL7SegmentType::sNone) return nullptr;
  for (const TEntry& entry : FEntries)
    if (entry.Kind == kind) return entry.Metadata.get();
  return nullptr;
}

TSegmentMetadata* THL7SegmentMetadataSet::ForName(std::string_view name) const {
  for (const TEntry& entry : FEntries)
    if (SameText(entry.Name, name)) return entry.Metadata.get();
  return nullptr;
}

TRef<IInterface> THL7SegmentMetadataSet::GetFieldValue(THL7SegmentType kind,
                                                       THL7DataTypes dataTypes,
                                                       const std::string& fieldName) const {
  TSegmentMetadata* metadata = ForKind(kind);
  // For a kind without a catalogue the field name is not checked, so even a misspelt one gives
  // null instead of an assertion failure.
  return metadata ? metadata->GetFieldValue(dataTypes, fieldName) : nullptr;
}

void THL7SegmentMetadataSet::SetFieldValue(THL7SegmentType kind, THL7DataTypes dataTypes,
                                           const std::string& fieldName,
                                           const TRef<IInterface>& value,
                                           TStringList* fieldsToSignal) const {
  // `fieldsToSignal` is passed on as it is and may be null when the caller keeps no list.
  if (TSegmentMetadata* metadata = ForKind(kind))
    metadata->SetFieldValue(dataTypes, fieldName, value, fieldsToSignal);
}

void THL7SegmentMetadataSet::FilteredMetadata(THL7SegmentType kind, THL7DataTypes dataTypes,
                                              TStringList& list) const {
  // Names are added to whatever `list` already holds; it is not cleared first, and a kind without
  // a catalogue leaves it unchanged.
  if (TSegmentMetadata* metadata = ForKind(kind)) metadata->FilteredMetadata(dataTypes, list);
}

}  // namespace halyard
