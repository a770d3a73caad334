// The picture panel and its value model.
#include "archetype_ui/values/ArchetypePanelsMultimedia.h"

#include <QBuffer>
#include <QByteArray>
#include <QEvent>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QMetaObject>
#include <QPixmap>
#include <QPushButton>
#include <QThread>
#include <filesystem>
#include <new>

#include "archetype_ui/values/ArchetypeValuePanelSupport.h"
#include "capture/EMFMetafile.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7AssignGen.h"
#include "hl7/HL7ClassesAssignGen.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/types/HL7DTDecoder.h"
#include "hl7/types/HL7TypesCodes.h"
#include "hl7client/lookups/HL7ImageProducers.h"
#include "hl7client/lookups/HL7InThread.h"
#include "images/ebImageCache.h"
#include "ocl/ebOCLAny.h"
#include "ui/DPIUtil.h"
#include "ui/PlainText.h"
#include "ui/VCLUtilUI.h"
#include "core/Exception.h"

namespace halyard {

namespace {

// The request tokens of the picture requests and of the (unsupported) DICOM file request.
constexpr std::int32_t kMultimediaMimsToken = 15;
constexpr std::int32_t kMultimediaRPToken = 19;

// A click on the caption picks a picture, as "Select" does.
class TMultimediaCaptionClick : public QObject {
 public:
  // The filter object only holds the callback; its owner is the parent passed in.
  TMultimediaCaptionClick(QObject* parent, std::function<void()> click)
      : QObject(parent), FClick(std::move(click)) {}
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The event is passed on after the callback, so the caption still gets its own mouse handling.
    if (event->type() == QEvent::MouseButtonRelease) FClick();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> FClick;
};

// One maker for the whole program, created on first use. A panel reads it once, in its
// constructor, so a maker has to be set before the panels that should use it are built.
TPictureSourceMaker& MultimediaSourceMaker() {
  static TPictureSourceMaker maker;
  return maker;
}

// Only references of these types are fetched as pictures; ShowOBXValue answers the others with a
// label.
bool IsPictureRPType(THL7ED_Type type) {
  return type == THL7ED_Type::edImage || type == THL7ED_Type::edNonScannedImage ||
         type == THL7ED_Type::edScannedDocument || type == THL7ED_Type::edScannedImage;
}

// The pointer as it may be shown or logged: a password after its first "=" is left out.
std::string ShownRPPointer(const std::string& pointer) {
  // "a/b.jpg?p=xy" is cut to "a/b.jpg?p". Without an "=" find returns npos and the whole pointer
  // is kept.
  return pointer.substr(0, pointer.find('='));
}

std::string RPNamespace(const TRef<IHL7RP>& rp) {
  TRef<IHL7HD> application = rp->GetApplicationID();
  return application ? application->GetNameSpaceID() : std::string();
}

// Makes a copy, so the bytes can outlive the stream and be handed to another thread.
std::vector<std::uint8_t> StreamBytes(TMemoryStream& stream) {
  const char* data = stream.Memory();
  return std::vector<std::uint8_t>(data, data + stream.Size());
}

// Fetches pictures through a cache and a request thread. A picture the cache lacks is asked for in
// NeedImage, which queues a producer on the thread. When that is done, ImageRequestDone puts the
// picture into the cache, whose update callback passes it to FAnswer.
class TServerPictureSource : public IMultimediaPictureSource {
 public:
  TServerPictureSource() : FThread(MakeRef<THL7InThread>()) {
    FThread->SetOnExecutionObjectback(
        [this](TObject*, std::int32_t token, const TRef<IHL7Producer>& producer) {
          ImageRequestDone(token, producer);
        });
    FCache.SetOnNeedImage([this](TImageCache*, TImageGroup group, const std::string& name,
                                 TMemoryStream*& image) { NeedImage(group, name, image); });
    FCache.SetOnUpdateView([this](TImageCache*, const std::string& name, TMemoryStream& stream) {
      if (FAnswer) FAnswer(name, StreamBytes(stream));
    });
  }
  ~TServerPictureSource() override {
    // Answers still on their way are dropped with the thread's mailbox; the connections are
    // the program's, so they stay.
    FThread->SetOnExecutionObjectback(nullptr);
  }

  void Clear() override { FCache.Clear(); }
  void Request(const std::string& imageName, TAnswer answer) override {
    // Stored before the cache is asked, since the callbacks use it. There is room for one answer
    // only, so a new request replaces the earlier one's. A cached picture is answered before this
    // call returns.
    FAnswer = std::move(answer);
    if (TMemoryStream* cached = FCache.LoadImage(imageName, TImageGroup::igServer))
      FAnswer(imageName, StreamBytes(*cached));
  }

 private:
  void NeedImage(TImageGroup group, const std::string& name, TMemoryStream*& image) {
    // No stream can be handed over yet; the picture follows later through ImageRequestDone.
    image = nullptr;
    if (group != TImageGroup::igServer) return;
    TRef<TRPImageProducer> producer =
        TRPImageProducer::CreateForRPImage(kMultimediaRPToken, THL7MessageType::mtORU_R, name);
    FThread->ExecuteObject(kMultimediaRPToken, TRef<IHL7Executer>(producer.get()));
  }
  void ImageRequestDone(std::int32_t token, const TRef<IHL7Producer>& producer) {
    TRef<IInterface> cursor = AutoWaitCursor();
    if (token != kMultimediaMimsToken && token != kMultimediaRPToken) return;
    // A picture the server did not deliver leaves the loading message showing.
    if (!producer || !producer->GetSuccess()) return;
    TRef<IRPImage> picture = Supports<IRPImage>(producer);
    if (!picture) return;
    // Filed under the name the producer reports and not the one asked for last, so a late picture
    // can still be told from the current one.
    FCache.AddImage(TImageGroup::igServer, picture->GetSRC(), picture->GetImage());
  }

  TRef<THL7InThread> FThread;
  TImageCache FCache;
  TAnswer FAnswer;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Decoding

const char* PictureFormatForSubType(const std::string& subType) {
  // An empty result means that the format is not known from the subtype, and the decoder then goes
  // by the content. ShowED turns DICOM away before it gets here, so that case serves pictures
  // fetched by reference.
  switch (StrToEDSubType(subType)) {
    case THL7ED_SubType::stDICOM:
    case THL7ED_SubType::stJPEG: return "JPEG";
    case THL7ED_SubType::stGIF: return "GIF";
    case THL7ED_SubType::stTIFF: return "TIFF";
    case THL7ED_SubType::stPNG: return "PNG";
    default: return "";
  }
}

// Every refusal gives a null image: no bytes, a side over kMaxPictureSide, or data that cannot be
// read.
QImage DecodeReceivedPicture(const std::vector<std::uint8_t>& bytes, const char* format) {
  if (bytes.empty()) return QImage();
  QByteArray data(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format && *format ? QByteArray(format) : QByteArray());
  // In Qt this limit is a static setting, so it holds for every QImageReader in the program and
  // not just for this one.
  reader.setAllocationLimit(kPictureAllocationLimitMB);
  // The size is asked for before decoding, so an oversized picture is refused without spending
  // memory on its pixels. Some formats can't tell their size in advance; the check after reading
  // catches those.
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide))
    return QImage();
  QImage image;
  if (!reader.read(&image)) return QImage();
  if (image.width() > kMaxPictureSide || image.height() > kMaxPictureSide) return QImage();
  return image;
}

std::unique_ptr<IMultimediaPictureSource> NewServerPictureSource() {
  return std::make_unique<TServerPictureSource>();
}

void SetMultimediaPictureSourceMaker(TPictureSourceMaker maker) {
  // An empty maker brings back the server source for panels built later; existing panels keep the
  // source they have.
  MultimediaSourceMaker() = std::move(maker);
}

// ---------------------------------------------------------------------------------------------
// Model

TMultimediaModel::TMultimediaModel()
    : FOBX(Supports<IOBX>(THL7ComboBase::SegmentHolder("OBX"))) {
  FOBX->SetValue_Type("ED");
}

// Judges the OBX the model keeps and not the picture on show, so a received document that could
// not be decoded still counts as data and gets written.
bool TMultimediaModel::HaveData() const {
  if (FOBX->GetObservation_Value_Count() == 0) return false;
  const std::string type = FOBX->GetValue_Type();
  if (type == "ED") {
    TRef<IHL7ED> ed = Supports<IHL7ED>(FOBX->GetObservation_Value(0));
    return ed && !ed->GetData().empty();
  }
  if (type == "RP") {
    TRef<IHL7RP> rp = Supports<IHL7RP>(FOBX->GetObservation_Value(0));
    return rp && !rp->GetPointer().empty();
  }
  return false;
}

// Picks the first that applies: the reference, the received document unchanged, or the model's own
// picture encoded as JPEG. Without a picture the last case writes an ED from an empty stream.
void TMultimediaModel::WriteValue(const TRef<IOBX>& obx) const {
  if (FRP) {
    obx->SetValue_Type("RP");
    AssignRP(FRP, Supports<IHL7RP>(obx->GetObservation_Value(0)));
    return;
  }
  if (FReceived && FOBX->GetValue_Type() == "ED" && FOBX->GetObservation_Value_Count() > 0) {
    // The received document goes back as it came: decoding and encoding it again would lose
    // what the view could not show.
    obx->SetValue_Type("ED");
    AssignED(Supports<IHL7ED>(FOBX->GetObservation_Value(0)),
             Supports<IHL7ED>(obx->GetObservation_Value(0)));
    return;
  }
  TMemoryStream stream;
  if (!FPicture.isNull()) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    FPicture.save(&buffer, "JPEG");
    stream.Write(jpeg.constData(), jpeg.size());
  }
  // Writing leaves the position at the end, so the stream is rewound before it is handed on.
  stream.Seek(0, TSeekOrigin::soBeginning);
  obx->SetValue_Type("ED");
  Supports<IHL7ED>(obx->GetObservation_Value(0))
      ->AddStream(stream, THL7ED_Type::edImage, THL7ED_SubType::stJPEG, THL7ED_Encoding::enBase64);
}

void TMultimediaModel::WriteOwn() {
  // Has to come before WriteValue, which would otherwise copy the old document back out of FOBX.
  // The new value goes into a fresh segment because WriteValue still reads FOBX. A caller that
  // wants its picture written must have dropped FRP first.
  FReceived = false;
  TRef<IOBX> fresh = Supports<IOBX>(THL7ComboBase::SegmentHolder("OBX"));
  WriteValue(fresh);
  FOBX = fresh;
}

void TMultimediaModel::SetFromOBX(const TRef<IOBX>& obx, IMultimediaPictureSource* source,
                                  const IMultimediaPictureSource::TAnswer& answer) {
  AssignOBX(obx, FOBX, false, THL7Version::hl7v2_3_1);
  // From here WriteValue returns the document as received, until WriteOwn resets the flag.
  FReceived = true;
  ShowOBXValue(source, answer);
}

void TMultimediaModel::ShowLabel(const std::string& text) {
  FLabelText = text;
  FLabelVisible = true;
}

void TMultimediaModel::ShowPicture(const QImage& picture) {
  FPicture = picture;
  FPictureVisible = true;
  // The height is kept unscaled, and ShowModel scales it for the screen: at 150 percent a picture
  // 300 high takes 450. Hiding the label also takes away a loading message.
  FHeight = picture.height();
  FLabelVisible = false;
}

QImage TMultimediaModel::RenderMetafile(const std::string& bytes) {
  // A metafile is drawn to the width of the view, so SetViewWidth has to come first; without a
  // usable width it is drawn 1 wide.
  return MetafileToImage(TMetafile(bytes), FViewWidth > 0 ? FViewWidth : 1);
}

void TMultimediaModel::ShowED(const TRef<IHL7ED>& ed) {
  const std::string subType = ed->GetDataSubType();
  if (SameText(subType, "DICOM")) {
    ShowLabel(kDicomNotSupported);
    return;
  }
  try {
    const std::vector<std::uint8_t> bytes = ed->LoadDataTBytes();
    QImage picture;
    if (subType == "EMF") {
      picture = RenderMetafile(std::string(bytes.begin(), bytes.end()));
    } else {
      picture = DecodeReceivedPicture(bytes, PictureFormatForSubType(subType));
    }
    // A picture that does not decode leaves the panel without one and without a message.
    if (picture.isNull()) {
      FPicture = QImage();
      FPictureVisible = false;
      return;
    }
    ShowPicture(picture);
  } catch (const std::bad_alloc&) {
    // Running out of memory is passed on after the picture is dropped, while other errors just
    // leave the panel without one. This handler has to stand first, because bad_alloc is itself a
    // std::exception.
    FPicture = QImage();
    FPictureVisible = false;
    throw;
  } catch (const std::exception&) {
    FPicture = QImage();
    FPictureVisible = false;
  }
}

void TMultimediaModel::ShowOBXValue(IMultimediaPictureSource* source,
                                    const IMultimediaPictureSource::TAnswer& answer) {
  // Forgetting the name first makes PictureArrived refuse a late answer for the value shown
  // before.
  FRequestedImage.clear();
  TRef<IInterface> value =
      FOBX->GetObservation_Value_Count() > 0 ? FOBX->GetObservation_Value(0) : nullptr;
  const std::string type = FOBX->GetValue_Type();
  if (type == "ED") {
    // The reference shown before is no longer the value: the document is.
    FRP = nullptr;
    if (TRef<IHL7ED> ed = Supports<IHL7ED>(value)) ShowED(ed);
    return;
  }
  FRP = type == "RP" ? Supports<IHL7RP>(value) : nullptr;
  if (FRP) {
    const std::string where = RPNamespace(FRP) + "://" + ShownRPPointer(FRP->GetPointer());
    // A reference to something other than a picture is named in the label, and nothing is
    // requested.
    if (!IsPictureRPType(FRP->GetData_Type())) {
      ShowLabel(kUnsupportedRPData + where);
      return;
    }
    ShowLabel(kLoadingRP + where);
    if (TRef<IebLog> log = FrameworkLog())
      log->SendString(llDebug, kRPImageRequestTitle, ShownRPPointer(FRP->GetPointer()));
    // Set before the request, because the source may answer inside the call and PictureArrived
    // compares against this name.
    FRequestedImage = kRPImageSourcePrefix + THL7RPDecoder::RPToString(FRP);
    // With no source the loading message simply stays. Otherwise the source is emptied first, so
    // the picture is fetched anew.
    if (source) {
      source->Clear();
      source->Request(FRequestedImage, answer);
    }
    return;
  }
  if (TRef<IHL7SimpleTypes> simple = Supports<IHL7SimpleTypes>(value)) {
    FLabelText = simple->GetSimpleTypeValue(false);
    return;
  }
  // Also reached by an OBX without a value and by one marked RP whose value is not a reference.
  ShowLabel(kUnableToDisplayMultimedia);
}

// Returns true only if the picture is now on show and the panel has to be redrawn. An answer under
// another name, or one that does not decode, changes nothing, so the loading message stays.
bool TMultimediaModel::PictureArrived(const std::string& imageName,
                                      const std::vector<std::uint8_t>& bytes) {
  if (FRequestedImage.empty() || imageName != FRequestedImage) return false;
  QImage picture;
  try {
    if (imageName.find(".EMF") != std::string::npos) {
      picture = RenderMetafile(std::string(bytes.begin(), bytes.end()));
    } else {
      const std::string subType = FRP ? FRP->GetSubType() : std::string();
      picture = DecodeReceivedPicture(bytes, PictureFormatForSubType(subType));
    }
  } catch (const std::exception&) {
    // Called inside the handler, while the exception is still the current one; other errors count
    // as a picture that did not arrive.
    PassOnOutOfMemory();
    return false;
  }
  if (picture.isNull()) return false;
  ShowPicture(picture);
  return true;
}

// The reference and the picture are dropped before WriteOwn, which would otherwise write them into
// the new OBX. With the requested name gone, an answer still on its way is refused.
void TMultimediaModel::Clear() {
  FRP = nullptr;
  FRequestedImage.clear();
  FPicture = QImage();
  FPictureVisible = false;
  FHeight = kMultimediaClearedHeight;
  WriteOwn();
}

std::string TMultimediaModel::LoadFile(const std::string& fileName) {
  // The old value goes first, whatever comes of the file. The result is a message for the user and
  // is empty when there is nothing to say; a file that cannot be read gives no message and leaves
  // no picture.
  Clear();
  // Lower case lets "SCAN.DCM" match ".dcm".
  const std::string extension = LowerCase(std::filesystem::path(fileName).extension().string());
  FPictureVisible = true;
  std::string message;
  if (extension == ".dicom" || extension == ".dcm") {
    message = kNoDicomSupport;
  } else {
    QImageReader reader(QString::fromStdString(fileName));
    reader.setAllocationLimit(kPictureAllocationLimitMB);
    QImage picture;
    const QSize size = reader.size();
    // An oversized picture is turned away before decoding; one whose size is not known in advance
    // is still read.
    if (!(size.isValid() && (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide)) &&
        reader.read(&picture))
      FPicture = picture;
  }
  // A chosen file gets a fixed height, unlike a received picture, which sets its own.
  FHeight = kMultimediaChosenHeight;
  FLabelVisible = false;
  // Comes after the picture is set, so the kept OBX holds its JPEG and HaveData sees it.
  WriteOwn();
  return message;
}

// ---------------------------------------------------------------------------------------------
// Relay

void TPictureAnswerRelay::Detach() {
  // Waits for a Post in progress; once this returns, no further work is started or queued.
  std::lock_guard<std::mutex> lock(FLock);
  FTarget = nullptr;
}

void TPictureAnswerRelay::Post(std::function<void()> work) {
  // The lock is held while work runs directly, and a std::mutex can't be taken twice by one
  // thread, so the work must not call Post or Detach on this relay.
  std::lock_guard<std::mutex> lock(FLock);
  if (!FTarget) return;
  // On the target's own thread the work runs at once, so a cached picture is shown before the
  // request returns.
  if (QThread::currentThread() == FTarget->thread()) {
    work();
    return;
  }
  // Posted while the target lives (its destructor waits for the lock); Qt drops the call when
  // the target is gone before it runs.
  QMetaObject::invokeMethod(FTarget, std::move(work), Qt::QueuedConnection);
}

// ---------------------------------------------------------------------------------------------
// Panel

TMultimediaArchetypePanel::TMultimediaArchetypePanel(const TArchetypePanelArgs& args)
    : TDataElementPanel(args),
      FSource(MultimediaSourceMaker() ? MultimediaSourceMaker()() : NewServerPictureSource()),
      FRelay(std::make_shared<TPictureAnswerRelay>(this)),
      FPictureView(NewPlainLabel(ControlPanel())),
      FLabel(NewTextLabel(ControlPanel())),
      FClearButton(new QPushButton(QStringLiteral("Clear"), ControlPanel())),
      FLoadButton(new QPushButton(QStringLiteral("Select"), ControlPanel())) {
  const TDPIUtil& dpi = DPIUtil();
  QLabel* caption = IdentifierLabel();
  const int captionHeight = caption->height();
  ControlPanel()->resize(ControlPanel()->width(), dpi.ScaleInt(kMultimediaClearedHeight) + captionHeight);
  SetPanelHeight(dpi.ScaleInt(kMultimediaClearedHeight) + captionHeight);
  // The model holds the unscaled height; ShowModel applies the scaling.
  FModel.SetHeight(kMultimediaClearedHeight);

  FPictureView->setAlignment(Qt::AlignCenter);
  FPictureView->setGeometry(0, 0, ControlPanel()->width(), ControlPanel()->height());
  FPictureView->hide();
  FLabel->move(dpi.ScaleInt(kValueEditorLeft), 0);
  FLabel->setWordWrap(false);
  FLabel->hide();

  const QRect at = caption->geometry();
  const int buttonTop = at.top() + at.height() + dpi.ScaleInt(10);
  FClearButton->setGeometry(at.left() + at.width() + dpi.ScaleInt(50), buttonTop, dpi.ScaleInt(40),
                            at.height());
  // QRect's right() is the last pixel inside, hence the 1. Unscaled, a caption at 10 and 100 wide
  // puts "Clear" at 160 to 199 and "Select" at 220.
  FLoadButton->setGeometry(FClearButton->geometry().right() + 1 + dpi.ScaleInt(20), buttonTop,
                           dpi.ScaleInt(40), at.height());
  connect(FClearButton, &QPushButton::clicked, this, [this] { ClearClick(); });
  connect(FLoadButton, &QPushButton::clicked, this, [this] { SelectClick(); });
  // Installing a filter does not hand over ownership; the panel, as parent, deletes it.
  caption->installEventFilter(new TMultimediaCaptionClick(this, [this] { SelectClick(); }));
}

TMultimediaArchetypePanel::~TMultimediaArchetypePanel() {
  // Answers arriving from now on find no panel.
  FRelay->Detach();
  // Released here, after the detach, while the panel's other members still exist.
  FSource.reset();
}

// Brings the controls in line with the model, so it has to follow each change to the model. The
// label gets its text before it is fitted, and the parent is told last, once the new height is
// set.
void TMultimediaArchetypePanel::ShowModel() {
  const int height = DPIUtil().ScaleInt(FModel.Height());
  if (FModel.Picture().isNull()) {
    FPictureView->clear();
  } else {
    FPictureView->setPixmap(QPixmap::fromImage(FModel.Picture()));
  }
  FPictureView->setVisible(FModel.PictureVisible());
  FLabel->setText(QString::fromStdString(FModel.LabelText()));
  FLabel->adjustSize();
  FLabel->setVisible(FModel.LabelVisible());
  ControlPanel()->resize(ControlPanel()->width(), height);
  FPictureView->setGeometry(0, 0, ControlPanel()->width(), height);
  SetPanelHeight(height);
  UpdateSizeFromChild();
}

void TMultimediaArchetypePanel::BuildOwnResult(const TRef<IQDBuildResult>& engine,
                                               const std::string& level) {
  ElementWriteStep(engine, level, FModel.HaveData(), false);
}

void TMultimediaArchetypePanel::WriteOBX(const TRef<IOBX>& obx) {
  WriteValueIdentifier(*this, obx);
  SetResultStatus(obx);
  FModel.WriteValue(obx);
}

void TMultimediaArchetypePanel::SetFromOBX(const TRef<IOBX>& obx) {
  // Set before the OBX is read, because a metafile may be drawn to this width during that call.
  FModel.SetViewWidth(width() - FPictureView->x());
  // The source keeps the answer, so it holds the relay weakly: once the panel has let go of the
  // relay, the lock fails and the picture is dropped. The panel itself is touched only in the
  // posted work, on its own thread.
  std::weak_ptr<TPictureAnswerRelay> relay = FRelay;
  FModel.SetFromOBX(obx, FSource.get(),
                    [this, relay](const std::string& name, std::vector<std::uint8_t> bytes) {
                      if (std::shared_ptr<TPictureAnswerRelay> alive = relay.lock())
                        alive->Post([this, name, bytes = std::move(bytes)] {
                          if (FModel.PictureArrived(name, bytes)) ShowModel();
                        });
                    });
  ShowModel();
}

bool TMultimediaArchetypePanel::HaveData() { return FModel.HaveData(); }

TRef<IOCLAny> TMultimediaArchetypePanel::GetOCLValue() {
  // Rules get a null whether or not there is a picture.
  return TRef<IOCLAny>(TOCLAny::CreateNull(kNullArchetypeObservation).get());
}

void TMultimediaArchetypePanel::ClearClick() {
  FModel.Clear();
  ShowModel();
}

void TMultimediaArchetypePanel::SelectClick() {
  std::string fileName;
  // A chooser that has been set takes the place of the file dialog.
  if (FFileChooser) {
    fileName = FFileChooser(this, kPictureFileFilter);
  } else {
    fileName = QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QString::fromUtf8(kPictureFileFilter))
                   .toStdString();
  }
  // A cancelled dialog gives an empty name. Stopping here keeps the present picture, which
  // LoadFile would clear at once.
  if (fileName.empty()) return;
  SelectFile(fileName);
}

void TMultimediaArchetypePanel::SelectFile(const std::string& fileName) {
  const std::string message = FModel.LoadFile(fileName);
  if (!message.empty()) {
    if (FMessageShower) {
      FMessageShower(message);
    } else {
      ShowPlainMessageBox(QMessageBox::Information, this, QString(),
                          QString::fromStdString(message));
    }
  }
  // Needed after a message too, since LoadFile has already cleared the earlier picture.
  ShowModel();
}

}  // namespace halyard
