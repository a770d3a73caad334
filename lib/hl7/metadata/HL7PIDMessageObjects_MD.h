// Field paths of the patient identification PID (123 paths): the stored fields and their
// components, the typed repetitions of the identifier, address, name and telecom lists (Medicare,
// DVA, pension, health fund and IHI numbers, home/mobile/work phones, e-mail), ready-made display
// and titled texts for forms and letters, the EHR's past-history table and the list-filter path of
// the patient identifiers.
#pragma once

#include <string>

#include "hl7/HL7PIDMetadataGen.h"
#include "hl7/metadata/HL7ListFilter.h"
#include "hl7/metadata/HL7SegmentMetadata.h"

namespace halyard {

class TPIDMetaData : public TCatalogueMetadata<IPID> {
 public:
  explicit TPIDMetaData(IHL7MetadataModel* editingModel);

  TRef<IPID> GetPID() const { return Segment(); }
  // The filter of the patient identifier list; its marker names the list-filter path.
  TRef<IHL7ListFilter> ListFilter() const { return FHL7ListFilter; }

  // The street address followed by CR LF; "" without a street address.
  static std::string AddressLine1Text(const TRef<IHL7XAD>& xad);
  // "<city> <state> <postcode>" (city and state each with its blank only when present) and CR LF.
  static std::string AddressLine2Text(const TRef<IHL7XAD>& xad);

 protected:
  TRef<IInterface> ReadSpecial(IPID& segment, int index) override;
  void WriteSpecial(IPID& segment, int index, const TRef<IInterface>& value) override;

 private:
  void WriteMedicareNumber(IPID& segment, const TRef<IInterface>& value);
  void WriteDVANumber(IPID& segment, const TRef<IInterface>& value);

  TRef<IHL7ListFilter> FHL7ListFilter;
};

// The ID number of the first identifier of `pid`'s PID-3 that holds a valid Medicare number under
// "AUSHIC"; "" when none. Nothing is added to the list.
std::string PIDMedicareNumber(IPID& pid);

}  // namespace halyard
