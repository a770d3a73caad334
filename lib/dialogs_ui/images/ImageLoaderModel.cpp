// The image acquisition dialog's behaviour: import, reduce, store, turn, caption and undo.
#include "dialogs_ui/images/ImageLoaderModel.h"

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/DateUtils.h"
#include "core/FrameworkLog.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/UserMessages.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "core/ebStorageIntf.h"
#include "hl7/types/HL7DateTime.h"
#include "images/ImageScanner.h"
#include "images/ImageSizeSteps.h"
#include "platform/FolderWalk.h"
#include "util/ebCmdLine.h"
#include "util/ebString.h"

namespace halyard {

namespace {

// Edits one image list and tracks the selected index, with -1 for none. Picture files, clipboard
// pictures and scanned pages are re-encoded as JPEG under the chosen size limit and meet in
// AddPicture, which creates the list if needed and selects the new image; DICOM files keep their
// own bytes. SetHL7ImageList takes the copy that RestoreOnCancel puts back, so it has to run
// before any edit that should be undone. Failures while capturing, scanning or listing sources are
// logged here and end in a message or a shorter result rather than an exception.
void LogFailure(const Exception& e, const char* where) {
  if (TRef<IebLog> log = FrameworkLog()) log->SendException(e, where, true);
}

// The whole file, or nothing when it cannot be read or is too large to be a picture we keep.
bool ReadPictureFile(const std::string& fileName, std::string& bytes) {
  // The error code form does not throw for a missing file, and the size is checked before any
  // memory is taken for the content.
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(fileName, error);
  if (error || size > static_cast<std::uintmax_t>(kMaxPictureFileBytes)) return false;
  std::ifstream file(fileName, std::ios::binary);
  if (!file) return false;
  bytes.assign(static_cast<std::size_t>(size), '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(size));
  // A short read counts as failure. An empty file succeeds with empty bytes, so callers that need
  // a picture must still check the content.
  return static_cast<std::size_t>(file.gcount()) == bytes.size();
}

std::string TodayAsHL7() {
  return DateTimeToHL7TS(Date(), 2, false);
}

// Leaves the stream at position 0, ready to be read from the first byte; empty input gives an
// empty stream.
void FillStream(TMemoryStream& stream, const std::string& bytes) {
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  stream.SetPosition(0);
}

// Appends a line to the acquisition log named by the "twain_logfile" switch, when there is one.
void AcquisitionLog(const std::string& line) {
  std::string path;
  // The switch is looked up for each line and the file is opened in append mode and closed again,
  // so earlier lines are kept.
  if (!GetCmdLineSwitchValue(kAcquisitionLogSwitch, path) || path.empty()) return;
  std::ofstream log(path, std::ios::app);
  // In this format "nn" stands for minutes, because "mm" is the month.
  if (log) log << FormatDateTime("yyyy-mm-dd hh:nn:ss", Now()) << " " << line << "\n";
}

}  // namespace

// What an image held when the list was given, to put it back on Cancel.
struct TImageLoaderModel::TSavedImage {
  // Holding the reference keeps an image alive after it is deleted from the list, so the same
  // object can go back in.
  TRef<IHL7Image> Image;
  std::string Title;
  std::string Comment;
  std::vector<std::uint8_t> Bytes;
  std::string Date;
  THL7ED_Type Type;
  THL7ED_SubType SubType;
};

const std::vector<std::string>& DroppablePictureExtensions() {
  static const std::vector<std::string> extensions{".gif", ".ani", ".gif", ".jpg", ".jpeg", ".tif",
                                                   ".bmp", ".png", ".ico", ".emf", ".wmf"};
  return extensions;
}

bool IsDroppablePicture(const std::string& fileName) {
  // The extension includes its dot and is compared in lower case: "Photo.JPG" gives ".jpg". A name
  // without an extension gives an empty string, which matches nothing.
  const std::string extension = LowerCase(std::filesystem::path(fileName).extension().string());
  const auto& known = DroppablePictureExtensions();
  return std::find(known.begin(), known.end(), extension) != known.end();
}

// ---------------------------------------------------------------------------------------------
// TImageLoaderModel

TImageLoaderModel::TImageLoaderModel(std::unique_ptr<TebImageSizer> sizer)
    : FSizer(sizer ? std::move(sizer) : std::make_unique<TebImageSizer>()) {
  FSizeChoices = FSizer->DisplayStrings();
  // Brings a stored index into range: with five choices, 9 becomes 4 and -1 becomes 0.
  FSizeIndex = std::clamp(FSizer->Index(), 0, static_cast<int>(FSizeChoices.size()) - 1);
}

// Defined here because TSavedImage is only declared in the header, and destroying the vector of
// saved images needs the complete type.
TImageLoaderModel::~TImageLoaderModel() = default;

void TImageLoaderModel::SetHL7ImageList(const TRef<IHL7ImageList>& list, bool undoOnCancel) {
  FList = list;
  FUndoOnCancel = undoOnCancel;
  // Copies from an earlier list must not find their way into this one on Cancel.
  FSaved.clear();
  if (FList && undoOnCancel) {
    for (int index = 0; index < FList->Count(); ++index) {
      TRef<IHL7Image> image = FList->GetHL7Image(index);
      // The values are copied beside the reference because captions, comments and turns change the
      // image object in place; the reference alone would bring back the edited state.
      FSaved.push_back({image, image->GetTitle(), image->GetComment(), image->GetImage(),
                        image->GetImage_Date(), image->GetImage_Type(), image->GetImage_SubType()});
    }
  }
  FSelected = Count() > 0 ? 0 : -1;
}

void TImageLoaderModel::RestoreOnCancel() {
  // Without a list, or when no undo was asked for, the edits stay.
  if (!FList || !FUndoOnCancel) return;
  // Emptying the list first drops added images, and adding the saved ones in turn brings back
  // deleted images and the old order. A list created here after a null one was set ends up empty.
  FList->Clear();
  for (const TSavedImage& saved : FSaved) {
    saved.Image->SetTitle(saved.Title);
    saved.Image->SetComment(saved.Comment);
    saved.Image->SetImage(saved.Bytes);
    saved.Image->SetImage_Date(saved.Date);
    saved.Image->SetImage_Type(saved.Type);
    saved.Image->SetImage_SubType(saved.SubType);
    FList->AddImage(saved.Image);
  }
  FSelected = Count() > 0 ? 0 : -1;
}

std::int64_t TImageLoaderModel::SizeLimit() const {
  // SetSizeIndex stores its argument unchecked, so the range is tested here; an index outside the
  // choices gives -1.
  if (FSizeIndex < 0 || static_cast<std::size_t>(FSizeIndex) >= FSizeChoices.size()) return -1;
  return FSizeChoices[static_cast<std::size_t>(FSizeIndex)].Limit;
}

void TImageLoaderModel::StoreSizeIndex(bool atOK) {
  // The last choice counts as the maximum size. With five choices, closing without OK stores index
  // 2 but not index 4; OK stores either.
  const bool maxSize = FSizeIndex == static_cast<int>(FSizeChoices.size()) - 1;
  if (FSizeIndex >= 0 && (atOK || !maxSize)) FSizer->SetIndex(FSizeIndex);
}

void TImageLoaderModel::Select(int index) {
  FSelected = index >= 0 && index < Count() ? index : -1;
}

TRef<IHL7Image> TImageLoaderModel::SelectedImage() const {
  // The index is tested again because others holding the same list may have shortened it. A null
  // list has a count of 0, so FList is not touched then.
  return FSelected >= 0 && FSelected < Count() ? FList->GetHL7Image(FSelected) : nullptr;
}

QImage TImageLoaderModel::SelectedPicture() const {
  TRef<IHL7Image> image = SelectedImage();
  if (!image) return {};
  const std::vector<std::uint8_t> bytes = image->GetDisplayJPEG();
  // The temporary string may go away after the call, since DecodePicture returns a deep copy.
  return DecodePicture(std::string(bytes.begin(), bytes.end()));
}

// Expects bytes that are already encoded as JPEG; the size limit is the caller's task.
bool TImageLoaderModel::AddPicture(const std::string& jpeg, const std::string& date,
                                   THL7ED_Type type, const std::string& caption) {
  // A list created here reaches the owner through HL7ImageList().
  if (!FList) FList = MakeRef<THL7ImageList>();
  TRef<IHL7Image> image = FList->NewImage();
  TMemoryStream stream;
  FillStream(stream, jpeg);
  image->LoadFromStream(stream, date, type, THL7ED_SubType::stJPEG);
  // An empty caption leaves the title as loading set it.
  if (!caption.empty()) image->SetTitle(caption);
  FSelected = FList->AddImage(image);
  return true;
}

bool TImageLoaderModel::ImportFile(const std::string& fileName) {
  std::string bytes;
  const std::string jpeg =
      ReadPictureFile(fileName, bytes) ? ImportPictureBytes(bytes, SizeLimit()) : std::string();
  if (jpeg.empty()) {
    ShowMessageBox(TMsgDlgType::mtError, Format(kFileNotAPicture, {fileName}));
    return false;
  }
  // The date is read from the original file's bytes, because the stored JPEG is encoded anew from
  // pixels.
  return AddPicture(jpeg, ExifDateTimeAsHL7(bytes), THL7ED_Type::edImage, {});
}

int TImageLoaderModel::ImportFolder(const std::string& chosenFile) {
  const std::filesystem::path chosen(chosenFile);
  const std::string extension = LowerCase(chosen.extension().string());
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : FolderEntries(chosen.parent_path(), error)) {
    // Both sides are in lower case, so choosing "a.JPG" also takes "b.jpg".
    if (entry.is_regular_file(error) && LowerCase(entry.path().extension().string()) == extension)
      files.push_back(entry.path().string());
  }
  return ImportFirstTen(files);
}

int TImageLoaderModel::ImportFirstTen(std::vector<std::string> files) {
  // Plain string order, so "img10.jpg" comes before "img2.jpg". The vector is taken by value,
  // which leaves the caller's order alone.
  std::sort(files.begin(), files.end());
  int imported = 0;
  // The limit counts attempts, not successes: of twelve files with one unreadable among the first
  // ten, nine are imported.
  for (std::size_t index = 0; index < files.size() && index < kMaxFolderImages; ++index)
    if (ImportFile(files[index])) ++imported;
  if (files.size() > kMaxFolderImages)
    ShowMessageBox(TMsgDlgType::mtInformation, kOnlyFirstTenLoaded);
  return imported;
}

bool TImageLoaderModel::ImportDICOM(const std::string& fileName) {
  std::string bytes;
  if (!ReadPictureFile(fileName, bytes)) return false;
  if (!FList) FList = MakeRef<THL7ImageList>();
  TRef<IHL7Image> image = FList->NewImage();
  TMemoryStream stream;
  FillStream(stream, bytes);
  // The file's bytes go in unchanged, without a size step, and with an empty date.
  image->LoadFromStream(stream, "", THL7ED_Type::edImage, THL7ED_SubType::stDICOM);
  image->SetTitle(std::filesystem::path(fileName).filename().string());
  FSelected = FList->AddImage(image);
  return true;
}

bool TImageLoaderModel::ImportClipboard(const QImage& picture) {
  // Failures are thrown even within this function so that one handler logs the detail and shows
  // the user a general message. An exception from the encoder ends there too.
  try {
    if (picture.isNull()) throw Exception("No bitmap format found on clipboard.");
    if (picture.width() <= 0 || picture.height() <= 0)
      throw EQDException("Invalid capture of image on clipboard: width = %d, height = %d",
                         {picture.width(), picture.height()});
    const std::string jpeg = EncodeStoredPicture(PrepareStoredPicture(picture), SizeLimit());
    if (jpeg.empty())
      throw EQDException("Invalid capture of image on clipboard: size = %d",
                         {static_cast<std::int64_t>(jpeg.size())});
    return AddPicture(jpeg, TodayAsHL7(), THL7ED_Type::edImage, {});
  } catch (const Exception& e) {
    LogFailure(e, "TfrmImageLoader.CaptureAndProcessClipboardImage");
    ShowMessageBox(TMsgDlgType::mtError, kClipboardCaptureFailed);
    return false;
  }
}

int TImageLoaderModel::OpenDroppedFiles(const std::vector<std::string>& fileNames) {
  int imported = 0;
  for (const std::string& fileName : fileNames) {
    // Other files are skipped without a message, while a picture that cannot be read gets one from
    // ImportFile. The limit of ten does not apply to drops.
    if (!IsDroppablePicture(fileName)) continue;
    if (ImportFile(fileName)) ++imported;
  }
  return imported;
}

bool TImageLoaderModel::SaveScannedPage(const QImage& page) {
  std::string jpeg;
  try {
    jpeg = EncodeStoredPicture(PrepareStoredPicture(page), SizeLimit());
  } catch (const Exception& e) {
    LogFailure(e, "TfrmImageLoader.SaveImage");
  }
  // An exception leaves `jpeg` empty, so a thrown failure and an empty result share this message.
  if (jpeg.empty()) {
    ShowMessageBox(TMsgDlgType::mtInformation, kScanConversionError);
    return false;
  }
  return AddPicture(jpeg, NowAsHL7TS(5, true), THL7ED_Type::edScannedDocument,
                    kScannedDocumentCaption);
}

void TImageLoaderModel::AppendImages(const TRef<IHL7ImageList>& images) {
  if (!images || images->Count() == 0) return;
  if (!FList) FList = MakeRef<THL7ImageList>();
  // Taken before appending: with three images in the list and two added, index 3 becomes selected.
  const int first = FList->Count();
  for (int index = 0; index < images->Count(); ++index) FList->AddImage(images->GetHL7Image(index));
  FSelected = first;
}

void TImageLoaderModel::RefactorImage(TImageProcess process) {
  TRef<IHL7Image> image = SelectedImage();
  if (!image || process == imRotateRight) return;
  const QImage turned = TurnPicture(SelectedPicture(), process);
  // A picture that could not be decoded leaves the stored image as it is.
  if (turned.isNull()) return;
  // Encoding comes before the image is touched, so an exception here leaves the old bytes in
  // place.
  const std::string jpeg = EncodeStoredPicture(turned, SizeLimit());
  TMemoryStream stream;
  FillStream(stream, jpeg);
  // Loads into the same image object, so its place in the list and the selection do not change.
  image->LoadFromStream(stream, TodayAsHL7(), THL7ED_Type::edImage, THL7ED_SubType::stJPEG);
}

// Returns the adjusted caption even when no image is selected, so the caller can show it.
std::string TImageLoaderModel::SetCaption(const std::string& text) {
  const std::string caption = CapitaliseFirst(text, false);
  if (TRef<IHL7Image> image = SelectedImage()) image->SetTitle(caption);
  return caption;
}

void TImageLoaderModel::SetComment(const std::string& text) {
  if (TRef<IHL7Image> image = SelectedImage()) image->SetComment(text);
}

void TImageLoaderModel::DeleteSelected() {
  if (!SelectedImage()) return;
  FList->DeleteImage(FSelected);
  // The index stays and now means the following image. Deleting the last of three moves the
  // selection from 2 to 1; deleting the only one gives -1.
  if (FSelected >= Count()) FSelected = Count() - 1;
}

std::vector<std::string> TImageLoaderModel::ReadSources(IImageScanner* scanner, int& defaultIndex) {
  // Set first, so a failure further down also reports no default.
  defaultIndex = -1;
  std::vector<std::string> sources;
  try {
    TRef<IebStorage> user = Framework()->UserStorage();
    const std::string stored = user->ReadString(kScannerSection, kDefaultSourceKey, "");
    const bool useTwain = user->ReadBool(kImageLoaderSection, "USE_TWAIN", true);
    const bool useWIA = user->ReadBool(kImageLoaderSection, "USE_WIA", false);
    const bool useDCIM = user->ReadBool(kImageLoaderSection, "USE_DCIM", false);
    const TScannerInterfaces interfaces{useTwain || useWIA, false};
    if (scanner && interfaces.Scanners) sources = scanner->Sources(interfaces);
    // Camera folders depend on their own setting alone and are listed even without a scanner.
    if (useDCIM)
      for (const std::string& folder : CameraFolders(DefaultMountRoots()))
        sources.push_back(kCameraFolderPrefix + folder);
    // Runs after the camera folders are added, so one of them can be the default. The match is
    // exact, the last of equal names wins, and a stored source that is no longer present leaves
    // -1.
    for (std::size_t index = 0; index < sources.size(); ++index)
      if (!stored.empty() && sources[index] == stored) defaultIndex = static_cast<int>(index);
  } catch (const Exception& e) {
    LogFailure(e, "TfrmImageLoader.ReadTwainSettings");
    AcquisitionLog("Sources could not be read: " + e.Message());
  }
  return sources;
}

void TImageLoaderModel::SaveDefaultSource(const std::string& source) {
  TRef<IebStorage> user = Framework()->UserStorage();
  user->WriteString(kScannerSection, kDefaultSourceKey, source);
  user->UpdateFile();
}

int TImageLoaderModel::Scan(IImageScanner* scanner, const std::string& source,
                            const std::function<void(const std::string& status)>& status) {
  if (source.empty()) {
    ShowMessageBox(TMsgDlgType::mtInformation, kSelectScanner);
    return 0;
  }
  if (StartsWithText(source, kCameraFolderPrefix, true)) {
    // "DCIM:/media/cam" gives "/media/cam".
    const std::string folder = source.substr(std::string(kCameraFolderPrefix).size());
    std::vector<std::string> files;
    std::error_code error;
    for (const auto& entry : FolderTreeEntries(folder, error))
      if (entry.is_regular_file(error) && IsDroppablePicture(entry.path().string()))
        files.push_back(entry.path().string());
    // A camera folder needs no scanner and follows the same order and limit as a folder import.
    return ImportFirstTen(std::move(files));
  }
  if (!scanner) {
    ShowMessageBox(TMsgDlgType::mtError, kNoValidScanner);
    return 0;
  }
  std::vector<TScannedPage> pages;
  status("");
  AcquisitionLog("Acquiring from " + source);
  try {
    // The callback only takes over the page and reports it; conversion waits until Acquire has
    // returned or failed.
    scanner->Acquire(source, kMaxScannedPages, [&](TScannedPage&& page) {
      pages.push_back(std::move(page));
      status(Format("Pages Scanned: %d", {static_cast<std::int64_t>(pages.size())}));
    });
  } catch (const Exception& e) {
    // The pages delivered before the failure are still loaded.
    LogFailure(e, "TfrmImageLoader.Scan");
    AcquisitionLog("Acquisition failed: " + e.Message());
  }
  AcquisitionLog(Format("Pages delivered: %d", {static_cast<std::int64_t>(pages.size())}));
  status("Loading pages...");
  int loaded = 0;
  for (TScannedPage& page : pages) {
    // Wraps the page's own memory without copying, at four bytes per pixel and no row padding: a
    // page 1700 wide has rows of 6800 bytes.
    const QImage picture(reinterpret_cast<const uchar*>(page.Pixels.data()), page.Width,
                         page.Height, page.Width * 4, QImage::Format_RGB32);
    // The deep copy owns its pixels. `picture` still refers to the page's buffer and must not be
    // used once that is cleared below.
    if (SaveScannedPage(picture.copy())) ++loaded;
    page.Pixels.clear();
    // Counts stored pages, so a page that fails leaves the number unchanged.
    status(Format("Pages loaded: %d", {static_cast<std::int64_t>(loaded)}));
  }
  return loaded;
}

std::vector<std::string> DefaultMountRoots() {
  std::vector<std::string> roots{"/media", "/mnt"};
  // Adds the per-user mount folder, such as "/run/media/guest" for the user "guest"; when USER is
  // not set, only the two fixed roots are returned.
  if (const char* user = std::getenv("USER")) roots.push_back(std::string("/run/media/") + user);
  return roots;
}

}  // namespace halyard
