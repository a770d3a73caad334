// qpdf reads the fonts' space widths and the form fields of a captured PDF's first page.
#include "capture/CapturePDFObjects.h"

// This unit uses no PointerHolder: qpdf then builds without its transition warning.
#define POINTERHOLDER_TRANSITION 4

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFAcroFormDocumentHelper.hh>
#include <qpdf/QPDFAnnotationObjectHelper.hh>
#include <qpdf/QPDFFormFieldObjectHelper.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>
#include <stdexcept>

namespace halyard {

namespace {

// Form XObjects nest; past this depth a document only loops or wastes time.
constexpr int kDeepestResources = 8;
constexpr int kAnnotationHidden = 2;
constexpr int kAnnotationNoView = 32;

class TFontCollector {
 public:
  explicit TFontCollector(std::vector<TCapturePDFFontSpace>& fonts) : FFonts(fonts) {}

  void Resources(QPDFObjectHandle resources, int depth) {
    if (depth > kDeepestResources || !resources.isDictionary()) return;
    if (resources.isIndirect() && !FSeen.insert(resources.getObjGen()).second) return;
    QPDFObjectHandle fonts = resources.getKey("/Font");
    if (fonts.isDictionary())
      for (const std::string& key : fonts.getKeys()) Font(fonts.getKey(key));
    QPDFObjectHandle xobjects = resources.getKey("/XObject");
    if (!xobjects.isDictionary()) return;
    for (const std::string& key : xobjects.getKeys()) {
      QPDFObjectHandle xobject = xobjects.getKey(key);
      if (xobject.isStream() && xobject.getDict().getKey("/Subtype").isNameAndEquals("/Form"))
        Resources(xobject.getDict().getKey("/Resources"), depth + 1);
    }
  }

  // The resources of a widget's normal appearance, a stream or one stream per state.
  void Appearance(QPDFObjectHandle normal) {
    if (normal.isStream()) {
      Resources(normal.getDict().getKey("/Resources"), 1);
    } else if (normal.isDictionary()) {
      for (const std::string& key : normal.getKeys()) {
        QPDFObjectHandle state = normal.getKey(key);
        if (state.isStream()) Resources(state.getDict().getKey("/Resources"), 1);
      }
    }
  }

 private:
  // Simple fonts state their widths by character code; a space is code 32 in every encoding a
  // form is printed with. Composite fonts state widths by glyph and are left to the fallback.
  void Font(QPDFObjectHandle font) {
    if (!font.isDictionary()) return;
    QPDFObjectHandle subtype = font.getKey("/Subtype");
    if (!subtype.isNameAndEquals("/Type1") && !subtype.isNameAndEquals("/TrueType") &&
        !subtype.isNameAndEquals("/MMType1"))
      return;
    QPDFObjectHandle baseFont = font.getKey("/BaseFont");
    QPDFObjectHandle firstChar = font.getKey("/FirstChar");
    QPDFObjectHandle widths = font.getKey("/Widths");
    if (!baseFont.isName() || !firstChar.isInteger() || !widths.isArray()) return;
    const long long index = 32 - firstChar.getIntValue();
    if (index < 0 || index >= widths.getArrayNItems()) return;
    QPDFObjectHandle width = widths.getArrayItem(static_cast<int>(index));
    if (!width.isNumber()) return;
    const double value = width.getNumericValue();
    if (!(value > 0) || !std::isfinite(value)) return;
    std::string name = baseFont.getName().substr(1);
    const auto known =
        std::find_if(FFonts.begin(), FFonts.end(),
                     [&](const TCapturePDFFontSpace& f) { return f.BaseFont == name; });
    if (known == FFonts.end()) FFonts.push_back({std::move(name), value});
  }

  std::vector<TCapturePDFFontSpace>& FFonts;
  std::set<QPDFObjGen> FSeen;
};

struct TPageFrame {
  double X0 = 0;
  double Y0 = 0;
  double X1 = 0;
  double Y1 = 0;
  int Rotate = 0;

  // A point of user space in points from the top-left corner of the page as shown.
  void Map(double x, double y, double& left, double& top) const {
    switch (Rotate) {
      case 90:
        left = y - Y0;
        top = x - X0;
        break;
      case 180:
        left = X1 - x;
        top = y - Y0;
        break;
      case 270:
        left = Y1 - y;
        top = X1 - x;
        break;
      default:
        left = x - X0;
        top = Y1 - y;
        break;
    }
  }
};

TPageFrame FrameOf(QPDFPageObjectHelper& page) {
  TPageFrame frame;
  QPDFObjectHandle box = page.getCropBox();
  if (!box.isRectangle()) box = page.getMediaBox();
  if (box.isRectangle()) {
    const QPDFObjectHandle::Rectangle r = box.getArrayAsRectangle();
    frame.X0 = std::min(r.llx, r.urx);
    frame.Y0 = std::min(r.lly, r.ury);
    frame.X1 = std::max(r.llx, r.urx);
    frame.Y1 = std::max(r.lly, r.ury);
  }
  QPDFObjectHandle rotate = page.getAttribute("/Rotate", false);
  if (rotate.isInteger()) {
    const long long quarter = ((rotate.getIntValue() % 360) + 360) % 360;
    if (quarter % 90 == 0) frame.Rotate = static_cast<int>(quarter);
  }
  return frame;
}

// The size of a default appearance such as "/Helv 10 Tf 0 g": the number before "Tf".
double AppearanceFontSize(const std::string& appearance) {
  std::istringstream tokens(appearance);
  std::string previous;
  std::string token;
  while (tokens >> token) {
    if (token == "Tf") {
      char* end = nullptr;
      const double size = std::strtod(previous.c_str(), &end);
      return end && *end == '\0' && std::isfinite(size) && size > 0 ? size : 0;
    }
    previous = token;
  }
  return 0;
}

// The text a field shows: a text or choice value, or the state of a button that is on.
std::string FieldValue(QPDFFormFieldObjectHelper& field, QPDFAnnotationObjectHelper& widget) {
  QPDFObjectHandle value = field.getValue();
  if (value.isString()) return value.getUTF8Value();
  if (value.isName()) {
    // A button's value is the state of the widget that is on; the others of its group are off.
    if (value.getName() == "/Off" || widget.getAppearanceState() != value.getName()) return {};
    return value.getName().substr(1);
  }
  if (value.isArray()) {
    std::string joined;
    for (QPDFObjectHandle& item : value.getArrayAsVector()) {
      if (!item.isString()) continue;
      if (!joined.empty()) joined += ", ";
      joined += item.getUTF8Value();
    }
    return joined;
  }
  return {};
}

}  // namespace

TCapturePDFPageObjects ReadCapturePDFPageObjects(const std::string& pdf) {
  QPDF document;
  document.setSuppressWarnings(true);
  document.processMemoryFile("page", pdf.data(), pdf.size());
  std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(document).getAllPages();
  if (pages.empty()) throw std::runtime_error("the document has no pages");
  QPDFPageObjectHelper& page = pages.front();
  TCapturePDFPageObjects objects;
  TFontCollector fonts(objects.Fonts);
  fonts.Resources(page.getAttribute("/Resources", false), 0);

  QPDFAcroFormDocumentHelper form(document);
  if (!form.hasAcroForm()) return objects;
  const TPageFrame frame = FrameOf(page);
  for (QPDFAnnotationObjectHelper& widget : form.getWidgetAnnotationsForPage(page)) {
    fonts.Appearance(widget.getAppearanceDictionary().isDictionary()
                         ? widget.getAppearanceDictionary().getKey("/N")
                         : QPDFObjectHandle::newNull());
    if ((widget.getFlags() & (kAnnotationHidden | kAnnotationNoView)) != 0) continue;
    QPDFFormFieldObjectHelper field = form.getFieldForAnnotation(widget);
    if (field.isNull()) continue;
    TCapturePDFField piece;
    piece.Value = FieldValue(field, widget);
    if (piece.Value.find_first_not_of(" \t\r\n") == std::string::npos) continue;
    const QPDFObjectHandle::Rectangle rect = widget.getRect();
    double left1 = 0, top1 = 0, left2 = 0, top2 = 0;
    frame.Map(rect.llx, rect.lly, left1, top1);
    frame.Map(rect.urx, rect.ury, left2, top2);
    piece.Left = std::min(left1, left2);
    piece.Right = std::max(left1, left2);
    piece.Top = std::min(top1, top2);
    piece.Bottom = std::max(top1, top2);
    piece.FontSize = AppearanceFontSize(field.getDefaultAppearance());
    objects.Fields.push_back(std::move(piece));
  }
  return objects;
}

}  // namespace halyard
