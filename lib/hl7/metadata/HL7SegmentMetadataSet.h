// The metadata objects of one editing model, picked by segment kind or by segment name. The
// model owns the set; the set owns the catalogues it has. Kinds and names whose catalogue is not
// built in this library have none, and a read or write for them does nothing. The catalogues of
// QRD, ARQ, SCH, RF1 and ZPP are generated whole from their tables.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

class THL7SegmentMetadataSet {
 public:
  explicit THL7SegmentMetadataSet(IHL7MetadataModel* editingModel);
  ~THL7SegmentMetadataSet();

  // The catalogue of a segment kind (sMSH … sSCH); null for any other kind or one not built.
  TSegmentMetadata* ForKind(THL7SegmentType kind) const;
  // The catalogue filed under `name` ("MSH", "ZDL", "ORC", "OBR", "PID", "Pv1", "STF", "RXO",
  // "QRD", "OBX", "ARQ", "SCH", "RF1", "ZPP"), case ignored; null when none.
  TSegmentMetadata* ForName(std::string_view name) const;

  // The editing model's three entry points over the catalogue of `kind`: nil, nothing and
  // nothing for a kind without one.
  TRef<IInterface> GetFieldValue(THL7SegmentType kind, THL7DataTypes dataTypes,
                                 const std::string& fieldName) const;
  void SetFieldValue(THL7SegmentType kind, THL7DataTypes dataTypes, const std::string& fieldName,
                     const TRef<IInterface>& value, TStringList* fieldsToSignal) const;
  void FilteredMetadata(THL7SegmentType kind, THL7DataTypes dataTypes, TStringList& list) const;

 private:
  struct TEntry {
    std::string Name;
    THL7SegmentType Kind;
    std::unique_ptr<TSegmentMetadata> Metadata;
  };
  std::vector<TEntry> FEntries;
};

}  // namespace halyard
