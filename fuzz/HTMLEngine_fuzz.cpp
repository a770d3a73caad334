// Any bytes as a page for the HTML engine: through the gate, laid out at 600 pixels, recorded
// and replayed into a 600 × 4000 picture, with every image name answered by a small picture and
// the link boxes and words walked; then cut into A4 pages (the last byte picks the single-page
// form, header and footer bands and a print width and page height for the bare break finder).
// No crash, no hang, no live element in the tree, and pages that tile the layout in order.
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "htmlview_ui/HTMLEngine.h"
#include "htmlview_ui/HTMLPageRenderer.h"
#include "htmlview_ui/HTMLPagination.h"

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

void HTMLEngineFuzzCheck(bool holds) {
  if (!holds) __builtin_trap();
}

// Cuts start at 0, rise strictly, stay inside the document and leave no page taller than its
// body.
void CheckHTMLEngineFuzzCuts(const std::vector<int>& cuts, int documentHeight, int pageHeight) {
  HTMLEngineFuzzCheck(!cuts.empty() && cuts.front() == 0);
  for (std::size_t i = 0; i < cuts.size(); ++i) {
    const int bottom = i + 1 < cuts.size() ? cuts[i + 1] : documentHeight;
    HTMLEngineFuzzCheck(cuts[i] >= 0 && (i == 0 || cuts[i] < documentHeight));
    HTMLEngineFuzzCheck(bottom > cuts[i] || (i == 0 && documentHeight <= 0));
    HTMLEngineFuzzCheck(bottom - cuts[i] <= std::max(pageHeight, 1));
  }
}

// The pages of the paged form: slices in order that tile the layout, each link of the layout
// shown on a page inside that page, and the silent count the same as the drawn one.
void CheckHTMLEngineFuzzPages(const std::string& html, std::uint8_t choice) {
  THTMLPageOptions options;
  options.SinglePage = (choice & 1) != 0;
  if ((choice & 2) != 0)
    options.Header = [](std::int32_t page, std::int32_t count) {
      return "<p>Page " + std::to_string(page) + " of " + std::to_string(count) + "</p>";
    };
  if ((choice & 4) != 0)
    options.Footer = [](std::int32_t, std::int32_t) { return std::string("<p>Footer</p>"); };
  options.Images = [](const std::string&, std::string& bytes) {
    bytes = HTMLEngineFuzzPicture().toStdString();
    return true;
  };
  THTMLPageRenderer renderer;
  const TRef<IHTMLPagedDocument> paged = renderer.Paginate(html, options);
  const auto* engine = dynamic_cast<const THTMLPagedDocument*>(paged.get());
  HTMLEngineFuzzCheck(engine != nullptr);
  const THTMLPageSetup setup = paged->Setup();
  const int height = engine->Document().Height();
  const std::int32_t count = paged->PageCount();
  HTMLEngineFuzzCheck(count >= 1);
  HTMLEngineFuzzCheck(renderer.CountPages(html, options) == count);
  const int body = setup.PageHeight - setup.HeaderHeight - setup.FooterHeight;
  int expectedTop = 0;
  std::vector<bool> shown(engine->Document().Links().size(), false);
  for (std::int32_t page = 0; page < count; ++page) {
    const THTMLPageRect slice = paged->PageSlice(page);
    HTMLEngineFuzzCheck(slice.Top == expectedTop && slice.Height >= 0);
    HTMLEngineFuzzCheck(slice.Top + slice.Height <= std::max(height, 0));
    HTMLEngineFuzzCheck(slice.Height <= std::max(body, 1));
    HTMLEngineFuzzCheck(page == 0 || slice.Height > 0);
    expectedTop = slice.Top + slice.Height;
    for (const THTMLPageLink& link : paged->PageLinks(page)) {
      HTMLEngineFuzzCheck(link.Page == page);
      HTMLEngineFuzzCheck(link.Box.Top >= setup.HeaderHeight && link.Box.Height > 0);
      HTMLEngineFuzzCheck(link.Box.Top + link.Box.Height <= setup.HeaderHeight + slice.Height);
      for (std::size_t i = 0; i < shown.size(); ++i)
        if (engine->Document().Links()[i].Href == link.Url) shown[i] = true;
    }
  }
  HTMLEngineFuzzCheck(expectedTop == std::max(height, 0));
  // A link anywhere on the laid-out area lands on a page.
  const QRect laidOut(0, 0, std::max(setup.PageWidth, engine->Document().Width()), height);
  for (std::size_t i = 0; i < shown.size(); ++i)
    if (!engine->Document().Links()[i].Box.intersected(laidOut).isEmpty())
      HTMLEngineFuzzCheck(shown[i]);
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
  const std::uint8_t choice = size == 0 ? 0 : data[size - 1];
  // The bare break finder at another width and page height.
  document.Layout(300 + (choice >> 3) * 40);
  const int pageHeight = 120 + (choice >> 3) * 60;
  CheckHTMLEngineFuzzCuts(HTMLPageCuts(document.BreakBoxes(), document.Height(), pageHeight),
                          document.Height(), pageHeight);
  CheckHTMLEngineFuzzPages(html, choice);
  return 0;
}
