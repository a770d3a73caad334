// The value renderers of the result table: simple values (numbers, dates, times, keyed text),
// string values, coded values and date ranges, each one row laid out by the display options.
#pragma once

#include <string>

#include "html/obx/ebhtmlOBX.h"

namespace halyard {

// The key the renderer table is asked with for the sequence's current OBX: "ST" or "TX" of a
// named observation that is no LOINC comment code gains "E", and an ST observation is "STDATE".
std::string OBXLineRendererKey(const std::string& valueType, const TRef<IOBXSequence>& sequence);
// The same from reads of the sequence's current OBX.
std::string OBXLineRendererKey(const std::string& valueType, TOBXRowReads& reads);
// The renderer for the sequence's current OBX, chosen by OBXLineRendererKey.
TRef<IHtmlOBXLine> CreateOBXLineRenderer(const std::string& valueType,
                                         const TRef<IOBXSequence>& sequence);

// Lines of at most `maxColumns` characters, broken at the last blank before the limit (CR LF
// between lines); a word longer than a line stays whole.
std::string WrapText(const std::string& text, std::size_t maxColumns);

// SN, NM, TM, DT, TS, the null value, the empty key, TXE and STE.
class TebHtmlOBXSimple : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;
  static bool CanRender(const std::string& key);
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;
};

// TX and FT: an embedded RTF report as a "wptools" panel sized by the installed measurement, a
// signature block under the PKI logo, an embedded HTML report (cleaned), or free text, labelled
// when it is a short inline value.
class TebHtmlOBXFT : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;
  static bool CanRender(const std::string& key);
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;
  // The RTF report once, under the panel's source, so the viewer finds the document.
  bool GetImage(std::int32_t index, std::string& name, void*& imageObject,
                TStringList* images) override;

  // The panel's source (the MD5 digest of the RTF), empty for the other rows.
  const std::string& SRCValue() const { return FSRCValue; }

 private:
  // The RTF panel row, or the binary-data row when the document cannot be laid out.
  void RTFPanel(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                const std::string& rtf);

  std::string FSRCValue;
  std::string FRTF;
};

// STDATE and ST: the value wrapped at 60 characters.
class TebhtmlOBXST : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;
  static bool CanRender(const std::string& key);
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;
};

// The coded types (CE, CWE, CNE, CF).
class TebhtmlOBXCE : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;
  static bool CanRender(const std::string& key);
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;
};

// DR: the range over the value and units columns, or the value and its own units cell when the
// observation has units.
class TebhtmlOBXDR : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;
  static bool CanRender(const std::string& key);
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;
};

// Puts the value renderers into the renderer table.
void RegisterOBXValueRenderers();

}  // namespace halyard
