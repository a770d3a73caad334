// qpdf finishes and merges the PDF documents; the pages themselves are the engine's.
#include "images/ResultPDFOutput.h"

#include <functional>
#include <mutex>
#include <set>

#include "core/Exception.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "rtf/RTFLayoutEngine.h"

namespace halyard {

namespace {

// Finishes report PDFs, merges the message's PDF attachments into them, converts RTF to PDF and
// reads the related settings. The merge route and the RTF converter are process-wide, held in
// function statics behind a mutex each; they are copied out under the lock and used after it is
// released. Both have a fallback when nothing is installed: JoinPDFDocuments for the route, the
// RTF layout engine for the converter. Attachments that cannot be read are logged and left out of
// the merge, and their names are returned.
constexpr const char* kPDFGenerationSection = "PDFGeneration";
constexpr const char* kPDFMergeLocation = "TORUImageBuilder.BuildPDFStreamMDM";
constexpr const char* kPDFGenerationLocation = "TORUImageBuilder.PDFGeneration";

// `log`, or the framework's log when null (kept alive by `framework`); null when neither.
IebLog* PDFOutputLog(IebLog* log, TRef<IebLog>& framework) {
  if (log != nullptr) return log;
  framework = FrameworkLog();
  return framework.get();
}

void WriteStringToStream(TStream& stream, const std::string& bytes) {
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
}

class TRTFToPDFThroughLayoutEngine : public TebInterfacedObject, public virtual IRTFToPDF {
 public:
  explicit TRTFToPDFThroughLayoutEngine(TRef<IRTFLayoutEngine> engine)
      : FEngine(std::move(engine)) {}
  void RenderPDF(std::string_view rtf, TStream& stream) override {
    FEngine->RenderPDF(rtf, stream);
  }

 private:
  TRef<IRTFLayoutEngine> FEngine;
};

std::mutex& RTFToPDFLock() {
  static std::mutex lock;
  return lock;
}

TRef<IRTFToPDF>& InstalledRTFToPDF() {
  static TRef<IRTFToPDF> converter;
  return converter;
}

// `read` over the global settings (when there are any) under the storage lock.
void ReadPDFGenerationSettings(const std::function<void(IebStorage&)>& read) {
  const TRef<IFramework> framework = Framework();
  const TRef<ISync> sync = framework->StorageSync();
  // Taken before the storage is fetched and given back on both paths, since EndRead must also
  // follow a callback that throws; without a sync object the settings are read unlocked.
  if (sync) sync->BeginRead();
  try {
    if (const TRef<IebStorage> storage = framework->GlobalStorage()) read(*storage);
  } catch (...) {
    if (sync) sync->EndRead();
    throw;
  }
  if (sync) sync->EndRead();
}

std::mutex& PDFMergeRouteLock() {
  static std::mutex lock;
  return lock;
}

TPDFMergeRoute& InstalledPDFMergeRoute() {
  static TPDFMergeRoute route;
  return route;
}

std::string MergeThroughRoute(const std::string& report, const std::vector<std::string>& others) {
  // Only the copy is made under the lock, so a long merge does not hold up SetPDFMergeRoute, and a
  // route may itself call that without deadlock.
  TPDFMergeRoute route;
  {
    std::lock_guard<std::mutex> guard(PDFMergeRouteLock());
    route = InstalledPDFMergeRoute();
  }
  return route ? route(report, others) : JoinPDFDocuments(report, others);
}

}  // namespace

// An empty route brings back the built-in join.
void SetPDFMergeRoute(TPDFMergeRoute route) {
  std::lock_guard<std::mutex> guard(PDFMergeRouteLock());
  InstalledPDFMergeRoute() = std::move(route);
}

bool PDFLogPagesSetting() {
  bool logPages = false;
  ReadPDFGenerationSettings([&](IebStorage& storage) {
    logPages = storage.ReadBool(kPDFGenerationSection, "LogEMF", false);
  });
  return logPages;
}

// The comparison ignores case and looks only at the first five characters, so a plain http link
// fails on its fifth one, the colon.
bool IsPDFLinkURL(std::string_view url) {
  return url.size() >= 5 && SameText(url.substr(0, 5), "https");
}

std::string FinishResultPDF(const std::string& pdf, const std::vector<TPDFLinkArea>& links,
                            const TPDFDocumentInfo& info) {
  std::vector<TPDFLinkArea> shown;
  for (const TPDFLinkArea& link : links)
    if (IsPDFLinkURL(link.Url)) shown.push_back(link);
  return FinishPDFDocument(pdf, shown, info);
}

std::vector<std::string> MergePDFAttachments(const std::string& report,
                                             const std::vector<TPDFAttachment>& attachments,
                                             TStream& stream, IebLog* log) {
  std::vector<std::string> sound;
  std::vector<std::string> skipped;
  for (const TPDFAttachment& attachment : attachments) {
    try {
      sound.push_back(SoundPDFCopy(attachment.Bytes, attachment.Name));
    } catch (const std::exception& e) {
      // Runs before the attachment is recorded as skipped, so whatever it throws ends the merge
      // instead of counting as an unreadable attachment.
      PassOnOutOfMemory(e);
      skipped.push_back(attachment.Name);
      TRef<IebLog> framework;
      if (IebLog* target = PDFOutputLog(log, framework))
        target->SendString(
            llError, kPDFMergeLocation,
            "PDF attachment \"" + attachment.Name + "\" skipped, it cannot be read: " + e.what());
    }
  }
  // The report has not been tried out like the attachments, so a failure to read it raises here;
  // the merge is complete before the first byte goes to the stream.
  WriteStringToStream(stream, MergeThroughRoute(report, sound));
  return skipped;
}

TPDFDocumentInfo PDFDocumentInfoFor(TPDFConformanceProfile profile, IebLog* log) {
  TPDFDocumentInfo info;
  if (profile != TPDFConformanceProfile::pcpPDFALevelA) return info;
  info.PDFA1b = true;
  info.Keywords = "PDF/A-1b; level A asked, tagged PDF not written";
  TRef<IebLog> framework;
  if (IebLog* target = PDFOutputLog(log, framework))
    target->SendString(llError, kPDFGenerationLocation,
                       "PDF/A level A needs tagged PDF, which is not written: PDF/A-1b instead");
  return info;
}

std::string PDFEngineSetting(IebLog* log) {
  std::string stored;
  ReadPDFGenerationSettings([&](IebStorage& storage) {
    stored = storage.ReadString(kPDFGenerationSection, "Engine", "");
  });
  // Any value other than llPDF, compared without case, counts as wPDF, the empty default included.
  const std::string engine = SameText(stored, "llPDF") ? "llPDF" : "wPDF";
  static std::mutex noticeLock;
  static std::set<std::string> noticed;
  bool first = false;
  {
    std::lock_guard<std::mutex> guard(noticeLock);
    // The insert reports whether the stored text is new, so each distinct spelling is logged at
    // most once per process, even with several threads.
    first = noticed.insert(stored).second;
  }
  TRef<IebLog> frameworkLog;
  if (first)
    if (IebLog* target = PDFOutputLog(log, frameworkLog))
      target->SendString(llInfo, kPDFGenerationLocation,
                         "PDF engine \"" + stored + "\" read as " + engine +
                             "; both engines write through the one PDF page writer");
  return engine;
}

bool ArePDFsPresent(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    // Only the ending counts: SCAN.PDF matches, a.pdf.txt does not.
    const std::string lower = LowerCase(name);
    if (lower.size() >= 4 && lower.compare(lower.size() - 4, 4, ".pdf") == 0) return true;
  }
  return false;
}

void ChooseDisplayByPrecedence(const std::vector<std::string>& precedence,
                               const std::vector<std::string>& kinds, bool& useRTF) {
  // The order of precedence decides, not that of kinds: with precedence PDF, RTF and kinds RTF,
  // PDF the choice is PDF and useRTF becomes false. Without a match useRTF keeps the caller's
  // value.
  for (const std::string& entry : precedence)
    for (const std::string& kind : kinds)
      if (SameText(entry, kind)) {
        useRTF = SameText(kind, "RTF");
        return;
      }
}

void SetRTFToPDF(TRef<IRTFToPDF> converter) {
  std::lock_guard<std::mutex> guard(RTFToPDFLock());
  InstalledRTFToPDF() = std::move(converter);
}

// An installed converter wins. The lock is released before the layout engine is asked, and each
// such call wraps the engine anew; null means that neither exists.
TRef<IRTFToPDF> RTFToPDF() {
  {
    std::lock_guard<std::mutex> guard(RTFToPDFLock());
    if (InstalledRTFToPDF()) return InstalledRTFToPDF();
  }
  if (TRef<IRTFLayoutEngine> engine = RTFLayoutEngine())
    return MakeRef<TRTFToPDFThroughLayoutEngine>(engine);
  return nullptr;
}

void RTF2PDF(std::string_view rtf, TStream& stream) {
  const TRef<IRTFToPDF> converter = RTFToPDF();
  if (!converter) throw Exception("RTF to PDF conversion not available");
  // Rendering into memory first leaves the caller's stream untouched when the conversion throws.
  TMemoryStream pdf;
  converter->RenderPDF(rtf, pdf);
  stream.CopyFrom(pdf, 0);
}

}  // namespace halyard
