// Registration of lib/print.
#include "print/RegisterPrint.h"

#include "core/LibraryRegistration.h"
#include "core/ebFrame.h"
#include "print/PrintExceptions.h"
#include "print/UPDFManager.h"
#include "print/UPDFMergeManager.h"
#include "print/ebPrinterManager.h"

namespace halyard {

#define HALYARD_EXCEPTION_TABLE "print/PrintExceptions.def"
#include "util/ExceptionTableRegistration.inc"

namespace {

TLibraryRegistration gPrintRegistration;

// The pages' PDF store: the view manager, made when a page first stores a document.
class TPDFViewManagerStore : public TebInterfacedObject, public virtual IPDFDocumentStore {
 public:
  std::string AddDocumentStream(const std::string& name, TStream& stream) override {
    return Store()->AddDocumentStream(name, stream);
  }
  bool FindDocument(const std::string& reference, std::vector<std::uint8_t>& document) override {
    return Store()->FindDocument(reference, document);
  }

 private:
  static TRef<IPDFDocumentStore> Store() { return Supports<IPDFDocumentStore>(PDFViewManager()); }
};

void RegisterPrintShutdown() {
  for (const TFrameworkStartShutProc& proc : FrameworkReg().Procedures())
    if (proc.UnitName == "ebPrinterManager") return;
  try {
    FrameworkReg().RegisterStartupShutDownProcedure(500, "ebPrinterManager", nullptr,
                                                    [] { ReleasePrinterManager(); });
    FrameworkReg().RegisterStartupShutDownProcedure(500, "UPDFManager", nullptr, [] {
      ReleasePDFMergeManager();
      ReleasePDFViewManager();
    });
  } catch (const EFrameworkAlreadyRunning&) {
    // Too late for this run: the managers go with the process.
  }
}

}  // namespace

void RegisterPrint() {
  gPrintRegistration.Register([] {
    RegisterExceptionTable();
    RegisterPrintShutdown();
    SetPDFDocumentStore(MakeRef<TPDFViewManagerStore>());
  });
}

}  // namespace halyard
