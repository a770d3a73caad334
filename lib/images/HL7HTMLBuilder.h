// A received message written as a document for another system: HTML whose images and documents
// go as side files into a folder beside it, or one MHTML file (multipart/related) that carries
// them as parts.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "images/HL7ViewBuilder.h"

namespace halyard {

class IMESSAGE_ORX;
class IMESSAGE_REF;
class TStream;

// Streams are written at their position; `filePath` is the full path of the file the caller
// writes the stream to ("…/R123.html", "…/R123.mht"): side files go into the folder named by it
// without its last five characters. `obrToRender` -1 keeps the message's order group;
// `activeOBXPosition` -1 leaves the display segment to the renderer.
class IHL7HTMLBuilder : public virtual IInterface {
 public:
  virtual void BuildMHTMLStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                                const std::string& filePath, std::int32_t obrToRender) = 0;
  virtual void BuildMHTMLStream(THL7ComboBase& combo, TStream& stream,
                                const TRef<IBrannockProcessConfig>& config,
                                const std::string& filePath, std::int32_t obrToRender) = 0;
  virtual void BuildHTMLStream(THL7ComboBase& combo, TStream& stream,
                               const TRef<IBrannockProcessConfig>& config,
                               const std::string& filePath, std::int32_t activeOBXPosition,
                               std::int32_t obrToRender) = 0;
  virtual void BuildHTMLStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                               const TRef<IBrannockProcessConfig>& config,
                               const std::string& filePath, std::int32_t activeOBXPosition,
                               std::int32_t obrToRender) = 0;
  virtual void BuildHTMLStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                                  const TRef<IBrannockProcessConfig>& config,
                                  const std::string& filePath, std::int32_t activeOBXPosition,
                                  std::int32_t obrToRender) = 0;
};

// A rendered document and the image list its renderer filled (freed by the caller).
struct TRenderedDocument {
  std::string HTML;
  TStringList* Images = nullptr;
};

// What the side-file and part rules read of the report's OBX: the message's OBX count and the
// OBX its cursor stands at after rendering.
struct THTMLBuilderOBXFacts {
  std::int32_t Count = 0;
  std::string Identifier;
  std::string ValueType;
  std::string Text;
};

class THL7HTMLBuilder : public THL7ViewBuilderBase, public virtual IHL7HTMLBuilder {
 public:
  void BuildMHTMLStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                        const std::string& filePath, std::int32_t obrToRender) override;
  // By the message kind: results as above; MDM documents through their CDA package (the
  // configuration's style sheet; a null configuration fails an assertion); referrals through
  // the referral forms.
  void BuildMHTMLStream(THL7ComboBase& combo, TStream& stream,
                        const TRef<IBrannockProcessConfig>& config, const std::string& filePath,
                        std::int32_t obrToRender) override;
  void BuildHTMLStream(THL7ComboBase& combo, TStream& stream,
                       const TRef<IBrannockProcessConfig>& config, const std::string& filePath,
                       std::int32_t activeOBXPosition, std::int32_t obrToRender) override;
  void BuildHTMLStream(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                       const TRef<IBrannockProcessConfig>& config, const std::string& filePath,
                       std::int32_t activeOBXPosition, std::int32_t obrToRender) override;
  void BuildHTMLStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                          const TRef<IBrannockProcessConfig>& config,
                          const std::string& filePath, std::int32_t activeOBXPosition,
                          std::int32_t obrToRender) override;
  // The referral as one MHTML file, its whole history or the group `obrToRender` (-1 all).
  void BuildMHTMLStreamREF(const TRef<IMESSAGE_REF>& message, TStream& stream,
                           const std::string& filePath, std::int32_t obrToRender);

  // The MDM forms over the document its CDA rendering gave: the HTML form saves the images and
  // payloads the page does not carry inline as side files; the MHTML form carries the images as
  // parts and writes each PDF into a new folder of its own, or, with an empty `filePath`,
  // carries it as a part too.
  void WriteMDMDocumentHTML(const TRenderedDocument& document, TStream& stream,
                            const TRef<IBrannockProcessConfig>& config,
                            const std::string& filePath);
  void WriteMDMDocumentMHTML(const TRenderedDocument& document, TStream& stream,
                             const TRef<IBrannockProcessConfig>& config,
                             const std::string& filePath);

 protected:
  void WriteResultMHTML(const TRef<IMESSAGE_ORX>& message, TStream& stream,
                        const TRef<IBrannockProcessConfig>& config, const std::string& filePath,
                        std::int32_t obrToRender);
  void WriteReferralMHTML(const TRef<IMESSAGE_REF>& message, TStream& stream,
                          const TRef<IBrannockProcessConfig>& config, const std::string& filePath,
                          std::int32_t obrToRender);
  // The result page for the printer with its pictures in `images`; the report adapter's.
  virtual std::string RenderResult(const TRef<IMESSAGE_ORX>& message, TStringList& images,
                                   std::int32_t activeOBXPosition, std::int32_t obrToRender);
  // The referral page for the printer, the referral adapter's: every history group or only
  // `obrToRender`; with `activeOBXPosition` 0 or more the display entries of all groups are
  // built and that one chosen.
  virtual std::string RenderReferral(const TRef<IMESSAGE_REF>& message, TStringList& images,
                                     std::int32_t activeOBXPosition, std::int32_t obrToRender);

 private:
  // A rendered report's items as side files in the folder named by `filePath`, their names in
  // `html` pointed there, then `html` into `stream`.
  void WriteReportHTML(std::string& html, TStringList& images, const THTMLBuilderOBXFacts& obx,
                       TStream& stream, const TRef<IBrannockProcessConfig>& config,
                       const std::string& filePath);
  // A rendered report and its items as one multipart/related message into `stream`.
  void WriteReportMHTML(std::string& html, TStringList& images, const THTMLBuilderOBXFacts& obx,
                        TStream& stream, const TRef<IBrannockProcessConfig>& config,
                        const std::string& filePath);
};

// The panels of a page whose image list holds `name` made plain HTML objects: an RTF panel
// (`rtfObjectType`, "application/rtf" or "text/plain") unless the name ends ".pdf", else a PDF
// panel, each panel's attribute tail closed by one "</object>"; a page marked as showing XFDF
// form data says that it was saved separately.
void RewriteDocumentPanels(std::string& html, const std::string& name,
                           const std::string& rtfObjectType);

// True for a name that can be a file in the target folder as it is: not empty, not "." or
// "..", and without "/", "\" or NUL.
bool IsPlainItemName(const std::string& name);

}  // namespace halyard
