// Fuzzed OBX groups under a fixed result header, each row rendered through the renderer table
// (with a grapher that draws the chart layout, an RTF measurement that refuses what is no RTF, a
// registered XFDF manager and fuzzed display options) and a follow-up marker through the
// follow-up renderer into one table: the program's exceptions are answers, the images go to the
// page's list, and the table written out is always well-formed XML. The last byte chooses the
// pathology layout, the one before it the display options.
#include <unistd.h>

#include <filesystem>
#include <string>

#include "HandlerFuzzSupport.h"
#include "PageFuzzSupport.h"
#include "support/FakeStorage.h"
#include "XML/RegisterXML.h"
#include "XML/XMLLite.h"
#include "config/RegisterConfig.h"
#include "core/SysUtils.h"
#include "hl7/IOBXGen.h"
#include "hl7client/handlers/DORXHandler.h"
#include "html/RegisterHTML.h"
#include "html/obx/ebhtmlOBX.h"
#include "html/OBXRowFakes.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "html/seams/RTFMeasurementIntf.h"
#include "html/seams/XFDFManagerIntf.h"
#include "html/obx/ebhtmlOBXCD.h"
#include "html/obx/ebhtmlOBXValues.h"
#include "core/Streams.h"
#include "core/StringList.h"
#include "core/ebRegistrar.h"
#include "util/ebString.h"

using namespace halyard;

namespace {

constexpr const char* kRowsHeader =
    "MSH|^~\\&|LAB|LABFAC|RCV|RCVFAC|20260101120000||ORU^R01|CTL0001|P|2.3.1\r"
    "PID|1||P1^^^AUTH||FIRST^PATIENT\r"
    "OBR|1||F11|ELEC^Electrolytes^L|||20260101\r";

// Writes the picture's size as its bytes; the layout is what a real grapher draws.
class TLayoutGrapher : public TebInterfacedObject, public virtual ISeriesGrapher {
 public:
  void ProduceECGGraph(const std::string&, const std::vector<std::string>& series,
                       TStream& stream, std::int32_t& height, std::int32_t& width) override {
    const TECGGraphLayout layout = ECGGraphLayout(series);
    if (layout.Points.size() > series.size()) __builtin_trap();
    height = layout.Height;
    width = layout.Width;
    stream.Write(&width, sizeof width);
  }
};

// Form data whose names carry what a hostile manager might hand back.
class TEchoXFDFManager : public TebInterfacedObject, public virtual IXFDFManager {
 public:
  std::string PDFLocation() override { return FName + "<&>"; }
  std::string XFDFKey() override { return FName; }
  std::string PDFFileName() override { return "../" + FName + "\"<b>.pdf"; }
  std::string MergedPDFFileName() override { return FName + "|merged"; }
  void LoadXFDF(const std::string& name, TStream&) override { FName = name; }
  bool HasAssociatedPDF() override { return FName.size() % 2 == 0; }

 private:
  std::string FName;
};

// Embedded document messages are saved here; emptied after every input.
std::string RowsTemporaryFolder() {
  static const std::string folder = [] {
    std::string made = fuzz::ScratchFolder("obx_rows_fuzz");
    made.pop_back();
    return made;
  }();
  return folder;
}

// The display options the encapsulated-data and formatted-text rows read, one bit each.
void ApplyRowOptions(const TRef<IHTMLDisplayParams>& params, std::uint8_t bits) {
  params->SetShowExtraLinks(bits & 1);
  params->SetForWeb(bits & 2);
  params->SetForPrinter(bits & 4);
  params->SetForAUSPDIDisplaySegment(bits & 8);
  params->SetEmbedImgSrcData(bits & 16);
  params->SetShowSaveAsLink(bits & 32);
  if (bits & 64) params->SetDocumentAdapter(MakeRef<TRecordingAdapter>());
  params->SetStrictMode(bits & 128);
  params->SetTemporaryDirectory(RowsTemporaryFolder());
}

// The page framework with a grapher that draws the layout, an RTF measurement and a form-data
// manager.
void StartRowsFramework() {
  StartPageTestFramework();
  SetSeriesGrapherFactory([]() -> TRef<ISeriesGrapher> { return MakeRef<TLayoutGrapher>(); });
  TLengthRTFMeasurement::Install();
  RegisterCreatableObject<TEchoXFDFManager>("TEchoXFDFManager");
  Registrar().RegisterObject(kXFDFManagerInterface, "TEchoXFDFManager", "ANY",
                             TBaseClass::bcebObject);
}

void RenderRows(const TRef<IOBXSequence>& sequence, const TRef<IHTMLDisplayParams>& params,
                TXMLNode* table) {
  const std::int32_t count = fuzz::Bounded(sequence->GetOBXCount());
  for (std::int32_t index = 0; index < count;) {
    sequence->SetOBXIndex(index);
    TRef<IOBX> obx = sequence->GetOBX();
    std::int32_t next = index + 1;
    fuzz::Guarded([&] {
      if (Trim(obx->ValueAsString()) == kFollowupArchetypeID) {
        std::int32_t groupEnd = index;
        MakeRef<TFollowupRenderer>()->RenderHTML(table, sequence, params, groupEnd);
        if (groupEnd <= index) __builtin_trap();
        next = groupEnd;
        return;
      }
      params->GetOBXProperties()->SetOBXIndex(index);
      TRef<IHtmlOBXLine> line = CreateOBXLineRenderer(obx->GetValue_Type(), sequence);
      std::int32_t obxIndex = index;
      line->RenderHTML(table, params, obxIndex, nullptr);
      if (auto* base = dynamic_cast<TebOBXHtmlLine*>(line.get())) {
        base->AddRow(table, params);
        base->LabelClasses(params);
        base->DateObservationIfNotSameAsOBRReported(params);
      }
      line->AddImages(params->GetImages());
      line->IsAbnormal();
      line->IsModified();
    });
    index = next;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static bool started = (StartRowsFramework(), true);
  (void)started;
  FuzzedDataProvider input(data, size);
  const bool pathology = input.ConsumeBool();
  const std::uint8_t options = input.ConsumeIntegral<std::uint8_t>();
  const std::string observations = input.ConsumeRemainingBytesAsString();
  TRef<TdmORXHandler> handler = fuzz::LoadedHandler<TdmORXHandler>(kRowsHeader + observations);
  if (!handler) return 0;
  TRef<IHTMLDisplayParams> params = MakeRef<THtmlDisplayParams>();
  params->SetIsPathology(pathology);
  ApplyRowOptions(params, options);
  SetPDFDocumentStore(MakeRef<TMemoryPDFDocumentStore>());
  TXMLDoc page("table");
  fuzz::Guarded([&] {
    TRef<IOBXSequence> sequence = Supports<IOBXSequence>(handler->ORX(0, 0, 0));
    if (sequence) RenderRows(sequence, params, page.Root());
  });
  fuzz::TrapUnlessPageRereads(page);
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(RowsTemporaryFolder(), ignored)) {
    std::filesystem::remove(entry.path(), ignored);
  }
  return 0;
}
