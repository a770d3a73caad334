#include "controls_ui/DImages.h"

#include <QPainter>
#include <QPainterPath>
#include <filesystem>

#include "core/Exception.h"
#include "core/SysUtils.h"
#include "hl7client/masterfiles/HL7MFNOperations.h"

namespace halyard {

std::string_view SharedImageListsTable();
std::string_view SharedImagesTable();

namespace {

void DrawGlyph(QImage& image, const std::string& glyph) {
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  const double s = image.width();
  QPen pen(QColor(40, 40, 40), std::max(1.5, s / 10));
  pen.setCapStyle(Qt::RoundCap);
  painter.setPen(pen);
  if (glyph == "tick") {
    painter.setPen(QPen(QColor(33, 161, 33), s / 7));
    painter.drawPolyline(QPolygonF{{s * .2, s * .55}, {s * .42, s * .78}, {s * .82, s * .25}});
  } else if (glyph == "cross") {
    painter.setPen(QPen(QColor(200, 40, 40), s / 7));
    painter.drawLine(QPointF(s * .25, s * .25), QPointF(s * .75, s * .75));
    painter.drawLine(QPointF(s * .75, s * .25), QPointF(s * .25, s * .75));
  } else if (glyph == "question") {
    QFont font = painter.font();
    font.setPixelSize(static_cast<int>(s * .9));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(28, 81, 128));
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("?"));
  } else if (glyph == "arrow") {
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(40, 40, 40));
    painter.drawPolygon(QPolygonF{{s * .25, s * .4}, {s * .75, s * .4}, {s * .5, s * .68}});
  } else if (glyph == "lookup") {
    painter.drawEllipse(QPointF(s * .42, s * .42), s * .24, s * .24);
    painter.drawLine(QPointF(s * .6, s * .6), QPointF(s * .85, s * .85));
  } else if (glyph == "key") {
    painter.drawEllipse(QPointF(s * .3, s * .5), s * .16, s * .16);
    painter.drawLine(QPointF(s * .46, s * .5), QPointF(s * .88, s * .5));
    painter.drawLine(QPointF(s * .78, s * .5), QPointF(s * .78, s * .68));
  } else if (glyph == "lock" || glyph == "unlock") {
    painter.setBrush(QColor(255, 199, 60));
    painter.drawRect(QRectF(s * .22, s * .48, s * .56, s * .4));
    painter.setBrush(Qt::NoBrush);
    const double shift = glyph == "unlock" ? s * .18 : 0;
    painter.drawArc(QRectF(s * .32 + shift, s * .14, s * .36, s * .5), 0, 180 * 16);
  } else if (glyph == "plug") {
    painter.setPen(QPen(QColor(200, 40, 40), s / 8));
    painter.drawLine(QPointF(s * .2, s * .5), QPointF(s * .42, s * .5));
    painter.drawLine(QPointF(s * .58, s * .5), QPointF(s * .8, s * .5));
  } else if (glyph.rfind("dot", 0) == 0) {
    painter.setPen(Qt::NoPen);
    const int lit = glyph.back() - '1';
    for (int i = 0; i < 3; ++i) {
      painter.setBrush(i == lit ? QColor(33, 161, 33) : QColor(190, 190, 190));
      painter.drawEllipse(QPointF(s * (.22 + .28 * i), s * .5), s * .11, s * .11);
    }
  }
}

}  // namespace

TImagesDM::TImagesDM() {
  for (const std::vector<std::string>& row : ReadTabbedTable(SharedImageListsTable())) {
    TPngImageList& list = FLists[row.at(0)];
    list.Width = list.Height = StrToInt(row.at(1));
    const int count = StrToInt(row.at(2));
    for (int i = 0; i < count; ++i) {
      QImage picture(list.Width, list.Height, QImage::Format_ARGB32);
      picture.fill(Qt::transparent);
      list.Images.push_back(std::move(picture));
    }
  }
  for (const std::vector<std::string>& row : ReadTabbedTable(SharedImagesTable())) {
    const int index = StrToInt(row.at(1));
    QImage& picture = FLists.at(row.at(0)).Images.at(static_cast<std::size_t>(index));
    DrawGlyph(picture, row.at(2));
    FGlyphs[{row.at(0), index}] = row.at(2);
  }
  for (int i = 0; i < 3; ++i) {
    FThread[i] = List("ThreadImages").Images[static_cast<std::size_t>(i)].copy();
    FSecurity[i] = List("Security").Images[static_cast<std::size_t>(i)].copy();
  }
}

TImagesDM::~TImagesDM() = default;

const TPngImageList& TImagesDM::List(const std::string& name) const {
  const auto found = FLists.find(name);
  if (found == FLists.end()) throw EListError("No image list named " + name);
  return found->second;
}

std::string TImagesDM::GlyphOf(const std::string& list, int index) const {
  const auto found = FGlyphs.find({list, index});
  return found == FGlyphs.end() ? std::string() : found->second;
}

bool TImagesDM::savePNGfromList(const std::string& folder, const TPngImageList& list) {
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  bool written = true;
  for (std::size_t i = 0; i < list.Images.size(); ++i) {
    const std::filesystem::path file =
        std::filesystem::path(folder) / ("image" + std::to_string(i) + ".png");
    written = list.Images[i].save(QString::fromStdString(file.string()), "PNG") && written;
  }
  return written;
}

TImagesDM& ImagesDM() {
  static TImagesDM module;
  return module;
}

}  // namespace halyard
