// RTF of any bytes into a Qt text document, written back as RTF and read again: no crash, and
// no character is lost or added (the layout between them may change: two tables with only an
// empty paragraph between them read back as one).
#include <QGuiApplication>
#include <QTextDocument>
#include <string>

#include "FuzzSupport.h"
#include "rtf_ui/RTFToTextDocument.h"
#include "rtf_ui/TextDocumentToRTF.h"

using namespace halyard;

namespace {

void EnsureRTFFuzzApplication() {
  static int argc = 1;
  static char name[] = "fuzz_rtf_import";
  static char* argv[] = {name, nullptr};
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
  return 0;
}
