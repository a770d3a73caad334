// The face of every HTML page the program shows in a viewer (IHTMLPage): its HTML for a client
// size, the images its HTML refers to, hints and clicks on its links, and what it displays; with
// the image list a page owns and the narrow picture types the user-interface layer fills in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Streams.h"
#include "core/ebInterface.h"

namespace halyard {

class IDisplayData;
class IebDOM;
class IHL7EI;
class IHTMLPageEvent;
class IOBXSequence;
class IPrintMarginSettings;
class THTMLPage;
class TStringList;
struct TMessage;

// A picture a page holds before it is encoded; the user-interface layer derives its images.
class TPageGraphic {
 public:
  virtual ~TPageGraphic();
  // Writes the picture encoded (PNG, JPEG, ...) at the stream's position.
  virtual void SaveToStream(TStream& stream) const = 0;
};

// The bitmap a host hands a page to draw one of its images into.
class TPageBitmap {
 public:
  virtual ~TPageBitmap();
  // Takes the graphic's width and height and draws it at (0, 0).
  virtual void DrawGraphic(const TPageGraphic& graphic) = 0;
  // Reads an encoded picture from the stream's start; takes its size and draws it at (0, 0).
  virtual void DrawStream(TStream& stream) = 0;
};

// The images of a page in the order they were first added, each a name and an owned object that
// is an encoded stream or a graphic (or nothing). Names are compared without regard to case.
class TPageImages {
 public:
  TPageImages() = default;
  TPageImages(const TPageImages&) = delete;
  TPageImages& operator=(const TPageImages&) = delete;

  int Count() const { return static_cast<int>(FEntries.size()); }
  // -1 when no entry has the name.
  int IndexOf(std::string_view name) const;
  // An index outside the list raises EListError.
  const std::string& Name(int index) const;
  // Null when the entry holds a graphic or nothing.
  TStream* Stream(int index) const;
  // Null when the entry holds a stream or nothing.
  TPageGraphic* Graphic(int index) const;
  // Stores the object under the name: an entry of that name (in any case) frees its old object
  // and keeps its place and spelling; otherwise a new entry is appended.
  void Put(std::string_view name, std::unique_ptr<TStream> stream);
  void Put(std::string_view name, std::unique_ptr<TPageGraphic> graphic);
  // Frees every object and empties the list.
  void Clear() { FEntries.clear(); }

 private:
  struct TEntry {
    std::string Name;
    std::unique_ptr<TStream> Stream;
    std::unique_ptr<TPageGraphic> Graphic;
  };
  TEntry& EntryFor(std::string_view name);
  const TEntry& At(int index) const;

  std::vector<TEntry> FEntries;
};

// A page shown in a viewer. Used on the user-interface thread only.
class IHTMLPage : public virtual IInterface {
 public:
  // The page as HTML for a viewer of that client size.
  virtual std::string GetHTML(int clientWidth, int clientHeight) = 0;
  // Keeps the printing parameters and answers GetHTML(0, 0).
  virtual std::string GetPrintHTML(const std::string& printingParams) = 0;
  virtual THTMLPage* GetPageObject() = 0;
  virtual TPageImages& GetImages() = 0;
  // The named image as a stream, null when neither the page nor the shared button images have
  // it. The stream stays its owner's.
  virtual TStream* GetImageStream(const std::string& imageName) = 0;
  // The page takes the object (a null one stores an empty entry).
  virtual void AddImage(const std::string& imageName, std::unique_ptr<TStream> image) = 0;
  virtual void AddImage(const std::string& imageName, std::unique_ptr<TPageGraphic> image) = 0;
  // Stores the stream as a memory stream: any other stream is copied whole and freed. A null
  // stream fails an assertion.
  virtual void AddImageStream(const std::string& imageName, std::unique_ptr<TStream> stream) = 0;
  // The host is about to close the page.
  virtual void ClosingNow() = 0;
  virtual std::string GetActiveDisplayTypes() = 0;
  virtual TRef<IOBXSequence> GetCDSComments() = 0;
  // Whether the host must leave its keyboard shortcuts alone while the page is shown.
  virtual bool GetDisableShortCuts() = 0;
  // Draws the named image of the page into the bitmap; an unknown name leaves it unchanged.
  virtual void DrawImage(const std::string& imageName, TPageBitmap& bitmap) = 0;
  // The hint for the link under the mouse.
  virtual void GetHint(const TRef<IHTMLPageEvent>& event, std::string& hint) = 0;
  // A clicked link or a submitted form; `handled` tells the host whether the page acted on it.
  virtual void HandleLink(const TRef<IHTMLPageEvent>& event, bool& handled) = 0;
  // GetImageStream as a memory stream; another stream class raises EInvalidCast.
  virtual TMemoryStream* GetImageMemoryStream(const std::string& imageName) = 0;
  // The key of the result shown; -1 for none.
  virtual std::int32_t GetORXKey() = 0;
  // Stores the absolute value; a key below 10 (no result) is stored as -1.
  virtual void SetORXKey(std::int32_t value) = 0;
  // The key by which the results store finds the page.
  virtual std::int32_t GetLocationKey() = 0;
  virtual bool GetViewImages() = 0;
  virtual void SetViewImages(bool value) = 0;
  virtual bool GetActualDate() = 0;
  virtual void SetActualDate(bool value) = 0;
  virtual bool GetToggleDateRange() = 0;
  virtual void SetToggleDateRange(bool value) = 0;
  virtual TRef<IDisplayData> GetDisplayData() = 0;
  // Made on the first request and kept.
  virtual TRef<IebDOM> GetDOM() = 0;
  virtual TRef<IHL7EI> GetID() = 0;
  // Read from the settings on every request.
  virtual TRef<IPrintMarginSettings> GetPrintSettings() = 0;
  // Page settings as name=value lines.
  virtual TStringList& GetSettings() = 0;
  virtual void HandleKeyEvent(TMessage& msg, bool& handled) = 0;
  virtual void SetActiveDisplayTypes(const std::string& value) = 0;
  virtual void SetCDSComments(const TRef<IOBXSequence>& value) = 0;
  // Whether the page shows a report the program sends out.
  virtual bool ThisIsSendOutReport() = 0;
};

}  // namespace halyard
