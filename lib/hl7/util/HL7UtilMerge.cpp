// Merge-field texts of HL7 values.
#include "hl7/util/HL7UtilMerge.h"

#include <initializer_list>

#include "core/StringList.h"
#include "core/SysUtils.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "hl7/util/HL7UtilValues.h"

namespace halyard {

namespace {

// Joins component texts into one comma text and keeps every item, empty ones too, so a component
// is found by its place. A message type "ACK" with an empty trigger event still gives two items.
// Items that themselves hold commas are quoted by CommaText, which lets callers pass a nested
// comma text as a single item.
std::string CommaTextOf(std::initializer_list<std::string> items) {
  TStringList list;
  for (const std::string& item : items) list.Add(item);
  return list.CommaText();
}

// The comma text of the trimmed, non-empty texts of a list's entries.
template <class List, class ItemText>
std::string ListCommaText(const TRef<List>& list, ItemText itemText) {
  TStringList texts;
  const std::int32_t count = list->GetCount();
  for (std::int32_t index = 0; index < count; ++index) {
    // Trimming comes before the test, so an entry of blanks only is dropped like an empty one.
    // Places are therefore not kept here, unlike in CommaTextOf: entries "A", " " and "B" give two
    // items, with "B" second.
    std::string text = Trim(itemText(list->GetItem(index)));
    if (!text.empty()) texts.Add(text);
  }
  return texts.CommaText();
}

}  // namespace

// Gives the same two components in the same order as RIToCommaText, so a template can read either
// value alike.
std::string TQ2ToCommaText(const TRef<IHL7CM_TQ2>& tq2) {
  return CommaTextOf({tq2->GetRepeatPattern(), tq2->GetExplicitTimeInterval()});
}

std::string RIToCommaText(const TRef<IHL7RI>& ri) {
  return CommaTextOf({ri->GetRepeatPattern(), ri->GetExplicitTimeInterval()});
}

// The place of an item equals the number in its accessor's name: Placer_Order_Number_2 is second,
// Filler_Order_Number_11 eleventh. The condition value and the maximum repeats fill places 6 and
// 7, so moving or dropping one item shifts the later ones away from their numbers.
std::string OrderSequenceToCommaText(const TRef<IHL7OrderSequence>& sequence) {
  return CommaTextOf({sequence->GetSequence_Flag(), sequence->GetPlacer_Order_Number_2(),
                      sequence->GetPlacer_Order_Number_3(), sequence->GetFiller_Order_Number_4(),
                      sequence->GetFiller_Order_Number_5(),
                      sequence->GetSequence_Condition_Value(), sequence->GetMax_Number_Repeats(),
                      sequence->GetPlacer_Order_Number_8(), sequence->GetPlacer_Order_Number_9(),
                      sequence->GetFiller_Order_Number_10(),
                      sequence->GetFiller_Order_Number_11()});
}

// The units are spread into the same list rather than nested as one quoted item: the quantity is
// item 1 and the parts of the units are items 2 to 7. The units are used without a null test, so
// GetUnits has to return an object.
std::string CQToCommaText(const TRef<IHL7CQ>& cq) {
  TRef<IHL7CE> units = cq->GetUnits();
  return CommaTextOf({cq->GetQuantity(), units->GetIdentifier(), units->GetText(),
                      units->GetNameOfCodingSystem(), units->GetAlternateIdentifier(),
                      units->GetAlternateText(), units->GetNameOfAlternateCodingSystem()});
}

std::string MSGToCommaText(const TRef<IHL7MSG>& msg) {
  return CommaTextOf({msg->GetMessageType(), msg->GetTriggerEvent()});
}

std::string PTToCommaText(const TRef<IHL7PT>& pt) {
  return CommaTextOf({pt->GetProcessingID(), pt->GetProcessingMode()});
}

std::string DLNToCommaText(const TRef<IHL7DLN>& dln) {
  return CommaTextOf({dln->GetLicenseNumber(), dln->GetIssuingState(), dln->GetExpirationDate()});
}

std::string PV137ToCommaText(const TRef<IHL7CM_PV137>& pv137) {
  return CommaTextOf({pv137->GetDischargeLocation(), pv137->GetEffectiveDate()});
}

std::string FCToCommaText(const TRef<IHL7FC>& fc) {
  return CommaTextOf({fc->GetFinancialClass(), fc->GetEffectiveDate()});
}

// SCDListToCommaText uses this text as one item of an outer list, so a change of order here also
// changes what its readers find after splitting twice.
std::string SCDToCommaText(const TRef<IHL7SCD>& scd) {
  return CommaTextOf({scd->GetHost(), scd->GetPath(), scd->GetPort(), scd->GetProtocol(),
                      scd->GetPriority(), scd->GetDisplayName()});
}

// The address and the facility are composite texts, each passed as one item. The result therefore
// has eight items whatever commas those two contain, and a reader who wants a part of the facility
// must split item 2 again.
std::string RXO8ToCommaText(const TRef<IHL7CM_RXO8>& rxo8) {
  return CommaTextOf({XADToDisplayText(rxo8->GetAddress(), false),
                      HDToCommaText(rxo8->GetFacility()), rxo8->GetBuilding(), rxo8->GetFloor(),
                      rxo8->GetRoom(), rxo8->GetBed(), rxo8->GetPersonLocationType(),
                      rxo8->GetPointOfCare()});
}

// The authority is item 6 and the facility item 8, each a nested comma text that needs a second
// split. The identifier type code stands between them as item 7.
std::string XONToCommaText(const TRef<IHL7XON>& xon) {
  return CommaTextOf({xon->GetOrganisationName(), xon->GetOrganisationTypeCode(),
                      xon->GetIDNumber(), xon->GetCheckDigit(), xon->GetCheckDigitSchemeCode(),
                      HDToCommaText(xon->GetAssigningAuthority()), xon->GetIdentifierTypeCode(),
                      HDToCommaText(xon->GetAssigningFacility())});
}

std::string DRToCommaText(const TRef<IHL7DR>& dr) {
  const std::string start = dr->GetRangeStartDate();
  const std::string end = dr->GetRangeEndDate();
  // Without this test two empty dates would give the text of two empty items, which is not "". A
  // range with only one date keeps both places, so a lone end date is still the second item.
  if (start.empty() && end.empty()) return {};
  return CommaTextOf({start, end});
}

// The content is carried twice, decoded as item 2 and as received as item 6, so large embedded
// data makes this text correspondingly large.
std::string EDToCommaText(const TRef<IHL7ED>& ed) {
  return CommaTextOf({HDToCommaText(ed->GetSourceApplication()), ed->LoadDataString(),
                      ed->GetMainTypeData(), ed->GetDataSubType(), ed->GetEncoding(),
                      ed->GetData(), ed->GetTheHashCode()});
}

std::string RPToCommaText(const TRef<IHL7RP>& rp) {
  return CommaTextOf({HDToCommaText(rp->GetApplicationID()), rp->GetTypeOfData(),
                      rp->GetSubType()});
}

// Gives three items in all; each of the two codes is a comma text nested in one item.
std::string VIDToCommaText(const TRef<IHL7VID>& vid) {
  return CommaTextOf({vid->GetVersionID(), CEToCommaText(vid->GetInternationalization_Code()),
                      CEToCommaText(vid->GetInternational_VersionID())});
}

// ---------------------------------------------------------------------------------------------
// Lists

std::string XADListToCommaText(const TRef<IHL7XADList>& list) {
  // Passes the same false as RXO8ToCommaText, so an address reads alike in a list and in a
  // location.
  return ListCommaText(list, [](const TRef<IHL7XAD>& xad) { return XADToDisplayText(xad, false); });
}

// Two levels of comma text: splitting the result gives one text per entry, and each of those must
// be split again to reach the code's parts.
std::string CEListToCommaText(const TRef<IHL7CEList>& list) {
  return ListCommaText(list, [](const TRef<IHL7CE>& ce) { return CEToCommaText(ce); });
}

std::string XCNListToCommaText(const TRef<IHL7XCNList>& list) {
  return ListCommaText(list, [](const TRef<IHL7XCN>& xcn) {
    return XCNToDisplayText(xcn, false, true, false, false, false);
  });
}

std::string XPNListToCommaText(const TRef<IHL7XPNList>& list) {
  return ListCommaText(list, [](const TRef<IHL7XPN>& xpn) { return XPNToDisplayText(xpn); });
}

std::string XTNListToCommaText(const TRef<IHL7XTNList>& list) {
  return ListCommaText(list, [](const TRef<IHL7XTN>& xtn) { return XTNToDisplayText(xtn); });
}

std::string CXListToCommaText(const TRef<IHL7CXList>& list) {
  return ListCommaText(list, [](const TRef<IHL7CX>& cx) { return CXToCommaText(cx); });
}

std::string HDListToCommaText(const TRef<IHL7HDList>& list) {
  return ListCommaText(list, [](const TRef<IHL7HD>& hd) { return HDToCommaText(hd); });
}

// Takes a std::vector, which has no GetCount or GetItem, so ListCommaText cannot serve it. The
// loop repeats that template's rule of trimming and skipping empty texts; a change to the rule has
// to be made in both places.
std::string SCDListToCommaText(const std::vector<TRef<IHL7SCD>>& list) {
  TStringList texts;
  for (const TRef<IHL7SCD>& scd : list) {
    std::string text = Trim(SCDToCommaText(scd));
    if (!text.empty()) texts.Add(text);
  }
  return texts.CommaText();
}

std::string StringListToCommaText(const TRef<IHL7StringList>& list) {
  return ListCommaText(list, [](const std::string& item) { return item; });
}

// ---------------------------------------------------------------------------------------------
// Plain separators

std::string JCCToText(const TRef<IHL7JCC>& jcc) {
  const std::string code = jcc->GetJobCode();
  const std::string jobClass = jcc->GetJobClass();
  // The colon is left out only when both parts are empty. With one part missing it stays and shows
  // which one: code "5" alone gives "5:", class "F" alone gives ":F".
  if (code.empty() && jobClass.empty()) return {};
  return code + ":" + jobClass;
}

// Joins by hand, not through CommaText, so nothing is quoted and the comma is present even when
// both parts are empty.
std::string EMDToText(const TRef<IHL7EMD>& emd) {
  return emd->GetEmail_Address() + "," + emd->GetAsAttachment();
}

// Undoes one level of quoting: the comma text "Smith, John",Lee becomes two lines, the first being
// Smith, John without its quotes. Items that are comma texts themselves, as from
// CEListToCommaText, appear as such on their line.
std::string CommaTextToLines(const std::string& commaText) {
  if (commaText.empty()) return {};
  TStringList list;
  list.SetCommaText(commaText);
  std::string lines;
  for (int index = 0; index < list.Count(); ++index) {
    // Written before each item but the first, so the text does not end in a line break. An empty
    // item still takes its line: A, an empty item and B give A, a blank line and B.
    if (index > 0) lines += "\r\n";
    lines += list[index];
  }
  return lines;
}

}  // namespace halyard
