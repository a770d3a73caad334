// The style sheets of the pathology request form: a base sheet in centimetres for every print
// type, one sheet more per print type, the screen sheet stretched for long orders, and the colour
// tags that turn captions, frames and backgrounds white on pre-printed stationery.
#pragma once

#include <string>

#include "core/StringList.h"
#include "html/xhtml/UHL7ContentProducer.h"
#include "util/ebConst.h"

namespace halyard {

class TXMLNode;

// The template lines of each sheet, cleared and filled.
void FillStyleSheet(TStringList& lines);
void FillStyleSheetPrePrinted(TStringList& lines);
void FillStyleSheetFullPagePrint(TStringList& lines);
void FillStyleSheetOnScreenProportional(TStringList& lines);
void FillStyleSheetFullPagePrintForPDFConversion(TStringList& lines);

// How far (in centimetres) the stretched screen sheet moves the boxes below the tests box down
// for an order of that many groups: from 16 groups ((N / 3) - 5) * 0.5 rounded to one decimal,
// halves to even, plus N * 0.15 for every order.
double AdjustedStyleSheetOffset(int orderGroups);

// The producers of the sheets, filled once, and the print type the colour tags write for.
class TRequestFormStyleSheets {
 public:
  TRequestFormStyleSheets();
  TRequestFormStyleSheets(const TRequestFormStyleSheets&) = delete;
  TRequestFormStyleSheets& operator=(const TRequestFormStyleSheets&) = delete;

  // Sets the print type, gives the style element type="text/css" and appends the base sheet
  // and the print type's sheet (empty for QDPrint); on screen, an order of more than 15 groups
  // or with a specimen line also gets the stretched sheet.
  void RenderStyle(TXMLNode& style, TPathStylesheetType printType, int orderGroups,
                   bool anySpecimenLine);
  // Refills the stretched screen sheet for an order of that size; nothing when the offset is not
  // above 0.
  void BuildAdjustedStyleSheet(int orderGroups);
  // Binds the colour writer of a colour tag (names without regard to case).
  void ResolveStyleTag(TTagItem& tagItem);

  TPathStylesheetType PathStylesheetType() const { return FPathStylesheetType; }
  void SetPathStylesheetType(TPathStylesheetType value) { FPathStylesheetType = value; }

  THL7ContentProducer StyleSheet;
  THL7ContentProducer StyleSheetPrePrinted;
  THL7ContentProducer StyleSheetFullPagePrint;
  THL7ContentProducer StyleSheetOnScreenProportional;
  THL7ContentProducer StyleSheetFullPagePrintForPDFConversion;
  THL7ContentProducer StyleSheetOnScreenProportionalAdjusted;

 private:
  // The producer for the print type's own sheet; null for QDPrint.
  THL7ContentProducer* PrintTypeSheet(TPathStylesheetType printType);
  void Bind(THL7ContentProducer& producer, const char* name);

  TPathStylesheetType FPathStylesheetType = QDPrint;
};

}  // namespace halyard
