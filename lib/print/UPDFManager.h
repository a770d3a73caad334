// The process's place for temporary PDF files ("TEMP" under the base folder) and for the
// registered PDF viewers that fill "pdfview" panels. Pages find their documents through it.
#pragma once

#include <string>
#include <vector>

#include "core/ebInterface.h"
#include "html/seams/PDFDocumentStoreIntf.h"
#include "print/UFileRepository.h"

namespace halyard {

class TStream;

inline constexpr const char* kDefaultPDFViewer = "WPTOOLS";

// Shows a PDF file inside a panel of a page (the panel is the windowed layer's widget).
class IPDFViewer : public virtual IInterface {
 public:
  virtual void SetupPanel(void* panel, const std::string& fileName) = 0;
};

class IPDFViewManager : public virtual IInterface {
 public:
  virtual std::string GetWebFolder() = 0;
  // Writes the stream from its position as `fileName` in the temporary folder and returns the
  // file's full path (see IFileRepository::AddFileStream for a name already there).
  virtual std::string AddDocumentStream(const std::string& fileName, TStream& document) = 0;
  // A later registration under the same name (in any letter case) replaces the earlier one.
  virtual void RegisterViewer(const std::string& viewerName, TRef<IPDFViewer> viewer) = 0;
  virtual void RemoveDocument(const std::string& fileName) = 0;
  // Shows the file with the viewer named by "PDFVIEWER"/"IMPLEMENTER", else the first one
  // registered; nothing without viewers.
  virtual void SetupPanel(void* panel, const std::string& fileName) = 0;
  // The temporary folder, with its trailing delimiter.
  virtual std::string TempFolder() = 0;
};

class TPDFViewManager : public TebInterfacedObject,
                        public virtual IPDFViewManager,
                        public virtual IPDFDocumentStore {
 public:
  // Makes the folder (0700) under `baseDirectory` and removes left-over "*.pdf" files.
  explicit TPDFViewManager(const std::string& baseDirectory);
  ~TPDFViewManager() override;

  std::string GetWebFolder() override { return {}; }
  std::string AddDocumentStream(const std::string& fileName, TStream& document) override;
  void RegisterViewer(const std::string& viewerName, TRef<IPDFViewer> viewer) override;
  void RemoveDocument(const std::string& fileName) override;
  void SetupPanel(void* panel, const std::string& fileName) override;
  std::string TempFolder() override { return FFileRepository->GetRootDirectory(); }
  // The file at `reference` when it is one of the temporary folder's own files.
  bool FindDocument(const std::string& reference, std::vector<std::uint8_t>& document) override;

 private:
  TRef<IFileRepository> FFileRepository;
  std::vector<std::pair<std::string, TRef<IPDFViewer>>> FViewers;
};

// "TEMP/" under the framework's base folder.
std::string PrintTempFolder();
// Makes `folder` and its missing parents; the last one is made (or set) 0700.
void MakePrivateFolder(const std::string& folder);

// The process's manager, made on first use; RegisterPrint() installs it as the pages' PDF store.
TRef<IPDFViewManager> PDFViewManager();
void ReleasePDFViewManager();

}  // namespace halyard
