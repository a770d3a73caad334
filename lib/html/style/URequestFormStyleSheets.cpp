// The request form's style sheets: the templates are compiled in from data/RequestForm*.css;
// the stretched screen sheet is written here from the order's size.
#include "html/style/URequestFormStyleSheets.h"

#include "core/FormatSettings.h"
#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "XML/XMLLiteNode.h"

namespace halyard {

// Loads each compiled-in template into its own producer when the object is made, then RenderStyle
// appends the sheets an order needs to a style element. Every producer gets a handler that looks
// up the colour tags, and those tags choose their colour from FPathStylesheetType only while the
// content is being produced. That field is therefore shared state, to be set before Content() is
// called. The stretched sheet has no template: it is written from the number of groups each time
// an order calls for it.
std::string_view RequestFormStyleSheetTemplate();
std::string_view RequestFormPrePrintedTemplate();
std::string_view RequestFormFullPagePrintTemplate();
std::string_view RequestFormOnScreenTemplate();
std::string_view RequestFormPDFTemplate();

namespace {

// Groups up to this many fit the unstretched screen sheet.
constexpr int kRequestFormUnstretchedGroups = 15;

// SetText splits the text in a scratch list and the lines are then added one by one; the Clear
// makes a second fill replace the sheet, not double it.
void FillRequestFormSheet(TStringList& lines, std::string_view text) {
  lines.Clear();
  TStringList source;
  source.SetText(text);
  for (const std::string& line : source) lines.Add(line);
}

// Centimetres in the fixed format (a full stop whatever the environment).
std::string RequestFormLength(double centimetres) {
  // The unit and the closing semicolon are part of the result, so the caller writes only the
  // property and the colon.
  return FloatToStr(centimetres, FormatSettings()) + "cm;";
}

// PrePrinted is written for that one print type, Other for every remaining type.
struct TRequestFormColourTag {
  const char* Name;
  const char* PrePrinted;
  const char* Other;
};

// The tag handlers keep references to these rows, so the table has to outlive the producers, as it
// does at namespace scope.
constexpr TRequestFormColourTag kRequestFormColourTags[] = {
    {"PageFontColor", "#FFFFFF", "black"},
    {"BackgroundColor", "white", "lightblue"},
    {"BoxFrameColor", "white", "black"},
    {"BackgroundColorLG", "white", "lightgray"},
};

}  // namespace

void FillStyleSheet(TStringList& lines) {
  FillRequestFormSheet(lines, RequestFormStyleSheetTemplate());
}
void FillStyleSheetPrePrinted(TStringList& lines) {
  FillRequestFormSheet(lines, RequestFormPrePrintedTemplate());
}
void FillStyleSheetFullPagePrint(TStringList& lines) {
  FillRequestFormSheet(lines, RequestFormFullPagePrintTemplate());
}
void FillStyleSheetOnScreenProportional(TStringList& lines) {
  FillRequestFormSheet(lines, RequestFormOnScreenTemplate());
}
void FillStyleSheetFullPagePrintForPDFConversion(TStringList& lines) {
  FillRequestFormSheet(lines, RequestFormPDFTemplate());
}

// Worked for 16 groups: 16 / 3 - 5 is 0.333, halved 0.167, rounded 0.2, and 16 * 0.15 adds 2.4,
// giving 2.6. For 15 groups only the linear part counts: 2.25.
double AdjustedStyleSheetOffset(int orderGroups) {
  double offset = 0;
  if (orderGroups >= 16) {
    // The division must be done in double: whole-number division gives 5 for both 16 and 17
    // groups, and the step would vanish.
    const double raw = (static_cast<double>(orderGroups) / 3 - 5) * 0.5;
    offset = static_cast<double>(Round(raw * 10)) / 10;
  }
  return offset + orderGroups * 0.15;
}

TRequestFormStyleSheets::TRequestFormStyleSheets() {
  Bind(StyleSheet, "StyleSheet");
  Bind(StyleSheetPrePrinted, "StyleSheetPrePrinted");
  Bind(StyleSheetFullPagePrint, "StyleSheetFullPagePrint");
  Bind(StyleSheetOnScreenProportional, "StyleSheetOnScreenProportional");
  Bind(StyleSheetFullPagePrintForPDFConversion, "StyleSheetFullPagePrintForPDFConversion");
  FillStyleSheet(StyleSheet.EditHTMLDoc());
  FillStyleSheetPrePrinted(StyleSheetPrePrinted.EditHTMLDoc());
  FillStyleSheetFullPagePrint(StyleSheetFullPagePrint.EditHTMLDoc());
  FillStyleSheetOnScreenProportional(StyleSheetOnScreenProportional.EditHTMLDoc());
  FillStyleSheetFullPagePrintForPDFConversion(
      StyleSheetFullPagePrintForPDFConversion.EditHTMLDoc());
}

void TRequestFormStyleSheets::Bind(THL7ContentProducer& producer, const char* name) {
  producer.Name = name;
  // The handler captures this, so a copied producer would still call back into the first object.
  producer.OnNeedContentProcedure = [this](TTagItem& item) { ResolveStyleTag(item); };
}

void TRequestFormStyleSheets::ResolveStyleTag(TTagItem& tagItem) {
  for (const TRequestFormColourTag& tag : kRequestFormColourTags) {
    if (!SameText(tagItem.TagName(), tag.Name)) continue;
    // The print type is read when the sheet is produced, after RenderStyle set it.
    tagItem.ContentHandler = [this, &tag](TTagItem&, TTagEventData& e) {
      e.Write(FPathStylesheetType == PrePrinted ? tag.PrePrinted : tag.Other);
    };
    return;
  }
}

// The result points to a member of this object, so the caller must not free it.
THL7ContentProducer* TRequestFormStyleSheets::PrintTypeSheet(TPathStylesheetType printType) {
  switch (printType) {
    case PrePrinted:
      return &StyleSheetPrePrinted;
    case QDPrintFullPage:
      return &StyleSheetFullPagePrint;
    case QDStretchScreen:
      return &StyleSheetOnScreenProportional;
    case QDPrintFullPageToPDF:
      return &StyleSheetFullPagePrintForPDFConversion;
    case QDPrint:
      break;
  }
  return nullptr;
}

void TRequestFormStyleSheets::RenderStyle(TXMLNode& style, TPathStylesheetType printType,
                                          int orderGroups, bool anySpecimenLine) {
  // Set ahead of the Content() calls below, whose colour tags read it; the value stays in place
  // after the call.
  FPathStylesheetType = printType;
  style.SetAttributeByName("type", "text/css");
  THL7ContentProducer* additional = PrintTypeSheet(printType);
  const std::string additionalText = additional ? additional->Content() : std::string();
  style.AddTextNode(StyleSheet.Content());
  style.AddTextNode(additionalText);
  // On screen, 15 groups without a specimen line stop at two sheets, while 16 groups, or 3 with a
  // specimen line, go on to the third. It is appended last because among CSS rules of equal weight
  // the later one wins.
  if (printType == QDStretchScreen &&
      (orderGroups > kRequestFormUnstretchedGroups || anySpecimenLine)) {
    BuildAdjustedStyleSheet(orderGroups);
    style.AddTextNode(StyleSheetOnScreenProportionalAdjusted.Content());
  }
}

void TRequestFormStyleSheets::BuildAdjustedStyleSheet(int orderGroups) {
  const double offset = AdjustedStyleSheetOffset(orderGroups);
  if (!(offset > 0)) return;
  Bind(StyleSheetOnScreenProportionalAdjusted, "StyleSheetOnScreenProportionalAdjusted");
  struct TAdjustedRule {
    const char* Selector;
    const char* Property;
    double Base;
  };
  // Every base grows by the same offset, so boxes placed by top keep their distances from one
  // another. With 16 groups (offset 2.6) the page outline becomes 21.5cm high and the tests row
  // 8.5cm. The first row must have a selector, and a row without one must directly follow the rule
  // it extends.
  static constexpr TAdjustedRule kRules[] = {
      {"#id_PageOutline", "height", 18.9},
      {"div#id_RowTestsRequested", "height", 5.9},
      {nullptr, "max-height", 5.9},
      {"div#id_TestRequestedDetails", "top", 10.3},
      {"div#id_TestRequestedDoctorSignature", "top", 10.3},
      {"div#id_TestDetails", "height", 7.8},
      {"div#id_CopyTo", "top", 12.2},
      {"div#id_ReferringDoctor", "top", 12.2},
      {"div#id_DoctorExtra", "top", 12.2},
      {"div#id_PatientSpecimen", "top", 14.8},
      {"div#id_PatientSignature", "top", 14.8},
      {"div#id_RowLabUse", "top", 16.7},
  };
  TStringList& lines = StyleSheetOnScreenProportionalAdjusted.EditHTMLDoc();
  lines.Clear();
  // True while a rule still lacks its closing brace; the next selector or the end of the table
  // closes it.
  bool open = false;
  for (const TAdjustedRule& rule : kRules) {
    // A rule without a selector adds a declaration to the one before it.
    if (rule.Selector) {
      if (open) lines.Add("}");
      lines.Add(std::string(rule.Selector) + " {");
      open = true;
    }
    lines.Add("  " + std::string(rule.Property) + ": " + RequestFormLength(offset + rule.Base));
  }
  if (open) lines.Add("}");
}

}  // namespace halyard
