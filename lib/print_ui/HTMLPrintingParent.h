// Documents drawn as a picture or as A4 pages for callers on any thread. The page engine lays out
// on the caller's thread; a document with native panels ("pdfview", "wptools") is handed to the
// main thread by a blocking call, and what it raises there is raised again in the caller.
#pragma once

#include <exception>
#include <string>

#include "html/seams/HTMLPageRendererIntf.h"

namespace halyard {

class TLinkMetafilePrinter;
class TStringList;

class TRenderHTMLInMainThread {
 public:
  // `attachments`: names to their bytes (each object a TStream); not owned, may be null.
  TRenderHTMLInMainThread(std::string html, TStringList* attachments, bool singlePage);
  virtual ~TRenderHTMLInMainThread() = default;

  // Runs the work on this thread, or on the main thread for a document with native panels
  // when called from another thread; raises what the work raised.
  void Execute();

 protected:
  virtual void Generate() = 0;
  // The document's images: "hl7://" names from the server image cache, others from the
  // attachments ("Nil Image Stream" for an entry without a stream); an unknown name has none.
  THTMLImageSource Images();

  std::string FHTML;
  TStringList* FAttachmentStringList;
  bool FSinglePage;

 private:
  void GenerateAcquireMainThreadExceptions();
  std::exception_ptr FGenerateException;
};

class TRenderHTMLAsBitmapInMainThread : public TRenderHTMLInMainThread {
 public:
  using TRenderHTMLInMainThread::TRenderHTMLInMainThread;
  // The document 600 pixels wide and at most 4000 tall; `bitmap` is left empty when it raises.
  static void GenerateInMainThread(const std::string& html, TStringList* attachments,
                                   THTMLBitmap& bitmap);
  THTMLBitmap FBitmap;

 protected:
  void Generate() override;
};

class TRenderHTMLAsMetaFileInMainThread : public TRenderHTMLInMainThread {
 public:
  TRenderHTMLAsMetaFileInMainThread(std::string html, TLinkMetafilePrinter& printer,
                                    TStringList* attachments, bool singlePage);
  // The document's A4 pages with the links of each page into `printer`, which then holds
  // exactly those pages. A document more than twice as wide as the page has its free text
  // trimmed (TrimFreeTextLines) and is laid out again.
  static void GenerateInMainThread(const std::string& html, TLinkMetafilePrinter& printer,
                                   TStringList* attachments, bool singlePage);

 protected:
  void Generate() override;

 private:
  TLinkMetafilePrinter& FMFPrinter;
};

// The first element of class "freeText" inside the body rebuilt line by line at "<br />": the
// "&nbsp;" entities that end each line are dropped. The document is parsed as XML (a document
// that is not well-formed raises) and written back, also when it has no such element.
std::string TrimFreeTextLines(const std::string& html);

// Whether the document shows native panels, which are made on the main thread only.
bool HTMLHasNativePanels(const std::string& html);

}  // namespace halyard
