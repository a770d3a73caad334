// Any bytes as a page for the HTML engine: through the gate, laid out at 600 pixels, recorded
// and replayed into a 600 × 4000 picture, with every image name answered by a small picture and
// the link boxes and words walked. No crash, no hang, and no live element in the tree.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "htmlview_ui/HTMLEngine.h"

using namespace halyard;

namespace {

void EnsureHTMLEngineFuzzApplication() {
  static int argc = 1;
  static char name[] = "fuzz_html_engine";
  static char* argv[] = {name, nullptr};
  static QGuiApplication* application = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QGuiApplication(argc, argv);
  }();
  static_cast<void>(application);
}

const QByteArray& HTMLEngineFuzzPicture() {
  static const QByteArray bytes = [] {
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
  }();
  return bytes;
}

}  // namespace

// Fontconfig keeps what it matched for each family name a page asks for for the life of the
// process; those caches are not leaks of the engine.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  EnsureHTMLEngineFuzzApplication();
  const std::string html(reinterpret_cast<const char*>(data), size);
  THTMLEngineDocument document;
  document.SetImageProvider(
      [](const std::string&) -> std::optional<QByteArray> { return HTMLEngineFuzzPicture(); });
  document.Load(html);
  // Nothing live survives into the engine's tree.
  for (const char* live : {"script", "iframe", "frame", "object", "embed", "applet", "base"})
    if (document.CountElements(live) != 0) __builtin_trap();
  document.Layout(600);
  document.Record();
  QImage picture(600, 4000, QImage::Format_ARGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  document.DisplayList().Replay(painter, picture.rect(), {});
  painter.end();
  for (const THTMLLinkBox& link : document.Links())
    if (document.LinkAt(link.Box.center()).empty() && !link.Box.isEmpty()) __builtin_trap();
  const auto& words = document.Words();
  if (!words.empty()) static_cast<void>(HTMLWordsText(words, 0, words.size() - 1));
  return 0;
}
