// The engine on litehtml: the document container draws into the display list with QPainter
// primitives, measures with Qt's fonts, and hands image names only to the host's provider.
#include "htmlview_ui/HTMLEngine.h"

#include <litehtml.h>
#include <litehtml/el_text.h>

#include <QBuffer>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImageReader>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>

#include "core/CharClass.h"
#include "core/StrCase.h"
#include "htmlview_ui/HTMLEngineGate.h"

namespace halyard {

std::string_view HTMLUserAgentStyleSheet();

namespace {

constexpr int kEngineDefaultFontSize = 16;
constexpr const char* kEngineDefaultFamily = "Liberation Serif";
constexpr int kEngineViewportHeight = 1024;
constexpr const char* kEngineEmptyPage = "<html><body></body></html>";
constexpr std::size_t kEngineKnownFamilyLimit = 1024;

// ---- fonts ----------------------------------------------------------------------------------

struct TEngineFamilyMapping {
  std::string_view Name;
  const char* Family;
};

constexpr std::array<TEngineFamilyMapping, 12> kEngineFamilyMappings = {{
    {"arial", "Liberation Sans"},
    {"helvetica", "Liberation Sans"},
    {"sans-serif", "Liberation Sans"},
    {"times new roman", "Liberation Serif"},
    {"times", "Liberation Serif"},
    {"serif", "Liberation Serif"},
    {"courier new", "Liberation Mono"},
    {"courier", "Liberation Mono"},
    {"monospace", "Liberation Mono"},
    {"liberation sans", "Liberation Sans"},
    {"liberation serif", "Liberation Serif"},
    {"liberation mono", "Liberation Mono"},
}};

bool EngineFamilyInstalled(const std::string& family) {
  static std::mutex lock;
  static std::unordered_map<std::string, bool> known;
  std::lock_guard<std::mutex> guard(lock);
  auto found = known.find(family);
  if (found != known.end()) return found->second;
  const bool installed = QFontDatabase::hasFamily(QString::fromStdString(family));
  // Pages choose the names: the answers kept stay bounded.
  if (known.size() < kEngineKnownFamilyLimit) known.emplace(family, installed);
  return installed;
}

// The first family of a CSS list that the program has: the three common faces and the generic
// names map to the Liberation faces, other names go to fontconfig.
QString EngineFontFamily(std::string_view faceNames) {
  std::size_t start = 0;
  while (start <= faceNames.size()) {
    std::size_t end = faceNames.find(',', start);
    if (end == std::string_view::npos) end = faceNames.size();
    std::string name(faceNames.substr(start, end - start));
    start = end + 1;
    const auto first = name.find_first_not_of(" \t\r\n\"'");
    const auto last = name.find_last_not_of(" \t\r\n\"'");
    if (first == std::string::npos) continue;
    name = LowerCase(name.substr(first, last - first + 1));
    for (const TEngineFamilyMapping& mapping : kEngineFamilyMappings)
      if (name == mapping.Name) return QString::fromLatin1(mapping.Family);
    if (EngineFamilyInstalled(name)) return QString::fromStdString(name);
  }
  return QString::fromLatin1(kEngineDefaultFamily);
}

}  // namespace

QString HTMLEngineFontFamily(std::string_view faceNames) { return EngineFontFamily(faceNames); }

namespace {

struct TEngineFont {
  QFont Font;
  QFontMetrics Metrics;
  std::unordered_map<std::string, int> Widths;
  explicit TEngineFont(const QFont& font) : Font(font), Metrics(font) {}
};

// ---- shapes ---------------------------------------------------------------------------------

QColor EngineColor(const litehtml::web_color& color) {
  return QColor(color.red, color.green, color.blue, color.alpha);
}

QRectF EngineRect(const litehtml::position& pos) {
  return QRectF(pos.x, pos.y, pos.width, pos.height);
}

bool EngineHasRadius(const litehtml::border_radiuses& radius) {
  return radius.top_left_x > 0 || radius.top_right_x > 0 || radius.bottom_right_x > 0 ||
         radius.bottom_left_x > 0 || radius.top_left_y > 0 || radius.top_right_y > 0 ||
         radius.bottom_right_y > 0 || radius.bottom_left_y > 0;
}

QPainterPath EngineRoundedPath(const QRectF& box, const litehtml::border_radiuses& radius) {
  QPainterPath path;
  const qreal maxX = box.width() / 2;
  const qreal maxY = box.height() / 2;
  auto rx = [&](int value) { return std::clamp<qreal>(value, 0, maxX); };
  auto ry = [&](int value) { return std::clamp<qreal>(value, 0, maxY); };
  const qreal tlx = rx(radius.top_left_x), tly = ry(radius.top_left_y);
  const qreal trx = rx(radius.top_right_x), try_ = ry(radius.top_right_y);
  const qreal brx = rx(radius.bottom_right_x), bry = ry(radius.bottom_right_y);
  const qreal blx = rx(radius.bottom_left_x), bly = ry(radius.bottom_left_y);
  path.moveTo(box.left() + tlx, box.top());
  path.lineTo(box.right() - trx, box.top());
  if (trx > 0 && try_ > 0) path.arcTo(box.right() - 2 * trx, box.top(), 2 * trx, 2 * try_, 90, -90);
  path.lineTo(box.right(), box.bottom() - bry);
  if (brx > 0 && bry > 0)
    path.arcTo(box.right() - 2 * brx, box.bottom() - 2 * bry, 2 * brx, 2 * bry, 0, -90);
  path.lineTo(box.left() + blx, box.bottom());
  if (blx > 0 && bly > 0)
    path.arcTo(box.left(), box.bottom() - 2 * bly, 2 * blx, 2 * bly, 270, -90);
  path.lineTo(box.left(), box.top() + tly);
  if (tlx > 0 && tly > 0) path.arcTo(box.left(), box.top(), 2 * tlx, 2 * tly, 180, -90);
  path.closeSubpath();
  return path;
}

litehtml::border_radiuses EngineInnerRadius(const litehtml::borders& borders) {
  litehtml::border_radiuses inner = borders.radius;
  auto shrink = [](int& value, int by) { value = std::max(0, value - by); };
  shrink(inner.top_left_x, borders.left.width);
  shrink(inner.top_left_y, borders.top.width);
  shrink(inner.top_right_x, borders.right.width);
  shrink(inner.top_right_y, borders.top.width);
  shrink(inner.bottom_right_x, borders.right.width);
  shrink(inner.bottom_right_y, borders.bottom.width);
  shrink(inner.bottom_left_x, borders.left.width);
  shrink(inner.bottom_left_y, borders.bottom.width);
  return inner;
}

bool EngineSideShows(const litehtml::border& side) {
  return side.width > 0 && side.style != litehtml::border_style_none &&
         side.style != litehtml::border_style_hidden && side.color.alpha > 0;
}

// True when every side that shows is solid and all of them have one colour.
bool EngineSolidInOneColour(const litehtml::borders& borders) {
  const litehtml::border* shown = nullptr;
  for (const litehtml::border* side :
       {&borders.top, &borders.right, &borders.bottom, &borders.left}) {
    if (!EngineSideShows(*side)) continue;
    if (side->style != litehtml::border_style_solid) return false;
    if (shown && (shown->color.red != side->color.red || shown->color.green != side->color.green ||
                  shown->color.blue != side->color.blue || shown->color.alpha != side->color.alpha))
      return false;
    shown = side;
  }
  return shown != nullptr;
}

enum class TEngineSide { Top, Right, Bottom, Left };

// The band of a side between fractions `from` and `to` of the border widths (0 the outer edge,
// 1 the inner edge), mitred at the corners.
QPainterPath EngineSideBand(const QRectF& outer, const QMarginsF& widths, TEngineSide side,
                            qreal from, qreal to) {
  auto shrunk = [&](qreal fraction) {
    return outer.adjusted(widths.left() * fraction, widths.top() * fraction,
                          -widths.right() * fraction, -widths.bottom() * fraction);
  };
  const QRectF o = shrunk(from);
  const QRectF i = shrunk(to);
  QPolygonF polygon;
  switch (side) {
    case TEngineSide::Top:
      polygon << o.topLeft() << o.topRight() << i.topRight() << i.topLeft();
      break;
    case TEngineSide::Right:
      polygon << o.topRight() << o.bottomRight() << i.bottomRight() << i.topRight();
      break;
    case TEngineSide::Bottom:
      polygon << o.bottomRight() << o.bottomLeft() << i.bottomLeft() << i.bottomRight();
      break;
    case TEngineSide::Left:
      polygon << o.bottomLeft() << o.topLeft() << i.topLeft() << i.bottomLeft();
      break;
  }
  QPainterPath path;
  path.addPolygon(polygon);
  path.closeSubpath();
  return path;
}

// The line along the middle of a side, for dotted and dashed borders.
QLineF EngineSideMiddle(const QRectF& outer, const QMarginsF& widths, TEngineSide side) {
  const QRectF middle = outer.adjusted(widths.left() / 2, widths.top() / 2, -widths.right() / 2,
                                       -widths.bottom() / 2);
  switch (side) {
    case TEngineSide::Top:
      return {middle.topLeft(), middle.topRight()};
    case TEngineSide::Right:
      return {middle.topRight(), middle.bottomRight()};
    case TEngineSide::Bottom:
      return {middle.bottomLeft(), middle.bottomRight()};
    case TEngineSide::Left:
      return {middle.topLeft(), middle.bottomLeft()};
  }
  return {};
}

// ---- images ---------------------------------------------------------------------------------

// Decodes after the reader's size check: nothing above the pixel limit is decoded.
QImage EngineDecodeImage(const QByteArray& bytes) {
  QByteArray copy = bytes;
  QBuffer buffer(&copy);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return {};
  if (static_cast<std::int64_t>(size.width()) * size.height() > kHTMLMaxImagePixels) return {};
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (static_cast<std::int64_t>(image.width()) * image.height() > kHTMLMaxImagePixels) return {};
  return image;
}

std::optional<QByteArray> EngineDataURIBytes(std::string_view uri) {
  const std::size_t comma = uri.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::string header = LowerCase(uri.substr(0, comma));
  const QByteArray data(uri.data() + comma + 1, static_cast<qsizetype>(uri.size() - comma - 1));
  if (header.find(";base64") != std::string::npos) return QByteArray::fromBase64(data);
  return QByteArray::fromPercentEncoding(data);
}

bool EngineStartsWithText(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameText(text.substr(0, prefix.size()), prefix);
}

// How an image source reaches the host: "wash:" is stripped, "hl7://" names are URL-decoded,
// plain names go as they are; data URIs never reach the host; remote ones go nowhere.
struct TEngineImageName {
  enum class TKind { Host, Data, Refused } Kind = TKind::Refused;
  std::string Name;
};

TEngineImageName EngineResolveImageName(std::string_view source, bool keepServerPrefix) {
  std::string_view name = source;
  const auto first = name.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  name = name.substr(first);
  if (EngineStartsWithText(name, "wash:")) name = name.substr(5);
  if (EngineStartsWithText(name, "data:"))
    return {TEngineImageName::TKind::Data, std::string(name)};
  if (EngineStartsWithText(name, "hl7://")) {
    const QByteArray encoded(name.data() + 6, static_cast<qsizetype>(name.size() - 6));
    const std::string decoded = QByteArray::fromPercentEncoding(encoded).toStdString();
    return {TEngineImageName::TKind::Host, keepServerPrefix ? "hl7://" + decoded : decoded};
  }
  if (name.empty() || HTMLGateURLIsRemote(name)) return {};
  return {TEngineImageName::TKind::Host, std::string(name)};
}

litehtml::context& EngineContext() {
  thread_local std::unique_ptr<litehtml::context> context;
  if (!context) {
    context = std::make_unique<litehtml::context>();
    context->load_master_stylesheet(std::string(HTMLUserAgentStyleSheet()).c_str());
  }
  return *context;
}

std::string EngineAttr(const litehtml::element* element, const char* name) {
  const char* value = element->get_attr(name);
  return value ? value : "";
}

QRect EngineBox(const litehtml::element* element) {
  const litehtml::position pos = element->get_placement();
  return QRect(pos.x, pos.y, pos.width, pos.height);
}

}  // namespace

// ---- the container --------------------------------------------------------------------------

class THTMLEngineContainer final : public litehtml::document_container {
 public:
  struct TImageEntry {
    TEngineImageName Name;
    QImage Image;
    bool Pending = false;
  };

  THTMLMedia Media = THTMLMedia::Screen;
  int ClientWidth = 800;
  std::string DefaultFamily = kEngineDefaultFamily;
  THTMLEngineDocument::TImageProvider Provider;
  bool KeepServerPrefix = false;
  std::map<std::string, TImageEntry> Images;  // by source as the document writes it
  std::vector<std::string> Requested;
  // What the host answered, by name: each name is asked for once.
  std::unordered_map<std::string, std::optional<QImage>> HostImages;
  std::vector<std::unique_ptr<TEngineFont>> Fonts;
  std::string Caption;

  // Set while recording.
  THTMLDisplayList* Recording = nullptr;
  std::unordered_map<const TEngineFont*, int> RecordedFonts;
  std::unordered_map<std::string, int> RecordedImages;

  litehtml::uint_ptr create_font(const char* faceName, int size, int weight,
                                 litehtml::font_style italic, unsigned int decoration,
                                 litehtml::font_metrics* fm) override {
    QFont font(EngineFontFamily(faceName ? faceName : ""));
    font.setPixelSize(std::max(1, size));
    font.setWeight(static_cast<QFont::Weight>(std::clamp(weight, 100, 900)));
    font.setItalic(italic == litehtml::fontStyleItalic);
    font.setUnderline((decoration & litehtml::font_decoration_underline) != 0);
    font.setStrikeOut((decoration & litehtml::font_decoration_linethrough) != 0);
    font.setOverline((decoration & litehtml::font_decoration_overline) != 0);
    font.setKerning(false);
    auto engineFont = std::make_unique<TEngineFont>(font);
    if (fm) {
      fm->ascent = engineFont->Metrics.ascent();
      fm->descent = engineFont->Metrics.descent();
      fm->height = engineFont->Metrics.height();
      fm->x_height = engineFont->Metrics.xHeight();
      fm->draw_spaces = italic == litehtml::fontStyleItalic || decoration != 0;
    }
    Fonts.push_back(std::move(engineFont));
    return reinterpret_cast<litehtml::uint_ptr>(Fonts.back().get());
  }

  void delete_font(litehtml::uint_ptr hFont) override {
    auto* font = reinterpret_cast<TEngineFont*>(hFont);
    std::erase_if(Fonts, [font](const auto& held) { return held.get() == font; });
  }

  int text_width(const char* text, litehtml::uint_ptr hFont) override {
    auto* font = reinterpret_cast<TEngineFont*>(hFont);
    if (!font || !text) return 0;
    auto [entry, added] = font->Widths.try_emplace(text, 0);
    if (added) entry->second = font->Metrics.horizontalAdvance(QString::fromUtf8(text));
    return entry->second;
  }

  void draw_text(litehtml::uint_ptr, const char* text, litehtml::uint_ptr hFont,
                 litehtml::web_color color, const litehtml::position& pos) override {
    auto* font = reinterpret_cast<TEngineFont*>(hFont);
    if (!Recording || !font || !text || !*text) return;
    const QString content = QString::fromUtf8(text);
    // The layout gives the run its measured width; italic overhang stays within a few pixels.
    const QRectF box(pos.x - 2, pos.y, pos.width + 4, std::max(font->Metrics.height(), pos.height));
    Recording->Text(QPointF(pos.x, pos.y + font->Metrics.ascent()), box, RecordedFont(font),
                    content, EngineColor(color));
  }

  // Style texts reach the engine with their absolute lengths in pixels already (see the gate);
  // what still comes here is rounded, not cut.
  int pt_to_px(int pt) const override { return (pt * 96 + (pt < 0 ? -36 : 36)) / 72; }
  int get_default_font_size() const override { return kEngineDefaultFontSize; }
  const char* get_default_font_name() const override { return DefaultFamily.c_str(); }

  void draw_list_marker(litehtml::uint_ptr, const litehtml::list_marker& marker) override {
    if (!Recording) return;
    const QRectF box = EngineRect(marker.pos);
    if (!marker.image.empty()) {
      if (const int image = RecordedImage(marker.image); image >= 0) Recording->Image(box, image);
      return;
    }
    const QColor color = EngineColor(marker.color);
    QPainterPath path;
    switch (marker.marker_type) {
      case litehtml::list_style_type_circle:
        path.addEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        Recording->StrokePath(path, QPen(color, 1));
        break;
      case litehtml::list_style_type_disc:
        path.addEllipse(box);
        Recording->FillPath(path, color);
        break;
      case litehtml::list_style_type_square:
        Recording->FillRect(box, color);
        break;
      default:  // numbered markers come as text
        break;
    }
  }

  void load_image(const char* src, const char*, bool) override {
    if (!src) return;
    auto [entry, added] = Images.try_emplace(src);
    if (!added) return;
    TImageEntry& image = entry->second;
    image.Name = EngineResolveImageName(src, KeepServerPrefix);
    switch (image.Name.Kind) {
      case TEngineImageName::TKind::Refused:
        return;
      case TEngineImageName::TKind::Data:
        if (auto bytes = EngineDataURIBytes(image.Name.Name))
          image.Image = EngineDecodeImage(*bytes);
        return;
      case TEngineImageName::TKind::Host:
        break;
    }
    auto [answer, first] = HostImages.try_emplace(image.Name.Name);
    if (first) {
      Requested.push_back(image.Name.Name);
      std::optional<QByteArray> bytes = Provider ? Provider(image.Name.Name) : std::nullopt;
      if (bytes) answer->second = EngineDecodeImage(*bytes);
    }
    if (answer->second)
      image.Image = *answer->second;
    else
      image.Pending = true;
  }

  void get_image_size(const char* src, const char*, litehtml::size& sz) override {
    sz.width = 0;
    sz.height = 0;
    if (!src) return;
    auto found = Images.find(src);
    if (found == Images.end() || found->second.Image.isNull()) return;
    sz.width = found->second.Image.width();
    sz.height = found->second.Image.height();
  }

  void draw_background(litehtml::uint_ptr, const litehtml::background_paint& bg) override {
    if (!Recording) return;
    const QRectF clipBox = EngineRect(bg.clip_box);
    const bool rounded = EngineHasRadius(bg.border_radius);
    if (bg.color.alpha > 0) {
      if (rounded)
        Recording->FillPath(EngineRoundedPath(clipBox, bg.border_radius), EngineColor(bg.color));
      else
        Recording->FillRect(clipBox, EngineColor(bg.color));
    }
    if (bg.image.empty()) return;
    const int image = RecordedImage(bg.image);
    if (image < 0) return;
    QSizeF tile(bg.image_size.width, bg.image_size.height);
    if (rounded) Recording->PushClip(clipBox, EngineRoundedPath(clipBox, bg.border_radius));
    const bool repeatX = bg.repeat == litehtml::background_repeat_repeat ||
                         bg.repeat == litehtml::background_repeat_repeat_x;
    const bool repeatY = bg.repeat == litehtml::background_repeat_repeat ||
                         bg.repeat == litehtml::background_repeat_repeat_y;
    if (!repeatX && !repeatY) {
      const QRectF target(bg.position_x, bg.position_y, tile.width(), tile.height());
      Recording->PushClip(clipBox, {});
      Recording->Image(target, image);
      Recording->PopClip();
    } else {
      Recording->TiledImage(clipBox, image, QPointF(bg.position_x, bg.position_y), tile, repeatX,
                            repeatY);
    }
    if (rounded) Recording->PopClip();
  }

  void draw_borders(litehtml::uint_ptr, const litehtml::borders& borders,
                    const litehtml::position& draw_pos, bool) override {
    if (!Recording) return;
    const QRectF outer = EngineRect(draw_pos);
    const QMarginsF widths(borders.left.width, borders.top.width, borders.right.width,
                           borders.bottom.width);
    const bool rounded = EngineHasRadius(borders.radius);
    if (!rounded && EngineSolidInOneColour(borders)) {
      // The common case, as four rectangles: top and bottom across, the sides between them.
      const litehtml::border* first = &borders.top;
      for (const litehtml::border* side : {&borders.right, &borders.bottom, &borders.left})
        if (!EngineSideShows(*first)) first = side;
      const QColor color = EngineColor(first->color);
      const qreal middle = outer.height() - widths.top() - widths.bottom();
      if (EngineSideShows(borders.top))
        Recording->FillRect(QRectF(outer.left(), outer.top(), outer.width(), widths.top()), color);
      if (EngineSideShows(borders.bottom))
        Recording->FillRect(
            QRectF(outer.left(), outer.bottom() - widths.bottom(), outer.width(), widths.bottom()),
            color);
      if (EngineSideShows(borders.left) && middle > 0)
        Recording->FillRect(QRectF(outer.left(), outer.top() + widths.top(), widths.left(), middle),
                            color);
      if (EngineSideShows(borders.right) && middle > 0)
        Recording->FillRect(QRectF(outer.right() - widths.right(), outer.top() + widths.top(),
                                   widths.right(), middle),
                            color);
      return;
    }
    QPainterPath ring;
    if (rounded) {
      const QRectF inner = outer.marginsRemoved(widths);
      ring = EngineRoundedPath(outer, borders.radius)
                 .subtracted(EngineRoundedPath(inner, EngineInnerRadius(borders)));
    }
    const std::array<std::pair<TEngineSide, const litehtml::border*>, 4> sides = {{
        {TEngineSide::Top, &borders.top},
        {TEngineSide::Right, &borders.right},
        {TEngineSide::Bottom, &borders.bottom},
        {TEngineSide::Left, &borders.left},
    }};
    for (const auto& [side, border] : sides) DrawBorderSide(outer, widths, ring, side, *border);
  }

  void set_caption(const char* caption) override { Caption = caption ? caption : ""; }
  void set_base_url(const char*) override {}
  void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
  // Links are reported by the viewer from their boxes; the engine never follows one.
  void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
  void set_cursor(const char*) override {}

  void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
    if (text.empty()) return;
    QString value = QString::fromUtf8(text.c_str());
    switch (tt) {
      case litehtml::text_transform_uppercase:
        value = value.toUpper();
        break;
      case litehtml::text_transform_lowercase:
        value = value.toLower();
        break;
      case litehtml::text_transform_capitalize:
        value = value.left(1).toUpper() + value.mid(1);
        break;
      default:
        return;
    }
    text = value.toStdString();
  }

  // Style sheets come only from the document itself.
  void import_css(litehtml::tstring& text, const litehtml::tstring&, litehtml::tstring&) override {
    text.clear();
  }

  void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius,
                bool valid_x, bool valid_y) override {
    if (!Recording) return;
    constexpr qreal kOpen = 1e7;
    QRectF box = EngineRect(pos);
    if (!valid_x) box.setLeft(-kOpen), box.setRight(kOpen);
    if (!valid_y) box.setTop(-kOpen), box.setBottom(kOpen);
    Recording->PushClip(box, EngineHasRadius(radius) && valid_x && valid_y
                                 ? EngineRoundedPath(box, radius)
                                 : QPainterPath());
  }

  void del_clip() override {
    if (Recording) Recording->PopClip();
  }

  void get_client_rect(litehtml::position& client) const override {
    client = litehtml::position(0, 0, ClientWidth, kEngineViewportHeight);
  }

  std::shared_ptr<litehtml::element> create_element(
      const char*, const litehtml::string_map&,
      const std::shared_ptr<litehtml::document>&) override {
    return nullptr;
  }

  void get_media_features(litehtml::media_features& media) const override {
    media.type =
        Media == THTMLMedia::Print ? litehtml::media_type_print : litehtml::media_type_screen;
    media.width = ClientWidth;
    media.height = kEngineViewportHeight;
    media.device_width = ClientWidth;
    media.device_height = kEngineViewportHeight;
    media.color = 8;
    media.color_index = 0;
    media.monochrome = 0;
    media.resolution = 96;
  }

  void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
    language = "en";
    culture = "en-AU";
  }

 private:
  int RecordedFont(const TEngineFont* font) {
    auto [entry, added] = RecordedFonts.try_emplace(font, 0);
    if (added) entry->second = Recording->AddFont(font->Font);
    return entry->second;
  }

  int RecordedImage(const std::string& source) {
    auto found = Images.find(source);
    if (found == Images.end() || found->second.Image.isNull()) return -1;
    auto [entry, added] = RecordedImages.try_emplace(source, 0);
    if (added) entry->second = Recording->AddImage(found->second.Image);
    return entry->second;
  }

  void DrawBorderSide(const QRectF& outer, const QMarginsF& widths, const QPainterPath& ring,
                      TEngineSide side, const litehtml::border& border) {
    if (!EngineSideShows(border)) return;
    const QColor color = EngineColor(border.color);
    const bool topOrLeft = side == TEngineSide::Top || side == TEngineSide::Left;
    // The two tones of the three-dimensional styles: the side facing the light and the other.
    auto tone = [&color](bool lit) { return lit ? color.lighter(140) : color.darker(160); };
    auto band = [&](qreal from, qreal to, const QColor& bandColor) {
      QPainterPath path = EngineSideBand(outer, widths, side, from, to);
      if (!ring.isEmpty()) path = path.intersected(ring);
      Recording->FillPath(path, bandColor);
    };
    switch (border.style) {
      case litehtml::border_style_dotted:
      case litehtml::border_style_dashed: {
        QPen pen(color, border.width,
                 border.style == litehtml::border_style_dotted ? Qt::DotLine : Qt::DashLine,
                 Qt::FlatCap);
        QPainterPath path;
        const QLineF line = EngineSideMiddle(outer, widths, side);
        path.moveTo(line.p1());
        path.lineTo(line.p2());
        Recording->StrokePath(path, pen);
        break;
      }
      case litehtml::border_style_double:
        if (border.width >= 3) {
          band(0, 1.0 / 3, color);
          band(2.0 / 3, 1, color);
        } else {
          band(0, 1, color);
        }
        break;
      case litehtml::border_style_inset:
        band(0, 1, tone(!topOrLeft));
        break;
      case litehtml::border_style_outset:
        band(0, 1, tone(topOrLeft));
        break;
      case litehtml::border_style_groove:
        band(0, 0.5, tone(!topOrLeft));
        band(0.5, 1, tone(topOrLeft));
        break;
      case litehtml::border_style_ridge:
        band(0, 0.5, tone(topOrLeft));
        band(0.5, 1, tone(!topOrLeft));
        break;
      default:
        band(0, 1, color);
        break;
    }
  }
};

// ---- the document ---------------------------------------------------------------------------

struct THTMLEngineDocument::TImpl {
  THTMLEngineContainer Container;
  litehtml::document::ptr Document;
  std::string Refusal;
  std::string GatedHTML;
  int LayoutWidth = 0;
  bool LaidOut = false;
  THTMLDisplayList DisplayList;
  std::vector<THTMLWordBox> Words;
  std::vector<THTMLLinkBox> Links;
  std::vector<THTMLPanelBox> Panels;
  std::vector<THTMLFormControl> Controls;
  std::vector<THTMLForm> Forms;

  void SizeControls();
  void CollectBoxes();
};

namespace {

int EngineElementTextWidth(THTMLEngineContainer& container, litehtml::element* element,
                           const std::string& text) {
  return container.text_width(text.c_str(), element->get_font());
}

void EngineSetWidth(litehtml::element* element, int width) {
  if (!element->get_css_width().is_predefined()) return;
  litehtml::css_length length;
  length.set_value(static_cast<float>(width), litehtml::css_units_px);
  element->set_css_width(length);
}

template <class Visit>
void EngineWalk(const litehtml::element::ptr& root, Visit visit) {
  std::vector<litehtml::element*> stack{root.get()};
  while (!stack.empty()) {
    litehtml::element* element = stack.back();
    stack.pop_back();
    if (!visit(element)) continue;
    for (std::size_t index = element->get_children_count(); index > 0; --index)
      stack.push_back(element->get_child(static_cast<int>(index - 1)).get());
  }
}

}  // namespace

// Gives the controls whose width the page leaves open the width of what they show.
void THTMLEngineDocument::TImpl::SizeControls() {
  EngineWalk(Document->root(), [this](litehtml::element* element) {
    const std::string_view tag = element->get_tagName();
    if (tag == "input") {
      const std::string type = LowerCase(EngineAttr(element, "type"));
      if (type == "submit" || type == "button" || type == "reset") {
        std::string caption = EngineAttr(element, "value");
        if (caption.empty()) caption = "Submit";
        EngineSetWidth(element, EngineElementTextWidth(Container, element, caption) + 16);
      } else if (type.empty() || type == "text" || type == "password") {
        int size = 20;
        if (const std::string given = EngineAttr(element, "size"); !given.empty())
          size = std::clamp(std::atoi(given.c_str()), 1, 200);
        EngineSetWidth(element, size * EngineElementTextWidth(Container, element, "x") + 8);
      }
      return false;
    }
    if (tag == "select") {
      int widest = 0;
      for (std::size_t index = 0; index < element->get_children_count(); ++index) {
        litehtml::tstring text;
        element->get_child(static_cast<int>(index))->get_text(text);
        widest = std::max(widest, EngineElementTextWidth(Container, element, text));
      }
      EngineSetWidth(element, widest + 28);
      return false;
    }
    return true;
  });
}

void THTMLEngineDocument::TImpl::CollectBoxes() {
  Words.clear();
  Links.clear();
  Panels.clear();
  Controls.clear();
  Forms.clear();
  struct TEntry {
    litehtml::element* Element;
    int Link;
    int Form;
  };
  std::vector<std::string> hrefs;
  std::vector<std::string> targets;
  std::vector<TEntry> stack{{Document->root().get(), -1, -1}};
  while (!stack.empty()) {
    const TEntry entry = stack.back();
    stack.pop_back();
    litehtml::element* element = entry.Element;
    int link = entry.Link;
    int form = entry.Form;
    const std::string_view tag = element->get_tagName();
    // Hidden inputs are not laid out, but they travel with their form.
    const bool hiddenInput = tag == "input" && SameText(EngineAttr(element, "type"), "hidden");
    if (!hiddenInput && !element->is_visible() && element != Document->root().get()) continue;
    if (auto* text = dynamic_cast<litehtml::el_text*>(element)) {
      THTMLWordBox word;
      word.Box = EngineBox(element);
      text->get_text(word.Text);
      word.Blank = element->is_white_space();
      if (link >= 0 && !word.Blank)
        Links.push_back({word.Box, hrefs[static_cast<std::size_t>(link)],
                         targets[static_cast<std::size_t>(link)]});
      if (!word.Text.empty() && word.Box.height() > 0) Words.push_back(std::move(word));
      continue;
    }
    // A link without a target is no link: there is nothing to report.
    if (tag == "a" && !EngineAttr(element, "href").empty()) {
      hrefs.push_back(EngineAttr(element, "href"));
      targets.push_back(EngineAttr(element, "target"));
      link = static_cast<int>(hrefs.size()) - 1;
    } else if (tag == "img" && link >= 0) {
      Links.push_back({EngineBox(element), hrefs[static_cast<std::size_t>(link)],
                       targets[static_cast<std::size_t>(link)]});
    } else if (tag == "form") {
      Forms.push_back({EngineAttr(element, "action"), EngineAttr(element, "target"),
                       EngineAttr(element, "enctype"), EngineAttr(element, "method")});
      form = static_cast<int>(Forms.size()) - 1;
    } else if (tag == "panel") {
      Panels.push_back({EngineBox(element), EngineAttr(element, "name"), EngineAttr(element, "src"),
                        EngineAttr(element, "width"), EngineAttr(element, "height")});
      continue;
    } else if (tag == "input" || tag == "select") {
      THTMLFormControl control;
      control.Box = EngineBox(element);
      control.Form = form;
      control.Name = EngineAttr(element, "name");
      control.Value = EngineAttr(element, "value");
      control.Checked = element->get_attr("checked") != nullptr;
      const std::string type = LowerCase(EngineAttr(element, "type"));
      using TType = THTMLFormControl::TType;
      if (tag == "select") {
        control.Type = TType::Select;
        for (std::size_t index = 0; index < element->get_children_count(); ++index) {
          litehtml::element* option = element->get_child(static_cast<int>(index)).get();
          if (std::string_view(option->get_tagName()) != "option") continue;
          litehtml::tstring text;
          option->get_text(text);
          const char* value = option->get_attr("value");
          if (option->get_attr("selected"))
            control.Selected = static_cast<int>(control.OptionTexts.size());
          control.OptionValues.push_back(value ? value : text);
          control.OptionTexts.push_back(std::move(text));
        }
      } else if (type == "checkbox") {
        control.Type = TType::CheckBox;
        if (control.Value.empty()) control.Value = "on";
      } else if (type == "radio") {
        control.Type = TType::Radio;
        if (control.Value.empty()) control.Value = "on";
      } else if (type == "submit") {
        control.Type = TType::Submit;
        if (control.Value.empty()) control.Value = "Submit";
      } else if (type == "hidden") {
        control.Type = TType::Hidden;
      } else {
        control.Type = TType::Text;
      }
      Controls.push_back(std::move(control));
      continue;
    }
    for (std::size_t index = element->get_children_count(); index > 0; --index)
      stack.push_back({element->get_child(static_cast<int>(index - 1)).get(), link, form});
  }
}

THTMLEngineDocument::THTMLEngineDocument(THTMLMedia media) : FImpl(std::make_unique<TImpl>()) {
  FImpl->Container.Media = media;
}

THTMLEngineDocument::~THTMLEngineDocument() = default;

void THTMLEngineDocument::SetDefaultFontFamily(std::string family) {
  FImpl->Container.DefaultFamily = family.empty() ? kEngineDefaultFamily : std::move(family);
}

void THTMLEngineDocument::SetImageProvider(TImageProvider provider) {
  FImpl->Container.Provider = std::move(provider);
}

void THTMLEngineDocument::SetServerImagePrefixKept(bool kept) {
  FImpl->Container.KeepServerPrefix = kept;
}

void THTMLEngineDocument::Load(std::string_view html) {
  TImpl& impl = *FImpl;
  impl.Document.reset();
  impl.LaidOut = false;
  impl.DisplayList.Clear();
  impl.Container.Images.clear();
  impl.Container.HostImages.clear();
  impl.Container.Requested.clear();
  THTMLGateResult gated = GateHTMLDocument(html);
  const std::string engineText = HTMLGateEngineText(gated);
  impl.Refusal = gated.Refusal;
  impl.GatedHTML = std::move(gated.Html);
  try {
    impl.Document =
        litehtml::document::createFromUTF8(engineText.c_str(), &impl.Container, &EngineContext());
  } catch (const std::bad_alloc&) {
    impl.Document.reset();
    throw;
  } catch (const std::exception&) {
    impl.Document.reset();
  }
  if (!impl.Document)
    impl.Document =
        litehtml::document::createFromUTF8(kEngineEmptyPage, &impl.Container, &EngineContext());
  impl.SizeControls();
}

void THTMLEngineDocument::Layout(int width) {
  TImpl& impl = *FImpl;
  if (!impl.Document) Load({});
  impl.LayoutWidth = std::clamp(width, kHTMLMinLayoutWidth, kHTMLMaxLayoutWidth);
  impl.Container.ClientWidth = impl.LayoutWidth;
  if (impl.Document->media_changed()) impl.SizeControls();
  impl.Document->render(impl.LayoutWidth);
  impl.LaidOut = true;
  impl.CollectBoxes();
}

void THTMLEngineDocument::Record() {
  TImpl& impl = *FImpl;
  if (!impl.LaidOut) Layout(impl.LayoutWidth);
  impl.DisplayList.Clear();
  impl.Container.Recording = &impl.DisplayList;
  impl.Container.RecordedFonts.clear();
  impl.Container.RecordedImages.clear();
  const litehtml::position clip(0, 0, std::max(Width(), impl.LayoutWidth), Height());
  impl.Document->draw(reinterpret_cast<litehtml::uint_ptr>(&impl.DisplayList), 0, 0, &clip);
  for (std::size_t index = 0; index < impl.Controls.size(); ++index) {
    if (impl.Controls[index].Type == THTMLFormControl::TType::Hidden) continue;
    impl.DisplayList.Control(impl.Controls[index].Box, static_cast<int>(index));
  }
  impl.Container.Recording = nullptr;
  impl.DisplayList.Finish(Height());
}

bool THTMLEngineDocument::ImageArrived(const std::string& name, const QByteArray& bytes) {
  TImpl& impl = *FImpl;
  bool changed = false;
  auto answer = impl.Container.HostImages.find(name);
  if (answer == impl.Container.HostImages.end() || answer->second) return false;
  answer->second = EngineDecodeImage(bytes);
  for (auto& [source, entry] : impl.Container.Images) {
    if (!entry.Pending || entry.Name.Name != name) continue;
    entry.Pending = false;
    entry.Image = *answer->second;
    changed = true;
  }
  if (!changed || !impl.Document) return false;
  // The image's size may change the layout: the elements read it again when their styles do.
  impl.Document->root()->refresh_styles();
  impl.Document->root()->parse_styles(true);
  impl.SizeControls();
  if (impl.LaidOut) {
    Layout(impl.LayoutWidth);
    Record();
  }
  return true;
}

int THTMLEngineDocument::LayoutWidth() const {
  return FImpl->LayoutWidth;
}
int THTMLEngineDocument::Width() const {
  return FImpl->Document ? std::max(FImpl->Document->width(), FImpl->LayoutWidth) : 0;
}
int THTMLEngineDocument::Height() const {
  return FImpl->Document ? FImpl->Document->height() : 0;
}
std::string THTMLEngineDocument::Title() const {
  return FImpl->Container.Caption;
}
const std::string& THTMLEngineDocument::Refusal() const {
  return FImpl->Refusal;
}
const THTMLDisplayList& THTMLEngineDocument::DisplayList() const {
  return FImpl->DisplayList;
}
const std::vector<THTMLWordBox>& THTMLEngineDocument::Words() const {
  return FImpl->Words;
}
const std::vector<THTMLLinkBox>& THTMLEngineDocument::Links() const {
  return FImpl->Links;
}
const std::vector<THTMLPanelBox>& THTMLEngineDocument::Panels() const {
  return FImpl->Panels;
}
const std::vector<THTMLFormControl>& THTMLEngineDocument::Controls() const {
  return FImpl->Controls;
}
const std::vector<THTMLForm>& THTMLEngineDocument::Forms() const {
  return FImpl->Forms;
}
const std::vector<std::string>& THTMLEngineDocument::RequestedImages() const {
  return FImpl->Container.Requested;
}

const std::string& THTMLEngineDocument::GatedHTML() const {
  return FImpl->GatedHTML;
}

std::string THTMLEngineDocument::GatedBodyHTML() const {
  // The gate writes the body's tags bare and once.
  const std::string& html = FImpl->GatedHTML;
  const std::size_t start = html.find("<body>");
  const std::size_t end = html.rfind("</body>");
  if (start == std::string::npos || end == std::string::npos || end < start + 6) return {};
  return html.substr(start + 6, end - start - 6);
}

std::size_t THTMLEngineDocument::CountElements(std::string_view tag) const {
  std::size_t count = 0;
  if (!FImpl->Document) return count;
  EngineWalk(FImpl->Document->root(), [&count, tag](litehtml::element* element) {
    if (tag == element->get_tagName()) ++count;
    return true;
  });
  return count;
}

namespace {

bool EngineForcesPageBreak(const litehtml::element* element, const char* property) {
  const char* value = element->get_style_property(property, false, nullptr);
  if (!value) return false;
  const std::string lowered = LowerCase(value);
  return lowered == "always" || lowered == "page" || lowered == "left" || lowered == "right";
}

bool EngineHasClass(const litehtml::element* element, std::string_view name) {
  const std::string classes = EngineAttr(element, "class");
  std::size_t start = 0;
  while (start < classes.size()) {
    std::size_t end = classes.find_first_of(" \t\r\n\f", start);
    if (end == std::string::npos) end = classes.size();
    if (std::string_view(classes).substr(start, end - start) == name) return true;
    start = end + 1;
  }
  return false;
}

}  // namespace

std::vector<THTMLBreakBox> THTMLEngineDocument::BreakBoxes() const {
  std::vector<THTMLBreakBox> boxes;
  if (!FImpl->Document || !FImpl->LaidOut) return boxes;
  using TKind = THTMLBreakBox::TKind;
  litehtml::element* root = FImpl->Document->root().get();
  EngineWalk(FImpl->Document->root(), [&boxes, root](litehtml::element* element) {
    if (element != root && !element->is_visible()) return false;
    const litehtml::position pos = element->get_placement();
    if (dynamic_cast<litehtml::el_text*>(element)) {
      if (!element->is_white_space() && pos.height > 0)
        boxes.push_back({TKind::Word, pos.y, pos.y + pos.height});
      return false;
    }
    const int top = pos.y - element->padding_top() - element->border_top();
    const int bottom = pos.y + pos.height + element->padding_bottom() + element->border_bottom();
    const std::string_view tag = element->get_tagName();
    if (EngineForcesPageBreak(element, "page-break-before"))
      boxes.push_back({TKind::Before, top, top});
    bool descend = true;
    // Pictures, embedded documents and form controls go whole on a page.
    if (tag == "img" || tag == "panel" || tag == "input" || tag == "select" ||
        element->is_replaced()) {
      boxes.push_back({TKind::Image, top, bottom});
      descend = false;
    } else if (element->get_float() != litehtml::float_none) {
      boxes.push_back({TKind::Float, top, bottom});
    } else if (tag == "td" || tag == "th") {
      // Without the borders: collapsed ones are shared with the next row, and a cut along a
      // border line cuts nothing.
      boxes.push_back({TKind::Cell, pos.y - element->padding_top(),
                       pos.y + pos.height + element->padding_bottom()});
    }
    if (const char* inside = element->get_style_property("page-break-inside", false, nullptr);
        inside && SameText(inside, "avoid"))
      boxes.push_back({TKind::AvoidInside, top, bottom});
    // The request form's pages follow one another behind a "pagebreak" division.
    if (EngineForcesPageBreak(element, "page-break-after") || EngineHasClass(element, "pagebreak"))
      boxes.push_back({TKind::After, bottom, bottom});
    return descend;
  });
  return boxes;
}

std::string THTMLEngineDocument::LinkAt(QPoint point) const {
  for (const THTMLLinkBox& link : FImpl->Links)
    if (link.Box.contains(point)) return link.Href;
  return {};
}

std::string HTMLWordsText(const std::vector<THTMLWordBox>& words, std::size_t first,
                          std::size_t last) {
  if (words.empty()) return {};
  if (first > last) std::swap(first, last);
  last = std::min(last, words.size() - 1);
  std::string text;
  int previousBottom = 0;
  for (std::size_t index = first; index <= last; ++index) {
    const THTMLWordBox& word = words[index];
    if (index > first && word.Box.top() >= previousBottom) {
      while (!text.empty() && text.back() == ' ') text.pop_back();
      text += '\n';
    }
    if (!word.Blank)
      text += word.Text;
    else if (!text.empty() && text.back() != '\n')
      text += ' ';
    previousBottom = word.Box.top() + word.Box.height();
  }
  while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
  return text;
}

}  // namespace halyard
