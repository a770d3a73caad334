// Registration of the HTML engine's services with the layers below.
#include "htmlview_ui/RegisterHTMLView.h"

#include "html/obx/ebhtmlOBXCD.h"
#include "html/seams/HTMLPDFWriterIntf.h"
#include "html/seams/HTMLPageRendererIntf.h"
#include "htmlview_ui/HTMLPDFWriter.h"
#include "htmlview_ui/HTMLPageRenderer.h"
#include "htmlview_ui/SeriesGrapher.h"

namespace halyard {

void RegisterHTMLView() {
  SetHTMLPageRenderer(MakeRef<THTMLPageRenderer>());
  SetHTMLPDFWriter(MakeRef<THTMLPDFWriter>());
  SetSeriesGrapherFactory([] { return TRef<ISeriesGrapher>(MakeRef<TSeriesGrapher>()); });
}

void UnregisterHTMLView() {
  SetHTMLPageRenderer(nullptr);
  SetHTMLPDFWriter(nullptr);
  SetSeriesGrapherFactory(nullptr);
}

}  // namespace halyard
