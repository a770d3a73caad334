#include "hl7/metadata/HL7OBXMessageObjects_MD.h"

#include "hl7/model/HL7SegmentViews.h"

namespace halyard {

namespace {

// Indexes of the branches written here (tables/metadata/obx.tsv).
enum TOBXSpecialPath {
  kObservationIDSuffix = 9,
  kFreetextValue = 11,
};

TRef<IOBXSuffix> Suffix(IOBX& segment) {
  TRef<IOBXSuffix> suffix = Supports<IOBXSuffix>(TRef<IOBX>(&segment));
  if (!suffix) RaiseMetadataCast();
  return suffix;
}

}  // namespace

TOBXMetaData::TOBXMetaData(IHL7MetadataModel* editingModel)
    : TCatalogueMetadata(editingModel, "OBX", kOBXMetadataPaths, kOBXMetadataPathCount,
                         ReadOBXMetadataPath, WriteOBXMetadataPath) {}

TRef<IInterface> TOBXMetaData::ReadSpecial(IOBX& segment, int index) {
  switch (index) {
    case kObservationIDSuffix:
      return MetadataText(Suffix(segment)->GetObservationIDSuffix());
    case kFreetextValue: {
      // Compared exactly: a lower-case or empty type is not supported.
      const std::string valueType = segment.GetValue_Type();
      if (valueType != "FT" && valueType != "ST")
        return MetadataText(kUnsupportedOBXType + valueType);
      return MetadataText(MetadataTextOf(segment.GetObservation_Value(0)));
    }
    default:
      return nullptr;
  }
}

void TOBXMetaData::WriteSpecial(IOBX& segment, int index, const TRef<IInterface>& value) {
  switch (index) {
    case kObservationIDSuffix: {
      const std::string text = MetadataTextOf(value);
      Suffix(segment)->SetObservationIDSuffix(text);
      return;
    }
    case kFreetextValue:
      // The value goes to the holder of the current value type as given; a nil value is
      // refused like a nil text.
      if (!value) RaiseMetadataCast();
      segment.SetObservation_Value(0, value);
      return;
    default:
      return;
  }
}

}  // namespace halyard
