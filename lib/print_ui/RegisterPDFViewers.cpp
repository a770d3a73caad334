// The QtPdf viewer of "pdfview" panels.
#include "print_ui/RegisterPDFViewers.h"

#include <QLabel>
#include <QLayout>
#include <QPdfDocument>
#include <QPdfView>
#include <QVBoxLayout>

#include <cstdint>

#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "print/UPDFManager.h"
#include "print/ebPrinterManager.h"
#include "print_ui/CupsPrinterSystem.h"
#include "print_ui/DHTMLProfessionalPrint.h"
#include "print_ui/FPrinterSetup.h"

namespace halyard {

namespace {

TLibraryRegistration gPDFViewersRegistration;

// After the printing library's own start-up procedures.
constexpr std::int32_t kPDFViewersStartupPriority = 510;

// A view that owns its document.
class TQtPdfPanelView : public QPdfView {
 public:
  TQtPdfPanelView(const QString& fileName, QWidget* parent)
      : QPdfView(parent), FDocument(new QPdfDocument(this)) {
    FDocument->load(fileName);
    setPageMode(QPdfView::PageMode::MultiPage);
    setZoomMode(QPdfView::ZoomMode::FitToWidth);
    setDocument(FDocument);
  }
  ~TQtPdfPanelView() override { setDocument(nullptr); }

 private:
  QPdfDocument* FDocument;
};

class TQtPdfViewer : public TebInterfacedObject, public virtual IPDFViewer {
 public:
  // `panel` is the QWidget of the page's panel.
  void SetupPanel(void* panel, const std::string& fileName) override {
    auto* host = static_cast<QWidget*>(panel);
    if (!host) return;
    if (!host->layout()) new QVBoxLayout(host);
    host->layout()->setContentsMargins(0, 0, 0, 0);
    host->layout()->addWidget(new TQtPdfPanelView(QString::fromStdString(fileName), host));
  }
};

}  // namespace

void RegisterPDFViewers() {
  gPDFViewersRegistration.Register([] {
    // The view manager keeps its documents in the framework's temporary folder: registered
    // before the framework starts, the viewer joins it at the start.
    const auto registerViewer = [] {
      PDFViewManager()->RegisterViewer(kDefaultPDFViewer, MakeRef<TQtPdfViewer>());
    };
    try {
      FrameworkReg().RegisterStartupShutDownProcedure(kPDFViewersStartupPriority,
                                                      "RegisterPDFViewers", registerViewer,
                                                      nullptr);
    } catch (const EFrameworkAlreadyRunning&) {
      registerViewer();
    }
    RegisterCupsPrinterSystem();
    RegisterPrintSetupDialog();
    SetReportProducerFactory([] { return std::make_unique<TdmProfessionalPrint>(); });
  });
}

}  // namespace halyard
