// Encapsulated-data rows: an ED observation shown by what it holds: an RTF or PDF panel, XFDF form
// data, text, HTML, the documents of an embedded HL7 message, a CDA document, a signature block,
// an image, or a binary-data row with its save link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "html/obx/ebhtmlOBX.h"

namespace halyard {

class TMemoryStream;

// The caption of a value whose Base64 or hexadecimal data does not decode.
inline constexpr const char* kInvalidEncapsulatedData = "Invalid encapsulated data";

// The pixel size read from the header of a PNG, GIF, JPEG, BMP or TIFF image; false (sizes 0)
// for anything else or a header cut short.
bool EncapsulatedImageSize(const std::vector<std::uint8_t>& bytes, std::int32_t& width,
                           std::int32_t& height);

// The binary-data row of `line`: the file name cell (the observation's name, or "No Filename"),
// the caption cell and the link cell, which is returned holding its leading blanks.
TXMLNode* AddBinaryDataRow(TebOBXHtmlLine& line, TXMLNode* parentNode,
                           const TRef<IHTMLDisplayParams>& params, const std::string& caption);

class TebhtmlOBXED : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;
  ~TebhtmlOBXED() override;

  // "ED", case ignored.
  static bool CanRender(const std::string& key);

  // The value's document or image once, under SRCValue (the part after its first "=" when it
  // holds one), when the list does not hold that name yet; a value that does not decode is
  // listed without a stream.
  bool GetImage(std::int32_t index, std::string& name, void*& imageObject,
                TStringList* images) override;
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;

  // The reference the value is shown and listed under: its digest, or the reference the PDF
  // store or the XFDF manager gave.
  const std::string& SRCValue() const { return FSRCValue; }
  std::int32_t ImageWidth() const { return FimWidth; }
  std::int32_t ImageHeight() const { return FimHeight; }

 private:
  struct TRowContext;

  void RTFPanel(TRowContext& context);
  void XFDFRows(TRowContext& context);
  void PDFPanel(TRowContext& context);
  void TextRows(TRowContext& context);
  void EmbeddedMessages(TRowContext& context, const std::string& text);
  void CDARow(TRowContext& context);
  void ImageRows(TRowContext& context);
  void BinaryDataRow(TRowContext& context);
  void FreeTextRow(TRowContext& context, const std::string& markup);
  std::string SaveFileName(TRowContext& context, const std::string& extension);
  std::string ImageWidthText(TRowContext& context);
  void CacheImageSize(TRowContext& context);

  std::unique_ptr<TMemoryStream> FCachedStream;
  std::int32_t FimHeight = 0;
  std::int32_t FimWidth = 0;
  std::string FSRCValue;
};

// Puts the encapsulated-data renderer into the renderer table.
void RegisterOBXEDRenderer();

}  // namespace halyard
