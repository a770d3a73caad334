// Field paths of the staff record STF (89 paths): the stored fields and their components, the
// identifiers of one kind in STF-2 (provider number, HPI-I/HPI-O, the New Zealand HPI numbers,
// the Quandrel number), the telecom entries of one kind in STF-10 with titled display texts, the
// flags kept in STF-9, and the activation dates of the record (first STF-12/13 repetition) and of
// its routing record (second repetition, with that record's institution as an HD).
#pragma once

#include <string>

#include "hl7/HL7STFMetadataGen.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

// The names a write through a derived STF path adds to the field link's list.
inline constexpr const char* kSignalStaffIDCodeList = "Staff_ID_Code_List";
inline constexpr const char* kSignalPhoneList = "Phone_List";
inline constexpr const char* kSignalServiceList = "Service_List";

class TSTFMetaData : public TCatalogueMetadata<ISTF> {
 public:
  explicit TSTFMetaData(IHL7MetadataModel* editingModel);

  TRef<ISTF> GetSTF() const { return Segment(); }

  // A new, free-standing HD filled from `ce` (text, identifier, coding system).
  static TRef<IHL7HD> CEToHD(const TRef<IHL7CE>& ce);
  // The identifier of the first STF-9 entry whose coding system is `flagName` (case ignored);
  // "" when none. Adds nothing.
  static std::string GetServiceFlag(ISTF& segment, const std::string& flagName);
  // Sets that entry's identifier, or appends an entry carrying `flagName` and `text`.
  static void SetServiceFlag(ISTF& segment, const std::string& flagName, const std::string& text);

 protected:
  TRef<IInterface> ReadSpecial(ISTF& segment, int index) override;
  void WriteSpecial(ISTF& segment, int index, const TRef<IInterface>& value) override;
  void Written(int index, TStringList* fieldsToSignal) override;
};

}  // namespace halyard
