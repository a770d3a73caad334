// The OBX image injector and the load both injectors share.
#include "html/xhtml/UHTMLImageInjector.h"

#include <array>
#include <typeinfo>

#include "XML/XMLLite.h"
#include "core/Exception.h"
#include "core/StrCase.h"
#include "core/Streams.h"
#include "core/ebFrame.h"
#include "core/ebLogIntf.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7/IOBXGen.h"
#include "hl7/model/HL7ComboBase.h"
#include "hl7/model/HL7MsgTran.h"
#include "hl7/structures/HL7MessageAnalysisORXAccess.h"
#include "html/xhtml/UHTMLToXHTML.h"
#include "html/xhtml/UXHTMLParser.h"
#include "util/ebBase64.h"

namespace halyard {

namespace {

// Every XHTML 1.0 document type names its DTD below this address.
constexpr std::string_view kInjectorXHTMLDTDPrefix = "http://www.w3.org/TR/xhtml1/DTD/";
constexpr std::array<std::string_view, 5> kInjectorImageTypes = {"png", "jpg", "jpeg", "bmp",
                                                                 "gif"};
constexpr const char* kCouldNotInjectOBXImages = "Could not inject OBX images.";
constexpr const char* kImageInjectorNotAStream = "The Object supplied is not of type TStream";

bool IsInjectorImageType(std::string_view type) {
  for (std::string_view known : kInjectorImageTypes)
    if (type == known) return true;
  return false;
}

std::string ImageURIForType(std::string type, const std::string& base64) {
  if (type == "jpg") type = "jpeg";
  return "data:image/" + type + ";base64," + base64;
}

// The image an OBX supplies for a link: the pointer of an RP, the data: URI of an ED; false for
// an OBX of another set ID or value type, so the search goes on.
bool ImageOfOBX(const TRef<IOBX>& obx, std::string_view setID, std::string& reference) {
  if (!obx || !SameText(obx->GetSet_ID(), setID)) return false;
  const std::string valueType = obx->GetValue_Type();
  if (valueType == "RP") {
    TRef<IHL7RP> pointer = Supports<IHL7RP>(obx->GetObservation_Value(0));
    reference = pointer ? pointer->GetPointer() : std::string();
    return true;
  }
  if (valueType == "ED") {
    TRef<IHL7ED> data = Supports<IHL7ED>(obx->GetObservation_Value(0));
    reference = data ? BytesToImageURI(data->LoadDataTBytes(), data->GetDataSubType())
                     : std::string();
    return true;
  }
  return false;
}

std::string FindOBXImageInCombo(std::string_view setID, THL7ComboBase& combo) {
  THL7MsgTranslator& decoder = combo.HL7Decoder();
  const std::int32_t count = decoder.GetCount();
  std::string reference;
  for (std::int32_t index = 0; index < count; ++index) {
    if (decoder.GetSegmentName(index) != "OBX") continue;
    if (ImageOfOBX(Supports<IOBX>(decoder.GetSegment(index)), setID, reference)) break;
  }
  return reference;
}

std::string FindOBXImageInSequence(std::string_view setID, IOBXSequence& sequence) {
  const std::int32_t count = sequence.GetOBXCount();
  std::string reference;
  for (std::int32_t index = 0; index < count; ++index) {
    sequence.SetOBXIndex(index);
    if (ImageOfOBX(sequence.GetOBX(), setID, reference)) break;
  }
  return reference;
}

// Runs one `img`/`src` rewrite over the document.
void RewriteImageSources(TXMLDoc& doc, const std::function<void(TXMLAttribute&)>& rewrite) {
  TXHTMLParser parser([&rewrite](TXMLNode&, bool&, bool&, TXMLAttribute* attribute) {
    if (attribute) rewrite(*attribute);
  });
  parser.AddFlag("img", "src");
  parser.Execute(doc);
}

}  // namespace

void LogInjectorException(const Exception& e, const std::string& location) {
  try {
    if (TRef<IebLog> log = Framework()->Log()) log->SendException(e, location, false);
  } catch (const Exception&) {
    // No framework: nothing to log to.
  }
}

bool ListedStreamBase64(const TStringList& list, const std::string& name, std::string& base64) {
  const int index = list.IndexOf(name);
  if (index < 0) return false;
  auto* stream = static_cast<TStream*>(list.Objects(index));
  HALYARD_ASSERT(stream != nullptr, "Nil Image Stream");
  stream->SetPosition(0);
  base64 = Base64EncodeStream(*stream);
  return true;
}

std::string LowerCaseFileExtension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  return LowerCase(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

bool ContainsOBXImageLink(std::string_view text) {
  return text.find(kHL7v2OBXImageLink) != std::string_view::npos;
}

bool IsImageFileName(std::string_view name) {
  return IsInjectorImageType(LowerCaseFileExtension(name));
}

std::string BytesToImageURI(const std::vector<std::uint8_t>& bytes, std::string_view name) {
  const std::string type = LowerCaseFileExtension(name);
  if (!IsInjectorImageType(type)) return std::string();
  return ImageURIForType(type, Base64EncodeBytes(bytes));
}

std::unique_ptr<TXMLDoc> LoadInjectorDocument(std::string_view html) {
  auto doc = std::make_unique<TXMLDoc>();
  if (html.find(kInjectorXHTMLDTDPrefix) != std::string_view::npos) {
    try {
      doc->ReadFromString(html);
      return doc;
    } catch (const Exception&) {
      // Not well-formed after all: cleaned up below like any other HTML.
    }
  }
  doc->ReadFromString(HTMLToXHTML(html));
  return doc;
}

THTMLImageInjector::THTMLImageInjector() = default;
THTMLImageInjector::~THTMLImageInjector() = default;

void THTMLImageInjector::Load(std::string_view html) {
  FXHTMLDoc.reset();
  FXHTMLDoc = LoadInjectorDocument(html);
}

void THTMLImageInjector::Load(std::string_view html, const TStringList& imageStringList) {
  Load(html);
  FImageStringList = imageStringList;
}

std::string THTMLImageInjector::ConvertImageURI(const std::string& name) {
  const std::string location = ClassNameOf(typeid(*this)) + ".ConvertImageURI";
  try {
    std::string base64;
    if (!ListedStreamBase64(FImageStringList, name, base64) || !IsImageFileName(name))
      return std::string();
    return ImageURIForType(LowerCaseFileExtension(name), base64);
  } catch (const Exception& e) {
    LogInjectorException(e, location);
    return std::string();
  }
}

std::string THTMLImageInjector::InjectImages() {
  RewriteImageSources(*FXHTMLDoc, [this](TXMLAttribute& attribute) {
    attribute.SetValueAsString(ConvertImageURI(attribute.ValueAsString()));
  });
  return FXHTMLDoc->WriteToString();
}

std::string THTMLImageInjector::ResolveOBXLink(const std::string& setID) {
  if (FCombo) return FindOBXImageInCombo(setID, *FCombo);
  if (FOBXSequence) return FindOBXImageInSequence(setID, *FOBXSequence);
  throw Exception(kCouldNotInjectOBXImages);
}

std::string THTMLImageInjector::InjectOBXImages(THL7ComboBase& combo) {
  FCombo = &combo;
  return RewriteOBXLinks();
}

std::string THTMLImageInjector::InjectOBXImages(const TRef<IOBXSequence>& obxSequence) {
  FOBXSequence = obxSequence;
  return RewriteOBXLinks();
}

std::string THTMLImageInjector::RewriteOBXLinks() {
  RewriteImageSources(*FXHTMLDoc, [this](TXMLAttribute& attribute) {
    const std::string value = attribute.ValueAsString();
    if (!value.starts_with(kHL7v2OBXImageLink)) return;
    attribute.SetValueAsString(ResolveOBXLink(value.substr(kHL7v2OBXImageLink.size())));
  });
  return FXHTMLDoc->WriteToString();
}

std::string THTMLImageInjector::OBXLinkToImageNames(std::string_view obxSetID,
                                                    std::string_view fileName) {
  RewriteImageSources(*FXHTMLDoc, [obxSetID, fileName](TXMLAttribute& attribute) {
    const std::string value = attribute.ValueAsString();
    if (value.starts_with(kHL7v2OBXImageLink) &&
        SameText(std::string_view(value).substr(kHL7v2OBXImageLink.size()), obxSetID))
      attribute.SetValueAsString(fileName);
  });
  return FXHTMLDoc->WriteToString();
}

std::string THTMLImageInjector::UpdateFilenames(std::string_view originalFileName,
                                                std::string_view fileName) {
  RewriteImageSources(*FXHTMLDoc, [originalFileName, fileName](TXMLAttribute& attribute) {
    if (SameText(originalFileName, attribute.ValueAsString()))
      attribute.SetValueAsString(fileName);
  });
  return FXHTMLDoc->WriteToString();
}

}  // namespace halyard
