// The stand-in element for an OBX segment that no item of the archetype matches, so that the
// archetype editor can still show and edit the observation.
#pragma once

#include <string>

#include "archetype/ArchetypeGroups.h"
#include "core/ebInterfaceBase.h"

namespace halyard {

class IOBX;

class TNullArchetypedItem : public TDataElement {
 public:
  // Belongs to no collection and no archetype; the value type of the segment (OBX-2) chooses the
  // constraint: "NM" and "SN" a quantity, "CE" a reference section, anything else any value.
  // "Assertion failure" without a segment.
  explicit TNullArchetypedItem(const TRef<IOBX>& obx);
  static std::unique_ptr<TNullArchetypedItem> CreateForOBX(const TRef<IOBX>& obx);

  const TRef<IOBX>& OBX() const { return FOBX; }

  // The segment's observation identifier (OBX-3) stands in for the archetype's terms.
  std::string ArchetypeID() const override { return std::string(); }
  TDataItem* DeReference() override { return this; }
  bool ExpandTermBinding(const TRef<IHL7CE>& ce, const std::string& terminology) override;
  bool ExpandTermBindingPathology(const TRef<IHL7CE>& ce, const std::string& terminology) override;
  bool ExpandTermBindingList(const TRef<IHL7CEList>& ceList, const std::string& terminology) override;
  bool ExpandTermBindingList(const TStringList& codeList, const TRef<IHL7CEList>& ceList,
                             const std::string& terminology) override;
  bool ExpandTermBindingOrdinal(const std::string& code, const TRef<IHL7CE>& ce, int ordinalValue,
                                const std::string& terminology) override;
  bool ExpandTermDefinition(const TRef<IHL7CE>& ce) override;
  bool ExpandTermDefinitionForOrdinal(const std::string& code, const TRef<IHL7CE>& ce) override;
  bool ExtractTerminologyQuery(const std::string& localCode, const std::string& terminology,
                               std::string& queryString) override;
  std::string TermDisplayString() const override;
  bool isLeaf() const override { return true; }

 private:
  // Copies OBX-3 into `ce`, component by component.
  bool CopyObservationIdentifier(const TRef<IHL7CE>& ce) const;

  TRef<IOBX> FOBX;
};

}  // namespace halyard
