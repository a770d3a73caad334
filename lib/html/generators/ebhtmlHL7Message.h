// The common base of the result and referral page generators: the icon links beside a report
// heading that show the report again in another of its display kinds, and the parts both pages
// lay out alike (the sender's banner, clinical information, the colour legend).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "html/style/UHTMLDisplayParams.h"

namespace halyard {

class IOBR;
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

 protected:
  // A `table` of the width with no spacing between its cells, appended to `parent`.
  static TXMLNode* AddReportTable(TXMLNode* parent, std::string_view width);
  // The sending laboratory's logo (a link to its website when it has one) under `header`, when
  // the parameters ask for the banner and carry a sender resolver.
  static void AddSenderBanner(TXMLNode* header, const TRef<IHTMLDisplayParams>& params);
  // The "Clinical Information" row of a report, appended to `container`: the division made, or
  // null when `info` is empty. A ColSpan of 2 is lowered to 1 for good.
  static TXMLNode* AddClinicalInformation(TXMLNode* container, const std::string& info,
                                          const TRef<IHTMLDisplayParams>& params);
  // The "sendingAuthorityFooter" division of a report under `parent`: the principal result
  // interpreter after `authorLabel` (a details link for a provider number unless `webNaming`,
  // which shows the number beside the name instead), the service provider and the message's
  // file name; the footer's paragraph goes to the document adapter as "footer".
  static TXMLNode* AddSendingAuthorityFooter(TXMLNode* parent, const TRef<IOBR>& obr,
                                             const TRef<IHTMLDisplayParams>& params,
                                             std::string_view authorLabel, bool webNaming);
  // The "reportLegend" division under `parent`, explaining the colours the last report used.
  static void AddLegend(TXMLNode* parent, const TRef<IHTMLDisplayParams>& params);
};

// Message text as page markup: escaped, blanks kept, the formatting markers balanced.
std::string HL7PageText(const std::string& text, bool boldIsRed = false);

// A written page without the control characters XML 1.0 cannot carry. The light XML writer
// keeps them as character references (its own files read them back), which an XHTML parser
// refuses; a message value that holds one would otherwise make the whole page unreadable.
std::string WithoutXMLControlCharacters(std::string text);

}  // namespace halyard
