// The rows of the person detail pages (patients and staff): labelled value pairs resolved by
// datum name, the address and contact sections, the identifier table, and the value formatters
// both pages share; an element family for the pages and an older text family for templates.
#pragma once

#include <span>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/registrar/UHL7TypeDisplay.h"

namespace halyard {

class TXMLDoc;
class TXMLNode;
class TStringBuffer;
class TTagItem;
class TTagEventData;

// The hint of an identifier cell whose assigning authority is the PKI key namespace.
inline constexpr const char* kPKIKeyNamespace = "AUSPKIKEY";
inline constexpr const char* kMedicareProviderNamespace = "AUSHICPR";

// One row of datum pairs a page lays out; empty names for no second pair.
struct TPersonDatumRow {
  const char* Title1;
  const char* Datum1;
  const char* Title2;
  const char* Datum2;
};

// Each page derives from it, holds its person and resolves the datum names. Values handed to
// the row writers are markup: the resolvers escape the message text they return.
class TPersonHTMLReportGenerator {
 public:
  TPersonHTMLReportGenerator() = default;
  virtual ~TPersonHTMLReportGenerator() = default;
  TPersonHTMLReportGenerator(const TPersonHTMLReportGenerator&) = delete;
  TPersonHTMLReportGenerator& operator=(const TPersonHTMLReportGenerator&) = delete;

  // The markup of the named datum of the person (the name compared without case); "" for a
  // name the page does not know.
  virtual std::string ResolveDatum(const std::string& name) = 0;

  bool HideLinks() const { return FHideLinks; }
  void SetHideLinks(bool value) { FHideLinks = value; }
  TWorkHomeBias WorkHomeBias() const { return FWorkHomeBias; }
  void SetWorkHomeBias(TWorkHomeBias value) { FWorkHomeBias = value; }

  // ---- Element writers: rows of a four-column table (label, value, label, value) --------------

  // Nothing when both data are empty; an empty datum blanks its title too. Titles and data are
  // markup.
  void ProduceDatumPairDOM(TXMLNode* table, const std::string& title1, const std::string& data1,
                           const std::string& title2, const std::string& data2);
  void ProduceDatumPairEventDOM(TXMLNode* table, const std::string& title1,
                                const std::string& datum1, const std::string& title2,
                                const std::string& datum2);
  // ProduceDatumPairEventDOM for each row in order.
  void ProduceDatumRows(TXMLNode* table, std::span<const TPersonDatumRow> rows);
  void AddSpacerRow(TXMLNode* table);
  // The preferred group's first address as an "adr" block, every other one on one line, home and
  // business side by side; nothing without addresses. The list may be null.
  void AddAddressSection(TXMLNode* table, const TRef<IHL7XADList>& addresses);
  // Work numbers of `otherList` and all of `businessList` as business contacts, the rest as
  // other contacts, each group in descending order. Either list may be null.
  void AddContactSection(TXMLNode* table, const TRef<IHL7XTNList>& otherList,
                         const TRef<IHL7XTNList>& businessList);
  void AddIdentifierHeading(TXMLNode* table, const std::string& extraTitle);
  void AddIdentifierRows(TXMLNode* table, const TRef<IHL7CXList>& identifiers,
                         const std::string& extraText);
  // Nothing for a null identifier or one without ID number.
  void AddIdentifierRow(TXMLNode* table, const TRef<IHL7CX>& cx, const std::string& extraText);

  // ---- Value formatters (the results are markup) ----------------------------------------------

  // The HTML date-and-time display format; "Invalid date" for text that is no HL7 date.
  static std::string FormatDateOfBirth(const std::string& value);
  // "<n> years", marked "ageUnder18" when the HTML settings ask; "N/A" when it cannot be had.
  static std::string FormatAge(const std::string& dateOfBirth);
  // The description of HL7 table 1; "" when the table has none.
  static std::string SexText(const std::string& code);
  // The description of HL7 table 2, else the code.
  static std::string MaritalStatusText(const std::string& code);
  // The partner name's full display name; "" without one.
  static std::string SpouseNameText(const TRef<IHL7XPNList>& names);
  // "number (state)"; "" for null.
  static std::string LicenseNumberText(const TRef<IHL7DLN>& license);
  // "" for "0".
  static std::string BirthOrderText(const std::string& value);

  // ---- Text writers: lines of a five-column table ---------------------------------------------

  void ProduceDatumPair(TStringBuffer& buffer, const std::string& title1, const std::string& data1,
                        const std::string& title2, const std::string& data2);
  // A template tag's "title1", "name1", "title2" and "name2" as a datum pair in the tag's buffer.
  void ProduceDatumPairEventHandler(TTagItem& sender, TTagEventData& e);
  void ProduceAddressDetails(TStringBuffer& buffer, const TRef<IHL7XADList>& addresses);
  // Telephone and mobile numbers of the first column as dial links while dialling is enabled.
  void ProduceContactDetails(TStringBuffer& buffer, const TRef<IHL7XTNList>& homeDetails,
                             const TRef<IHL7XTNList>& businessDetails);

 private:
  bool FHideLinks = false;
  TWorkHomeBias FWorkHomeBias = TWorkHomeBias::biasWork;
};

// Makes the document an XHTML page with a head (the title and the style sheet's text) and
// returns its body, of class "QDR".
TXMLNode* StartPersonPage(TXMLDoc& doc, const std::string& title, const std::string& styleSheet);

// Message text as cell markup: escaped, blanks kept, line feeds as breaks.
std::string PersonText(const std::string& text);

}  // namespace halyard
