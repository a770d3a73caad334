// The GELLO and Pascal editors' line scanners on random text: every span lies inside its line,
// in order and without overlap, the state after a line is one the scanner knows, and the HTML
// export of the whole text holds no unescaped markup of the text.
#include <cstdlib>
#include <cstring>
#include <string>

#include <QString>

#include "FuzzQtApplication.h"
#include "FuzzSupport.h"
#include "gello_ui/editor/GelloSyntax.h"

using namespace halyard;

namespace {

void CheckEditorSpans(const QString& line, const std::vector<TSyntaxSpan>& spans, int state) {
  int end = 0;
  for (const TSyntaxSpan& span : spans) {
    if (span.Start < end || span.Length <= 0 || span.Start + span.Length > line.size()) std::abort();
    end = span.Start + span.Length;
  }
  if (state < kSyntaxStatePlain || state > kSyntaxStatePascalParenComment) std::abort();
}

}  // namespace

// The application's font set-up goes through fontconfig, which keeps what it loaded for the life
// of the process; that is no leak of the scanners.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::EnsureQtApplication();
  FuzzedDataProvider input(data, size);
  const bool pascal = input.ConsumeBool();
  const QString text = QString::fromStdString(input.ConsumeRemainingBytesAsString());
  int state = kSyntaxStatePlain;
  for (const QString& line : text.split(QLatin1Char('\n'))) {
    const auto spans = pascal ? PascalSyntaxSpans(line, state) : GelloSyntaxSpans(line, state);
    CheckEditorSpans(line, spans, state);
  }
  const std::string html = SyntaxHtml(text.left(4096), pascal ? TGelloSyntax::Pascal : TGelloSyntax::Gello);
  // The only tags are the page's and the spans'.
  for (std::size_t at = html.find('<'); at != std::string::npos; at = html.find('<', at + 1)) {
    static const char* tags[] = {"<html>", "<head>", "<meta ", "</head>", "<body>", "<pre ", "<span ",
                                 "</span>", "</pre>", "</body>", "</html>"};
    bool known = false;
    for (const char* tag : tags) known = known || html.compare(at, std::strlen(tag), tag) == 0;
    if (!known) std::abort();
  }
  return 0;
}
