// Shows a pack's consumer medicine information: finds the leaflets of its product and form, lets
// the user pick one when there are several, and hands a PDF to the desktop's viewer or shows an
// HTML leaflet, with its pictures fetched first, in a print preview.
#pragma once

#include <QByteArray>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/StringList.h"
#include "core/ebInterface.h"
#include "hl7client/lookups/HL7InThreadIntf.h"
#include "html/seams/HTMLPageRendererIntf.h"
#include "medication/UConsumerMedicinesInformation.h"

class QWidget;

namespace halyard {

class IRxPack;
class THelpFormPresenter;

inline constexpr const char* kNoCMIs = "There are no CMIs.";
inline constexpr const char* kUnableToRetrieveCMI = "Unable to retrieve CMI.";
inline constexpr const char* kCMIViewerMissing =
    "Could not open CMI: Application not found. PDF viewing software may not be installed or "
    "working correctly.";
inline constexpr const char* kCMIOpenFailedPrefix = "Could not open CMI PDF: ";
inline constexpr const char* kCMIChooserCaption = "Consumer Medicines Information";
inline constexpr const char* kCMIOwnerMissing = "ShellExecute owner handle not specified.";
// How long a page waits for its pictures before the preview opens without the missing ones.
inline constexpr std::chrono::milliseconds kCMIPictureWait{20000};

// The pictures of a page by the names the page uses.
using TCMIPictures = std::map<std::string, QByteArray>;

// A leaflet as the preview prints it: through the document viewer's gate and page engine, its
// pictures only from `pictures` (no file, no network: the server chose the page), which must
// outlive the pages. Its A4 pages.
TRef<IHTMLPagedDocument> CMIPreviewPages(const std::string& html, const TCMIPictures& pictures);

// What the manager asks of the desktop; each defaults to the program's own dialogs.
struct TCMIDisplayHooks {
  std::function<void(const std::string& text)> Message;
  std::function<void(const std::string& text)> Error;
  // The index picked, negative when cancelled.
  std::function<int(const TStringList& lines, const std::string& caption)> Choose;
  // Opens the document with the desktop's viewer; raises on failure.
  std::function<void(const std::string& fileName)> OpenDocument;
  // Shows the page in a print preview, modally; false when building it was stopped. Called with
  // the printer for leaflets set up (see TCMIDisplayManager::ShowPage); `chosenPrinter` is the
  // index of the printer picked in the preview (-1 when none was).
  std::function<bool(const std::string& html, const TCMIPictures& pictures, int& chosenPrinter)>
      Preview;
  // The printer manager's steps around the preview.
  std::function<void()> ResetPrinterToDefault;
  std::function<void(const std::string& printerName)> ApplyPrinter;
  std::function<void(int printerIndex)> RememberPrinter;
};

class TCMIDisplayManager : public TebInterfacedObject {
 public:
  // Picture requests go to `requests` (the program's request thread unless given).
  TCMIDisplayManager(QWidget* parent, std::string prodCode, std::string formCode,
                     TRef<IHL7RequestThread> requests = nullptr);
  ~TCMIDisplayManager() override;

  // Nothing without a pack or without a "PK" mapping (any case); its first "PK" code splits at
  // ":" into the product and form codes.
  static void ExecuteForPack(QWidget* parent, const TRef<IRxPack>& pack);
  static bool PackCodes(const TRef<IRxPack>& pack, std::string& prodCode, std::string& formCode);

  void Execute();
  void ShowCMI(const TRef<IConsumerMedicinesInformation>& item);
  // Fetches the page's pictures (bounded by the picture wait), then previews it on the printer
  // for leaflets: a default-printer name resets to the session's default and remembers the one
  // picked in the preview; any other is applied.
  void ShowPage(const std::string& html);

  TRef<IConsumerMedicinesInformationList> cmiList();
  void SetCMIList(TRef<IConsumerMedicinesInformationList> list) { FcmiList = std::move(list); }
  TCMIDisplayHooks& Hooks() { return FHooks; }
  void SetPictureWait(std::chrono::milliseconds value) { FPictureWait = value; }
  // Settled requests of the last page: asked, answered.
  int ImageRequestCount() const { return FImageRequestCount; }
  int ImageRetrieveCount() const { return FImageRetrieveCount; }

 private:
  void ShowPDF(const TRef<IConsumerMedicinesInformation>& item);
  // The page's picture names: each src that names a drug-database picture or the logo.
  static std::vector<std::string> PictureSources(const std::string& html);

  QWidget* FParent;
  std::string FProdCode;
  std::string FFormCode;
  TRef<IConsumerMedicinesInformationList> FcmiList;
  TCMIDisplayHooks FHooks;
  std::chrono::milliseconds FPictureWait = kCMIPictureWait;
  int FImageRequestCount = 0;
  int FImageRetrieveCount = 0;
  TRef<IHL7RequestThread> FRequests;
  std::unique_ptr<THelpFormPresenter> FPresenter;
  TCMIPictures FPictures;
};

}  // namespace halyard
