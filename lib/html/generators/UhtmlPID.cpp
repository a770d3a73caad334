// The person detail tables: datum rows, address and contact sections, identifiers, formatters.
#include "html/generators/UhtmlPID.h"

#include <algorithm>
#include <vector>

#include "XML/XMLLite.h"
#include "config/ConfigObjects.h"
#include "config/HTMLConfig.h"
#include "config/PatientMatchingConfig.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/StringList.h"
#include "core/SysUtils.h"
#include "ebobj/ebFrameUtil.h"
#include "hl7/types/HL7CXTypes.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7/util/HL7RegistrarServicesIntf.h"
#include "hl7/util/HL7UtilDisplay.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/xhtml/UCreateHTML.h"
#include "html/xhtml/UDialPhoneNumber.h"
#include "html/xhtml/UHL7ContentProducer.h"
#include "html/xhtml/UHTMLText.h"
#include "util/UDateTimeUtils.h"
#include "util/ebStringBuffer.h"

namespace halyard {
namespace {

// Writes person detail tables in two forms: as nodes of an XML tree and as lines of HTML in a
// TStringBuffer. Datum rows name their data, which ResolveDatum turns into values; addresses and
// contacts are first gathered into a home or other group and a business group, then laid out side
// by side, with FWorkHomeBias deciding which group stands on the left. The cell writers take
// markup, so message text goes through PersonText before it reaches them. A datum pair or a
// section without data is left out as a whole.
constexpr const char* kPersonNbsp = "&nbsp;";
// AddAddressSection passes this to the address formatter and later counts the same string to learn
// how many lines the block has, so both uses must stay identical.
constexpr const char* kPersonAdrBreak = "<br />";

// One entry of a contact group: label and value markup.
struct TPersonContact {
  std::string Label;
  // Already escaped and ready for a cell, unlike Number, which must not be written into a page
  // without encoding.
  std::string Value;
  std::string Number;  // as the message has it, for dial links
  // The label comes first, so entries of one kind stand together and are ordered by value within
  // it. For entries from PersonContactEntry the value includes its span markup, which takes part
  // in the comparison.
  std::string SortText() const { return Label + "|" + Value; }
};

TXMLNode* PersonRow(TXMLNode* table) {
  TXMLNode* row = table->NodeNew("tr");
  row->AttributeAdd("class", "odd");
  return row;
}

// An empty cell keeps its end tag: "<td />" reads as an unclosed cell in HTML.
TXMLNode* PersonCell(TXMLNode* row, const std::string& markup, int colSpan = 1) {
  TXMLNode* cell = row->NodeNew("td");
  if (colSpan > 1) cell->AttributeAdd("colspan", colSpan);
  cell->SetValueDirect(markup);
  if (markup.empty()) cell->SetHasCloseNode(true);
  return cell;
}

// Each home (category 0) or business (category 1) address of the list in order; the others
// are left out.
template <class F>
void ForEachHomeOrBusinessAddress(const TRef<IHL7XADList>& addresses, TWorkHomeBias bias, F visit) {
  // A null list ends the loop before its count is asked for.
  for (std::int32_t i = 0; addresses && i < addresses->GetCount(); ++i) {
    TRef<IHL7XAD> address = addresses->GetItem(i);
    if (!address) continue;
    TRef<IXADDisplay> display = MakeRef<TXADDisplay>(address, bias);
    const std::int32_t category = display->AddressCategory();
    // The visitor gets a plain pointer to a display object that this iteration owns. It may use it
    // during the call but must not keep it.
    if (category == 0 || category == 1) visit(address, display.get(), category == 0);
  }
}

// A repetition accessor hands out a view on the asked repetition, so each entry is read out
// before the next is asked for.
template <class F>
void ForEachNumber(const TRef<IHL7XTNList>& list, F visit) {
  if (!list) return;
  for (std::int32_t i = 0; i < list->GetCount(); ++i)
    if (TRef<IHL7XTN> xtn = list->GetItem(i)) visit(xtn);
}

// Reads everything it needs from the entry into strings, so the result stays valid when the list
// moves on to the next repetition.
TPersonContact PersonContactEntry(const TRef<IHL7XTN>& xtn) {
  TRef<IXTNDisplay> display = MakeRef<TXTNDisplay>(xtn);
  const std::string number = PersonText(display->InternationalNumber());
  const std::string equipment = xtn->GetTelecommunicationEquipmentType();
  std::string value = number;
  // Tested before the equipment type, so an e-mail entry is marked as e-mail whatever equipment it
  // names. A type that is neither "PH" nor "FX" leaves the number without a span.
  if (display->IsEmail())
    value = "<span class=\"email\">" + number + "</span>";
  else if (SameText(equipment, "PH"))
    value = "<span class=\"tel\">" + number + "</span>";
  else if (SameText(equipment, "FX"))
    value = "<span class=\"fax\">" + number + "</span>";
  return {PersonText(display->EquipmentTypeText()), value, display->InternationalNumber()};
}

void SortContactsDescending(std::vector<TPersonContact>& group) {
  std::stable_sort(group.begin(), group.end(),
                   [](const TPersonContact& a, const TPersonContact& b) {
                     // Greater than zero puts the larger text first, so "Telephone" entries come
                     // before "Mobile" ones. Entries that compare equal keep the order of the
                     // message, because the sort is stable.
                     return CompareText(a.SortText(), b.SortText()) > 0;
                   });
}

// Fills two columns of a row in each of its three cases, so two calls complete a four-column row:
// one blank cell past the end of the group, one wide cell for an entry without a label, or a label
// cell and a value cell.
void AddContactCells(TXMLNode* row, const std::vector<TPersonContact>& group, std::size_t index) {
  if (index >= group.size()) {
    PersonCell(row, kPersonNbsp, 2);
    return;
  }
  const TPersonContact& entry = group[index];
  if (entry.Label.empty()) {
    PersonCell(row, HTMLNonBlank(entry.Value), 2);
    return;
  }
  PersonCell(row, HTMLNonBlank(entry.Label) + ":");
  PersonCell(row, HTMLNonBlank(entry.Value));
}

std::string DesignatorNamespace(const TRef<IHL7HD>& hd) {
  return hd ? hd->GetNameSpaceID() : std::string();
}

// The two known namespaces are answered with a fixed text and their universal ID is not shown. For
// others the ID and its type are joined: "1.2.3" and "ISO" give "Universal ID: 1.2.3 Universal ID
// Type: ISO".
std::string DesignatorHint(const TRef<IHL7HD>& hd) {
  if (!hd) return "";
  const std::string space = hd->GetNameSpaceID();
  if (space == kMedicareProviderNamespace) return "Medicare Provider number";
  if (space == kPKIKeyNamespace) return "PKI Key name";
  std::string hint;
  if (!hd->GetUniversalID().empty()) hint = "Universal ID: " + hd->GetUniversalID();
  if (!hd->GetUniversalIDType().empty()) hint += " Universal ID Type: " + hd->GetUniversalIDType();
  // With a type but no ID the text starts with a blank, which is removed here.
  return Trim(hint);
}

std::string IdentifierHint(const TRef<IHL7CX>& cx) {
  // For this authority the fixed text replaces the list of details, even when a check digit or
  // type code is present.
  if (DesignatorNamespace(cx->GetAssigningAuthority()) == kPKIKeyNamespace)
    return "Certificate Common name";
  std::string hint;
  // The first element names the pair type so that the element type of the list can be deduced; the
  // braced elements after it take that type.
  for (const auto& [label, value] :
       {std::pair<const char*, std::string>{"Check Digit: ", cx->GetCheckDigit()},
        {"Check Digit Scheme Code: ", cx->GetCheckDigitSchemeCode()},
        {"Identifier Type Code: ", cx->GetIdentifierTypeCode()}})
    if (!value.empty()) hint += label + value + "\r\n";
  // Each detail ends with a line break, so the last one is cut off: check digit "5" and type code
  // "MR" give two lines with a break only between them.
  if (hint.ends_with("\r\n")) hint.resize(hint.size() - 2);
  return hint;
}

bool PersonDialEnabled() {
  return FrameworkConfig()->DialPhoneConfig()->GetDialEnabled();
}

// The text counterpart of AddContactCells, with the same three cases. It also writes dial links
// where the caller allows them.
void AddTextContactCells(TStringBuffer& buffer, const std::vector<TPersonContact>& group,
                         std::size_t index, bool dialLinks) {
  if (index >= group.size()) {
    buffer.AddLine("  <td colspan=\"2\">&nbsp;</td>");
    return;
  }
  const TPersonContact& entry = group[index];
  if (entry.Label.empty()) {
    buffer.AddLine("  <td colspan=\"2\">" + HTMLNonBlank(entry.Value) + "</td>");
    return;
  }
  const std::string label = HTMLNonBlank(entry.Label) + ":";
  // The label text decides, compared exactly: entries with another label, such as a fax, stay
  // plain text even when dial links are on.
  if (dialLinks && (entry.Label == "Telephone" || entry.Label == "Mobile")) {
    // Uses the raw number of the entry, since Value has been escaped for display. The hint and the
    // number are then form-encoded because they become parts of a query string.
    const std::string dial = LocalDialNumber(entry.Number);
    buffer.AddLine("  <td>" + label + "</td><td><a href=\"action=DIAL_NUMBER&amp;hint=" +
                   FormEncode("Dial " + dial) + "&amp;PHONENO=" + FormEncode(dial) +
                   "\" class=\"Action\">" + HTMLNonBlank(entry.Value) + "</a></td>");
    return;
  }
  buffer.AddLine("  <td>" + label + "</td><td>" + HTMLNonBlank(entry.Value) + "</td>");
}

// The spacer and heading lines of a text section: with the home bias "Home <kind> Details" and
// "Business <kind> Details" always; with the work bias "Business <kind> Details" and
// "<otherName> <kind> Details", each only for a group that has entries.
void AddTextSectionHeading(TStringBuffer& buffer, bool homeBias, const std::string& kind,
                           const std::string& otherName, bool hasBusiness, bool hasOther) {
  const std::string business = "Business " + kind + " Details";
  std::string first = "Home " + kind + " Details";
  std::string second = business;
  if (!homeBias) {
    // A group without entries gives an empty heading, but its cell is still written, so the other
    // heading keeps its place.
    first = hasBusiness ? business : "";
    second = hasOther ? otherName + " " + kind + " Details" : "";
  }
  buffer.AddLine("<tr class=\"odd\"><td colspan=\"5\">&nbsp;</td></tr>");
  buffer.AddLine("<tr class=\"odd\">");
  buffer.AddLine(" <td colspan=\"2\" class=\"dataheading\">" + first + "</td>");
  buffer.AddLine(" <td colspan=\"3\" class=\"dataheading\">" + second + "</td>");
  buffer.AddLine("</tr>");
}

}  // namespace

std::string PersonText(const std::string& text) {
  return OBXRowText(text);
}

TXMLNode* StartPersonPage(TXMLDoc& doc, const std::string& title, const std::string& styleSheet) {
  // Has to come first: the head and body are appended to the root this call sets up.
  TNativeHTML::SetupRoot(doc);
  TXMLNode* head = doc.Root()->NodeNew("head");
  head->NodeNew("title")->SetValueAsString(title);
  TXMLNode* style = head->NodeNew("style");
  style->AttributeAdd("type", "text/css");
  style->AddTextNode(styleSheet);
  TXMLNode* body = doc.Root()->NodeNew("body");
  body->AttributeAdd("class", "QDR");
  // The caller appends the tables to the returned body.
  return body;
}

// ---- Element writers ----------------------------------------------------------------------------

void TPersonHTMLReportGenerator::ProduceDatumPairDOM(TXMLNode* table, const std::string& title1,
                                                     const std::string& data1,
                                                     const std::string& title2,
                                                     const std::string& data2) {
  // Works on resolved data, so a pair disappears only when both values are empty, whatever its
  // titles say.
  if (data1.empty() && data2.empty()) return;
  TXMLNode* row = PersonRow(table);
  row->AttributeAdd("valign", "top");
  // A title is blanked when its own datum is empty, so no label stands without a value. Title
  // "Sex" with no datum beside "Age" with "46" gives two blank cells, then "Age" and "46"; the row
  // has four cells in any case.
  PersonCell(row, HTMLNonBlank(data1.empty() ? std::string() : title1))
      ->AttributeAdd("class", "dataheading");
  PersonCell(row, HTMLNonBlank(data1));
  PersonCell(row, HTMLNonBlank(data2.empty() ? std::string() : title2))
      ->AttributeAdd("class", "dataheading");
  PersonCell(row, HTMLNonBlank(data2));
}

void TPersonHTMLReportGenerator::ProduceDatumPairEventDOM(TXMLNode* table,
                                                          const std::string& title1,
                                                          const std::string& datum1,
                                                          const std::string& title2,
                                                          const std::string& datum2) {
  // Both names are resolved before the emptiness test in ProduceDatumPairDOM, since only the
  // values tell whether the row is needed.
  ProduceDatumPairDOM(table, title1, ResolveDatum(datum1), title2, ResolveDatum(datum2));
}

void TPersonHTMLReportGenerator::ProduceDatumRows(TXMLNode* table,
                                                  std::span<const TPersonDatumRow> rows) {
  for (const TPersonDatumRow& row : rows)
    ProduceDatumPairEventDOM(table, row.Title1, row.Datum1, row.Title2, row.Datum2);
}

void TPersonHTMLReportGenerator::AddSpacerRow(TXMLNode* table) {
  // Spans the four columns that ProduceDatumPairDOM and the two-column sections use.
  PersonCell(PersonRow(table), kPersonNbsp, 4);
}

// Works in two passes: the addresses are first formatted into a home and a business list, then
// laid out in rows. The second pass needs both lists complete, because column widths and headings
// depend on whether either is empty.
void TPersonHTMLReportGenerator::AddAddressSection(TXMLNode* table,
                                                   const TRef<IHL7XADList>& addresses) {
  std::vector<std::string> home;
  std::vector<std::string> business;
  const bool homePreferred = FWorkHomeBias == TWorkHomeBias::biasHome;
  bool blockWritten = false;
  ForEachHomeOrBusinessAddress(
      addresses, FWorkHomeBias,
      [&](const TRef<IHL7XAD>& address, IXADDisplay* display, bool isHome) {
        const std::int32_t category = isHome ? 0 : 1;
        const bool preferred = (category == 0) == homePreferred;
        std::string entry;
        // Only the first address of the preferred category becomes a multi-line block. Later ones
        // of that category, and those of the other, are written on one line each.
        if (preferred && !blockWritten) {
          entry = "<div class=\"adr\">" + XADToAdrHTML(address, kPersonAdrBreak) + "</div>";
          blockWritten = true;
        } else {
          entry = PersonText(display->FullAddress());
        }
        (category == 0 ? home : business).push_back(std::move(entry));
      });
  if (home.empty() && business.empty()) return;
  // From here on the code speaks of first and second column only; the block, if there is one, is
  // in the first.
  const std::vector<std::string>& first = homePreferred ? home : business;
  const std::vector<std::string>& second = homePreferred ? business : home;
  const char* firstHeading =
      homePreferred ? "Home&nbsp;Address&nbsp;Details" : "Business&nbsp;Address&nbsp;Details";
  const char* secondHeading =
      homePreferred ? "Business&nbsp;Address&nbsp;Details" : "Home&nbsp;Address&nbsp;Details";
  // When one column is missing the other takes all four, so heading and rows keep the full table
  // width.
  const int firstSpan = second.empty() ? 4 : 2;
  const int secondSpan = first.empty() ? 4 : 2;

  AddSpacerRow(table);
  TXMLNode* heading = PersonRow(table);
  if (!first.empty())
    PersonCell(heading, firstHeading, firstSpan)->AttributeAdd("class", "dataheading");
  if (!second.empty())
    PersonCell(heading, secondHeading, secondSpan)->AttributeAdd("class", "dataheading");

  // The two indexes advance differently: i by one entry per row, j by as many entries as fit
  // beside the first column's cell.
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < first.size() || j < second.size()) {
    // A block of n lines stands beside up to n one-line addresses of the other column.
    std::size_t last = j;
    // With a block of three lines (two breaks) and five addresses in the second column, the first
    // row takes entries 0 to 2, since last is 0 + 2. The following rows have no first entry left
    // and take one each, entry 3 and then entry 4.
    if (i < first.size())
      last += static_cast<std::size_t>(CountOccurrences(first[i], kPersonAdrBreak));
    // Noted before last is capped: once the second column is used up, the cap puts last below j,
    // and this flag makes the row show a blank cell instead of an empty one.
    const bool secondHasRows = j < second.size();
    // The test for an empty list is needed because size() is unsigned, and 0 - 1 would wrap to a
    // huge value.
    if (!second.empty()) last = std::min(last, second.size() - 1);
    TXMLNode* row = PersonRow(table);
    if (!first.empty()) {
      TXMLNode* cell = PersonCell(row, i < first.size() ? first[i] : kPersonNbsp, firstSpan);
      cell->AttributeAdd("valign", "top");
      // May run past the end of the list while the second column still has entries; each access
      // checks the range first.
      ++i;
    }
    if (!second.empty()) {
      TXMLNode* cell = row->NodeNew("td");
      cell->AttributeAdd("colspan", secondSpan);
      cell->AttributeAdd("valign", "top");
      if (!secondHasRows) {
        cell->SetValueDirect(kPersonNbsp);
      } else {
        for (std::size_t k = j; k <= last; ++k) {
          if (k > j) cell->AddTextNode("<br/>");
          cell->AddTextNode(second[k]);
        }
        // Continues behind the last entry written, so none is repeated or skipped.
        j = last + 1;
      }
    }
  }
}

// Numbers of the first list are sorted into groups by IsWorkNumber, so a work number among the
// home numbers appears under business. Those of the second list count as business without a test.
void TPersonHTMLReportGenerator::AddContactSection(TXMLNode* table,
                                                   const TRef<IHL7XTNList>& otherList,
                                                   const TRef<IHL7XTNList>& businessList) {
  std::vector<TPersonContact> business;
  std::vector<TPersonContact> other;
  ForEachNumber(otherList, [&](const TRef<IHL7XTN>& xtn) {
    (MakeRef<TXTNDisplay>(xtn)->IsWorkNumber() ? business : other)
        .push_back(PersonContactEntry(xtn));
  });
  ForEachNumber(businessList,
                [&](const TRef<IHL7XTN>& xtn) { business.push_back(PersonContactEntry(xtn)); });
  if (business.empty() && other.empty()) return;
  // Sorting waits until both lists are read, because the business group may hold entries from
  // each.
  SortContactsDescending(business);
  SortContactsDescending(other);

  const bool homeBias = FWorkHomeBias == TWorkHomeBias::biasHome;
  const std::vector<TPersonContact>& first = homeBias ? other : business;
  const std::vector<TPersonContact>& second = homeBias ? business : other;
  std::string firstHeading = "Home Contact Details";
  std::string secondHeading = "Business Contact Details";
  // With the work bias a heading is blanked when its group is empty; with the home bias both
  // headings stay. The cells are written either way.
  if (!homeBias) {
    firstHeading = business.empty() ? "" : "Business Contact Details";
    secondHeading = other.empty() ? "" : "Other Contact Details";
  }
  AddSpacerRow(table);
  TXMLNode* heading = PersonRow(table);
  for (const std::string& text : {firstHeading, secondHeading})
    PersonCell(heading, text, 2)->AttributeAdd("class", "dataheading");

  // Runs to the length of the longer group; AddContactCells fills the shorter side with blank
  // cells.
  for (std::size_t i = 0; i < first.size() || i < second.size(); ++i) {
    TXMLNode* row = PersonRow(table);
    row->AttributeAdd("valign", "top");
    AddContactCells(row, first, i);
    AddContactCells(row, second, i);
  }
}

// An extra title adds a fifth column. AddIdentifierRows must then be given a non-empty extra text,
// and an empty one otherwise, or the cells no longer stand under their headings.
void TPersonHTMLReportGenerator::AddIdentifierHeading(TXMLNode* table,
                                                      const std::string& extraTitle) {
  AddSpacerRow(table);
  TXMLNode* row = PersonRow(table);
  // Each string becomes one line of the heading cell, with a break element between them but not
  // before the first.
  auto headingCell = [row](std::initializer_list<std::string> lines) {
    TXMLNode* cell = row->NodeNew("th");
    cell->AttributeAdd("class", "underline");
    cell->AttributeAdd("valign", "bottom");
    bool firstLine = true;
    for (const std::string& line : lines) {
      if (!firstLine) cell->NodeNew("br");
      firstLine = false;
      cell->AddTextNode(line);
    }
  };
  headingCell({"Identifier"});
  headingCell({"Assigning", "Authority"});
  headingCell({"Assigning", "Facility"});
  if (!extraTitle.empty()) headingCell({HTMLNonBlank(PersonText(extraTitle))});
  headingCell({"Identifier", "Type"});
}

void TPersonHTMLReportGenerator::AddIdentifierRows(TXMLNode* table,
                                                   const TRef<IHL7CXList>& identifiers,
                                                   const std::string& extraText) {
  for (std::int32_t i = 0; identifiers && i < identifiers->GetCount(); ++i)
    AddIdentifierRow(table, identifiers->GetItem(i), extraText);
}

void TPersonHTMLReportGenerator::AddIdentifierRow(TXMLNode* table, const TRef<IHL7CX>& cx,
                                                  const std::string& extraText) {
  // An identifier without a number gets no row. The heading is written by a separate call and does
  // not depend on this.
  if (!cx || cx->GetIDNumber().empty()) return;
  TXMLNode* row = PersonRow(table);
  auto hintCell = [this, row](const std::string& text, const std::string& hint) {
    const std::string markup = HTMLNonBlank(PersonText(text));
    TXMLNode* cell = row->NodeNew("td");
    // With links hidden the hint is dropped and only the text is shown. Otherwise the hint travels
    // in the link's href, form-encoded because it may hold blanks and line breaks.
    if (FHideLinks) {
      cell->AttributeAdd("class", "dataitems");
      cell->SetValueDirect(markup);
      return;
    }
    TXMLNode* link = cell->NodeNew("a");
    link->AttributeAdd("href", "hint=" + FormEncode(hint));
    link->AttributeAdd("class", "hint");
    link->SetValueDirect(markup);
  };
  hintCell(cx->GetIDNumber(), IdentifierHint(cx));
  // A missing authority or facility still takes its cell: the namespace comes back empty and is
  // shown as a blank, so the columns stay aligned.
  hintCell(DesignatorNamespace(cx->GetAssigningAuthority()),
           DesignatorHint(cx->GetAssigningAuthority()));
  hintCell(DesignatorNamespace(cx->GetAssigningFacility()),
           DesignatorHint(cx->GetAssigningFacility()));
  if (!extraText.empty()) PersonCell(row, HTMLNonBlank(PersonText(extraText)));
  PersonCell(row, HTMLNonBlank(PersonText(CXTypeToDescription(GetCXType(cx)))));
}

// ---- Value formatters ---------------------------------------------------------------------------

std::string TPersonHTMLReportGenerator::FormatDateOfBirth(const std::string& value) {
  return PersonText(FormatHL7TSSafe(value, HTMLDateFormatWithTime()));
}

// Text that cannot be converted makes HL7TSToDateTime raise, and the handler turns that into
// "N/A". It covers the whole calculation, so an error while working out the age reads the same.
std::string TPersonHTMLReportGenerator::FormatAge(const std::string& dateOfBirth) {
  try {
    const TDateTime birth = HL7TSToDateTime(dateOfBirth);
    // Read once, so that the age shown and the test for under 18 refer to the same moment.
    const TDateTime now = Now();
    const std::string age = AgeInYearsText(birth, now);
    // The setting is asked first; with highlighting off the age is returned without a span for
    // every patient.
    if (FrameworkConfig()->HTMLConfig()->GetHighlightPatientsUnder18() &&
        AgeInYears(birth, now) < 18)
      return "<span class=\"ageUnder18\">" + age + "</span>";
    return age;
  } catch (const Exception&) {
    return "N/A";
  }
}

std::string TPersonHTMLReportGenerator::SexText(const std::string& code) {
  std::string description;
  // A code the table does not know gives an empty text, which the datum pair writers treat as no
  // datum.
  if (!HL7TableLookup()->TryLookupDescription("1", code, description)) return "";
  return PersonText(description);
}

std::string TPersonHTMLReportGenerator::MaritalStatusText(const std::string& code) {
  return PersonText(HL7TableLookup()->LookupDescription("2", code));
}

std::string TPersonHTMLReportGenerator::SpouseNameText(const TRef<IHL7XPNList>& names) {
  if (!names) return "";
  // No partner among the names gives null, and with it an empty text.
  TRef<IHL7XPN> partner = MakeRef<TXPNListDisplay>(names)->PartnerName();
  return partner ? PersonText(MakeRef<TXPNDisplay>(partner)->FullDisplayName(false)) : "";
}

std::string TPersonHTMLReportGenerator::LicenseNumberText(const TRef<IHL7DLN>& license) {
  if (!license) return "";
  std::string text = license->GetLicenseNumber();
  // Number "12345" and state "VIC" give "12345 (VIC)"; without a state there are no brackets.
  // Escaping follows once the parts are joined.
  if (!license->GetIssuingState().empty()) text += " (" + license->GetIssuingState() + ")";
  return PersonText(text);
}

std::string TPersonHTMLReportGenerator::BirthOrderText(const std::string& value) {
  // "0" stands for no birth order here and gives an empty text, so the datum pair writers see no
  // value.
  return value == "0" ? std::string() : PersonText(value);
}

// ---- Text writers -------------------------------------------------------------------------------

void TPersonHTMLReportGenerator::ProduceDatumPair(TStringBuffer& buffer, const std::string& title1,
                                                  const std::string& data1,
                                                  const std::string& title2,
                                                  const std::string& data2) {
  // Follows the same rules as ProduceDatumPairDOM for empty data and titles.
  if (data1.empty() && data2.empty()) return;
  buffer.AddLine(" <tr class=\"odd\" valign=\"top\">");
  buffer.AddLine("  <td class=\"dataheading\">" +
                 HTMLNonBlank(data1.empty() ? std::string() : title1) + "</td>");
  buffer.AddLine("  <td>" + HTMLNonBlank(data1) + "</td>");
  buffer.AddLine("  <td class=\"dataheading\">" +
                 HTMLNonBlank(data2.empty() ? std::string() : title2) + "</td>");
  // The last cell spans two columns, which makes five in all, as in the section headings of the
  // text form (2 + 3).
  buffer.AddLine("  <td colspan=\"2\">" + HTMLNonBlank(data2) + "</td>");
  buffer.AddLine(" </tr>");
}

void TPersonHTMLReportGenerator::ProduceDatumPairEventHandler(TTagItem& /*sender*/,
                                                              TTagEventData& e) {
  // The template tag supplies titles and datum names as parameters; the finished row goes into the
  // buffer the event carries, which must be set.
  const TStringList& params = e.GetParams();
  // Template titles are the template's own markup; the data are resolved.
  ProduceDatumPair(*e.Buffer, params.Values("title1"), ResolveDatum(params.Values("name1")),
                   params.Values("title2"), ResolveDatum(params.Values("name2")));
}

// Unlike AddAddressSection, this puts every line of an address into a row of its own. A home
// address of three lines beside a business address of two gives three rows, the last with a blank
// on the business side. Several addresses of one group follow each other without a gap.
void TPersonHTMLReportGenerator::ProduceAddressDetails(TStringBuffer& buffer,
                                                       const TRef<IHL7XADList>& addresses) {
  std::vector<std::string> home;
  std::vector<std::string> business;
  ForEachHomeOrBusinessAddress(addresses, FWorkHomeBias,
                               [&](const TRef<IHL7XAD>&, IXADDisplay* display, bool isHome) {
                                 TStringList lines;
                                 display->AddressLines(lines);
                                 // The display object has split the address already; each line is
                                 // escaped by itself.
                                 for (int line = 0; line < lines.Count(); ++line)
                                   (isHome ? home : business).push_back(PersonText(lines[line]));
                               });
  if (home.empty() && business.empty()) return;
  const bool homeBias = FWorkHomeBias == TWorkHomeBias::biasHome;
  AddTextSectionHeading(buffer, homeBias, "Address", "Home", !business.empty(), !home.empty());
  const std::vector<std::string>& first = homeBias ? home : business;
  const std::vector<std::string>& second = homeBias ? business : home;
  for (std::size_t i = 0; i < first.size() || i < second.size(); ++i) {
    buffer.AddLine(" <tr class=\"odd\" valign=\"top\">");
    buffer.AddLine("  <td colspan=\"2\">" + (i < first.size() ? first[i] : kPersonNbsp) + "</td>");
    buffer.AddLine("  <td colspan=\"3\">" + (i < second.size() ? second[i] : kPersonNbsp) +
                   "</td>");
    buffer.AddLine(" </tr>");
  }
}

// Groups the numbers as AddContactSection does, but leaves them in message order and without span
// markup around the values.
void TPersonHTMLReportGenerator::ProduceContactDetails(TStringBuffer& buffer,
                                                       const TRef<IHL7XTNList>& homeDetails,
                                                       const TRef<IHL7XTNList>& businessDetails) {
  std::vector<TPersonContact> business;
  std::vector<TPersonContact> other;
  auto plainEntry = [](const TRef<IHL7XTN>& xtn) {
    TRef<IXTNDisplay> display = MakeRef<TXTNDisplay>(xtn);
    return TPersonContact{PersonText(display->EquipmentTypeText()),
                          PersonText(display->InternationalNumber()),
                          display->InternationalNumber()};
  };
  ForEachNumber(homeDetails, [&](const TRef<IHL7XTN>& xtn) {
    (MakeRef<TXTNDisplay>(xtn)->IsWorkNumber() ? business : other).push_back(plainEntry(xtn));
  });
  ForEachNumber(businessDetails,
                [&](const TRef<IHL7XTN>& xtn) { business.push_back(plainEntry(xtn)); });
  if (business.empty() && other.empty()) return;
  const bool homeBias = FWorkHomeBias == TWorkHomeBias::biasHome;
  AddTextSectionHeading(buffer, homeBias, "Contact", "Other", !business.empty(), !other.empty());
  const std::vector<TPersonContact>& first = homeBias ? other : business;
  const std::vector<TPersonContact>& second = homeBias ? business : other;
  // Asked once for the section, so all its rows follow the same setting.
  const bool dial = PersonDialEnabled();
  for (std::size_t i = 0; i < first.size() || i < second.size(); ++i) {
    buffer.AddLine("<tr class=\"odd\" valign=\"top\">");
    AddTextContactCells(buffer, first, i, dial);
    // Passing false keeps dial links out of the second column, so with the home bias the business
    // numbers are plain text, and with the work bias the other numbers are.
    AddTextContactCells(buffer, second, i, false);
    buffer.AddLine(" </tr>");
  }
}

}  // namespace halyard
