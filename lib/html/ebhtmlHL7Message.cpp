// Alternate-view links of rendered reports.
#include "html/ebhtmlHL7Message.h"

#include "XML/XMLLite.h"
#include "hl7/types/HL7TypesCodes.h"

namespace halyard {

// Writes the icon links that show a report again in another display kind. AddAlternateViewLinks
// walks the entries of one group and has DisplayTypeSelection build the choice for the whole
// report, which in turn asks ActiveDisplayTypeIndex about the groups that are not being changed.
// No state is kept here: the current choice is read from the container of the display parameters
// on each call.
std::string TebhtmlHL7Message::DisplayTypeIconName(const TRef<IDisplaySegmentType>& kind) {
  return "display_type_" + DisplaySegmentTypeToStr(kind->GetDisplayType()) + ".png";
}

std::int32_t TebhtmlHL7Message::ActiveDisplayTypeIndex(const TRef<IDisplaySegmentTypeList>& list) {
  for (std::int32_t position = 0; position < list->GetCount(); ++position) {
    if (list->GetDisplaySegmentType(position)->GetActive()) return position;
  }
  // Also reached for an empty list, so a result of 0 does not prove that entry 0 exists or is
  // active.
  return 0;
}

// With three groups whose active positions are 0, 2 and 1, groupIndex 1 and position 0 give
// "0,0,1": the asked group changes and the others keep what they show. The order of the groups in
// the container is the order in the text.
std::string TebhtmlHL7Message::DisplayTypeSelection(
    const TRef<IDisplaySegmentTypeListContainer>& container, std::int32_t groupIndex,
    std::int32_t position) {
  std::string selection;
  for (std::int32_t group = 0; group < container->GetCount(); ++group) {
    if (group) selection += ",";
    selection += std::to_string(
        group == groupIndex ? position
                            : ActiveDisplayTypeIndex(container->GetDisplaySegmentTypeList(group)));
  }
  return selection;
}

void TebhtmlHL7Message::AddAlternateViewLinks(TXMLNode* parent,
                                              const TRef<IHTMLDisplayParams>& displayParams,
                                              std::int32_t groupIndex) {
  TRef<IDisplaySegmentTypeListContainer> container =
      displayParams->GetDisplaySegmentTypeListContainer();
  TRef<IDisplaySegmentTypeList> list = container->GetDisplaySegmentTypeList(groupIndex);
  const std::string group = std::to_string(groupIndex);
  for (std::int32_t position = 0; position < list->GetCount(); ++position) {
    TRef<IDisplaySegmentType> kind = list->GetDisplaySegmentType(position);
    parent->NodeNew("span")->SetValueDirect("&nbsp;");
    TXMLNode* link = parent->NodeNew("a");
    // The position serves both as the end of the link's id and as its display_segment_index, so
    // both follow the order of the list.
    const std::string index = std::to_string(position);
    link->AttributeAdd("id", "id_resultsAlternateView_" + group + "_" + index);
    link->AttributeAdd("href", "action=CHANGE_DISPLAY_TYPE&refresh=true&hint=" +
                                   kind->GetDisplayName() + "&display_type=" +
                                   DisplayTypeSelection(container, groupIndex, position) +
                                   "&display_segment_type=" +
                                   DisplaySegmentTypeToStr(kind->GetDisplayType()) +
                                   "&active_message_index=" + group +
                                   "&display_segment_index=" + index);
    link->NodeNew("img")->AttributeAdd("src", DisplayTypeIconName(kind));
  }
}

}  // namespace halyard
