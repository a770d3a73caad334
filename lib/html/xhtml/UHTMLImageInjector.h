// The OBX image injector: rewrites the `src` of every `img` of a page so that it is
// self-contained: a data: URI of an image held in memory or carried in an OBX, the pointer of a
// reference-pointer OBX, or a file name chosen by the caller. Owns the program's OBX image link.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/StringList.h"
#include "core/ebInterface.h"

namespace halyard {

class Exception;
class IOBXSequence;
class THL7ComboBase;
class TXMLDoc;

// The link by which a page names the image an OBX carries: this text followed by the OBX's set
// ID (OBX-1). Recognised only at the very start of a `src`, case-sensitively.
inline constexpr std::string_view kHL7v2OBXImageLink = "hl7v2://OBX.";

// An image list maps the names used in a page to the bytes behind them: a string list whose
// objects are `TStream*` the caller owns; its CaseSensitive decides how names match.
class IHTMLImageInjector : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{F1F17810-5723-4200-AA33-9B171267696D}";
  // Each rewriting operation changes the loaded document in place and returns it written out.
  virtual std::string InjectImages() = 0;
  virtual std::string InjectOBXImages(THL7ComboBase& combo) = 0;
  virtual std::string InjectOBXImages(const TRef<IOBXSequence>& obxSequence) = 0;
  virtual void Load(std::string_view html) = 0;
  virtual void Load(std::string_view html, const TStringList& imageStringList) = 0;
  virtual std::string OBXLinkToImageNames(std::string_view obxSetID,
                                          std::string_view fileName) = 0;
  virtual std::string UpdateFilenames(std::string_view originalFileName,
                                      std::string_view fileName) = 0;
};

class THTMLImageInjector : public TebInterfacedObject, public virtual IHTMLImageInjector {
 public:
  THTMLImageInjector();
  ~THTMLImageInjector() override;

  std::string InjectImages() override;
  // The container, once given, keeps priority over a sequence given later.
  std::string InjectOBXImages(THL7ComboBase& combo) override;
  std::string InjectOBXImages(const TRef<IOBXSequence>& obxSequence) override;
  // HTML without the XHTML document type goes through the clean-up first; a page that still
  // does not read raises EXMLParseError or EHTMLToXHTMLException.
  void Load(std::string_view html) override;
  void Load(std::string_view html, const TStringList& imageStringList) override;
  std::string OBXLinkToImageNames(std::string_view obxSetID, std::string_view fileName) override;
  std::string UpdateFilenames(std::string_view originalFileName,
                              std::string_view fileName) override;

 private:
  // The data: URI of a listed image; empty for an unlisted or non-image name (never raises).
  std::string ConvertImageURI(const std::string& name);
  std::string ResolveOBXLink(const std::string& setID);
  std::string RewriteOBXLinks();

  std::unique_ptr<TXMLDoc> FXHTMLDoc;
  TStringList FImageStringList;
  THL7ComboBase* FCombo = nullptr;
  TRef<IOBXSequence> FOBXSequence;
};

// True when the OBX image link occurs anywhere in the text.
bool ContainsOBXImageLink(std::string_view text);
// True when the lower-cased part after the last full stop (the whole name without one) is one of
// "png", "jpg", "jpeg", "bmp", "gif".
bool IsImageFileName(std::string_view name);
// "data:image/<type>;base64,<bytes>" with the type taken from the name as IsImageFileName does
// ("jpg" written "jpeg"); empty when the name is no image.
std::string BytesToImageURI(const std::vector<std::uint8_t>& bytes, std::string_view name);

// The lower-cased part of a name after its last full stop; the whole name without one.
std::string LowerCaseFileExtension(std::string_view name);

// What both injectors do on Load: the document read as it is when it carries the XHTML document
// type (cleaned up and read again when that fails), else cleaned up first.
std::unique_ptr<TXMLDoc> LoadInjectorDocument(std::string_view html);
// The Base64 of the bytes listed under `name`, the stream rewound first; false when the name is
// not listed. A listed name without a stream fails the assertion "Nil Image Stream".
bool ListedStreamBase64(const TStringList& list, const std::string& name, std::string& base64);
// Writes an exception an injector caught to the framework log, when there is one.
void LogInjectorException(const Exception& e, const std::string& location);

}  // namespace halyard
