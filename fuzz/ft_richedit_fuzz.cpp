// Formatted text of any bytes into a rich-text document and back: no crash, runs never longer
// than the walker's buffer, what comes back holds no control character but the highlight marks
// (2 and 3) and line ends (CR, or CR LF), and the document's FT written straight from its blocks
// is the FT of its RTF, after an edit in its middle and its undo too.
#include <QApplication>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <optional>
#include <string>

#include "controls_ui/HL7FTtoUIParser.h"
#include "convert/RTF2QD.h"
#include "convert/RTFSections.h"
#include "rtf_ui/TextDocumentToRTF.h"

using namespace halyard;

namespace {

void EnsureFTFuzzApplication() {
  static int argc = 1;
  static char name[] = "fuzz_ft_richedit";
  static char* argv[] = {name, nullptr};
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static QApplication* application = new QApplication(argc, argv);
  static_cast<void>(application);
}

// The way back as the editor goes it, with fixed reader settings instead of the framework's.
std::string FTFuzzBack(const QTextDocument& document, bool wordWrap, bool substitutions) {
  rtf2hl7::TRTFReaderSettings settings;
  settings.PerformCharSubstitutions = substitutions;
  rtf2hl7::TRTF2QD converter(settings, 85, rtf2hl7::TDataTableSettings{});
  converter.SetWordWrapParagraphs(wordWrap);
  return converter.Convert(TextDocumentToRTF(document));
}

// The document written straight from its blocks, where it can be, gives the same FT.
void FTFuzzCheckDirect(const QTextDocument& document, bool wordWrap, bool substitutions,
                       const std::string& back) {
  rtf2hl7::TRTFReaderSettings settings;
  settings.PerformCharSubstitutions = substitutions;
  const std::optional<std::string> direct =
      PlainDocumentToHL7FT(document, settings, wordWrap ? 85 : rtf2hl7::kRTFUnwrappedLineLength);
  if (direct && *direct != back) __builtin_trap();
}

void FTFuzzCheck(const std::string& ft) {
  for (std::size_t i = 0; i < ft.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(ft[i]);
    if (c == 2 || c == 3 || c == '\r' || c >= 0x20) continue;
    if (c == '\n' && i > 0 && ft[i - 1] == '\r') continue;
    __builtin_trap();
  }
}

}  // namespace

// Fontconfig keeps what it matched for each family name for the life of the process; those
// caches are not leaks of the conversion.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnsureFTFuzzApplication();
  const std::string_view ft(reinterpret_cast<const char*>(data), size);

  THL7FTtoUIParser parser;
  parser.OnTextOutput = [](THL7FTtoUIParser&, const QString& text) {
    if (text.isEmpty() || text.toUcs4().size() > THL7FTtoUIParser::kBufferSize) __builtin_trap();
  };
  parser.Convert(ft);

  QTextDocument document;
  WriteHL7FTToDocument(ft, document);
  for (const bool wordWrap : {false, true}) {
    for (const bool substitutions : {false, true}) {
      const std::string back = FTFuzzBack(document, wordWrap, substitutions);
      FTFuzzCheck(back);
      FTFuzzCheckDirect(document, wordWrap, substitutions, back);
    }
  }

  // An edit puts its text at the end of the document's buffer, wherever it goes, and its undo
  // leaves it there: the document's order is no longer the buffer's.
  if (size >= 2) {
    QTextCursor cursor(&document);
    cursor.setPosition(static_cast<int>((data[0] | data[1] << 8) % document.characterCount()));
    const QString text = QStringLiteral("ed\u2029it");
    if (data[0] & 2) {
      cursor.insertText(text);  // in the format where it goes
    } else {
      QTextCharFormat format;
      format.setFontWeight(data[0] & 1 ? QFont::Bold : QFont::Normal);
      cursor.insertText(text, format);
    }
    for (const bool undone : {false, true}) {
      if (undone) document.undo();
      const bool wordWrap = data[1] & 1;
      const std::string back = FTFuzzBack(document, wordWrap, false);
      FTFuzzCheck(back);
      FTFuzzCheckDirect(document, wordWrap, false, back);
    }
  }

  QTextEdit edit;
  edit.setPlainText(QStringLiteral("tail"));
  THL7FTtoUIParser_ToRichEdit toEdit(&edit);
  toEdit.Convert(ft);
  if (!edit.toPlainText().endsWith(QStringLiteral("tail"))) __builtin_trap();
  return 0;
}
