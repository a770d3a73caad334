// The picture panel: a new panel's empty ED, received EDs by subtype (decoded, rendered,
// refused), received RPs (loading or unsupported, written back unchanged), Clear and Select, and
// a referenced picture answered later on another thread.
#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <cstring>
#include <thread>

#include "archetype_ui/ValuePanelFixture.h"
#include "archetype_ui/values/ArchetypePanelsMultimedia.h"
#include "capture/EMFMetafile.h"
#include "core/Streams.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/types/HL7DTDecoder.h"
#include "images/ebImageCache.h"
#include "support/ScopedFolder.h"
#include "ui/DPIUtil.h"

namespace halyard {
namespace {

// Takes the requests; the test answers them when and where it likes.
class TFakePictureSource : public IMultimediaPictureSource {
 public:
  void Clear() override { ++Clears; }
  void Request(const std::string& imageName, TAnswer answer) override {
    Requested = imageName;
    Answer = std::move(answer);
  }
  int Clears = 0;
  std::string Requested;
  TAnswer Answer;
};

std::string Base64Of(const QByteArray& bytes) { return bytes.toBase64().toStdString(); }

QByteArray PictureBytes(int width, int height, const char* format, QImage::Format pixels) {
  QImage image(width, height, pixels);
  image.fill(Qt::red);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

std::vector<std::uint8_t> AsBytes(const QByteArray& bytes) {
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

void PutU32(std::string& bytes, std::size_t offset, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The smallest enhanced metafile: a header whose frame is twice as wide as high, then the end.
QByteArray SmallMetafile() {
  std::string bytes(108, '\0');
  PutU32(bytes, 0, 1);
  PutU32(bytes, 4, 88);
  PutU32(bytes, 16, 99);    // bounds right
  PutU32(bytes, 20, 49);    // bounds bottom
  PutU32(bytes, 32, 2000);  // frame right (1/100 mm)
  PutU32(bytes, 36, 1000);  // frame bottom
  PutU32(bytes, 40, kEnhMetaSignature);
  PutU32(bytes, 48, 108);
  PutU32(bytes, 52, 2);
  PutU32(bytes, 72, 1000);
  PutU32(bytes, 76, 500);
  PutU32(bytes, 80, 200);
  PutU32(bytes, 84, 100);
  PutU32(bytes, 88, kEmrEof);
  PutU32(bytes, 92, 20);
  PutU32(bytes, 100, 16);
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

class MultimediaPanelTest : public ValuePanelTest {
 protected:
  void BeforeStart() override {
    ValuePanelTest::BeforeStart();
    SetMultimediaPictureSourceMaker([this] {
      auto source = std::make_unique<TFakePictureSource>();
      Source = source.get();
      return source;
    });
  }
  void TearDown() override {
    SetMultimediaPictureSourceMaker(nullptr);
    ValuePanelTest::TearDown();
  }

  TMultimediaArchetypePanel& NewPanel() {
    TArchetypePanel* panel =
        Panel("TMultimediaArchetypePanel", Element(TcADLMatchType::mtMultimedia));
    panel->resize(600, panel->height());
    return As<TMultimediaArchetypePanel>(*panel);
  }
  // OBX-5 of the written OBX.
  std::string WrittenValue(TArchetypePanel& panel) {
    if (!Built(panel)) return "<none>";
    const std::string text = Text(Last);
    std::size_t at = 0;
    for (int bar = 0; bar < 5; ++bar) at = text.find('|', at) + 1;
    return text.substr(at, text.find('|', at) - at);
  }

  TFakePictureSource* Source = nullptr;
};

TEST_F(MultimediaPanelTest, NewPanelHasNoDataAndWritesAnEmptyJPEGOnlyWhenAskedTo) {
  TMultimediaArchetypePanel& panel = NewPanel();
  EXPECT_FALSE(panel.HaveData());
  EXPECT_EQ(panel.Model().OwnOBX()->GetValue_Type(), "ED");
  EXPECT_EQ(Built(panel), nullptr);
  panel.SetWriteHL7EvenIfEmpty(true);
  ASSERT_NE(Built(panel), nullptr);
  EXPECT_EQ(Last->GetValue_Type(), "ED");
  TRef<IHL7ED> ed = Supports<IHL7ED>(Last->GetObservation_Value(0));
  EXPECT_EQ(ed->GetMainTypeData(), "IM");
  EXPECT_EQ(ed->GetDataSubType(), "JPEG");
  // No picture gives no bytes, and the ED names no encoding for none.
  EXPECT_EQ(ed->GetData(), "");
}

struct TReceivedEDCase {
  const char* Name;
  const char* SubType;
  QByteArray Bytes;
  bool Shown;          // a picture is on show
  int Height;          // its height, 0 for none
  const char* Label;   // the status text ("" none)
};

TEST_F(MultimediaPanelTest, ReceivedEDsAreShownBySubtypeAndWrittenBackUnchanged) {
  const QByteArray png = PictureBytes(40, 30, "PNG", QImage::Format_RGB32);
  const QByteArray jpeg = PictureBytes(20, 10, "JPEG", QImage::Format_RGB32);
  const TReceivedEDCase cases[] = {
      {"lower-case png", "png", png, true, 30, ""},
      {"JPG", "JPG", jpeg, true, 10, ""},
      {"unknown subtype by content", "XYZ", png, true, 30, ""},
      {"DICOM", "dicom", jpeg, false, 0, kDicomNotSupported},
      {"not a picture", "PNG", QByteArray("no picture here"), false, 0, ""},
      {"wider than 10000", "PNG", PictureBytes(10001, 1, "PNG", QImage::Format_Mono), false, 0, ""},
      {"beyond the allocation limit", "PNG",
       PictureBytes(9000, 9000, "PNG", QImage::Format_Mono), false, 0, ""},
      {"EMF drawn the panel's width", "EMF", SmallMetafile(), true, 300, ""},
      {"emf in lower case decoded by content", "emf", SmallMetafile(), false, 0, ""},
  };
  for (const TReceivedEDCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TMultimediaArchetypePanel& panel = NewPanel();
    const std::string value = "^IM^" + std::string(c.SubType) + "^Base64^" + Base64Of(c.Bytes);
    Receive(panel, OBX("1|ED|code^Picture||" + value));
    const TMultimediaModel& model = panel.Model();
    EXPECT_EQ(model.PictureVisible(), c.Shown);
    EXPECT_EQ(model.Picture().isNull(), !c.Shown);
    if (c.Shown) {
      EXPECT_EQ(model.Height(), c.Height);
      EXPECT_FALSE(model.LabelVisible());
    }
    EXPECT_EQ(model.LabelText(), c.Label);
    EXPECT_EQ(model.LabelVisible(), *c.Label != '\0');
    EXPECT_EQ(panel.StatusLabel()->isVisibleTo(&panel), *c.Label != '\0');
    EXPECT_TRUE(panel.HaveData());
    EXPECT_EQ(WrittenValue(panel), value);
    EXPECT_EQ(Last->GetValue_Type(), "ED");
  }
}

TEST_F(MultimediaPanelTest, MetafileIsDrawnAsWideAsTheView) {
  TMultimediaArchetypePanel& panel = NewPanel();
  Receive(panel, OBX("1|ED|code||^IM^EMF^Base64^" + Base64Of(SmallMetafile())));
  EXPECT_EQ(panel.Model().Picture().width(), 600);
  EXPECT_EQ(panel.Model().Picture().pixelColor(10, 10), QColor(Qt::white));
}

struct TReceivedRPCase {
  const char* Type;
  const char* Label;
  bool Requested;
};

TEST_F(MultimediaPanelTest, ReceivedRPsCountAsDataAndAreWrittenBackUnchanged) {
  const TReceivedRPCase cases[] = {
      {"IM", "Loading... PACS://img/42", true},
      {"TEXT", "Unsupported RP data... PACS://img/42", false},
  };
  for (const TReceivedRPCase& c : cases) {
    SCOPED_TRACE(c.Type);
    TMultimediaArchetypePanel& panel = NewPanel();
    const std::string value = "img/42^PACS^" + std::string(c.Type) + "^JPEG";
    Receive(panel, OBX("1|RP|code||" + value));
    EXPECT_EQ(panel.Model().LabelText(), c.Label);
    EXPECT_TRUE(panel.Model().LabelVisible());
    EXPECT_EQ(panel.StatusLabel()->text().toStdString(), c.Label);
    EXPECT_TRUE(panel.HaveData());
    ASSERT_NE(Source, nullptr);
    EXPECT_EQ(!Source->Requested.empty(), c.Requested);
    if (c.Requested) {
      EXPECT_EQ(Source->Requested,
                std::string("hl7://") + THL7RPDecoder::RPToString(panel.Model().RP()));
      EXPECT_EQ(Source->Clears, 1);
    }
    EXPECT_EQ(WrittenValue(panel), value);
    EXPECT_EQ(Last->GetValue_Type(), "RP");
    Source = nullptr;
  }
}

// The pointer is the sender's text: markup in it shows as written.
TEST_F(MultimediaPanelTest, AReceivedPointerIsShownAsText) {
  TMultimediaArchetypePanel& panel = NewPanel();
  Receive(panel, OBX("1|RP|code||<img src/><br>42^<b>PACS</b>^TEXT^JPEG"));
  EXPECT_EQ(panel.StatusLabel()->text().toStdString(),
            "Unsupported RP data... <b>PACS</b>://<img src/><br>42");
  EXPECT_EQ(panel.StatusLabel()->textFormat(), Qt::PlainText);
}

TEST_F(MultimediaPanelTest, PointerPasswordIsNeitherShownNorLogged) {
  TMultimediaArchetypePanel& panel = NewPanel();
  Receive(panel, OBX("1|RP|code||img/42=secret^PACS^IM^JPEG"));
  EXPECT_EQ(panel.Model().LabelText(), "Loading... PACS://img/42");
  EXPECT_TRUE(Log->LinesWith("secret").empty());
  const std::vector<TLoggedCall> calls = Log->CallsWith(llDebug, kRPImageRequestTitle);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Value, "img/42");
  // The request itself carries the whole pointer.
  EXPECT_NE(Source->Requested.find("secret"), std::string::npos);
}

TEST_F(MultimediaPanelTest, OtherValuesOnlySetTheLabel) {
  TMultimediaArchetypePanel& st = NewPanel();
  Receive(st, OBX("1|ST|code||A picture was taken"));
  EXPECT_EQ(st.Model().LabelText(), "A picture was taken");
  EXPECT_FALSE(st.Model().LabelVisible());
  EXPECT_FALSE(st.HaveData());

  TMultimediaArchetypePanel& coded = NewPanel();
  Receive(coded, OBX("1|CE|code||X^Picture^L"));
  EXPECT_EQ(coded.Model().LabelText(), kUnableToDisplayMultimedia);
  EXPECT_TRUE(coded.Model().LabelVisible());
}

TEST_F(MultimediaPanelTest, ClearAndSelectReplaceTheReceivedValue) {
  TMultimediaArchetypePanel& panel = NewPanel();
  const std::string value =
      "^IM^PNG^Base64^" + Base64Of(PictureBytes(40, 30, "PNG", QImage::Format_RGB32));
  Receive(panel, OBX("1|ED|code||" + value));
  panel.ClearClick();
  EXPECT_EQ(panel.Model().Height(), kMultimediaClearedHeight);
  EXPECT_EQ(panel.ControlPanel()->height(), DPIUtil().ScaleInt(kMultimediaClearedHeight));
  EXPECT_FALSE(panel.Model().PictureVisible());
  EXPECT_FALSE(panel.HaveData());
  EXPECT_EQ(Built(panel), nullptr);

  // A chosen file is written as JPEG.
  const ScopedFolder picked("multimedia-pick");
  const std::string file = picked.File("pick.png");
  ASSERT_TRUE(QImage::fromData(PictureBytes(8, 6, "PNG", QImage::Format_RGB32))
                  .save(QString::fromStdString(file)));
  std::vector<std::string> messages;
  panel.SetMessageShower([&](const std::string& m) { messages.push_back(m); });
  panel.SetFileChooser([&](QWidget*, const std::string& filter) {
    EXPECT_NE(filter.find("Dicom (*.dcm *.dicom)"), std::string::npos);
    return file;
  });
  panel.SelectClick();
  EXPECT_TRUE(messages.empty());
  EXPECT_EQ(panel.Model().Height(), kMultimediaChosenHeight);
  EXPECT_EQ(panel.Model().Picture().size(), QSize(8, 6));
  ASSERT_TRUE(panel.HaveData());
  ASSERT_NE(Built(panel), nullptr);
  TRef<IHL7ED> ed = Supports<IHL7ED>(Last->GetObservation_Value(0));
  EXPECT_EQ(ed->GetDataSubType(), "JPEG");
  const std::vector<std::uint8_t> jpeg = ed->LoadDataTBytes();
  EXPECT_EQ(QImage::fromData(jpeg.data(), static_cast<int>(jpeg.size()), "JPEG").size(),
            QSize(8, 6));

  // A Dicom file in capitals: the message, and an empty picture stored.
  panel.SelectFile("/somewhere/scan.DCM");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], kNoDicomSupport);
  EXPECT_TRUE(panel.Model().PictureVisible());
  EXPECT_TRUE(panel.Model().Picture().isNull());
  EXPECT_FALSE(panel.HaveData());

  // A cancelled dialog changes nothing; a click on the caption opens it too.
  int asked = 0;
  panel.SetFileChooser([&](QWidget*, const std::string&) {
    ++asked;
    return std::string();
  });
  panel.SelectClick();
  QTest::mouseClick(panel.IdentifierLabel(), Qt::LeftButton);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(messages.size(), 1u);
  EXPECT_TRUE(panel.Model().PictureVisible());
}

TEST_F(MultimediaPanelTest, ServerPictureAnsweredLaterOnAnotherThreadIsShownOnTheGuiThread) {
  TMultimediaArchetypePanel& panel = NewPanel();
  const std::string value = "img/42^PACS^IM^PNG";
  Receive(panel, OBX("1|RP|code||" + value));
  ASSERT_TRUE(Source && Source->Answer);
  const std::string name = Source->Requested;
  const std::vector<std::uint8_t> png = AsBytes(PictureBytes(50, 25, "PNG", QImage::Format_RGB32));

  // Another view's picture in the shared cache, then the awaited one, from a worker.
  std::thread worker([&] {
    Source->Answer("hl7://other", png);
    Source->Answer(name, png);
  });
  worker.join();
  EXPECT_TRUE(panel.Model().Picture().isNull()) << "shown before the GUI thread ran";
  EXPECT_EQ(panel.Model().LabelText(), "Loading... PACS://img/42");
  QCoreApplication::processEvents();
  EXPECT_EQ(panel.Model().Picture().size(), QSize(50, 25));
  EXPECT_EQ(panel.Model().Height(), 25);
  EXPECT_FALSE(panel.StatusLabel()->isVisibleTo(&panel));
  EXPECT_TRUE(panel.PictureView()->isVisibleTo(&panel));
  // The reference, not the picture, is the value.
  EXPECT_EQ(WrittenValue(panel), value);
}

TEST_F(MultimediaPanelTest, AnswerForADestroyedPanelIsIgnored) {
  TMultimediaArchetypePanel* panel = &NewPanel();
  Receive(*panel, OBX("1|RP|code||img/42^PACS^IM^PNG"));
  IMultimediaPictureSource::TAnswer answer = Source->Answer;
  const std::string name = Source->Requested;
  const std::vector<std::uint8_t> png = AsBytes(PictureBytes(5, 5, "PNG", QImage::Format_RGB32));
  // Queued while the panel lives, run after it is gone.
  std::thread early([&] { answer(name, png); });
  early.join();
  delete panel;
  std::thread late([&] { answer(name, png); });
  late.join();
  QCoreApplication::processEvents();
  SUCCEED();
}

}  // namespace
}  // namespace halyard

namespace halyard {
namespace {

// The server source over the shared image cache: a cached picture is answered at once, and a
// picture another view adds to the cache reaches it by name.
TEST_F(MultimediaPanelTest, ServerSourceAnswersFromTheSharedImageCache) {
  std::unique_ptr<IMultimediaPictureSource> source = NewServerPictureSource();
  TImageCache other;
  TMemoryStream cached;
  cached.Write("abc", 3);
  other.AddImageWithoutUpdate(TImageGroup::igServer, "hl7://cached", cached);

  std::vector<std::pair<std::string, std::size_t>> answers;
  const IMultimediaPictureSource::TAnswer answer = [&](const std::string& name,
                                                       std::vector<std::uint8_t> bytes) {
    answers.emplace_back(name, bytes.size());
  };
  source->Request("hl7://cached", answer);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0], std::make_pair(std::string("hl7://cached"), std::size_t{3}));

  other.AddImage(TImageGroup::igServer, "hl7://later", {1, 2, 3, 4});
  ASSERT_EQ(answers.size(), 2u);
  EXPECT_EQ(answers[1], std::make_pair(std::string("hl7://later"), std::size_t{4}));
  other.Clear();
}

}  // namespace
}  // namespace halyard
