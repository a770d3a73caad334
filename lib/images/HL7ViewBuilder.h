// What every document builder shares: the names a rendered page uses resolved to the bytes
// behind them (the page's image list, the built-in button images, server images behind "hl7://"),
// the kind of message a container holds, and the download client's configuration the builders
// report to.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "config/ConfigEnumsGen.h"
#include "core/ebInterface.h"

namespace halyard {

class IHL7HD;
class IMESSAGE_MDM;

class IMESSAGE_ORX;
class IMESSAGE_REF;
class IScanReportsConfig;
class TStandaloneImagecache;
class THL7ComboBase;
class TStream;
class TStringList;

inline constexpr const char* kNilImageStream = "Nil Image Stream";
inline constexpr const char* kNullMessageToDisplay = "Null message to display";
// The prefix of images held by the messaging server.
inline constexpr const char* kServerImagePrefix = "hl7://";

// The download client's processing configuration: the host that drives a run supplies it, the
// builders and the download client's process read it and report to it.
class IBrannockProcessConfig : public virtual IInterface {
 public:
  // The full path of every file a run writes is appended here (the builders' side files among
  // them); its last entry names the file of a message for the acknowledgement manager.
  virtual TStringList& WrittenFiles() = 0;
  // The scan-report settings in force (the CDA style sheet and the report-scanning type).
  virtual TRef<IScanReportsConfig> ScanReportsConfig() = 0;
  // The name of the modifier set run over the display after it is added to a message.
  virtual std::string DisplayModifierSet() = 0;

  // Output forms of clinical results.
  virtual bool ConvertToPIT() = 0;
  virtual bool AddPITDisplay() = 0;
  virtual bool SaveRTFToPIT() = 0;
  virtual bool ConvertToXML() = 0;
  virtual std::string PITSurgeryID() = 0;
  virtual bool PreferenceTXTAUSPDIDisplaySegmentOverAtomicForPIT() = 0;
  // Display segments written to files beside the message rather than left in it.
  virtual bool DetachHTMLDisplay() = 0;
  virtual bool DetachPDFDisplay() = 0;
  virtual bool DetachRTFDisplay() = 0;
  // Images put into HTML display data.
  virtual bool InlineHTMLImages() = 0;
  // Inner acknowledgements tunnelled back enciphered rather than in the plain envelope.
  virtual bool EncryptTunnelledACKs() = 0;
  // The modifier applied to messages taken out of envelopes.
  virtual std::string IncomingModifier() = 0;
  // Output folders.
  virtual std::string SaveFolder() = 0;
  virtual void SetSaveFolder(const std::string& value) = 0;
  virtual std::string PathologyFolder() = 0;
  virtual std::string RadiologyFolder() = 0;
  virtual std::string REF24Folder() = 0;
  virtual bool ClinicalToRadiologyFolder() = 0;
  virtual bool ConvertClinicalToRSD() = 0;
  // The original sender of the message being processed (null outside one).
  virtual TRef<IHL7HD> OriginalMessageSourceHD() = 0;
  virtual void SetOriginalMessageSourceHD(const TRef<IHL7HD>& value) = 0;
  // What the last run answered: its acknowledgement batch and how many messages it accepted.
  virtual std::string ACKMessage() = 0;
  virtual void SetACKMessage(const std::string& value) = 0;
  virtual void SetSuccessCount(int value) = 0;
};

// The kinds of message the builders render differently, by MSH-9.
enum class TViewMessageKind : std::uint8_t { vmkResult, vmkReferral, vmkDocument, vmkOrder };

// The kind of the container's message by the message code of its first segment (exact): "REF",
// "MDM", "ORM" (only when `ordersApart`), anything else (an empty code or no MSH included) a
// result.
TViewMessageKind ViewMessageKind(THL7ComboBase& combo, bool ordersApart);

// The image list of one rendering: item text the name used in the page, item object the stream
// (a TStream) holding its bytes. The list's maker frees the streams with FreeImageList.
class THL7ViewBuilderBase : public TebInterfacedObject {
 public:
  THL7ViewBuilderBase();
  ~THL7ViewBuilderBase() override;

  // The bytes behind `src`, or null: a name starting with "hl7://" (exact) is URL-decoded after
  // the prefix and fetched from the server image cache; any other name is FindImageStream.
  // The stream stays its owner's (the list, the display images, the cache).
  TStream* ImageRequest(const std::string& src, TStringList& images);
  // The list's stream of `src` (letter case ignored); else the built-in button image of that
  // name, or null. An item without a stream raises EAssertionFailed "Nil Image Stream".
  TStream* FindImageStream(const std::string& src, TStringList& images);
  // The server image `src` through the builder's image cache, made on first use and kept.
  virtual TStream* LoadServerImage(const std::string& src);
  // Frees every item's stream, last first, and empties the list.
  static void FreeImageList(TStringList& images);

 private:
  std::unique_ptr<TStandaloneImagecache> FImagecache;
};

// Frees an image list's streams when the rendering that filled it ends, also on a failure.
class TImageListGuard {
 public:
  explicit TImageListGuard(TStringList& images) : FImages(images) {}
  ~TImageListGuard();
  TImageListGuard(const TImageListGuard&) = delete;
  TImageListGuard& operator=(const TImageListGuard&) = delete;

 private:
  TStringList& FImages;
};

// How a report is rendered for the printer: `ActiveOBXPosition` 0 or more builds the display
// entries (of every history group, for a referral) and chooses that OBX's; `OBRToRender` -1
// keeps the result's order group (every history group of a referral), 0 or more selects one.
struct TReportRenderChoice {
  std::int32_t ActiveOBXPosition = -1;
  std::int32_t OBRToRender = -1;
  bool ShowRPLinkAsText = false;
  bool ForPDFOutput = false;
};

// The result page for the printer with headers, through a report adapter of its own; its
// pictures and documents go into `images`.
std::string RenderResultReport(const TRef<IMESSAGE_ORX>& message, TStringList& images,
                               const TReportRenderChoice& choice);
// The referral page for the printer with headers, through a referral adapter of its own.
std::string RenderReferralReport(const TRef<IMESSAGE_REF>& message, TStringList& images,
                                 const TReportRenderChoice& choice);
// The CDA package of the container's document message (its first ED OBX) rendered with
// `styleSheet`; the package's images and PDFs go into `images`.
std::string RenderDocumentOfCombo(THL7ComboBase& combo, TScanReportCDAStyleSheet styleSheet,
                                  TStringList& images);
// The same for a document message read through its access (its OBX at OBXIndex).
std::string RenderDocumentOfMDM(const TRef<IMESSAGE_MDM>& message,
                                TScanReportCDAStyleSheet styleSheet, TStringList& images);

// "%XX" escapes decoded and "+" read as a blank; a "%" without two hex digits stays as it is.
std::string DecodeURLText(const std::string& text);

}  // namespace halyard
