// What the "Load Image" dialog does, without its window: pictures decoded, reduced and stored as
// size-limited JPEGs in an image list (files, a folder, DICOM files, the clipboard, drops,
// scanned pages, the image server), turned, captioned, commented and deleted, and the list put
// back as it was when the user cancels.
#pragma once

#include <QImage>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"
#include "dialogs_ui/images/ImagePictures.h"
#include "images/HL7ImageList.h"
#include "images/UImageSizer.h"

namespace halyard {

class IImageScanner;

inline constexpr int kMaxFolderImages = 10;
inline constexpr const char* kOnlyFirstTenLoaded = "Only first 10 images have been loaded";
inline constexpr const char* kFileNotAPicture = "The file %s could not be read as a picture.";
inline constexpr const char* kClipboardCaptureFailed = "Failed to capture image from clipboard.";
inline constexpr const char* kSelectScanner = "Please select a scanner to use.";
inline constexpr const char* kNoValidScanner =
    "Unable to select a valid source scanner. Please select a different scanner to use or "
    "re-load the form.";
inline constexpr const char* kScanConversionError = "Error converting image from scanner";
inline constexpr const char* kScannedDocumentCaption = "Scanned Document";
inline constexpr const char* kScannerSection = "TWAIN";
inline constexpr const char* kDefaultSourceKey = "DEFAULT SOURCE";
inline constexpr const char* kImageLoaderSection = "IMAGE_LOADER";
// A camera folder among the sources: this prefix and the folder.
inline constexpr const char* kCameraFolderPrefix = "DCIM:";
inline constexpr int kMaxScannedPages = 100;
// The command-line switch ("-twain_logfile=<path>") naming the file acquisition lines go to.
inline constexpr const char* kAcquisitionLogSwitch = "twain_logfile";

// The extensions a dropped file must have to be imported (compared without case).
const std::vector<std::string>& DroppablePictureExtensions();
bool IsDroppablePicture(const std::string& fileName);

// Where mounted volumes are looked for camera folders.
std::vector<std::string> DefaultMountRoots();

class TImageLoaderModel {
 public:
  // The size steps come from `sizer` (the installation's when null).
  explicit TImageLoaderModel(std::unique_ptr<TebImageSizer> sizer = nullptr);
  ~TImageLoaderModel();

  // The list edited; `undoOnCancel` keeps a copy to put back on Cancel.
  void SetHL7ImageList(const TRef<IHL7ImageList>& list, bool undoOnCancel);
  const TRef<IHL7ImageList>& HL7ImageList() const { return FList; }
  // Puts the list back exactly as it was when it was set (order, pictures, captions, comments).
  void RestoreOnCancel();

  // Size steps: the choices, the chosen one (the stored index at start), its byte limit.
  const std::vector<TImageSizeChoice>& SizeChoices() const { return FSizeChoices; }
  int SizeIndex() const { return FSizeIndex; }
  void SetSizeIndex(int index) { FSizeIndex = index; }
  std::int64_t SizeLimit() const;
  // Stores the chosen step: at OK any step, when the dialog goes only one other than "Max Size".
  void StoreSizeIndex(bool atOK);

  int Count() const { return FList ? FList->Count() : 0; }
  int Selected() const { return FSelected; }
  // -1 for none; an index outside the list selects nothing.
  void Select(int index);
  TRef<IHL7Image> SelectedImage() const;
  // The selected image's picture for display; null for none. A DICOM image raises
  // "DICOM not supported".
  QImage SelectedPicture() const;

  // Each returns whether an image was added (and selected). Failures are shown to the user.
  bool ImportFile(const std::string& fileName);
  // Every file of the chosen file's folder with the same extension, in name order, at most 10.
  int ImportFolder(const std::string& chosenFile);
  bool ImportDICOM(const std::string& fileName);
  bool ImportClipboard(const QImage& picture);
  // The dropped files that are pictures (not ".dcm"), in order.
  int OpenDroppedFiles(const std::vector<std::string>& fileNames);
  // A scanned page stored as a scanned document.
  bool SaveScannedPage(const QImage& page);
  // The images picked from the image server, appended; the first of them selected.
  void AppendImages(const TRef<IHL7ImageList>& images);

  // Turns the selected image and stores it again with today's date.
  void RefactorImage(TImageProcess process);
  // The caption with its first letter upper-cased, stored as the selected image's title.
  std::string SetCaption(const std::string& text);
  void SetComment(const std::string& text);
  void DeleteSelected();

  // Scanners: the sources of the installed scanner seam, the default one and a scan.
  std::vector<std::string> ReadSources(IImageScanner* scanner, int& defaultIndex);
  // Stores the source chosen as the default ("TWAIN" "DEFAULT SOURCE") and writes the file.
  void SaveDefaultSource(const std::string& source);
  // Scans through `source` (empty: none chosen) and stores every page; the pages stored.
  int Scan(IImageScanner* scanner, const std::string& source,
           const std::function<void(const std::string& status)>& status);

 private:
  struct TSavedImage;
  // Imports the first ten of `files` in name order; more than ten is said.
  int ImportFirstTen(std::vector<std::string> files);
  bool AddPicture(const std::string& jpeg, const std::string& date, THL7ED_Type type,
                  const std::string& caption);

  TRef<IHL7ImageList> FList;
  std::vector<TSavedImage> FSaved;
  bool FUndoOnCancel = false;
  std::unique_ptr<TebImageSizer> FSizer;
  std::vector<TImageSizeChoice> FSizeChoices;
  int FSizeIndex = 0;
  int FSelected = -1;
};

}  // namespace halyard
