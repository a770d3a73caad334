// The reduce actions of the light XML grammar build the document model directly; the results
// reach the document only in the last reduction, so a failed parse leaves its root, declaration
// and comment lists as they were.
#include "XML/XMLLiteParser.h"

#include <algorithm>
#include <memory>

#include "XML/XMLLite.h"
#include "core/Streams.h"
#include "core/SysUtils.h"
#include "core/Utf8.h"
#include "parsers/SSException.h"
#include "parsers/SSLex.h"
#include "parsers/SSLexConsumer.h"
#include "parsers/SSRegistry.h"
#include "parsers/SSTables.h"
#include "parsers/SSYacc.h"
#include "parsers/SSYaccStackElement.h"

namespace halyard {

void RegisterXMLLiteGrammar();  // generated from grammars/xmllite.grammar

namespace {

constexpr const char* kLexResource = "XMLLITELEX";
constexpr const char* kYaccResource = "XMLLITEYACC";
constexpr const char* kYaccClass = "xmlliteYaccClass";
constexpr std::size_t kBufferLength = 32768;
constexpr std::size_t kBufferIncrement = 32768;
constexpr std::string_view kParseErrorFormat =
    "XML error at line: %d offset: %d token: %s state: %d msg: %s";
constexpr const char* kParseErrorInExpression = "Parse error in expression";
constexpr std::string_view kNameMismatch = "XMLLite: open/close element name mismatch (%s, %s)";
// Elements nest about one parse-stack entry per level (two with text between the start tags).
// The bound keeps the recursive writer, searches and destructors of a parsed tree well inside a
// thread's stack; deeper input fails with the kit's overflow message.
constexpr int kMaxStackDepth = 4000;

// Production numbers of grammars/xmllite.grammar.
enum : int {
  prDocument = 1,
  prElementWithContent = 2,
  prElementEmptyTag = 3,
  prElementNoContent = 4,
  prStartTag = 5,
  prEmptyTag = 6,
  prEndTag = 7,
  prContentMore = 8,
  prContentOne = 9,
  prContentMarkup = 10,
  prContentElement = 11,
  prContentComment = 12,
  prContentPI = 13,
  prContentCDATA = 14,
  prTagName = 15,
  prQualifiedPrefixed = 16,
  prQualifiedLocal = 17,
  prLocalName = 18,
  prNamePrefix = 19,
  prAttributesOpt = 20,
  prAttributesOptEmpty = 21,
  prAttributeListMore = 22,
  prAttributeListOne = 23,
  prAttribute = 24,
  prAttributeName = 25,
  prAttributeValue = 26,
  prPrologFull = 27,
  prPrologPIs = 28,
  prPrologMark = 29,
  prPrologDoctype = 30,
  prPIListMore = 31,
  prPIListOne = 32,
  prDoctype = 33,
  prByteOrderMark = 34,
  prByteOrderMarkEmpty = 35,
  prProcessingInstruction = 36,
  prMisc = 37,
  prMiscEmpty = 38,
  prMiscListMore = 39,
  prMiscListOne = 40,
  prMiscComment = 41,
  prMiscMarkup = 42,
  prComment = 43,
  prCommentEmpty = 44,
  prCDATA = 45,
  prCDATAEmpty = 46,
};

// A stack element carrying what a reduction built. It owns its objects until a later reduction
// takes them, so whatever a failed parse leaves on the stack is freed with it.
class TMyStackElement : public SSYaccStackElement {
 public:
  void Clear() override {
    SSYaccStackElement::Clear();
    Val.clear();
    Node.reset();
    Nodes.reset();
    Attribute.reset();
    Attributes.reset();
  }
  bool Recyclable() const override { return true; }

  std::string Val;
  std::unique_ptr<TXMLNode> Node;
  std::unique_ptr<TXMLNodeList> Nodes;
  std::unique_ptr<TXMLAttribute> Attribute;
  std::unique_ptr<TXMLAttributeList> Attributes;
};

}  // namespace

class xmlliteYaccClass : public SSYacc {
 public:
  explicit xmlliteYaccClass(SSYaccTable& table) : SSYacc(table) {
    OnError = [this](const SSLexLexeme& lexeme) { EventError(lexeme); };
  }

  void SetDoc(TXMLDoc* doc) { FDoc = doc; }
  void SetPreserveWhitespace(bool value) { FPreserveWhitespace = value; }
  int ErrLine() const { return FErrLine; }
  int ErrOffset() const { return FErrOffset; }
  const std::string& Token() const { return FToken; }

  TRef<SSYaccStackElement> StackElement() override { return MakeRef<TMyStackElement>(); }

  // The frequent reductions hand on one of their own elements, holding what the reduction made:
  // the parser pops it without recycling it and pushes it again as the result. The others take
  // a recycled element.
  TRef<SSYaccStackElement> Reduce(int production, int) override {
    switch (production) {
      case prElementWithContent: {
        TMyStackElement& tag = el(0);
        CheckNames(tag.Val, el(2).Val);
        return MakeElement(tag, std::move(el(1).Nodes), true);
      }
      case prElementEmptyTag:
        return MakeElement(el(0), nullptr, false);
      case prElementNoContent: {
        TMyStackElement& tag = el(0);
        CheckNames(tag.Val, el(1).Val);
        return MakeElement(tag, nullptr, true);
      }
      case prStartTag:
      case prEmptyTag: {
        TMyStackElement& name = el(1);
        name.Attributes = std::move(el(2).Attributes);
        return HandOn(name);
      }
      case prEndTag:
        return HandOn(el(1));
      case prContentMore: {
        TMyStackElement& content = el(0);
        TMyStackElement& item = el(1);
        if (item.Node) content.Nodes->Add(std::move(item.Node));
        return HandOn(content);
      }
      case prContentOne: {
        TMyStackElement& item = el(0);
        auto nodes = std::make_unique<TXMLNodeList>();
        if (item.Node) nodes->Add(std::move(item.Node));
        item.Nodes = std::move(nodes);
        return HandOn(item);
      }
      case prContentMarkup: {
        // Blank text is dropped before it is decoded: bytes up to 32 read the same either way.
        TMyStackElement& markup = el(0);
        const std::string_view text = markup.Lexeme()->Text();
        if (FPreserveWhitespace || !IsBlank(text)) markup.Node = TextFromMarkup(text);
        return HandOn(markup);
      }
      case prContentElement:
      case prContentComment:
      case prContentCDATA:
      case prTagName:
      case prQualifiedLocal:
      case prAttributeName:
      case prAttributesOpt:
        return HandOn(el(0));
      case prQualifiedPrefixed: {
        TMyStackElement& prefix = el(0);
        prefix.Val += ':';
        prefix.Val += el(2).Val;
        return HandOn(prefix);
      }
      case prLocalName:
      case prNamePrefix: {
        TMyStackElement& name = el(0);
        name.Val = name.Lexeme()->Text();  // names are ASCII
        return HandOn(name);
      }
      case prAttributeListMore: {
        TMyStackElement& list = el(0);
        list.Attributes->Add(std::move(el(1).Attribute));
        return HandOn(list);
      }
      case prAttributeListOne: {
        TMyStackElement& item = el(0);
        auto attributes = std::make_unique<TXMLAttributeList>();
        attributes->Add(std::move(item.Attribute));
        item.Attributes = std::move(attributes);
        return HandOn(item);
      }
      case prAttribute: {
        TMyStackElement& name = el(0);
        name.Attribute = std::make_unique<TXMLAttribute>(name.Val, el(2).Val);
        name.Attribute->SetDocument(FDoc);
        return HandOn(name);
      }
      case prAttributeValue: {
        // Without the quotes, which are ASCII, so the decoding is the same.
        TMyStackElement& value = el(0);
        const std::string_view quoted = value.Lexeme()->Text();
        value.Val = Decode(quoted.substr(1, quoted.size() - 2));
        return HandOn(value);
      }
      default:
        return ReduceOther(production);
    }
  }

 private:
  TRef<SSYaccStackElement> ReduceOther(int production) {
    TRef<SSYaccStackElement> made = RecycledElement();
    auto& result = static_cast<TMyStackElement&>(*made);
    switch (production) {
      case prDocument:
        FDoc->SetAttributes(std::move(el(0).Attributes));
        FDoc->SetRoot(std::move(el(2).Node));
        FDoc->SetCOMMENTS1(std::move(el(1).Nodes));
        FDoc->SetCOMMENTS2(std::move(el(3).Nodes));
        break;
      case prMiscMarkup: {
        std::string_view text = el(0).Lexeme()->Text();
        // The first item before the root follows the line feed the writer puts after the
        // declaration: with PreserveWhitespace that line feed is layout too, else every save and
        // load would add one.
        if (FPreserveWhitespace && !FElementMade && !FMiscMade && !text.empty() && text[0] == '\n')
          text.remove_prefix(1);
        FMiscMade = true;
        if (!text.empty() && (FPreserveWhitespace || !IsBlank(text)))
          result.Node = TextFromMarkup(text);
        break;
      }
      case prMiscComment:
        FMiscMade = true;
        result.Node = std::move(el(0).Node);
        break;
      case prContentPI:  // processing instructions inside elements are dropped
        break;
      case prPrologFull:
      case prPrologPIs:
        result.Attributes = std::move(el(1).Attributes);
        break;
      case prPIListMore:
        result.Attributes = std::move(el(0).Attributes);
        break;
      case prPIListOne:
        result.Attributes = std::move(el(0).Attributes);
        break;
      case prDoctype:
        FDoc->SetDOCTYPE(LexemeText(1));
        break;
      case prByteOrderMark:
        FDoc->SetUTF8Encoded(true);
        break;
      case prByteOrderMarkEmpty:
        FDoc->SetUTF8Encoded(false);
        break;
      case prProcessingInstruction:
        result.Attributes = std::move(el(2).Attributes);
        break;
      case prMisc:
        result.Nodes = std::move(el(0).Nodes);
        break;
      case prMiscListMore:
        result.Nodes = std::move(el(0).Nodes);
        if (!result.Nodes) result.Nodes = std::make_unique<TXMLNodeList>();
        if (el(1).Node) result.Nodes->Add(std::move(el(1).Node));
        break;
      case prMiscListOne:
        if (el(0).Node) {
          result.Nodes = std::make_unique<TXMLNodeList>();
          result.Nodes->Add(std::move(el(0).Node));
        }
        break;
      case prComment: {
        std::string text = LexemeText(1);
        if (FPreserveWhitespace || !IsBlank(text))
          result.Node = std::make_unique<TXMLCommentNode>(text);
        break;
      }
      case prCommentEmpty:
        if (FPreserveWhitespace)
          result.Node = std::make_unique<TXMLCommentNode>(std::string_view());
        break;
      case prCDATA:
        result.Node = std::make_unique<TXMLCDATANode>(LexemeText(1));
        break;
      case prCDATAEmpty:
        result.Node = std::make_unique<TXMLCDATANode>(std::string_view());
        break;
      default:  // prPrologMark, prPrologDoctype, prAttributesOptEmpty, prMiscEmpty
        break;
    }
    return made;
  }

  TMyStackElement& el(int index) const {
    return static_cast<TMyStackElement&>(*ElementFromProduction(index));
  }
  // A token's text as UTF-8 (bytes that are not UTF-8 read as Windows-1252).
  std::string LexemeText(int index) const { return el(index).Lexeme()->GetValue(); }
  // The same for part of a token cut at ASCII characters, which read the same either way.
  static std::string Decode(std::string_view bytes) { return SSLexLexeme::ValueOf(bytes); }

  static bool IsBlank(std::string_view text) {
    for (const char ch : text)
      if (static_cast<unsigned char>(ch) > 32) return false;
    return true;
  }

  static void CheckNames(const std::string& startName, const std::string& endName) {
    if (startName != endName) throw EXMLParseError(Format(kNameMismatch, {startName, endName}));
  }

  static TRef<SSYaccStackElement> HandOn(TMyStackElement& element) {
    return TRef<SSYaccStackElement>(&element);
  }

  // The element of a start or empty tag, handed on holding it.
  TRef<SSYaccStackElement> MakeElement(TMyStackElement& tag, std::unique_ptr<TXMLNodeList> content,
                                       bool hasCloseNode) {
    auto node = std::make_unique<TXMLNode>(std::move(tag.Val), std::move(tag.Attributes),
                                           std::move(content), hasCloseNode);
    node->SetDocument(FDoc);
    tag.Val.clear();
    tag.Node = std::move(node);
    FElementMade = true;
    return HandOn(tag);
  }

  // Text between tags that is not all blank (the caller drops that): kept whole with
  // PreserveWhitespace, otherwise without its leading TAB, LF, CR and blanks (trailing ones stay).
  std::unique_ptr<TXMLNode> TextFromMarkup(std::string_view bytes) const {
    if (!FPreserveWhitespace)
      bytes.remove_prefix(std::min(bytes.find_first_not_of("\t\n\r "), bytes.size()));
    return std::make_unique<TXMLTextNode>(Decode(bytes));
  }

  void EventError(const SSLexLexeme& lexeme) {
    FErrLine = lexeme.Line();
    FErrOffset = lexeme.Offset();
    FToken = lexeme.GetValue();
  }

  TXMLDoc* FDoc = nullptr;
  bool FPreserveWhitespace = false;
  bool FElementMade = false;  // the misc items after it follow the root
  bool FMiscMade = false;     // a misc item before the root was read
  int FErrLine = 0;
  int FErrOffset = 0;
  std::string FToken;
};

void TXMLDoc::DoParse(SSLexConsumer& consumer) {
  static const SSGrammarTables& tables = RegisteredGrammarTables(kLexResource, kYaccResource);
  // Everything the reductions make is cut from one block set (see util/ParseArena.h).
  TParseArena arena;
  SSLex lex(&consumer, *tables.LexTable);
  xmlliteYaccClass yacc(*tables.ParseTable);
  yacc.SetLex(&lex);
  yacc.SetDoc(this);
  yacc.SetPreserveWhitespace(FPreserveWhitespace);
  yacc.SetMaxStackDepth(kMaxStackDepth);
  try {
    if (yacc.Parse()) throw EXMLParseError(kParseErrorInExpression);
  } catch (const Exception& e) {
    throw EXMLParseError(Format(kParseErrorFormat, {yacc.ErrLine(), yacc.ErrOffset(), yacc.Token(),
                                                    lex.State(), e.Message()}));
  }
}

void TXMLDoc::LoadFromFile(const std::string& fileName) {
  // Raises the kit's file-open failure before parsing, unwrapped.
  SSLexFileConsumer consumer(fileName, kBufferLength, kBufferIncrement, SSLexConsumer::Text);
  DoParse(consumer);
}

void TXMLDoc::LoadFromStream(TStream& stream) {
  SSLexStreamConsumer consumer(stream, kBufferLength, kBufferIncrement, SSLexConsumer::Text);
  DoParse(consumer);
}

void TXMLDoc::ReadFromString(std::string_view text) {
  SSLexStringConsumer consumer(std::string(text), SSLexConsumer::Text);
  DoParse(consumer);
}

void RegisterXMLLiteParser() {
  RegisterXMLLiteGrammar();
  RegisterYaccClassOf<xmlliteYaccClass>(kYaccClass);
}

}  // namespace halyard
