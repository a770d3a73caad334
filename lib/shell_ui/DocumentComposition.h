// What the main window does with a document before it is sent: the checks of a PDF to attach
// (its size against the message limit and the warning size, and that it is a PDF at all), the
// path a second copy hands over, the copies-to list after a capture, the body as formatted text,
// and the automatic send once the document is complete.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7DataTypesGen.h"
#include "hl7client/send/ComposedDocument.h"

namespace halyard {

inline constexpr const char* kPDFTooLarge =
    "The document is larger than 12MBs and will exceed the limit for message size in the "
    "Australian standard.\r\n\r\nPlease decrease the size of the PDF supplied.";
inline constexpr const char* kPDFLargeWarning =
    "This message is larger than the 3MB some receiving software can import, before a work "
    "around is applied by Quandrel.\r\n\r\nAre you sure you still want to send this message?";
inline constexpr const char* kNotAPDFDocument = "The file is not a PDF document";
inline constexpr const char* kPDFFilter = "PDF Document|*.pdf";
inline constexpr const char* kPDFMagic = "%PDF-";
// The message limit in KiB: a file whose size in whole KiB is above it is refused.
inline constexpr std::uint64_t kPDFLimitKiB = 12288;

enum class TPDFSizeVerdict { Accept, Refuse, Warn };

// The verdict on a PDF of `bytes` with the warning size `maximumSizeMB` ("PDF_MAXIMUM_SIZE").
TPDFSizeVerdict CheckPDFSize(std::uint64_t bytes, int maximumSizeMB);

// A PDF read for sending: the bytes and the file's base name, or the error to show.
struct TPDFFile {
  TAttachedPDF PDF;
  std::string Error;  // kPDFTooLarge, kNotAPDFDocument or the read failure
  bool Warn = false;  // above the warning size: ask before going on
};
// Reads `path`: refused when too large (before reading it all) or when it does not start with
// "%PDF-".
TPDFFile ReadPDFForSending(const std::string& path, int maximumSizeMB);

// The UTF-8 path a second copy's message carries; nothing for a message without data.
std::optional<std::string> PDFPathFromCopyData(const std::string& data);

// After a capture: the copies-to list the extraction filled is emptied unless automatic
// detection of copy-to doctors is allowed.
void ApplyCopiesToRule(IComposedDocument& document, bool allowAutoDetectCopyToDoctors);

// The formatted text of a rich-text letter; its plain text when the converter refuses it.
std::string BodyFTFromRTF(const std::string& rtf, const std::string& plainText);

// What the "Referral to" handler looks at.
struct TAutoSendState {
  bool ProviderValid = false;
  // A send action under way, from its start (the click) until its outcome.
  bool Sending = false;
  bool Extracting = false;
  bool NamesAndDOBPresent = false;
  bool SendEnabled = false;
  bool DocumentEmpty = true;
  bool PDFSending = false;
};

// The automatic send: once per document, when the document is complete.
class TAutoSendGate {
 public:
  // True when the send is to run now (and marks it as run for this document).
  bool ProviderChanged(const TAutoSendState& state);
  // A cleared window is a new document.
  void Reset() { FOfferedAlready = false; }
  // The user started a send of this document: the automatic one is no longer offered.
  void SendStarted() { FOfferedAlready = true; }
  bool OfferedAlready() const { return FOfferedAlready; }

 private:
  bool FOfferedAlready = false;
};

}  // namespace halyard
