// The style sheet of every page rendered from a message: tagged templates (the main one, the web
// one, the NHS header styles and the print-page copy) produced with the current HTML settings,
// in the variants of the recipient practice-management systems.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "config/PmsApplications.h"
#include "core/StringList.h"
#include "html/xhtml/UHL7ContentProducer.h"

namespace halyard {

class TStringBuffer;

// A colour as six hexadecimal digits without "#".
using THTMLBgColor = std::string;

// Design pixels to screen pixels (the program's DPI scale, rounded). The user-interface layer
// installs it; without one, pixels are used as they are.
void SetStyleSheetScreenScaling(std::function<std::int32_t(std::int32_t)> scaling);

class TdmHTMLORXStyleSheet {
 public:
  explicit TdmHTMLORXStyleSheet(TpmsApplication practiceSoftware);
  TdmHTMLORXStyleSheet(const TdmHTMLORXStyleSheet&) = delete;
  TdmHTMLORXStyleSheet& operator=(const TdmHTMLORXStyleSheet&) = delete;

  // The main style sheet's text, without a style element around it.
  std::string asString(bool excludeNHS);
  // A whole style element: the print-page template while UsePrintPageProducer, else the main.
  void RenderHTML(TStringBuffer& buffer, const std::string& resultStatus);
  void RenderWebHTML(TStringBuffer& buffer);
  // A content handler writing RenderHTML at a tag.
  void RenderStylesheetHandler(TTagItem& sender, TTagEventData& e);
  static void Generate(TStringBuffer& buffer);
  // Writes the print-page template of a generic instance as "PrintPage.css" (the earlier file
  // kept as "PrintPage.bak").
  static void SaveTemplates();

  void SaveTemplatesToFiles();
  // The data folder's "CSS_TEMPLATES/", made when missing.
  std::string TargetFolderForTemplates();
  void LoadWebStyleSheet();
  void LoadPrintPageStyleSheetProducer();

  // Replaces the first main-template line that begins (blanks aside) with the key by
  // key + " " + value; no such line: nothing changes.
  void SetStyleSheetValue(const std::string& key, const std::string& value);
  void RemoveStyleSheetValue(const std::string& key);
  // Removes one line each of the background image, repeat, attachment and position.
  void LeagcyMode();

  void StyleSheetPageProducerNeedContentProcedure(TTagItem& tagItem);

  THL7ContentProducer& StyleSheetPageProducer() { return FStyleSheetPageProducer; }
  THL7ContentProducer& WebStyleSheet() { return FWebStyleSheet; }
  THL7ContentProducer& NHSStyles() { return FNHSStyles; }
  THL7ContentProducer& StyleSheetPrintPageProducer() { return FStyleSheetPrintPageProducer; }
  bool UsePrintPageProducer() const { return FUsePrintPageProducer; }
  // Stores the value and loads the print-page template again.
  void SetUsePrintPageProducer(bool value);

  std::string CellPadding;
  bool ExcludeNHSStyles = false;
  std::string PreferredMonospacedFont;
  std::string PreferredProportionalFont;
  THTMLBgColor RowColorOdd;
  THTMLBgColor RowColorEven;
  THTMLBgColor RowColorDefault;
  THTMLBgColor RowColorModified;
  std::string WarningStyle;

  // "#" + the row-colour choice at that index (a text that is no number is 0), "#FFFFCC"
  // outside the choices.
  std::string SubIDColour(const std::string& index) const;
  const TStringList& PossibleColours() const { return FPossibleColours; }

 private:
  struct TProductionSettings {
    std::string MonospacedFonts;
    std::string ProportionalFonts;
    // "850px" and the like.
    std::string DisplayWidth;
    std::string WindowLeft;
    std::string WindowTop;
    std::string WindowWidth;
    std::string WindowHeight;
    bool UseNHSHeaders = false;
  };
  void ReadHTMLSettings();
  void LoadPossibleColours();
  std::string ProductionKey(bool excludeNHS) const;
  void RefreshForProduction();
  std::string FontList(const char* const* fixed, std::size_t count, const std::string& configured,
                       const std::string& preferred) const;
  const std::string& IndentRules();
  std::string DataFolder() const;

  THL7ContentProducer FStyleSheetPageProducer;
  THL7ContentProducer FWebStyleSheet;
  THL7ContentProducer FNHSStyles;
  THL7ContentProducer FStyleSheetPrintPageProducer;
  std::string FResultStatus;
  TStringList FPossibleColours;
  TpmsApplication FPracticeSoftware;
  bool FUsePrintPageProducer = false;
  TProductionSettings FSettings;
  std::string FIndentRules;
};

}  // namespace halyard
