/*
 * Renders a result or referral message as HTML, lays it out in pages with a header and footer from
 * templates, and prints it as a PDF or shows it in a preview. A message must be set first, then
 * the provider, because a new message clears the provider. PrintForSelectedXCN turns a report
 * set-up into margins, printer and colour choices kept in members; BuildPages reads these to make
 * the pages, and PrintPages writes the PDF and hands it on. PrintReport repeats this for each
 * provider due a copy. FState carries the message, provider and page numbers between these steps.
 */
#include "print_ui/DHTMLProfessionalPrint.h"

#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTemporaryFile>
#include <filesystem>
#include <map>

#include "core/Encoding.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/HL7Exceptions.h"
#include "hl7/IOBRGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "hl7/structures/HL7MessageAnalysisREFAccess.h"
#include "hl7client/calls/HL7Combo.h"
#include "hl7client/calls/HL7QRYI12.h"
#include "hl7client/datasets/HL7VirtualFiles.h"
#include "hl7client/handlers/DREFHandler.h"
#include "images/HL7ImageBuilderIntf.h"
#include "images/HL7ViewBuilder.h"
#include "platform/AtomicFile.h"
#include "print/PrintExceptions.h"
#include "print/PrintStorage.h"
#include "print/ebPrinterManager.h"
#include "print_ui/CupsPrinterSystem.h"
#include "print_ui/PreviewForm.h"
#include "util/ebCommon.h"

namespace halyard {

namespace {

// The pushed files taken over, in this order; "PrintPage.css" is read by the result page's own
// style sheet from the template folder.
constexpr const char* kPushedReportFiles[] = {"Path1_Header.html", "Path1_Footer.html",
                                              "Path1_Default.css", "Path1_A4.css",
                                              "Path1_Custom.css",  "PrintPage.css"};

// The static inside the function is made on first use, so an output can be installed while other
// globals are still being initialised.
TReportPrintOutput& ReportPrintOutputSlot() {
  static TReportPrintOutput output;
  return output;
}

// Used when no output function is installed. A printer system that isn't the CUPS one cannot take
// a finished PDF, so it raises here.
void PrintToCurrentCupsPrinter(const std::string& pdfFile, const std::string& title) {
  const TRef<IPrinterSystem> system = PrinterSystem();
  auto cups = Supports<TCupsPrinterSystem>(system);
  if (!cups) throw EQDPrinterException("No printer to print the report on");
  cups->PrintFile(pdfFile, title);
}

// The result ends in "/", so callers append a bare file name: base "/data" and "FILES" give
// "/data/FILES/". A folder that can't be created raises nothing here; the later file access finds
// it missing.
std::string FolderUnderBase(const char* name) {
  std::string base = Framework()->Base_Directory();
  if (!base.empty() && base.back() != '/') base += '/';
  const std::string folder = base + name + "/";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  return folder;
}

// The error_code form makes an unreadable path count as missing instead of raising.
bool ReportFileExists(const std::string& path) {
  std::error_code error;
  return std::filesystem::is_regular_file(path, error);
}

// `css` as a style element of the document's head: first, so that the document's own style
// sheets win (a default), or last (marked important, it wins over them).
std::string WithStyle(std::string html, const std::string& css, bool first) {
  const std::string style = "<style type=\"text/css\">" + css + "</style>";
  // The lower-case copy serves only the search, so <HEAD> is found too; the insertion goes into
  // the original text.
  const std::string lowered = LowerCase(html);
  std::size_t at = std::string::npos;
  if (first) {
    const std::size_t head = lowered.find("<head");
    if (head != std::string::npos) at = lowered.find('>', head);
    // Steps past the ">" so the style lands inside the head, also when the tag has attributes.
    if (at != std::string::npos) ++at;
  } else {
    at = lowered.find("</head>");
  }
  // A document without the tag looked for gets the style at its very start.
  html.insert(at == std::string::npos ? 0 : at, style);
  return html;
}

constexpr const char* kNoBackgroundsStyle =
    "* { background-color: transparent !important; background-image: none !important; }";
constexpr const char* kMonochromeBlackStyle = "* { color: black !important; }";
constexpr const char* kNoLinkUnderlineStyle = "a { text-decoration: none !important; }";

}  // namespace

void SetReportPrintOutput(TReportPrintOutput output) {
  ReportPrintOutputSlot() = std::move(output);
}

TdmProfessionalPrint::TdmProfessionalPrint() {
  PageLayout.PrintScale = kProfessionalPrintScale;
  FState.ProviderAddress = ProviderCacheAddress;
}

TdmProfessionalPrint::~TdmProfessionalPrint() {
  THL7ViewBuilderBase::FreeImageList(FImages);
}

// Setting the same message again keeps the provider and page numbers. Another message drops them,
// so SetCurrentXCN must come after this call. Clear runs before the assignment because it also
// empties ORX.
void TdmProfessionalPrint::SetORX(const TRef<IMESSAGE_ORX>& orx) {
  if (orx.get() == FState.ORX.get()) return;
  Clear();
  FState.ORX = orx;
}

void TdmProfessionalPrint::SetCurrentXCN(const TRef<IHL7XCN>& xcn) {
  FState.CurrentXCN = FixXCNID(xcn);
}

// Resets the state tied to one message; templates, page layout and print choices stay.
void TdmProfessionalPrint::Clear() {
  FState.PageNumber = 0;
  FState.PageCount = 1;
  FState.CurrentXCN = nullptr;
  FState.ORX = nullptr;
}

std::string TdmProfessionalPrint::TargetFolderForTemplates() {
  return FolderUnderBase("CSS_TEMPLATES");
}

std::string TdmProfessionalPrint::TargetFolderForPushedFiles() {
  return FolderUnderBase("FILES");
}

// Each file is handled on its own: a failure is logged and the next file is still tried. Whatever
// was replaced is then loaded, so the next print uses it.
void TdmProfessionalPrint::AcceptPushedFiles() {
  const std::string pushed = TargetFolderForPushedFiles();
  const std::string templates = TargetFolderForTemplates();
  for (const char* name : kPushedReportFiles) {
    const std::string source = pushed + name;
    if (!ReportFileExists(source)) continue;
    const std::string target = templates + name;
    // The old template goes to ".BAK" and the new one replaces it, each written whole before it
    // takes its name: a failure leaves the old template in place.
    try {
      const std::string incoming = ReadFileToString(source);
      if (ReportFileExists(target)) WriteFileAtomically(target + ".BAK", ReadFileToString(target));
      WriteFileAtomically(target, incoming);
      std::error_code error;
      // The pushed file is removed only after its copy is in place. If an earlier step fails it
      // stays, and the next call tries it again.
      std::filesystem::remove(source, error);
    } catch (const std::exception& error) {
      PassOnOutOfMemory(error);
      PrintLog(2, "TdmProfessionalPrint.AcceptPushedFiles",
               std::string(name) + ": " + error.what());
    }
  }
  LoadTemplatesFromFiles();
}

void TdmProfessionalPrint::LoadTemplatesFromFiles() {
  const std::string folder = TargetFolderForTemplates();
  PrintLog(3, "Loading CSS Templates", "Start");
  for (int i = 0; i < kReportTemplateCount; ++i) {
    const auto which = static_cast<TReportTemplate>(i);
    const std::string path = folder + ReportTemplateFileName(which);
    // A missing file keeps the template already held, so a folder with only some of the files
    // overrides just those.
    if (!ReportFileExists(path)) continue;
    FTemplates.SetTemplate(which, ReadFileToString(path));
    PrintLog(3, "Loading CSS Template", ReportTemplateFileName(which));
  }
  PrintLog(3, "Loading CSS Templates", "Finish");
}

void TdmProfessionalPrint::LoadTemplatesFromVirtualFiles() {
  const TRef<IFileManager> files = GetClientHL7Files();
  PrintLog(3, "Loading CSS Templates from Virtual Files", "Start");
  // Without a file manager the loop doesn't run, and all templates stay as they were.
  for (int i = 0; files && i < kReportTemplateCount; ++i) {
    const auto which = static_cast<TReportTemplate>(i);
    const std::string name = ReportTemplateFileName(which);
    if (!files->VirtualFileExists(name)) continue;
    FTemplates.SetTemplate(which, files->LoadFileAsString(name, teUTF8));
    PrintLog(3, "Loading CSS Template from Virtual Files", name);
  }
  PrintLog(3, "Loading CSS Templates from Virtual Files", "Finish");
}

// Writes the templates held at this moment, including ones loaded from files. A producer that has
// loaded nothing writes its initial set.
void TdmProfessionalPrint::SaveTemplatesToFiles() {
  const std::string folder = TargetFolderForTemplates();
  for (int i = 0; i < kReportTemplateCount; ++i) {
    const auto which = static_cast<TReportTemplate>(i);
    WriteFileAtomically(folder + ReportTemplateFileName(which), FTemplates.Template(which));
  }
}

// Missing files are no error, and the templates already in memory are not changed.
void TdmProfessionalPrint::DeleteLocalTemplateFiles() {
  const std::string folder = TargetFolderForTemplates();
  for (int i = 0; i < kReportTemplateCount; ++i) {
    std::error_code error;
    std::filesystem::remove(folder + ReportTemplateFileName(static_cast<TReportTemplate>(i)),
                            error);
  }
}

void TdmProfessionalPrint::RequireMessage() const {
  HALYARD_ASSERT(FState.ORX, "Nothing to print");
}

// A provider chosen earlier is kept; otherwise the first ordering provider is used, if there is
// one. The message must be set, as it is read without a check.
void TdmProfessionalPrint::UseDefaultProvider() {
  if (FState.CurrentXCN) return;
  const TRef<IOBR> obr = FState.ORX->GetOBR();
  if (obr && obr->Ordering_Provider_Count() > 0) SetCurrentXCN(obr->GetOrdering_Provider(0));
}

// The result message carries only the referral's identifier, as the first value of its first OBX;
// the referral itself is fetched from the default server. The call leaves the message's OBX index
// at 0.
TRef<IMESSAGE_REF> TdmProfessionalPrint::RetrieveREFMessage(const TRef<IMESSAGE_ORX>& orx) {
  HALYARD_ASSERT(orx && orx->GetOBXCount() > 0, "Assertion failure");
  orx->SetOBXIndex(0);
  const TRef<IHL7EI> identifier = Supports<IHL7EI>(orx->GetOBX()->GetObservation_Value(0));
  HALYARD_ASSERT(identifier, "Assertion failure");
  THL7QRYI12 query(nullptr);
  if (!query.RetrieveREFMessage(identifier, kDefaultServerName))
    ExceptionFactory().RaiseException(nullptr, ExceptionClass<EHL7FailedMethod>(),
                                      "Failed to Retrieve REF Message");
  const TRef<IREFAccess> access = CreateREFAccess(query.AsString());
  // The access object is kept in a member so that it lives on after this call, along with the
  // message taken from it.
  FReferralAccess = access;
  return access->GetREF();
}

// Frees the images of the previous body before rendering fills the list again, so nothing may
// still point to the old streams. For a referral, each call fetches the message from the server
// again.
std::string TdmProfessionalPrint::GenerateBody() {
  RequireMessage();
  THL7ViewBuilderBase::FreeImageList(FImages);
  TReportRenderChoice choice;
  if (IsREF) return RenderReferralReport(RetrieveREFMessage(FState.ORX), FImages, choice);
  return RenderResultReport(FState.ORX, FImages, choice);
}

std::string TdmProfessionalPrint::PrintedBody() {
  std::string body = GenerateBody();
  // The font size goes first in the head as a default, so a size in the document's own style sheet
  // wins. The styles after it go last and are marked important, so they override the document. A
  // size of 0 or less adds nothing.
  if (DefaultFontSize > 0)
    body = WithStyle(body, "html { font-size: " + std::to_string(DefaultFontSize) + "pt; }", true);
  body = WithStyle(body, kNoLinkUnderlineStyle, false);
  if (!PrintBodyBackgrounds) body = WithStyle(body, kNoBackgroundsStyle, false);
  if (PrintMonochromeBlack) body = WithStyle(body, kMonochromeBlackStyle, false);
  return body;
}

std::string TdmProfessionalPrint::GenerateHeader() {
  const std::string header = FTemplates.Content(TReportTemplate::Header);
  // Header backgrounds print only when the report set-up asks for them.
  return PrintHeaderColour ? header : WithStyle(header, kNoBackgroundsStyle, false);
}

std::string TdmProfessionalPrint::GenerateFooter() {
  return FTemplates.Content(TReportTemplate::Footer);
}

// Copies the image bytes into a map shared with the returned function. Pages can therefore still
// draw their images after GenerateBody has freed the streams, as happens when PrintForSelectedXCN
// renders a second body while the first pages wait to be printed.
THTMLImageSource TdmProfessionalPrint::BodyImages() {
  auto bytesByName = std::make_shared<std::map<std::string, std::string>>();
  for (int i = 0; i < FImages.Count(); ++i)
    if (auto* stream = static_cast<TStream*>(FImages.Objects(i))) {
      const std::int64_t position = stream->Position();
      std::string bytes(static_cast<std::size_t>(std::max<std::int64_t>(stream->Size(), 0)), '\0');
      stream->SetPosition(0);
      if (!bytes.empty()) stream->ReadBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
      // The stream's position is put back, so this reading goes unnoticed by other users of it.
      stream->SetPosition(position);
      // Names are compared in lower case; of two that differ only in case, the first is kept.
      bytesByName->emplace(LowerCase(FImages[i]), std::move(bytes));
    }
  return [bytesByName](const std::string& name, std::string& bytes) {
    const auto found = bytesByName->find(LowerCase(name));
    if (found == bytesByName->end()) return false;
    bytes = found->second;
    return true;
  };
}

std::unique_ptr<TReportPages> TdmProfessionalPrint::BuildPages() {
  RequireMessage();
  UseDefaultProvider();
  auto pages = std::make_unique<TReportPages>(PrintedBody(), PageLayout, BodyImages());
  FState.PageCount = pages->PageCount();
  // The callbacks capture this, so the pages must not outlive the object that built them. Page
  // number and count are put in FState before the header or footer is generated.
  pages->Header = [this](std::int32_t page, std::int32_t count) {
    FState.PageNumber = page;
    FState.PageCount = count;
    return GenerateHeader();
  };
  pages->Footer = [this](std::int32_t page, std::int32_t count) {
    FState.PageNumber = page;
    FState.PageCount = count;
    return GenerateFooter();
  };
  // A template that ends inside a tag fails here, before any page is drawn.
  FState.PageNumber = 1;
  GenerateHeader();
  GenerateFooter();
  return pages;
}

bool TdmProfessionalPrint::PrintPages(const TReportPages& pages, std::int32_t fromPage,
                                      std::int32_t toPage,
                                      const std::function<bool(std::int32_t page)>& pageEvent) {
  // The temporary file is deleted when this method returns, so the output function must have
  // finished with it, or copied it, by then.
  QTemporaryFile file(QDir::tempPath() + "/halyard_report_XXXXXX.pdf");
  if (!file.open()) throw EQDPrinterException("Unable to write the report for printing");
  bool finished = false;
  {
    // The block ends the writer before the file is flushed and passed on, so the PDF is complete
    // by then.
    QPdfWriter writer(&file);
    writer.setResolution(300);
    // The page itself has no margins, because the report's margins are already part of the layout
    // the pages were built with.
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    writer.setTitle("Result report");
    writer.setCreator("Quandrel");
    finished = pages.Print(writer, fromPage, toPage, pageEvent);
  }
  // A stopped print sends nothing: no half report reaches the printer.
  if (!finished) return false;
  file.flush();
  const std::string path = file.fileName().toStdString();
  const std::string title = "Result report";
  if (ReportPrintOutputSlot())
    ReportPrintOutputSlot()(path, title);
  else
    PrintToCurrentCupsPrinter(path, title);
  return true;
}

// Each call sets margins, paper, printer and colour choices afresh from the set-up, so nothing
// carries over from the previous provider's copy.
void TdmProfessionalPrint::PrintForSelectedXCN(TReportSetup& setup, QWidget* parent,
                                               bool setPaperUsingReport, bool preview) {
  RequireMessage();
  PageLayout.MarginBottom = setup.MarginBottom;
  PageLayout.MarginLeft = setup.MarginLeft;
  PageLayout.MarginRight = setup.MarginRight;
  const TRef<IPrinterManager> manager = PrinterManager();
  // Custom paper needs all three: the caller's wish, a chosen provider, and that provider's ID
  // marked for it in the manager. Otherwise the A4 printer and its top margin are used.
  const bool custom = setPaperUsingReport && FState.CurrentXCN &&
                      manager->GetCustomPaperSize(FState.CurrentXCN->GetIDNumber());
  const std::string printerSetup = custom ? setup.PrinterCustom : setup.Printer_A4;
  PageLayout.MarginTop = custom ? setup.MarginTopCustom : setup.MarginTopA4;
  FState.PaperSize = custom ? TPaperSize::ppPathology : TPaperSize::ppA4;
  // A set-up that is not there leaves the current printer and prints no backgrounds; a colour
  // printer's set-up prints them, a monochrome one prints the text black.
  const int setupIndex = manager->PrinterSetupIndex(printerSetup);
  PrintBodyBackgrounds = false;
  PrintMonochromeBlack = false;
  if (setupIndex != -1) {
    // Makes the set-up's printer the current one, which is where PrintToCurrentCupsPrinter sends
    // the file, so it has to happen before printing.
    manager->ApplyPrinterSetup(printerSetup);
    PrintBodyBackgrounds = manager->GetPrinterSetups(setupIndex).Color() == 2;
    PrintMonochromeBlack = !PrintBodyBackgrounds;
  }
  DefaultFontSize = setup.BodyFontSize;
  PrintHeaderColour = setup.PrintBackgroundHeader;
  if (preview) {
    PrintPreview(parent);
    return;
  }
  // The pages are counted at the scale they are printed at, so exactly the laid-out pages go out;
  // a count at the scale an earlier preview left would cut pages off or add blank ones.
  const double earlierScale = PageLayout.PrintScale;
  PageLayout.PrintScale = kProfessionalPrintScale;
  const std::unique_ptr<TReportPages> pages = BuildPages();
  // This second layout serves only the log line. The print scale stays at the standard value
  // afterwards, so the extra rendering isn't repeated on later copies unless something changes the
  // scale again.
  if (earlierScale != kProfessionalPrintScale) {
    TReportPageLayout earlier = PageLayout;
    earlier.PrintScale = earlierScale;
    const int earlierCount = TReportPages(PrintedBody(), earlier, BodyImages()).PageCount();
    if (earlierCount != pages->PageCount())
      PrintLog(3, "TdmProfessionalPrint.PrintForSelectedXCN",
               "Pages at the earlier print scale: " + std::to_string(earlierCount) +
                   ", printed: " + std::to_string(pages->PageCount()));
  }
  // The range covers the pages just laid out, the first and last included.
  PrintPages(*pages, 1, pages->PageCount());
}

// The ordering provider's copy comes first, then one for each copies-to provider when printAll is
// set. An exception from one copy ends the method, and the remaining copies are not printed.
void TdmProfessionalPrint::PrintReport(TReportSetup& setup, QWidget* parent, bool printAll) {
  RequireMessage();
  const TRef<IOBR> obr = FState.ORX->GetOBR();
  // The provider of an earlier print is dropped first, so an order without an ordering provider
  // doesn't take over that provider's paper.
  FState.CurrentXCN = nullptr;
  if (obr && obr->Ordering_Provider_Count() > 0) SetCurrentXCN(obr->GetOrdering_Provider(0));
  PrintForSelectedXCN(setup, parent, true, false);
  if (!printAll || !obr) return;
  for (std::int32_t i = 0; i < obr->Result_Copies_To_Count(); ++i) {
    const TRef<IHL7XCN> entry = obr->GetResult_Copies_To(i);
    // The paper is chosen by ID number, so entries without one are passed over. With an ordering
    // provider and three copies-to entries, one lacking an ID, three copies go out.
    if (!entry || entry->GetIDNumber().empty()) continue;
    SetCurrentXCN(entry);
    PrintForSelectedXCN(setup, parent, true, false);
  }
}

// Uses a fixed A4 layout instead of a report set-up and overwrites the members PrintForSelectedXCN
// sets. The printer receives pages whose header and footer callbacks point back here, so this
// object must exist for as long as they are drawn.
void TdmProfessionalPrint::BuildMetafilePagedPrinter(TLinkMetafilePrinter& printer,
                                                     QWidget* /*parent*/) {
  RequireMessage();
  FState.PaperSize = TPaperSize::ppA4;
  PageLayout.MarginTop = 7.6;
  PageLayout.MarginLeft = 0.1;
  PageLayout.MarginRight = 0.1;
  PageLayout.MarginBottom = 1.7;
  PageLayout.PrintScale = kProfessionalPrintScale;
  DefaultFontSize = 8;
  PrintHeaderColour = false;
  PrintBodyBackgrounds = true;
  PrintMonochromeBlack = false;
  printer.SetPages(MakeRef<TReportPagedDocument>(BuildPages()));
}

void TdmProfessionalPrint::PrintPreview(QWidget* parent) {
  RequireMessage();
  TPreviewForm form(parent, *this);
  // The dialog opens only when Render succeeds, and exec keeps this call waiting until it is
  // closed, so the form can live on the stack.
  if (form.Render()) form.exec();
}

}  // namespace halyard
