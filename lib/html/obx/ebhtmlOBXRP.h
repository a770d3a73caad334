// Reference-pointer rows: web addresses (secure ones only unless allowed), local files behind a
// warning action, remote images with their save link, referenced results and placeholders.
#pragma once

#include <string>

#include "html/obx/ebhtmlOBX.h"

namespace halyard {

// The first eight characters are "https://", case ignored.
bool IsHTTPSLink(const std::string& link);

class TebhtmlOBXRP : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;

  // "RP", case ignored.
  static bool CanRender(const std::string& key);

  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;
  // The image row's source once: "RP\\" + the digest for the web, the "hl7://" address for the
  // viewer, with the pointer's text as the stream.
  bool GetImage(std::int32_t index, std::string& name, void*& imageObject,
                TStringList* images) override;

  const std::string& SRCValue() const { return FSRCValue; }

 private:
  std::string FSRCValue;
};

// Puts the reference-pointer renderer into the renderer table.
void RegisterOBXRPRenderer();

}  // namespace halyard
