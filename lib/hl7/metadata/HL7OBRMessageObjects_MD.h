// Field paths of the observation request OBR (77 paths): the stored fields, the priority and
// request date inside the first Quantity/Timing repeat, and read-only display texts of the
// ordering, copy-to and interpreting providers and of the observation dates.
#pragma once

#include <string>

#include "hl7/HL7OBRMetadataGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

class TOBRMetaData : public TCatalogueMetadata<IOBR> {
 public:
  explicit TOBRMetaData(IHL7MetadataModel* editingModel);

  TRef<IOBR> GetOBR() const { return Segment(); }

  // "cc: " and the display name of each copy-to provider (OBR-28) whose ID number differs from
  // the first ordering provider's, each line ended by CR LF.
  static std::string CopyDoctorsText(IOBR& segment);
  // From the provider cache's record of `xcn` (by ID number, identifier type "UPIN"), its current
  // address; the name part only (or "") when the XCN cannot be looked up, the cache is missing,
  // fails or does not know the provider.
  static std::string ProviderAddressText(const TRef<IHL7XCN>& xcn);
  static std::string ProviderAddressLine1(const TRef<IHL7XCN>& xcn);
  static std::string ProviderAddressLine2(const TRef<IHL7XCN>& xcn);
  static std::string ProviderPracticeText(const TRef<IHL7XCN>& xcn);

 protected:
  TRef<IInterface> ReadSpecial(IOBR& segment, int index) override;
  void WriteSpecial(IOBR& segment, int index, const TRef<IInterface>& value) override;
};

// The date of an HL7 DT or TS moved forward by `days`, as "yyyymmdd"; "" when the text holds no
// readable date.
std::string HL7DateAddDays(const std::string& date, int days);

}  // namespace halyard
