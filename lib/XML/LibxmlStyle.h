// XSLT style sheets compiled by libxslt, top-level parameters, and one-call transformations of a
// document with a style sheet given as text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "XML/LibxmlDocument.h"
#include "core/StringList.h"
#include "core/ebInterface.h"

struct _xsltStylesheet;

namespace halyard {

// A compiled style sheet.
class ILibxmlStyle : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{2C342B4B-9DD5-484B-AF01-8B4D9E44150F}";
  virtual _xsltStylesheet* GetStyle() = 0;
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void LoadFromString(const std::string& text) = 0;
};

class TLibXMLStyle : public TebInterfacedObject, public virtual ILibxmlStyle {
 public:
  TLibXMLStyle() = default;
  ~TLibXMLStyle() override;
  static TRef<TLibXMLStyle> CreateFromFile(const std::string& fileName);

  _xsltStylesheet* GetStyle() override { return FStyle; }
  // The errors of the document loads; a well-formed text that does not compile raises
  // ELibxlstError "Failed to create style sheet object".
  void LoadFromFile(const std::string& fileName) override;
  void LoadFromString(const std::string& text) override;

 private:
  void Compile(const TRef<ILibxmlDocument>& source);

  _xsltStylesheet* FStyle = nullptr;
};

// Top-level parameters as libxslt takes them: name, value, name, value, ..., null. A value is an
// XPath expression.
class ILibxmlXsltParams : public virtual IInterface {
 public:
  // Null when there is no parameter; valid until the next AddParam.
  virtual const char** GetParams() = 0;
  // Passes the text as an XPath string literal.
  virtual void AddParam(const std::string& name, const std::string& value) = 0;
  virtual void AddParam(const std::string& name, int value) = 0;
};

class TLibxmlXsltParams : public TebInterfacedObject, public virtual ILibxmlXsltParams {
 public:
  // Each "name=value" line of `params` (may be null) becomes a pair, the value unquoted.
  explicit TLibxmlXsltParams(const TStringList* params = nullptr);

  const char** GetParams() override;
  void AddParam(const std::string& name, const std::string& value) override;
  void AddParam(const std::string& name, int value) override;
  // The number of entries: 2n+1 for n pairs, 0 for none.
  int Length() const { return static_cast<int>(FDataBuffer.size()); }

 private:
  void AppendPair(const std::string& name, const std::string& value);

  std::vector<std::string> FDataBuffer;
  std::vector<const char*> FPointerArray;
};

// The text as an XPath string literal: in double quotation marks when it holds none, else in
// apostrophes when it holds none, else a concat() of pieces split at the apostrophes.
std::string XPathStringLiteral(const std::string& value);

// Applies a style sheet given as text to the document (XInclude processed in both, the style
// sheet's own output settings honoured) and gives the serialised result. False, with an empty
// result, when the style sheet does not parse or compile or nothing results; on a thread that has
// loaded a document, libxml2's reports raise ElibxmlError instead.
bool TransformWithStylesheet(const TRef<ILibxmlDocument>& document, const std::string& styleSheet,
                             std::string& result, const TStringList* params);
bool TransformWithStylesheet(const TRef<ILibxmlDocument>& document,
                             const std::vector<std::uint8_t>& styleSheet, std::string& result,
                             const TStringList* params);
bool TransformWithStylesheet(const TRef<ILibxmlDocument>& document, const char* styleSheet,
                             int count, std::string& result, const TStringList* params);
bool TransformWithStylesheet(const TRef<ILibxmlDocument>& document,
                             const std::uint8_t* styleSheet, std::size_t count,
                             std::string& result, const TStringList* params);

}  // namespace halyard
