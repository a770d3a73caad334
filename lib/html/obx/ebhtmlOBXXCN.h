// Person rows: an XCN observation as its label, linked to the identifier hint, and the person's
// given and family names.
#pragma once

#include <string>

#include "html/obx/ebhtmlOBX.h"

namespace halyard {

class TebhtmlOBXXCN : public TebOBXHtmlLine {
 public:
  using TebOBXHtmlLine::TebOBXHtmlLine;

  // "XCN", case ignored.
  static bool CanRender(const std::string& key);

  // One row; `obxIndex` is left as it is.
  void RenderHTML(TXMLNode* parentNode, const TRef<IHTMLDisplayParams>& displayParams,
                  std::int32_t& obxIndex,
                  const TRef<IDisplaySegmentType>& displaySegmentType) override;
};

// Puts the person renderer into the renderer table.
void RegisterOBXXCNRenderer();

}  // namespace halyard
