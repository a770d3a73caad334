// Person rows of the result table.
#include "html/obx/ebhtmlOBXXCN.h"

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "html/xhtml/UHTMLText.h"

namespace halyard {

// Turns an observation whose value is a person into one table row, either a plain name cell or a
// linked label beside the name. The renderer table reaches the class through
// RegisterOBXXCNRenderer and CanRender's key test, and RenderHTML then appends straight to the
// caller's node.
bool TebhtmlOBXXCN::CanRender(const std::string& key) { return SameText(key, "XCN"); }

void TebhtmlOBXXCN::RenderHTML(TXMLNode* parentNode,
                               const TRef<IHTMLDisplayParams>& displayParams, std::int32_t&,
                               const TRef<IDisplaySegmentType>&) {
  // Value 0 alone is read; a value that is not an XCN raises here, before any row has been added
  // to the parent.
  TRef<IHL7XCN> person = Supports<IHL7XCN>(OBX()->GetObservation_Value(0));
  if (!person) throw EInvalidCast("Interface not supported");
  const std::string name = person->GetGivenName() + " " + person->GetFamilyName();
  const std::string label =
      OBXValueDisplay().DisplayLabel(displayParams->GetOBXProperties()->GetFirstInGroup());
  TXMLNode* row = parentNode->NodeNew("tr");
  // Without a label there is nothing to link, so the row ends as one cell with no class, hint or
  // column span.
  if (label.empty()) {
    row->NodeNew("td")->SetValueAsString(name);
    return;
  }
  row->AttributeAdd("class", RowClass(displayParams));
  TXMLNode* link = row->NodeNew("td")->NodeNew("a");
  link->AttributeAdd("href", ObservationHintHref(OBX()));
  link->AttributeAdd("class", "hint");
  link->SetValueDirect(HTMLNonBlank(label));
  TXMLNode* nameCell = row->NodeNew("td");
  nameCell->AttributeAdd("align", "left");
  nameCell->AttributeAdd("colspan", displayParams->GetColSpan());
  nameCell->SetValueAsString(name);
}

void RegisterOBXXCNRenderer() {
  RegisterOBXLineRenderer(
      OBXLineRendererClassOf<TebhtmlOBXXCN>("TebhtmlOBXXCN", TOBXLinePlace::XCN));
}

}  // namespace halyard
