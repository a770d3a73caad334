// Registration of lib/print.
#include "print/RegisterPrint.h"

#include "core/LibraryRegistration.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "images/ResultPDFOutput.h"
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

// A report and its attachments merged through a merge group of their own, removed afterwards.
std::string MergeThroughGroup(const std::string& report, const std::vector<std::string>& others) {
  const TRef<IPDFMergeManager> manager = PDFMergeManager();
  const std::string group = manager->NewPDFMergeGroup();
  try {
    std::vector<std::string> paths;
    auto add = [&](const std::string& name, const std::string& bytes) {
      TMemoryStream stream;
      if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      paths.push_back(manager->AddPDFStream(group, name, stream));
    };
    add("report.pdf", report);
    // Names of the group's own making: attachment names come from the message.
    for (std::size_t i = 0; i < others.size(); ++i)
      add("attachment_" + std::to_string(i + 1) + ".pdf", others[i]);
    TMemoryStream merged;
    TMergePDFInMainThread::GenerateInMainThread(merged, paths);
    manager->RemovePDFMergeGroup(group);
    std::string bytes(static_cast<std::size_t>(merged.Size()), '\0');
    merged.SetPosition(0);
    if (!bytes.empty()) merged.ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
    return bytes;
  } catch (...) {
    manager->RemovePDFMergeGroup(group);
    throw;
  }
}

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
    SetPDFMergeRoute(MergeThroughGroup);
  });
}

}  // namespace halyard
