// RTF of any bytes into a Qt text document, written back as RTF and read again: no crash, and
// no character is lost or added (the layout between them may change: two tables with only an
// empty paragraph between them read back as one). The same through the paged document: the
// body and every header and footer block keep their characters, kinds and ranges.
#include <QGuiApplication>
#include <QTextDocument>
#include <string>

#include "FuzzSupport.h"
#include "rtf_ui/RTFPagedDocument.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"

using namespace halyard;

namespace {

void EnsureRTFFuzzApplication() {
  static int argc = 1;
  static char name[] = "fuzz_rtf_import";
  static char* argv[] = {name, nullptr};
  // No display here: the offscreen platform, unless the caller chose one.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QGuiApplication* application = new QGuiApplication(argc, argv);
  static_cast<void>(application);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnsureRTFFuzzApplication();
  const std::string_view rtf(reinterpret_cast<const char*>(data), size);
  QTextDocument document;
  fuzz::Guarded([&] { RTFToTextDocument(rtf, document); });
  const std::string written = TextDocumentToRTF(document);
  QTextDocument again;
  RTFToTextDocument(written, again);
  const auto characters = [](const QTextDocument& read) {
    QString text = read.toPlainText();
    text.removeIf([](QChar c) { return c.isSpace(); });
    return text;
  };
  if (characters(again) != characters(document)) __builtin_trap();

  TRTFPagedDocument paged;
  fuzz::Guarded([&] { RTFToPagedDocument(rtf, paged); });
  const std::string pagedRTF = PagedDocumentToRTF(paged);
  TRTFPagedDocument pagedAgain;
  RTFToPagedDocument(pagedRTF, pagedAgain);
  if (characters(pagedAgain.Body()) != characters(paged.Body())) __builtin_trap();
  if (pagedAgain.Blocks().size() != paged.Blocks().size()) __builtin_trap();
  for (std::size_t i = 0; i < paged.Blocks().size(); ++i) {
    const TRTFPageBlock& before = paged.Blocks()[i];
    const TRTFPageBlock& after = pagedAgain.Blocks()[i];
    if (before.Kind != after.Kind || before.Range != after.Range ||
        characters(*before.Document) != characters(*after.Document))
      __builtin_trap();
  }
  return 0;
}
