// The paper page as the engine lays it out: the text of each box starts where the style sheet's
// millimetres put the box (its own left and top plus those of the boxes around it), within half
// a millimetre, with and without offsets; drawn with its stationery, the stationery's boxes stand
// at their own millimetres and the hatch ends above the signature box.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <map>
#include <regex>
#include <string>

#include "UPrescriptionHTMLTestSupport.h"
#include "htmlview_ui/HTMLEngine.h"
#include "prescribing/PrescriptionImages.h"
#include "prescribing/UPrescriptionHTMLGenerator.h"
#include "prescribing_ui/PrescribingUITestSupport.h"
#include "ui/UiTestSupport.h"

namespace halyard {
namespace {

constexpr double kGeometryPixelsPerMm = 96 / 25.4;

struct TGeometryOffset {
  double Left = 0;
  double Top = 0;
};

// The left and top of every class of the page's style sheet given in millimetres.
std::map<std::string, TGeometryOffset> GeometryClassOffsets(const std::string& page) {
  std::map<std::string, TGeometryOffset> offsets;
  const std::regex rule(R"(\.([A-Za-z0-9_-]+) \{([^}]*)\})");
  const std::regex left(R"((?:^|[\s;])left: (-?[0-9.]+)mm)");
  const std::regex top(R"((?:^|[\s;])top: (-?[0-9.]+)mm)");
  for (std::sregex_iterator at(page.begin(), page.end(), rule), end; at != end; ++at) {
    const std::string body = (*at)[2];
    std::smatch found;
    TGeometryOffset offset;
    if (std::regex_search(body, found, left)) offset.Left = std::stod(found[1]);
    if (std::regex_search(body, found, top)) offset.Top = std::stod(found[1]);
    offsets[(*at)[1]] = offset;
  }
  return offsets;
}

// Where the style sheet puts the element: the offsets of its "abs" classes and its ancestors'.
TGeometryOffset GeometryExpected(const TParsedRxPage& parsed, xmlNodePtr node,
                                 const std::map<std::string, TGeometryOffset>& offsets) {
  TGeometryOffset total;
  for (; node && node->type == XML_ELEMENT_NODE; node = node->parent) {
    const std::string classes = parsed.Attribute(node, "class");
    if (classes.rfind("abs ", 0) != 0) continue;
    const std::string name = classes.substr(4, classes.find(' ', 4) - 4);
    const auto found = offsets.find(name);
    if (found == offsets.end()) continue;
    total.Left += found->second.Left;
    total.Top += found->second.Top;
  }
  return total;
}

// The `occurrence`-th word box (from 0) reading `word`.
const THTMLWordBox* GeometryWord(const THTMLEngineDocument& document, const std::string& word,
                                 int occurrence) {
  for (const THTMLWordBox& box : document.Words())
    if (!box.Blank && box.Text == word && occurrence-- == 0) return &box;
  return nullptr;
}

TEST(PrescriptionPageGeometry, BoxesStandWhereTheStyleSheetPutsThem) {
  EnsureApplication();
  TPrescribingUIParts parts;
  struct TBox {
    const char* id;
    const char* firstWord;
    int occurrence;  // of the word in the page: the left half comes first, its signature block
                     // repeats the prescriber's name
  } boxes[] = {
      {"PrescriberNumber", "1234567", 0},      {"PrescriberNumberRight", "1234567", 1},
      {"PatientMedicareNumber", "2950", 0},    {"PatientMedicareNumberRight", "2950", 1},
      {"PrescriberDetail", "Jane", 0},         {"PrescriberDetailRight", "Jane", 2},
      {"PatientName", "John", 0},              {"PatientNameRight", "John", 1},
      {"PatientAddress", "5", 0},              {"PrescriptionDate", "05/03/2024", 0},
      {"PrescriptionScriptID", "Script", 0},   {"PrescriptionScriptIDRight", "Script", 1},
      {"MedicationList", "AMOXICILLIN", 0},    {"MedicationListRight", "AMOXICILLIN", 1},
  };
  for (const TGeometryOffset shift : {TGeometryOffset{0, 0}, TGeometryOffset{2.5, 4}}) {
    SCOPED_TRACE("offsets " + std::to_string(shift.Left) + " " + std::to_string(shift.Top));
    TPrescriptionHTMLGenerator generator(UITestPrescription());
    generator.OffsetLeft = shift.Left;
    generator.OffsetTop = shift.Top;
    generator.PrescriptionPaper = kPrescriptionPaperFile;
    const std::string page = generator.AsString();
    TParsedRxPage parsed(page);
    ASSERT_NE(parsed.Doc, nullptr);
    const auto offsets = GeometryClassOffsets(page);
    THTMLEngineDocument laidOut(THTMLMedia::Print);
    laidOut.Load(PrescriptionPageForViewer(page));
    laidOut.Layout(794);  // A4 at 96 pixels to the inch
    for (const TBox& box : boxes) {
      SCOPED_TRACE(box.id);
      xmlNodePtr node = parsed.ById(box.id);
      ASSERT_NE(node, nullptr);
      const TGeometryOffset expected = GeometryExpected(parsed, node, offsets);
      const THTMLWordBox* word = GeometryWord(laidOut, box.firstWord, box.occurrence);
      ASSERT_NE(word, nullptr);
      EXPECT_NEAR(word->Box.left() / kGeometryPixelsPerMm, expected.Left, 0.5);
      EXPECT_NEAR(word->Box.top() / kGeometryPixelsPerMm, expected.Top, 0.5);
    }
  }
}

// The page as printed on the stationery the preview shows behind it: laid out at the A4 width
// and drawn whole into a picture of the sheet.
QImage GeometryPageDrawn(const std::string& page) {
  THTMLEngineDocument laidOut(THTMLMedia::Print);
  laidOut.SetImageProvider([](const std::string& name) -> std::optional<QByteArray> {
    std::string_view bytes;
    if (!FindPrescriptionPageImage(name, bytes)) return std::nullopt;
    return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
  });
  laidOut.Load(PrescriptionPageForViewer(page));
  laidOut.Layout(794);
  laidOut.Record();
  QImage picture(794, 1123, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  laidOut.DisplayList().Replay(painter, picture.rect(), {});
  return picture;
}

bool GeometryGrey(QRgb pixel) { return qGray(pixel) > 100 && qGray(pixel) < 220; }
bool GeometryBlack(QRgb pixel) { return qGray(pixel) < 60; }

// The first row from `top` down in which the pixels from `left` to `right` are all grey: the top
// edge of a stationery box; -1 without one.
int GeometryGreyEdge(const QImage& picture, int left, int right, int top) {
  for (int y = top; y < picture.height(); ++y) {
    bool edge = true;
    for (int x = left; x <= right && edge; ++x) edge = GeometryGrey(picture.pixel(x, y));
    if (edge) return y;
  }
  return -1;
}

// The last row holding a black pixel between `left` and `right`; -1 without one.
int GeometryLastBlackRow(const QImage& picture, int left, int right) {
  for (int y = picture.height() - 1; y >= 0; --y)
    for (int x = left; x <= right; ++x)
      if (GeometryBlack(picture.pixel(x, y))) return y;
  return -1;
}

TEST(PrescriptionPageGeometry, TheHatchEndsAboveTheStationerysSignatureBox) {
  EnsureApplication();
  TPrescribingUIParts parts;
  TPrescriptionHTMLGenerator generator(UITestPrescription());
  generator.PrescriptionPaper = kPrescriptionPaperFile;
  generator.ShowBackgroundImage = true;
  const QImage picture = GeometryPageDrawn(generator.AsString());
  const auto pixels = [](double mm) { return static_cast<int>(std::lround(mm * kGeometryPixelsPerMm)); };
  // The boxes of the stationery table: the signature box from 155 mm, 4 mm in from each half's
  // edge; the medicines box (and the hatch in it) from 28 mm to 100 mm across.
  for (const double half : {0.0, 105.0}) {
    SCOPED_TRACE("half at " + std::to_string(half) + " mm");
    // Its top edge where the hatch does not reach, between the box's left edge and the column.
    const int signatureTop =
        GeometryGreyEdge(picture, pixels(half + 5), pixels(half + 27), pixels(100));
    EXPECT_NEAR(signatureTop, pixels(155), 1) << "the stationery at its own size";
    const int hatchBottom = GeometryLastBlackRow(picture, pixels(half + 29), pixels(half + 99));
    EXPECT_GT(hatchBottom, pixels(120)) << "the hatch drawn";
    EXPECT_LT(hatchBottom, signatureTop) << "the hatch ends above the signature box";
  }
}

}  // namespace
}  // namespace halyard
