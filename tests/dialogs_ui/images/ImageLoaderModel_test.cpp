// The image acquisition dialog's behaviour offscreen: pictures of several kinds made in the test
// and imported, the height limit, palette pictures kept, folders limited to ten, turning,
// captions, drops, DICOM, the clipboard, scanned pages through a fake and SANE's test backend,
// and Cancel putting the list back exactly.
#include "dialogs_ui/images/ImageLoaderModel.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/DateUtils.h"
#include "dialogs_ui/images/FImageLoader.h"
#include "hl7/types/HL7DateTime.h"
#include "hl7client/calls/HL7Combo.h"
#include "images/ImageScanner.h"
#include "images/ImageServerTestSupport.h"
#include "support/ScopedFolder.h"
#include "support/TestHelpers.h"
#include "ui/UiTestSupport.h"
#include "util/ebCmdLine.h"

namespace halyard {
namespace {

namespace fs = std::filesystem;

class ImageLoaderModelTest : public ImageServerTest {
 protected:
  void SetUp() override {
    EnsureApplication();
    ImageServerTest::SetUp();
    Folder = fs::temp_directory_path() / ("image_loader_" + std::to_string(::getpid()));
    fs::remove_all(Folder);
    fs::create_directories(Folder);
  }
  void TearDown() override {
    fs::remove_all(Folder);
    ImageServerTest::TearDown();
  }
  std::string Save(const QImage& picture, const std::string& name, const char* format) {
    const std::string path = (Folder / name).string();
    EXPECT_TRUE(picture.save(QString::fromStdString(path), format)) << name;
    return path;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = (Folder / name).string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  static QImage Stored(const TRef<IHL7Image>& image) {
    const std::vector<std::uint8_t> bytes = image->GetImage();
    return DecodePicture(std::string(bytes.begin(), bytes.end()));
  }
  fs::path Folder;
};

// A picture of two halves: red on the left, blue on the right.
QImage ImageLoaderTwoColours(int width, int height, QImage::Format format = QImage::Format_RGB32) {
  QImage picture(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) picture.setPixel(x, y, x < width / 2 ? 0xFFFF0000 : 0xFF0000FF);
  return format == QImage::Format_RGB32 ? picture : picture.convertToFormat(format);
}

bool ImageLoaderNear(QRgb actual, QRgb expected) {
  return std::abs(qRed(actual) - qRed(expected)) < 40 &&
         std::abs(qGreen(actual) - qGreen(expected)) < 40 &&
         std::abs(qBlue(actual) - qBlue(expected)) < 40;
}

TEST_F(ImageLoaderModelTest, PictureFilesOfEveryKindKeepTheirContent) {
  QImage palette4(40, 20, QImage::Format_Indexed8);
  palette4.setColorTable({0xFFFF0000, 0xFF0000FF});
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) palette4.setPixel(x, y, x < 20 ? 0 : 1);
  QImage page(40, 20, QImage::Format_Mono);
  page.setColorTable({0xFFFFFFFF, 0xFF000000});
  page.fill(0);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) page.setPixel(x, y, 1);
  struct Case {
    const char* Name;
    std::string Path;
    QRgb Left;
    QRgb Right;
  };
  const Case cases[] = {
      {"jpeg", Save(ImageLoaderTwoColours(40, 20), "a.jpg", "JPEG"), 0xFFFF0000, 0xFF0000FF},
      {"png", Save(ImageLoaderTwoColours(40, 20), "b.png", "PNG"), 0xFFFF0000, 0xFF0000FF},
      // 4-bit colour keeps both colours, not only its black pixels.
      {"4-bit bmp", Save(palette4, "c.bmp", "BMP"), 0xFFFF0000, 0xFF0000FF},
      {"1-bit page", Save(page, "d.png", "PNG"), 0xFF000000, 0xFFFFFFFF},
      {"tiff", Save(ImageLoaderTwoColours(40, 20), "e.tif", "TIFF"), 0xFFFF0000, 0xFF0000FF},
  };
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_TRUE(model.ImportFile(c.Path));
    TRef<IHL7Image> image = model.SelectedImage();
    EXPECT_EQ(image->GetImage_Type(), THL7ED_Type::edImage);
    EXPECT_EQ(image->GetImage_SubType(), THL7ED_SubType::stJPEG);
    const QImage stored = Stored(image);
    ASSERT_EQ(stored.size(), QSize(40, 20));
    EXPECT_TRUE(ImageLoaderNear(stored.pixel(5, 10), c.Left)) << std::hex << stored.pixel(5, 10);
    EXPECT_TRUE(ImageLoaderNear(stored.pixel(35, 10), c.Right)) << std::hex << stored.pixel(35, 10);
  }
  EXPECT_EQ(model.Count(), 5);
}

TEST_F(ImageLoaderModelTest, AFileThatIsNoPictureAddsNothingAndSaysSo) {
  TMessageBoxCapture boxes;
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), true);
  const std::string path = Write("broken.jpg", "\xFF\xD8 not really a jpeg");
  EXPECT_FALSE(model.ImportFile(path));
  EXPECT_FALSE(model.ImportFile((Folder / "missing.png").string()));
  // A picture wider than any JPEG even after the height limit (1-bit, 70000 × 2 pixels).
  const std::int32_t width = 70000, height = 2, row = ((width + 31) / 32) * 4;
  std::string bmp = "BM";
  auto put = [&bmp](std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) bmp += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(62 + row * height, 4);
  put(0, 4);
  put(62, 4);
  put(40, 4);
  put(width, 4);
  put(height, 4);
  put(1, 2);
  put(1, 2);
  put(0, 4);
  put(row * height, 4);
  put(2835, 4);
  put(2835, 4);
  put(2, 4);
  put(0, 4);
  put(0x00FFFFFF, 4);
  put(0, 4);
  bmp += std::string(static_cast<std::size_t>(row) * height, '\x55');
  EXPECT_FALSE(model.ImportFile(Write("panorama.bmp", bmp)));
  EXPECT_EQ(model.Count(), 0);
  EXPECT_FALSE(StorablePictureSize(70000, 2));
  EXPECT_TRUE(StorablePictureSize(100000, 3000));  // 58433 wide once 1753 high
  ASSERT_EQ(boxes.Shown().size(), 3u);
  EXPECT_EQ(boxes.Shown()[0].second, "The file " + path + " could not be read as a picture.");
}

TEST_F(ImageLoaderModelTest, TallPicturesStoredAt1753PixelsHigh) {
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), false);
  ASSERT_TRUE(model.ImportFile(Save(ImageLoaderTwoColours(600, 3000), "tall.png", "PNG")));
  EXPECT_EQ(Stored(model.SelectedImage()).size(), QSize(350, 1753));
  ASSERT_TRUE(model.ImportFile(Save(ImageLoaderTwoColours(300, 1753), "exact.png", "PNG")));
  EXPECT_EQ(Stored(model.SelectedImage()).size(), QSize(300, 1753));
}

TEST_F(ImageLoaderModelTest, FolderImportStopsAtTen) {
  for (const int count : {25, 10}) {
    SCOPED_TRACE(count);
    fs::remove_all(Folder);
    fs::create_directories(Folder);
    for (int index = 0; index < count; ++index)
      Save(ImageLoaderTwoColours(8, 8), "p" + std::to_string(100 + index) + ".png", "PNG");
    Save(ImageLoaderTwoColours(8, 8), "other.jpg", "JPEG");
    TMessageBoxCapture boxes;
    TImageLoaderModel model;
    model.SetHL7ImageList(MakeRef<THL7ImageList>(), false);
    EXPECT_EQ(model.ImportFolder((Folder / "p100.png").string()), 10);
    EXPECT_EQ(model.Count(), 10);
    EXPECT_EQ(model.Selected(), 9);
    if (count > 10) {
      ASSERT_EQ(boxes.Shown().size(), 1u);
      EXPECT_EQ(boxes.Shown()[0].second, "Only first 10 images have been loaded");
    } else {
      EXPECT_TRUE(boxes.Shown().empty());
    }
  }
}

TEST(ImageLoaderPictures, RotationPutsTheTopLeftPixelTopRightAndFlipTurnsHalfWay) {
  QImage picture(400, 300, QImage::Format_RGB32);
  picture.fill(0xFF000000);
  picture.setPixel(0, 0, 0xFFFF0000);
  picture.setPixel(399, 0, 0xFF00FF00);
  const QImage rotated = TurnPicture(picture, imRotateLeft);
  ASSERT_EQ(rotated.size(), QSize(300, 400));
  EXPECT_EQ(rotated.pixel(299, 0), 0xFFFF0000u);
  EXPECT_EQ(rotated.pixel(299, 399), 0xFF00FF00u);
  const QImage flipped = TurnPicture(picture, imFlip);
  EXPECT_EQ(flipped.pixel(399, 299), 0xFFFF0000u);
  EXPECT_EQ(flipped.pixel(0, 299), 0xFF00FF00u);
  EXPECT_EQ(TurnPicture(picture, imRotateRight), picture);
}

TEST_F(ImageLoaderModelTest, TurningStoresTheImageAgainWithTodaysDate) {
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), false);
  ASSERT_TRUE(model.ImportFile(Save(ImageLoaderTwoColours(400, 300), "r.png", "PNG")));
  model.SetCaption("left and right");
  model.RefactorImage(imRotateLeft);
  TRef<IHL7Image> image = model.SelectedImage();
  const QImage stored = Stored(image);
  ASSERT_EQ(stored.size(), QSize(300, 400));
  EXPECT_TRUE(ImageLoaderNear(stored.pixel(150, 20), 0xFFFF0000));
  EXPECT_EQ(image->GetImage_Date(), DateTimeToHL7TS(Date(), 2, false));
  EXPECT_EQ(image->GetTitle(), "Left and right");
}

TEST_F(ImageLoaderModelTest, CaptionCommentAndDelete) {
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), false);
  EXPECT_EQ(model.SetCaption("nothing selected"), "Nothing selected");
  for (const char* name : {"1.png", "2.png", "3.png"})
    ASSERT_TRUE(model.ImportFile(Save(ImageLoaderTwoColours(8, 8), name, "PNG")));
  model.Select(1);
  EXPECT_EQ(model.SetCaption("chest"), "Chest");
  model.SetComment("left side");
  EXPECT_EQ(model.HL7ImageList()->GetHL7Image(1)->GetTitle(), "Chest");
  EXPECT_EQ(model.HL7ImageList()->GetHL7Image(1)->GetComment(), "left side");
  model.Select(2);
  model.DeleteSelected();
  EXPECT_EQ(model.Count(), 2);
  EXPECT_EQ(model.Selected(), 1);
  model.Select(7);
  EXPECT_EQ(model.Selected(), -1);
}

TEST_F(ImageLoaderModelTest, CancelPutsTheListBackExactly) {
  TRef<IHL7ImageList> list = MakeRef<THL7ImageList>();
  TImageLoaderModel first;
  first.SetHL7ImageList(list, false);
  ASSERT_TRUE(first.ImportFile(Save(ImageLoaderTwoColours(8, 8), "old1.png", "PNG")));
  first.SetCaption("Old one");
  ASSERT_TRUE(first.ImportFile(Save(ImageLoaderTwoColours(8, 8), "old2.png", "PNG")));
  first.SetCaption("Old two");
  TRef<IHL7Image> oldOne = list->GetHL7Image(0);
  TRef<IHL7Image> oldTwo = list->GetHL7Image(1);
  const std::vector<std::uint8_t> oldBytes = oldOne->GetImage();

  TImageLoaderModel model;
  model.SetHL7ImageList(list, true);
  for (const char* name : {"n1.png", "n2.png", "n3.png"})
    ASSERT_TRUE(model.ImportFile(Save(ImageLoaderTwoColours(16, 8), name, "PNG")));
  model.Select(0);
  model.SetCaption("changed");
  model.RefactorImage(imFlip);
  model.Select(1);
  model.DeleteSelected();
  ASSERT_EQ(list->Count(), 4);
  model.RestoreOnCancel();
  ASSERT_EQ(list->Count(), 2);
  EXPECT_EQ(list->GetHL7Image(0).get(), oldOne.get());
  EXPECT_EQ(list->GetHL7Image(1).get(), oldTwo.get());
  EXPECT_EQ(oldOne->GetTitle(), "Old one");
  EXPECT_EQ(oldOne->GetImage(), oldBytes);
  EXPECT_EQ(oldTwo->GetTitle(), "Old two");

  TImageLoaderModel editing;  // without undo, as the list editor works
  editing.SetHL7ImageList(list, false);
  editing.DeleteSelected();
  editing.RestoreOnCancel();
  EXPECT_EQ(list->Count(), 1);
}

TEST_F(ImageLoaderModelTest, DropsDICOMAndClipboard) {
  TMessageBoxCapture boxes;
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), false);
  const std::string png = Save(ImageLoaderTwoColours(8, 8), "drop.png", "PNG");
  const std::string tiff = Save(ImageLoaderTwoColours(8, 8), "drop.tiff", "TIFF");
  const std::string dicom = Write("scan.dcm", std::string(132, '\0') + "DICM");
  EXPECT_EQ(model.OpenDroppedFiles({dicom, tiff, png, "/nowhere/x.txt"}), 1);
  EXPECT_EQ(model.Count(), 1);

  ASSERT_TRUE(model.ImportDICOM(dicom));
  TRef<IHL7Image> image = model.SelectedImage();
  EXPECT_EQ(image->GetImage_SubType(), THL7ED_SubType::stDICOM);
  EXPECT_EQ(image->GetTitle(), "scan.dcm");
  EXPECT_EQ(image->GetImage().size(), 136u);
  ExpectRaises<Exception>([&] { model.SelectedPicture(); }, "DICOM not supported");

  ASSERT_TRUE(model.ImportClipboard(ImageLoaderTwoColours(30, 10)));
  EXPECT_EQ(model.SelectedImage()->GetImage_Date(), DateTimeToHL7TS(Date(), 2, false));
  EXPECT_EQ(Stored(model.SelectedImage()).size(), QSize(30, 10));
  EXPECT_FALSE(model.ImportClipboard(QImage()));
  EXPECT_EQ(model.Count(), 3);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Failed to capture image from clipboard.");
  EXPECT_FALSE(Log->CallsWith(llError, "TfrmImageLoader.CaptureAndProcessClipboardImage").empty());
}

TEST_F(ImageLoaderModelTest, SizeStepsComeFromTheSettingsAndAreStored) {
  Global->Set("IMAGESIZES", "Index", "2");
  TImageLoaderModel model;
  EXPECT_EQ(model.SizeIndex(), 2);
  EXPECT_EQ(model.SizeLimit(), 70000);
  model.SetSizeIndex(9);
  EXPECT_EQ(model.SizeLimit(), -1);
  model.StoreSizeIndex(false);  // "Max Size" is not kept when the dialog just goes
  EXPECT_EQ(TebImageSizer().Index(), 2);
  model.StoreSizeIndex(true);
  EXPECT_EQ(TebImageSizer().Index(), 9);
}

TEST_F(ImageLoaderModelTest, TheSelectedImageWrittenIntoAMessageAsItsSegments) {
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), false);
  ASSERT_TRUE(model.ImportFile(Save(ImageLoaderTwoColours(8, 8), "w.png", "PNG")));
  model.SetCaption("knee");
  model.SetComment("left|knee \\ side");
  THL7Combo combo;
  combo.LoadFromString("MSH|^~\\&|A|B||C|20240601||ORU^R01|X|P|2.3.1\rOBR|1\r");
  TfrmImageLoader::WriteToCombo(model, combo, 4);
  const std::string message = combo.AsString();
  EXPECT_NE(message.find("OBX|1|ST|QD_IMAGE_TITLE^^L|4|Knee||||||F"), std::string::npos) << message;
  EXPECT_NE(message.find("|ED|QD_IMAGE^^L|4|"), std::string::npos);
  // The comment's own delimiters are escaped, so the segment keeps its fields.
  EXPECT_NE(message.find("|FT|QD_IMAGE_COMMENT^^L|4|left\\F\\knee \\E\\ side|"), std::string::npos)
      << message.substr(message.find("QD_IMAGE_COMMENT"));
}

// Delivers scripted pages, or fails after them.
class TImageLoaderFakeScanner : public IImageScanner {
 public:
  std::vector<std::string> Sources(const TScannerInterfaces&) override {
    return {"fake:flatbed", "fake:feeder"};
  }
  void Acquire(const std::string& source, int maxPages,
               const std::function<void(TScannedPage&& page)>& deliver) override {
    Acquired.push_back(source);
    for (int page = 0; page < std::min(2, maxPages); ++page)
      deliver({4, 2, std::vector<std::uint32_t>(8, page == 0 ? 0xFF000000u : 0xFFFFFFFFu)});
    if (FailAfter) throw EQDException("paper jam");
  }
  std::vector<std::string> Acquired;
  bool FailAfter = false;
};

TEST_F(ImageLoaderModelTest, ScannedPagesAreStoredAsScannedDocuments) {
  TMessageBoxCapture boxes;
  TImageLoaderFakeScanner scanner;
  User->Set("TWAIN", "DEFAULT SOURCE", "fake:feeder");
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), false);
  int defaultIndex = -1;
  EXPECT_EQ(model.ReadSources(&scanner, defaultIndex),
            (std::vector<std::string>{"fake:flatbed", "fake:feeder"}));
  EXPECT_EQ(defaultIndex, 1);
  EXPECT_EQ(model.Scan(&scanner, "", [](const std::string&) {}), 0);
  ASSERT_EQ(boxes.Shown().size(), 1u);
  EXPECT_EQ(boxes.Shown()[0].second, "Please select a scanner to use.");

  std::vector<std::string> statuses;
  scanner.FailAfter = true;
  const std::string logFile = (Folder / "twain.log").string();
  SetCmdLineParams(std::vector<std::string>{"-twain_logfile=" + logFile});
  EXPECT_EQ(model.Scan(&scanner, "fake:feeder",
                       [&](const std::string& text) { statuses.push_back(text); }),
            2);
  EXPECT_EQ(statuses,
            (std::vector<std::string>{"", "Pages Scanned: 1", "Pages Scanned: 2",
                                      "Loading pages...", "Pages loaded: 1", "Pages loaded: 2"}));
  SetCmdLineParams(std::vector<std::string>{});
  std::ifstream logged(logFile);
  const std::string logText((std::istreambuf_iterator<char>(logged)), {});
  EXPECT_NE(logText.find(" Acquiring from fake:feeder\n"), std::string::npos) << logText;
  EXPECT_NE(logText.find(" Acquisition failed: paper jam\n"), std::string::npos);
  EXPECT_NE(logText.find(" Pages delivered: 2\n"), std::string::npos);
  ASSERT_EQ(model.Count(), 2);
  TRef<IHL7Image> page = model.HL7ImageList()->GetHL7Image(0);
  EXPECT_EQ(page->GetImage_Type(), THL7ED_Type::edScannedDocument);
  EXPECT_EQ(page->GetTitle(), "Scanned Document");
  EXPECT_EQ(page->GetImage_Date().size(), 19u);  // to the second, with the zone
  model.SaveDefaultSource("fake:flatbed");
  EXPECT_EQ(User->ReadString("TWAIN", "DEFAULT SOURCE", ""), "fake:flatbed");
}

TEST_F(ImageLoaderModelTest, SaneTestBackendDeliversTwoPages) {
  const char* backend = "/usr/lib/x86_64-linux-gnu/sane/libsane-test.so.1";
  if (!fs::exists(backend)) GTEST_SKIP() << "SANE's test backend is not installed";
  const fs::path config = Folder / "sane.d";
  fs::create_directories(config);
  std::ofstream(config / "dll.conf") << "test\n";
  std::ofstream(config / "test.conf") << "number_of_devices 1\n";
  setenv("SANE_CONFIG_DIR", config.c_str(), 1);
  std::unique_ptr<IImageScanner> sane = CreateSaneImageScanner();
  const std::vector<std::string> sources = sane->Sources({true, false});
  unsetenv("SANE_CONFIG_DIR");
  if (sources.empty()) GTEST_SKIP() << "SANE lists no test device";
  TImageLoaderModel model;
  model.SetHL7ImageList(MakeRef<THL7ImageList>(), false);
  std::vector<TScannedPage> pages;
  sane->Acquire(sources[0], 2, [&](TScannedPage&& page) { pages.push_back(std::move(page)); });
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_GT(pages[0].Width, 0);
  EXPECT_GT(pages[0].Height, 0);
  const QImage picture(reinterpret_cast<const uchar*>(pages[0].Pixels.data()), pages[0].Width,
                       pages[0].Height, pages[0].Width * 4, QImage::Format_RGB32);
  EXPECT_TRUE(model.SaveScannedPage(picture.copy()));
}

}  // namespace
}  // namespace halyard
