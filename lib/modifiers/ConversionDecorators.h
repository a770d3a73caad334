// Decorators that change the kind of a message for receivers that cannot take it as written:
// referrals as results, clinical and New Zealand PDF results as referrals, New Zealand letters
// reduced to their PDF, and document (MDM) messages as results. Each rebuilds the stream message
// by message into a container of its own, keeping the batch envelope.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "config/PmsApplications.h"
#include "modifiers/DisplayDecorators.h"

namespace halyard {

class IOBX;
struct TCDAPackageFile;

inline constexpr const char* kSaveMDMAttachmentsContext = "%s.SaveMDMAttachments";
inline constexpr const char* kBlankAttachmentName = "Filename supplied for saving is blank";
// Every attachment is a stream by its type; one without its stream is a programming error.
inline constexpr const char* kAttachmentWithoutData = "Attachment supplied without its data";

// As the individual-message base; outside single-message mode a result with an OBR and no OBX
// first gains an empty OBX, so that the conversion has an observation to carry.
class TResultConversionDecorator : public TIndividualMessageDecorator {
 public:
  using TIndividualMessageDecorator::TIndividualMessageDecorator;

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
  virtual void ConvertCurrentMessage(THL7MsgTranslator& source) = 0;
};

// Each REF^I12 as its ORU^R01 letters, unless the configured system is MedTech NZ with a
// referral folder ("REF_MSG_DIR") of its own.
class TConvertREF2ORU : public TDecoratorOf<TConvertREF2ORU, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "Convert REF 2 ORU. Disabled for NZ software with separate REF save path set.";
  }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// An ORU^R01 with a clinical OBR (neither pathology nor imaging; its OBR-24 becomes "PHY") as an
// AS4700.6 referral.
class TConvertClinicalORU2REF
    : public TDecoratorOf<TConvertClinicalORU2REF, TResultConversionDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert Clinical ORU 2 REF"; }

 protected:
  void ConvertCurrentMessage(THL7MsgTranslator& source) override;
};

// An ORU^R01 with an NZ PDF display OBX ("PDF^^99NZATF") as a New Zealand referral.
class TConvertNZPDFORU2REF : public TDecoratorOf<TConvertNZPDFORU2REF, TResultConversionDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert NZ PDF ORU 2 REF"; }

 protected:
  void ConvertCurrentMessage(THL7MsgTranslator& source) override;
};

// A letter (OBR-4 "LIT") with an NZ PDF display and other OBXs keeps only the PDF display, and
// its RF1-3 text takes the letter's title.
class TFormatSegmentsForMedTechNZPDFCompatibility
    : public TDecoratorOf<TFormatSegmentsForMedTechNZPDFCompatibility,
                          TResultConversionDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "MedTech NZ PDF Modifications"; }

 protected:
  void ConvertCurrentMessage(THL7MsgTranslator& source) override;
};

// An MDM^T02 as an ORU^R01 with the document as HTML or PDF, unless report scanning takes all
// reports, the configured system reads MDM, or neither conversion is on. With images linked
// instead of inlined, the document's files are saved into the scan-report folder.
class TConvertMDM2ORU : public TDecoratorOf<TConvertMDM2ORU, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "Convert MDM 2 ORU (Depends on Display Segments config)";
  }
  // Writes the files into the scan-report folder, each under the last component of its name
  // ("_1", "_2" ... before the extension when taken), never over an existing file; the display
  // HTML is made to name the files written.
  void SaveMDMAttachments(THL7Combo& output, std::vector<TCDAPackageFile>& attachments);

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// Whether a display of `format` ("PDF", "HTML", "RTF", "XFDF"; upper case) goes to a file for
// `application`, given which formats are to be detached: Medical Director and Best Practice show
// all but XFDF themselves, Genie shows PDF and HTML; XFDF is always detached.
bool DisplayFormatDetached(const std::string& format, TpmsApplication application,
                           bool detachPDF, bool detachHTML, bool detachRTF);
// Whether an OBX is a display segment ("AUSPDI") that the configured system takes detached, and
// its kind ("PDF", "HTML", "RTF", "XFDF").
bool IsDetachedDisplaySegment(const TRef<IOBX>& obx, std::string& kind);

// The file name kept of a name a sender gave: its last path component; empty when that is
// empty, "." or "..", or holds a NUL or another control character.
std::string SafeAttachmentName(const std::string& name);

void RegisterConversionDecorators();

}  // namespace halyard
