// Alternate-view links of rendered reports and the parts the result and referral pages share.
#include "html/generators/ebhtmlHL7Message.h"

#include "XML/XMLLite.h"
#include "core/SysUtils.h"
#include "hl7/IOBRGen.h"
#include "hl7/types/HL7Validators.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"
#include "html/obx/ebhtmlOBX.h"
#include "hl7/types/HL7TypesCodes.h"

namespace halyard {

// Builds the parts that report pages have in common and appends them to nodes the caller passes
// in. The alternate-view links turn the active display kind of each group into a list of
// positions, so that one link describes the whole page. Banner, clinical information, legend and
// footer read the display parameters to decide whether and how they appear, and the footer also
// hands its markup to a document adapter. WithoutXMLControlCharacters works on finished page text,
// after the nodes have been written out.
std::string TebhtmlHL7Message::DisplayTypeIconName(const TRef<IDisplaySegmentType>& kind) {
  return "display_type_" + DisplaySegmentTypeToStr(kind->GetDisplayType()) + ".png";
}

// The fallback of 0 also covers an empty list, so each group yields a number and the joined
// selection keeps one entry per group.
std::int32_t TebhtmlHL7Message::ActiveDisplayTypeIndex(const TRef<IDisplaySegmentTypeList>& list) {
  for (std::int32_t position = 0; position < list->GetCount(); ++position) {
    if (list->GetDisplaySegmentType(position)->GetActive()) return position;
  }
  return 0;
}

std::string TebhtmlHL7Message::DisplayTypeSelection(
    const TRef<IDisplaySegmentTypeListContainer>& container, std::int32_t groupIndex,
    std::int32_t position) {
  std::string selection;
  // With three groups whose active positions are 1, 0 and 2, a call for group 1 and position 3
  // gives "1,3,2". The entries have no labels, so their order must be that of the container.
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
    const std::string index = std::to_string(position);
    // Group and position together keep the id unique on a page with several reports: group 1,
    // position 0 ends in "_1_0".
    link->AttributeAdd("id", "id_resultsAlternateView_" + group + "_" + index);
    // The link repeats the choice of the other groups as well, so following it changes one report
    // and leaves the display kinds of the rest as they are.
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

std::string HL7PageText(const std::string& text, bool boldIsRed) {
  return OBXRowText(text, boldIsRed, true, nullptr);
}

// A reference in message text is itself escaped ("&amp;#1;"), so every "&#n;" here is the
// writer's. Most pages hold nothing to take out: the text goes back as it came, and otherwise
// only the stretches between the characters taken out are copied.
std::string WithoutXMLControlCharacters(std::string text) {
  const std::size_t size = text.size();
  // A form feed is rare: without one, only the references need looking at (a byte search).
  const bool hasFormFeed = text.find('\f') != std::string::npos;
  // Gives the next place worth a look, or npos, which ends the loop below.
  const auto nextCandidate = [&](std::size_t from) {
    return hasFormFeed ? text.find_first_of("\f&", from) : text.find('&', from);
  };
  std::string result;
  bool removed = false;
  // The text before `kept` is in `result` once something was removed.
  std::size_t kept = 0;
  for (std::size_t i = nextCandidate(0); i != std::string::npos; i = nextCandidate(i)) {
    // One past the last character taken out at `i`, or `i` when it stays.
    std::size_t removedEnd = i;
    if (text[i] == '\f') {
      removedEnd = i + 1;
    } else if (i + 3 < size && text[i + 1] == '#') {
      // For "&#12;" at position 0, `end` moves from 2 to 4, where the ";" stands, `code` becomes
      // 12 and `removedEnd` 5. The shortest reference, "&#1;", has four characters, which is why i
      // + 3 must lie inside the text.
      std::size_t end = i + 2;
      int code = 0;
      // Reads three digits at most, so `code` cannot pass 999; a longer number finds a digit where
      // the ";" should be and stays in the text.
      while (end < size && end < i + 5 && text[end] >= '0' && text[end] <= '9')
        code = code * 10 + (text[end++] - '0');
      // Tab (9), line feed (10) and carriage return (13) are the characters below 32 that XML 1.0
      // allows, so references to them stay.
      if (end > i + 2 && end < size && text[end] == ';' && code < 32 && code != 9 && code != 10 &&
          code != 13)
        removedEnd = end + 1;
    }
    if (removedEnd == i) {
      // Steps past the character that stays; searching again from the same place would find it
      // forever.
      ++i;
      continue;
    }
    if (!removed) {
      // Removing only shortens the text, so its full size is enough for the result and no later
      // append has to allocate.
      result.reserve(size);
      removed = true;
    }
    // In "ab\fcd&#1;e" the first removal copies "ab" and sets `kept` to 3, the second copies "cd"
    // and sets it to 9, and the append after the loop adds "e": "abcde".
    result.append(text, kept, i - kept);
    kept = removedEnd;
    i = removedEnd;
  }
  if (!removed) return text;
  // When the text ends with something removed, `kept` equals its size and the append adds nothing.
  result.append(text, kept, std::string::npos);
  return result;
}

TXMLNode* TebhtmlHL7Message::AddReportTable(TXMLNode* parent, std::string_view width) {
  TXMLNode* table = parent->NodeNew("table");
  table->AttributeAdd("width", width);
  table->AttributeAdd("style", "border-spacing: 0px;");
  table->AttributeAdd("cellspacing", 0);
  return table;
}

void TebhtmlHL7Message::AddSenderBanner(TXMLNode* header, const TRef<IHTMLDisplayParams>& params) {
  if (!params->GetDisplaySendingImageBanner()) return;
  const TRef<ISenderResolver> resolver = params->GetSenderResolver();
  if (!resolver) return;
  // The picture goes straight under the header, or into the link when there is a website to lead
  // to.
  TXMLNode* imageParent = header;
  const std::string website = resolver->GetWebsiteURL();
  if (!Trim(website).empty()) {
    imageParent = header->NodeNew("a");
    imageParent->AttributeAdd("href", website);
  }
  const std::string source = resolver->GetImgSrc();
  if (Trim(source).empty()) return;
  TXMLNode* image = imageParent->NodeNew("img");
  image->AttributeAdd("src", source);
  const std::string alt = resolver->GetImgSrcAlt();
  image->AttributeAdd("alt", alt.empty() ? std::string("Sender Logo") : alt);
}

TXMLNode* TebhtmlHL7Message::AddClinicalInformation(TXMLNode* container, const std::string& info,
                                                    const TRef<IHTMLDisplayParams>& params) {
  if (info.empty()) return nullptr;
  TXMLNode* div = container->NodeNew("div");
  TXMLNode* row = AddReportTable(div, "100%")->NodeNew("tr");
  TXMLNode* heading = row->NodeNew("td");
  heading->AttributeAdd("class", "dataheading");
  heading->AddTextNode("Clinical Information");
  TXMLNode* cell = row->NodeNew("td");
  if (params->GetColSpan() == 2) params->SetColSpan(1);
  cell->AttributeAdd("colspan", params->GetColSpan());
  // SetValueDirect takes markup, so message text must pass through HL7PageText first; the fixed
  // heading above goes in as plain text instead.
  cell->SetValueDirect(HL7PageText(info, params->GetPITBoldisRed()));
  return div;
}

void TebhtmlHL7Message::AddLegend(TXMLNode* parent, const TRef<IHTMLDisplayParams>& params) {
  TXMLNode* legend = parent->NodeNew("div");
  legend->AttributeAdd("class", "reportLegend");
  // The division and its empty paragraph are added even when no colour needs explaining; only the
  // table depends on the flags.
  legend->NodeNew("p");
  const TRef<IOBXDisplayParams> properties = params->GetOBXProperties();
  if (!properties->GetAnyAbnormal() && !properties->GetAnyModified()) return;
  TXMLNode* table = legend->NodeNew("table");
  table->AttributeAdd("border", 0);
  table->AttributeAdd("cellpadding", 4);
  TXMLNode* row = table->NodeNew("tr");
  TXMLNode* label = row->NodeNew("td")->NodeNew("span");
  label->NodeNew("b")->AddTextNode("Legend: ");
  label->NodeNew("span")->SetValueDirect("&nbsp; &nbsp;");
  // Adds two cells, swatch and meaning, to the one row, so with both colours in use the row holds
  // five cells: the label and two pairs. A null `cssClass` leaves the attribute out.
  const auto key = [&](const char* colour, const char* cssClass, const char* meaning) {
    TXMLNode* swatch = row->NodeNew("td");
    swatch->AttributeAdd("bgcolor", colour);
    if (cssClass) swatch->AttributeAdd("class", cssClass);
    swatch->AttributeAdd("width", params->ScalePixels(12));
    swatch->NodeNew("span");
    row->NodeNew("td")->AddTextNode(meaning);
  };
  if (properties->GetAnyAbnormal()) key("red", nullptr, "Result is out of reference range");
  if (properties->GetAnyModified())
    key("pink", "modified", "Result has been updated since first seen");
}

TXMLNode* TebhtmlHL7Message::AddSendingAuthorityFooter(TXMLNode* parent, const TRef<IOBR>& obr,
                                                       const TRef<IHTMLDisplayParams>& params,
                                                       std::string_view authorLabel,
                                                       bool webNaming) {
  TXMLNode* footer = parent->NodeNew("div");
  footer->AttributeAdd("class", "sendingAuthorityFooter");
  TXMLNode* paragraph = footer->NodeNew("p");
  const TRef<IHL7CM_OBR32_33_34_35> interpreter = obr->GetPrincipal_Result_Interpreter();
  // Without an interpreter the author is null, both branches below are passed over and the footer
  // starts with the service provider.
  const TRef<IHL7XCN> author = interpreter ? interpreter->GetName() : nullptr;
  const std::string identifier = author ? author->GetIDNumber() : std::string();
  const std::string fullName =
      author ? TXCNDisplay::CreateInterface(author)->FullDisplayName(false) : std::string();
  std::uint8_t kind = 0;
  std::string link;
  std::string shown;
  bool authorShown = false;
  // Only an identifier classified as kind 1 to 3 gets a details link. Any other author is shown by
  // name, or by identifier when there is one but no family name.
  if (author && XCNHasContent(author) && ClassifyProviderIdentifier(identifier, kind) &&
      kind >= 1 && kind <= 3) {
    link = "action=LookupSTF&hint=Show+details+for+provider+" + identifier +
           "&provider=" + identifier;
    // With `webNaming`, a name N and the identifier 12 are shown as "N (12)"; if one of the two is
    // empty, the other stands alone.
    if (!webNaming) shown = fullName;
    else if (!fullName.empty() && !identifier.empty()) shown = fullName + " (" + identifier + ")";
    else shown = fullName.empty() ? identifier : fullName;
    authorShown = true;
  } else if (author) {
    shown = (!identifier.empty() && author->GetFamilyName().empty()) ? identifier : fullName;
    authorShown = !shown.empty();
  }
  const bool enquiries = params->GetDisplayEnquiries();
  // The blank test is needed beside `authorShown`, which the first branch sets even when the full
  // name is empty.
  if (authorShown && !Trim(shown).empty() && enquiries) {
    TXMLNode* small = paragraph->NodeNew("small");
    small->NodeNew("span")->SetValueDirect(HL7PageText(std::string(authorLabel)));
    TXMLNode* name = small->NodeNew("span");
    if (!webNaming && !link.empty()) {
      name = name->NodeNew("a");
      name->AttributeAdd("href", link);
    }
    // The class and the data attributes are written only when a document adapter takes part, and
    // only for a valid identifier; they go on the link if one was made, otherwise on the span.
    if (params->GetDocumentAdapter() && IsValidProviderIdentifier(identifier)) {
      name->AttributeAdd("class", "highlightText providerDetails");
      name->AttributeAdd("title", identifier);
      name->AttributeAdd("data-provider-id", identifier);
    }
    name->SetValueDirect(HL7PageText(Trim(shown)));
  }
  const std::string provider = HDToDisplayText(obr->GetFiller_Order_No());
  if (!provider.empty() && params->GetDisplayOrganisation()) {
    if (authorShown && enquiries)
      paragraph->NodeNew("span")->SetValueDirect("&nbsp;&nbsp;&nbsp;&nbsp;");
    TXMLNode* small = paragraph->NodeNew("small");
    small->NodeNew("span")->SetValueDirect(HL7PageText("Service Provider: "));
    small->NodeNew("span")->SetValueDirect(HL7PageText(provider));
  }
  const std::string fileName = obr->GetPlacer_Field_1();
  if (!params->GetForWeb() && !fileName.empty() && params->GetShowMessageFileName()) {
    paragraph->NodeNew("br");
    paragraph->NodeNew("br");
    paragraph->NodeNew("small")->SetValueDirect(HL7PageText(fileName));
  }
  // Must stay last: innerHTML is taken as it stands now, so a part added to the paragraph later
  // would be missing from the adapter's footer.
  if (const TRef<IHTMLDocumentAdapter> adapter = params->GetDocumentAdapter())
    adapter->AddPart("footer", paragraph->innerHTML());
  return footer;
}

}  // namespace halyard
