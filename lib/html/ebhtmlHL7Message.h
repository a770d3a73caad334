// The common base of the result and referral page generators: the icon links beside a report
// heading that show the report again in another of its display kinds.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "html/UHTMLDisplayParams.h"

namespace halyard {

class TXMLNode;

class TebhtmlHL7Message : public TebInterfacedObject {
 public:
  // One "&nbsp;" span and one icon link per display kind of group `groupIndex`; the link carries
  // the whole new choice of every group ("display_type") and the kind's code
  // ("display_segment_type").
  void AddAlternateViewLinks(TXMLNode* parent, const TRef<IHTMLDisplayParams>& displayParams,
                             std::int32_t groupIndex);

  // "display_type_" + the kind's code + ".png".
  static std::string DisplayTypeIconName(const TRef<IDisplaySegmentType>& kind);
  // The position of the first active entry; 0 when none is.
  static std::int32_t ActiveDisplayTypeIndex(const TRef<IDisplaySegmentTypeList>& list);
  // One position per group, joined by ",": `position` for `groupIndex`, the active one elsewhere.
  static std::string DisplayTypeSelection(const TRef<IDisplaySegmentTypeListContainer>& container,
                                          std::int32_t groupIndex, std::int32_t position);
};

}  // namespace halyard
