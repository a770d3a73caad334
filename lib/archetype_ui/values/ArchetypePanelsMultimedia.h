// The picture panel of the archetype editor: a picture that travels in OBX-5 either embedded
// (ED, a JPEG in Base64) or as a reference pointer (RP) to a picture the messaging server holds,
// fetched in the background. The value model holds the panel's own OBX and what is on show; the
// panel mirrors it into its picture, status label and buttons.
#pragma once

#include <QImage>
#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "archetype_ui/tree/ArchetypeElementPanels.h"

class QLabel;
class QPushButton;

namespace halyard {

class IHL7RP;
class IOBX;

inline constexpr const char* kNoDicomSupport = "No Dicom support in this build";
inline constexpr const char* kDicomNotSupported = "Dicoom not supported";
inline constexpr const char* kUnsupportedRPData = "Unsupported RP data... ";
inline constexpr const char* kLoadingRP = "Loading... ";
inline constexpr const char* kUnableToDisplayMultimedia = "Unable to display multimedia";
inline constexpr const char* kRPImageRequestTitle = "RP Image request";
// The picture open dialog's filter: the pictures the readers know, then Dicom.
inline constexpr const char* kPictureFileFilter =
    "Pictures (*.png *.jpg *.jpeg *.bmp *.gif *.tif *.tiff);;Dicom (*.dcm *.dicom)";
// Received pictures come from peers: decoding is refused beyond these.
inline constexpr int kPictureAllocationLimitMB = 64;
inline constexpr int kMaxPictureSide = 10000;
// Panel heights (96-dpi values).
inline constexpr int kMultimediaClearedHeight = 46;
inline constexpr int kMultimediaChosenHeight = 200;

// Decodes picture bytes: `format` ("PNG", "JPEG", ...; empty detects it from the content)
// through QImageReader with the allocation limit, refusing a side above kMaxPictureSide. A null
// image when the bytes are no picture or too large.
QImage DecodeReceivedPicture(const std::vector<std::uint8_t>& bytes, const char* format);
// The format a data subtype text decodes as: DICOM and JPEG (JPG) as "JPEG", GIF, TIFF, PNG;
// any other (empty) from the content.
const char* PictureFormatForSubType(const std::string& subType);

// Where a referenced picture comes from. `answer` gets the picture's name and bytes, once or
// never, on any thread.
class IMultimediaPictureSource {
 public:
  using TAnswer = std::function<void(const std::string& imageName, std::vector<std::uint8_t> bytes)>;
  virtual ~IMultimediaPictureSource() = default;
  // Forgets the pictures held so far.
  virtual void Clear() = 0;
  virtual void Request(const std::string& imageName, TAnswer answer) = 0;
};

// The server's pictures through the image cache: a miss starts an RP image request on the
// panel's request thread; the answer goes into the cache, which reports it.
std::unique_ptr<IMultimediaPictureSource> NewServerPictureSource();
// What every new picture panel uses; the server's when unset (tests set fakes).
using TPictureSourceMaker = std::function<std::unique_ptr<IMultimediaPictureSource>()>;
void SetMultimediaPictureSourceMaker(TPictureSourceMaker maker);

// The value of a picture panel: its own OBX and what it shows.
class TMultimediaModel {
 public:
  TMultimediaModel();

  // The own OBX; OBX-2 "ED" while empty.
  const TRef<IOBX>& OwnOBX() const { return FOBX; }
  const TRef<IHL7RP>& RP() const { return FRP; }
  const QImage& Picture() const { return FPicture; }
  bool PictureVisible() const { return FPictureVisible; }
  const std::string& LabelText() const { return FLabelText; }
  bool LabelVisible() const { return FLabelVisible; }
  // The panel's height (96-dpi; a picture's own height while one shows).
  int Height() const { return FHeight; }
  void SetHeight(int value) { FHeight = value; }
  // The width a metafile is drawn at.
  void SetViewWidth(int value) { FViewWidth = value; }
  // The picture name asked of the source for the RP shown; empty when none is awaited.
  const std::string& RequestedImage() const { return FRequestedImage; }

  // Own OBX-2 "ED" with data, or "RP" with a pointer.
  bool HaveData() const;
  // OBX-2 and OBX-5 of `obx`: the RP shown; else the received ED unchanged until the user picks
  // or clears; else the picture as JPEG in Base64 (a cleared picture gives an empty ED).
  void WriteValue(const TRef<IOBX>& obx) const;
  // A received OBX copied into the own OBX and shown; a referenced picture is asked of
  // `source` (its answer goes to PictureArrived).
  void SetFromOBX(const TRef<IOBX>& obx, IMultimediaPictureSource* source,
                  const IMultimediaPictureSource::TAnswer& answer);
  // Clear: no picture, no RP, 46 high, the own OBX written from it.
  void Clear();
  // A chosen file: "No Dicom support in this build" for ".dcm"/".dicom" in any case (nothing
  // loaded), else the picture read from the file; 200 high. The message, else "".
  std::string LoadFile(const std::string& fileName);
  // A referenced picture has come: shown when it is the one awaited (others sharing the cache
  // are ignored); one that does not decode leaves the panel as it was. True when shown.
  bool PictureArrived(const std::string& imageName, const std::vector<std::uint8_t>& bytes);

 private:
  void ShowOBXValue(IMultimediaPictureSource* source,
                    const IMultimediaPictureSource::TAnswer& answer);
  void ShowED(const TRef<class IHL7ED>& ed);
  void ShowPicture(const QImage& picture);
  void ShowLabel(const std::string& text);
  QImage RenderMetafile(const std::string& bytes);
  void WriteOwn();

  TRef<IOBX> FOBX;
  TRef<IHL7RP> FRP;
  QImage FPicture;
  bool FPictureVisible = false;
  std::string FLabelText;
  bool FLabelVisible = false;
  int FHeight = kMultimediaClearedHeight;
  int FViewWidth = 0;
  bool FReceived = false;
  std::string FRequestedImage;
};

// Hands answers from any thread to a QObject's thread as queued calls; once the target goes
// (Detach), answers are dropped.
class TPictureAnswerRelay {
 public:
  explicit TPictureAnswerRelay(QObject* target) : FTarget(target) {}
  void Detach();
  // `work` runs on the target's thread while it lives: at once on that thread, else queued.
  void Post(std::function<void()> work);

 private:
  std::mutex FLock;
  QObject* FTarget;
};

// An element whose value is a picture (TMultimediaData).
class TMultimediaArchetypePanel : public TDataElementPanel {
 public:
  explicit TMultimediaArchetypePanel(const TArchetypePanelArgs& args);
  ~TMultimediaArchetypePanel() override;

  const TMultimediaModel& Model() const { return FModel; }
  QLabel* PictureView() const { return FPictureView; }
  QLabel* StatusLabel() const { return FLabel; }
  QPushButton* ClearButton() const { return FClearButton; }
  QPushButton* LoadButton() const { return FLoadButton; }
  IMultimediaPictureSource* PictureSource() const { return FSource.get(); }

  // Writes when the own OBX holds data (or WriteHL7EvenIfEmpty); no path or date of its own.
  void BuildOwnResult(const TRef<IQDBuildResult>& engine, const std::string& level) override;
  void WriteOBX(const TRef<IOBX>& obx) override;
  void SetFromOBX(const TRef<IOBX>& obx) override;
  bool HaveData() override;
  // The picture is no value for rules.
  TRef<IOCLAny> GetOCLValue() override;
  void SetCalculatedValue(const TRef<IOCLAny>&) override {}

  void ClearClick();
  // The picture open dialog (its filter with the Dicom entry); a cancel changes nothing.
  void SelectClick();
  // A chosen file, as the dialog would give it.
  void SelectFile(const std::string& fileName);

  // Replace the file dialog and the message box (tests).
  using TFileChooser = std::function<std::string(QWidget* parent, const std::string& filter)>;
  using TMessageShower = std::function<void(const std::string& message)>;
  void SetFileChooser(TFileChooser chooser) { FFileChooser = std::move(chooser); }
  void SetMessageShower(TMessageShower shower) { FMessageShower = std::move(shower); }

 private:
  void ShowModel();

  TMultimediaModel FModel;
  std::unique_ptr<IMultimediaPictureSource> FSource;
  std::shared_ptr<TPictureAnswerRelay> FRelay;
  QLabel* FPictureView;
  QLabel* FLabel;
  QPushButton* FClearButton;
  QPushButton* FLoadButton;
  TFileChooser FFileChooser;
  TMessageShower FMessageShower;
};

}  // namespace halyard
