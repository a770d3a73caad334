// The href payload injector: turns every link of a page that names a listed PDF, RTF or PIT
// attachment into a data: URI carrying the attachment, marked for download under its name.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class TXMLDoc;
class TXMLNode;

// The attachment list is an image list (html/xhtml/UHTMLImageInjector.h): names with `TStream*`
// objects the caller owns.
class IHTMLHrefPayloadInjector : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{4FF0AB14-F4B8-4527-8FA7-C92891EE89C2}";
  virtual std::string InjectPayloads() = 0;
  virtual void Load(std::string_view html, const TStringList& attachmentList) = 0;
  virtual std::string UpdateHrefFilename(std::string_view oldFileName,
                                         std::string_view newFileName) = 0;
};

class THTMLHrefPayloadInjector : public TebInterfacedObject,
                                 public virtual IHTMLHrefPayloadInjector {
 public:
  THTMLHrefPayloadInjector();
  ~THTMLHrefPayloadInjector() override;

  // Every `a` `href` becomes its payload URI: empty for what is not a listed payload.
  std::string InjectPayloads() override;
  // Loads as the image injector does; raises EXMLParseError or EHTMLToXHTMLException.
  void Load(std::string_view html);
  void Load(std::string_view html, const TStringList& attachmentList) override;
  std::string UpdateHrefFilename(std::string_view oldFileName,
                                 std::string_view newFileName) override;

  TStringList& AttachmentList() { return FAttachmentList; }
  void SetAttachmentList(const TStringList& value) { FAttachmentList = value; }

 private:
  std::string ConvertPayloadURI(TXMLNode& element, const std::string& name);

  TStringList FAttachmentList;
  std::unique_ptr<TXMLDoc> FXHTMLDoc;
};

// True when the lower-cased part after the last full stop is "pdf", "rtf" or "pit".
bool IsPayloadFileName(std::string_view name);

}  // namespace halyard
