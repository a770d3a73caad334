// Tagged HTML templates: text with tags of the form <#NAME param param ...>, parsed once into
// literal runs (spans of the kept template text) and tag items whose handlers the owner attaches,
// then produced into a growable text buffer any number of times.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/StringList.h"

namespace halyard {

class TStringBuffer;
class TContentList;
class TTagEventData;
class TTagItem;

inline constexpr const char* kTagNotClosedProperly = "Tag not closed properly: ";

// Writes a tag's output into the event's buffer.
using TContentHandlerProc = std::function<void(TTagItem& sender, TTagEventData& e)>;
// Attaches the handler of one tag item.
using TSupplyContentHandlerProc = std::function<void(TTagItem& tagItem)>;

class TContentItem {
 public:
  virtual ~TContentItem() = default;
  // Called once for every item after parsing; does nothing here.
  virtual void Check() {}
  virtual void AddContent(TTagEventData& e) = 0;

  // Free for the owner's use.
  std::int32_t UserData = 0;
  std::string UserString;
};

// A run of literal template text; it copies nothing and lives as long as its content list.
class THTMLItem : public TContentItem {
 public:
  // `startPos` is 1-based in `contentTemplate`; `length` is at least 1.
  THTMLItem(const std::string& contentTemplate, std::int32_t startPos, std::int32_t length);
  void AddContent(TTagEventData& e) override;
  std::int32_t StartPos() const { return FStartPos; }
  std::int32_t Length() const { return FLength; }

 private:
  const std::string& FTemplate;
  std::int32_t FStartPos;
  std::int32_t FLength;
};

// One tag: its name in upper case and its parameters in order (quotes stripped).
class TTagItem : public TContentItem {
 public:
  TTagItem(const std::string& tagName, TStringList params);
  // The handler's output, or "<b>" + name + "</b>" without one.
  void AddContent(TTagEventData& e) override;
  const std::string& TagName() const { return FTagName; }
  const TStringList& Params() const { return FParams; }

  TContentHandlerProc ContentHandler;

 private:
  std::string FTagName;
  TStringList FParams;
};

// What a handler is given: the item being produced and the output buffer.
class TTagEventData {
 public:
  TTagItem* Item = nullptr;
  TStringBuffer* Buffer = nullptr;

  const std::string& TagName() const;
  const TStringList& GetParams() const;
  void Write(std::string_view text);
  // The text, then CR LF.
  void Writeln(std::string_view text);
};

// A parsed template. Set the switches before ParseIt.
class TContentList {
 public:
  explicit TContentList(std::string contentTemplate);
  virtual ~TContentList();
  TContentList(const TContentList&) = delete;
  TContentList& operator=(const TContentList&) = delete;

  const std::string& ContentTemplate() const { return FTemplate; }
  bool StripParamQuotes = true;
  bool RemoveComments = false;
  // Drops carriage returns and line feeds from both ends of every literal run.
  bool TrimWhiteSpace = true;

  // Raises EHTMLError "Tag not closed properly: " + the last completed tag name (as written) when
  // the text ends inside a tag, a quoted parameter or a comment; the items read before stay.
  void ParseIt();
  // The items of `parsed`, a list parsed from the same template text with the same switches,
  // taken as ParseIt would make them (handlers asked for again); `parsed` is only read.
  void CopyParsedItems(const TContentList& parsed);
  void Content(TStringBuffer& buffer);
  std::string Content();

  std::int32_t Count() const { return static_cast<std::int32_t>(FItems.size()); }
  TContentItem& Item(std::int32_t index) { return *FItems.at(index); }

 protected:
  virtual void DoNeedContentHandler(TTagItem& tagItem);

 private:
  class TParser;
  // Checks the items and asks for the tags' handlers (the end of ParseIt and CopyParsedItems).
  void AttachItems();
  std::string FTemplate;
  std::vector<std::unique_ptr<TContentItem>> FItems;
  TTagEventData FEvent;
};

// A content list that asks OnNeedContentHandlers for the handler of each tag item.
class TEventContentList : public TContentList {
 public:
  using TContentList::TContentList;
  TSupplyContentHandlerProc OnNeedContentHandlers;

 protected:
  void DoNeedContentHandler(TTagItem& tagItem) override;
};

// Holds a template as lines, parses it on first use (and again after any edit of the lines) and
// produces it. Shared lines (SetSharedHTMLDoc) are parsed once per process: each producer over
// them copies that parse's items and asks for its own handlers.
class THL7ContentProducer {
 public:
  THL7ContentProducer();
  ~THL7ContentProducer();

  std::string Name;
  TSupplyContentHandlerProc OnNeedContentProcedure;
  std::int32_t BufferStart = 4096;
  std::int32_t BufferGrowSize = 4096;
  bool TrimWhiteSpace = true;

  const TStringList& HTMLDoc() const { return *FHTMLDoc; }
  void SetHTMLDoc(const TStringList& lines);
  // Takes lines that other producers (or a cache) may hold too: nobody changes shared lines,
  // EditHTMLDoc copies them first.
  void SetSharedHTMLDoc(std::shared_ptr<const TStringList> lines);
  // The same lines as `other`'s, shared until either is edited.
  void ShareHTMLDoc(const THL7ContentProducer& other);
  // The lines for editing: the parsed form is dropped, so the next production parses again.
  TStringList& EditHTMLDoc();
  // Whether the producer reads exactly these shared lines, unedited.
  bool ReadsSharedHTMLDoc(const TStringList* lines) const {
    return FSharedDoc && FHTMLDoc.get() == lines;
  }

  std::string Content();
  void AddContent(TStringBuffer& buffer);
  // How often the output buffer grew during the last Content or AddContent.
  std::int32_t Efficiency() const { return FEfficiency; }

 private:
  TEventContentList& Parsed();
  // Never null; written only while this producer is its one owner.
  std::shared_ptr<TStringList> FHTMLDoc;
  // Whether FHTMLDoc came from SetSharedHTMLDoc (directly or through ShareHTMLDoc) unedited.
  bool FSharedDoc = false;
  std::unique_ptr<TEventContentList> FParsed;
  std::int32_t FEfficiency = 0;
};

}  // namespace halyard
