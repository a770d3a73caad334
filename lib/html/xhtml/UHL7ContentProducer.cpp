// Tagged HTML templates: the parser's state machine, production and the producer.
#include "html/xhtml/UHL7ContentProducer.h"

#include <cassert>
#include <mutex>

#include "core/StrCase.h"
#include "core/SysUtils.h"
#include "html/HTMLExceptions.h"
#include "util/ebStringBuffer.h"

namespace halyard {

namespace {

bool IsTemplateBlank(char ch) {
  const auto code = static_cast<unsigned char>(ch);
  return code >= 1 && code <= 32;
}

// class="odd" becomes class=odd and "odd" becomes odd; a="b' stays as it is.
std::string StripTagParamQuotes(std::string param) {
  if (param.size() < 2) return param;
  const char quote = param.back();
  if (quote != '"' && quote != '\'') return param;
  const std::size_t equals = param.find('=');
  const std::size_t opening = equals == std::string::npos ? 0 : equals + 1;
  if (opening < param.size() - 1 && param[opening] == quote) {
    param.pop_back();
    param.erase(opening, 1);
  }
  return param;
}

// The template text of a producer's lines: the lines joined by CR LF.
std::string JoinedTemplateLines(const TStringList& lines) {
  std::string text;
  for (int index = 0; index < lines.Count(); ++index) {
    if (index) text += "\r\n";
    text += lines[index];
  }
  return text;
}

// The parses of shared template lines, one per lines object and white-space switch, made once
// and only read afterwards. An entry whose lines are gone is dropped when the next is added.
struct TSharedTemplateParse {
  std::weak_ptr<const TStringList> Lines;
  bool TrimWhiteSpace;
  std::shared_ptr<const TContentList> Parsed;
};

std::mutex& SharedTemplateParsesLock() {
  static std::mutex lock;
  return lock;
}

std::vector<TSharedTemplateParse>& SharedTemplateParses() {
  static std::vector<TSharedTemplateParse> parses;
  return parses;
}

bool SameSharedLines(const std::weak_ptr<const TStringList>& cached,
                     const std::shared_ptr<const TStringList>& lines) {
  return !cached.owner_before(lines) && !lines.owner_before(cached);
}

// The parse of shared `lines`, made now when there is none yet; null when the text does not
// parse (the producer then parses it itself and keeps what it read).
std::shared_ptr<const TContentList> SharedTemplateParse(
    const std::shared_ptr<const TStringList>& lines, bool trimWhiteSpace) {
  {
    std::lock_guard<std::mutex> guard(SharedTemplateParsesLock());
    for (const TSharedTemplateParse& entry : SharedTemplateParses())
      if (entry.TrimWhiteSpace == trimWhiteSpace && SameSharedLines(entry.Lines, lines))
        return entry.Parsed;
  }
  auto parsed = std::make_shared<TContentList>(JoinedTemplateLines(*lines));
  parsed->TrimWhiteSpace = trimWhiteSpace;
  try {
    parsed->ParseIt();
  } catch (const EHTMLError&) {
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(SharedTemplateParsesLock());
  std::vector<TSharedTemplateParse>& parses = SharedTemplateParses();
  std::erase_if(parses, [](const TSharedTemplateParse& entry) { return entry.Lines.expired(); });
  // Another thread may have parsed the same lines meanwhile: the first parse stays.
  for (const TSharedTemplateParse& entry : parses)
    if (entry.TrimWhiteSpace == trimWhiteSpace && SameSharedLines(entry.Lines, lines))
      return entry.Parsed;
  parses.push_back({lines, trimWhiteSpace, parsed});
  return parsed;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Items

THTMLItem::THTMLItem(const std::string& contentTemplate, std::int32_t startPos, std::int32_t length)
    : FTemplate(contentTemplate), FStartPos(startPos), FLength(length) {
  assert(length >= 1);
}

void THTMLItem::AddContent(TTagEventData& e) {
  assert(FLength >= 1);
  e.Buffer->AppendBuf(FTemplate.data() + FStartPos - 1, FLength);
}

TTagItem::TTagItem(const std::string& tagName, TStringList params)
    : FTagName(UpperCase(tagName)), FParams(std::move(params)) {}

void TTagItem::AddContent(TTagEventData& e) {
  e.Item = this;
  if (ContentHandler) {
    ContentHandler(*this, e);
    return;
  }
  e.Write("<b>");
  e.Write(FTagName);
  e.Write("</b>");
}

const std::string& TTagEventData::TagName() const {
  return Item->TagName();
}

const TStringList& TTagEventData::GetParams() const {
  return Item->Params();
}

void TTagEventData::Write(std::string_view text) {
  Buffer->AddString(text);
}

void TTagEventData::Writeln(std::string_view text) {
  Buffer->AddString(text);
  Buffer->AddString("\r\n");
}

// ---------------------------------------------------------------------------------------------
// Parsing

class TContentList::TParser {
 public:
  TParser(TContentList& list) : FList(list), FText(list.FTemplate) {}

  void Run() {
    const std::size_t length = FText.size();
    for (FPos = 0; FPos < length; ++FPos) Step(FText[FPos]);
    if (FState != kText && FState != kAfterOpen) {
      throw EHTMLError(kTagNotClosedProperly + FLastTagName);
    }
    if (length > 0) Flush(length - 1);
  }

 private:
  enum TState { kText, kAfterOpen, kTagStart, kTagName, kBetweenParams, kParam, kComment };

  void Step(char ch) {
    switch (FState) {
      case kText:
        if (ch == '<') FState = kAfterOpen;
        break;
      case kAfterOpen:
        if (ch == '#') {
          FlushBefore(FPos - 1);
          FRunStart = FPos + 1;
          FState = kTagStart;
        } else if (ch == '!' && FList.RemoveComments && FText.compare(FPos + 1, 2, "--") == 0) {
          FlushBefore(FPos - 1);
          FPos += 2;
          FState = kComment;
        } else {
          FState = kText;
        }
        break;
      case kTagStart:
        if (!IsTemplateBlank(ch)) {
          FNameStart = FPos;
          FState = kTagName;
        }
        break;
      case kTagName:
        if (IsTemplateBlank(ch) || ch == '>') {
          FTagName = FText.substr(FNameStart, FPos - FNameStart);
          FLastTagName = Trim(FTagName);
          if (ch == '>') {
            EmitTag();
          } else {
            FState = kBetweenParams;
          }
        }
        break;
      case kBetweenParams:
        if (ch == '>') {
          EmitTag();
        } else if (!IsTemplateBlank(ch)) {
          FParamStart = FPos;
          FDoubleQuoted = false;
          FSingleQuoted = false;
          FState = kParam;
        }
        break;
      case kParam:
        StepParam(ch);
        break;
      case kComment:
        if (FText.compare(FPos, 3, "-->") == 0) {
          FPos += 2;
          FRunStart = FPos + 1;
          FState = kText;
        }
        break;
    }
  }

  // The first character of a parameter is not looked at for quotes. A quote that would open a
  // quoted stretch at the very end of a parameter (before a blank, ">" or the end of the text)
  // is taken as a plain character, so <#Row "a b"> still ends at its ">".
  void StepParam(char ch) {
    const bool quoted = FDoubleQuoted || FSingleQuoted;
    if (!quoted && (IsTemplateBlank(ch) || ch == '>')) {
      FParams.Add(ParamText());
      if (ch == '>') {
        EmitTag();
      } else {
        FState = kBetweenParams;
      }
      return;
    }
    if (ch != '"' && ch != '\'') return;
    if (!quoted && EndsParameter(FPos + 1)) return;
    if (ch == '"' && !FSingleQuoted) FDoubleQuoted = !FDoubleQuoted;
    if (ch == '\'' && !FDoubleQuoted) FSingleQuoted = !FSingleQuoted;
  }

  bool EndsParameter(std::size_t pos) const {
    return pos >= FText.size() || IsTemplateBlank(FText[pos]) || FText[pos] == '>';
  }

  std::string ParamText() const {
    std::string param = FText.substr(FParamStart, FPos - FParamStart);
    return FList.StripParamQuotes ? StripTagParamQuotes(std::move(param)) : param;
  }

  void EmitTag() {
    const std::string name = Trim(FTagName);
    if (!name.empty()) {
      FList.FItems.push_back(std::make_unique<TTagItem>(name, std::move(FParams)));
      FParams = TStringList();
    }
    FRunStart = FPos + 1;
    FState = kText;
  }

  // The literal run from the run start up to `last` (inclusive, 0-based); below the run start
  // there is nothing to take.
  void FlushBefore(std::size_t lastPlusOne) {
    if (lastPlusOne == 0) return;
    Flush(lastPlusOne - 1);
  }

  void Flush(std::size_t last) {
    if (last + 1 <= FRunStart) return;
    std::size_t first = FRunStart;
    std::size_t end = last + 1;
    if (FList.TrimWhiteSpace) {
      while (first < end && (FText[first] == '\r' || FText[first] == '\n')) ++first;
      while (end > first && (FText[end - 1] == '\r' || FText[end - 1] == '\n')) --end;
    }
    if (end > first) {
      FList.FItems.push_back(std::make_unique<THTMLItem>(
          FText, static_cast<std::int32_t>(first + 1), static_cast<std::int32_t>(end - first)));
    }
  }

  TContentList& FList;
  const std::string& FText;
  std::size_t FPos = 0;
  TState FState = kText;
  std::size_t FRunStart = 0;
  std::size_t FNameStart = 0;
  std::size_t FParamStart = 0;
  bool FDoubleQuoted = false;
  bool FSingleQuoted = false;
  std::string FTagName;
  std::string FLastTagName;
  TStringList FParams;
};

TContentList::TContentList(std::string contentTemplate) : FTemplate(std::move(contentTemplate)) {}

TContentList::~TContentList() = default;

void TContentList::ParseIt() {
  FItems.clear();
  FItems.reserve(256);
  TParser(*this).Run();
  AttachItems();
}

void TContentList::CopyParsedItems(const TContentList& parsed) {
  FItems.clear();
  FItems.reserve(parsed.FItems.size());
  // The parser makes only literal runs and tag items; a run is made again over this list's text.
  for (const std::unique_ptr<TContentItem>& item : parsed.FItems) {
    if (const auto* run = dynamic_cast<const THTMLItem*>(item.get())) {
      FItems.push_back(std::make_unique<THTMLItem>(FTemplate, run->StartPos(), run->Length()));
    } else if (const auto* tag = dynamic_cast<const TTagItem*>(item.get())) {
      FItems.push_back(std::make_unique<TTagItem>(tag->TagName(), tag->Params()));
    }
  }
  AttachItems();
}

void TContentList::AttachItems() {
  for (const std::unique_ptr<TContentItem>& item : FItems) item->Check();
  for (const std::unique_ptr<TContentItem>& item : FItems) {
    if (auto* tag = dynamic_cast<TTagItem*>(item.get())) DoNeedContentHandler(*tag);
  }
}

void TContentList::DoNeedContentHandler(TTagItem&) {}

void TContentList::Content(TStringBuffer& buffer) {
  FEvent.Buffer = &buffer;
  struct TClearEvent {
    TTagEventData& Event;
    ~TClearEvent() {
      Event.Item = nullptr;
      Event.Buffer = nullptr;
    }
  } clearEvent{FEvent};
  for (const std::unique_ptr<TContentItem>& item : FItems) {
    FEvent.Item = nullptr;  // a tag item puts itself in
    item->AddContent(FEvent);
  }
}

std::string TContentList::Content() {
  TStringBuffer buffer(2000, 1024);
  Content(buffer);
  return buffer.Data();
}

void TEventContentList::DoNeedContentHandler(TTagItem& tagItem) {
  if (OnNeedContentHandlers) OnNeedContentHandlers(tagItem);
}

// ---------------------------------------------------------------------------------------------
// The producer

THL7ContentProducer::THL7ContentProducer() : FHTMLDoc(std::make_shared<TStringList>()) {}

THL7ContentProducer::~THL7ContentProducer() = default;

void THL7ContentProducer::SetHTMLDoc(const TStringList& lines) {
  auto copy = std::make_shared<TStringList>();
  copy->Assign(lines);
  FHTMLDoc = std::move(copy);
  FSharedDoc = false;
  FParsed.reset();
}

void THL7ContentProducer::SetSharedHTMLDoc(std::shared_ptr<const TStringList> lines) {
  if (!lines) {
    FHTMLDoc = std::make_shared<TStringList>();
    FSharedDoc = false;
  } else {
    // Shared lines are only read: EditHTMLDoc copies them before any change.
    FHTMLDoc = std::const_pointer_cast<TStringList>(std::move(lines));
    FSharedDoc = true;
  }
  FParsed.reset();
}

void THL7ContentProducer::ShareHTMLDoc(const THL7ContentProducer& other) {
  FHTMLDoc = other.FHTMLDoc;
  FSharedDoc = other.FSharedDoc;
  FParsed.reset();
}

TStringList& THL7ContentProducer::EditHTMLDoc() {
  FParsed.reset();
  // Shared lines are copied even with no other holder left: their parse may be kept.
  if (FHTMLDoc.use_count() > 1 || FSharedDoc) {
    FSharedDoc = false;
    auto copy = std::make_shared<TStringList>();
    copy->Assign(*FHTMLDoc);
    FHTMLDoc = std::move(copy);
  }
  return *FHTMLDoc;
}

// The parsed list is kept even when parsing raised: until the lines change, productions give
// the items read before the error.
TEventContentList& THL7ContentProducer::Parsed() {
  if (!FParsed) {
    const std::shared_ptr<const TContentList> shared =
        FSharedDoc ? SharedTemplateParse(FHTMLDoc, TrimWhiteSpace) : nullptr;
    FParsed = std::make_unique<TEventContentList>(shared ? shared->ContentTemplate()
                                                         : JoinedTemplateLines(*FHTMLDoc));
    FParsed->TrimWhiteSpace = TrimWhiteSpace;
    FParsed->OnNeedContentHandlers = OnNeedContentProcedure;
    if (shared) {
      FParsed->CopyParsedItems(*shared);
    } else {
      FParsed->ParseIt();
    }
  }
  return *FParsed;
}

std::string THL7ContentProducer::Content() {
  FEfficiency = 0;
  TStringBuffer buffer(BufferStart, BufferGrowSize);
  Parsed().Content(buffer);
  FEfficiency = buffer.Efficiency();
  return buffer.Data();
}

void THL7ContentProducer::AddContent(TStringBuffer& buffer) {
  const int before = buffer.Efficiency();
  Parsed().Content(buffer);
  FEfficiency = buffer.Efficiency() - before;
}

}  // namespace halyard
