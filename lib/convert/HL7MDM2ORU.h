// Document messages (MDM^T02 carrying a CDA package) turned into results (ORU^R01) that practice
// systems file: header, patient and visit copied, ORC and OBR made from the TXA, EVN and visit,
// the original OBX on request, and one display OBX with the document as HTML or PDF. Also the
// writer of non-ASCII characters as numeric character references.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "core/ebInterfaceBase.h"
#include "html/cda/HL7CDAToHTML.h"

namespace halyard {

class IMESSAGE_MDM;
class IORUMessageImage;
class THL7ComboBase;
class THL7MsgTranslator;

// The document of an MDM rendered as HTML, its images and PDFs handed back.
using TMDMDocumentRenderer =
    std::function<std::string(const TRef<IMESSAGE_MDM>& mdm, TCDAPackageFiles& attachments)>;

class IConvertMDM2ORU : public virtual IInterface {
 public:
  // Form 1: the text converted into a new container, returned as text.
  virtual std::string ConvertMDM2ORU(const std::string& mdmMessage, bool addHeaderSegments,
                                     bool addOriginalOBX) = 0;
  // Form 2: one ORU appended to the translator.
  virtual void ConvertMDM2ORU(const TRef<IMESSAGE_MDM>& mdm, THL7MsgTranslator& translator,
                              bool addOriginalOBX) = 0;
  // Form 3: into the container, with a batch envelope of its own when asked.
  virtual void ConvertMDM2ORU(const TRef<IMESSAGE_MDM>& mdm, THL7ComboBase& outCombo,
                              bool addHeaderSegments, bool addOriginalOBX) = 0;
  // Form 4: every message of the text into the container; one envelope when asked and the
  // container has no FHS yet.
  virtual void ConvertMDM2ORU(const std::string& mdmMessage, THL7ComboBase& outCombo,
                              bool addHeaderSegments, bool addOriginalOBX) = 0;
  // The conversion proper; `attachments` receives the package's files in the HTML form.
  virtual void ConvertMDM2ORUWithAttachments(const TRef<IMESSAGE_MDM>& mdm,
                                             THL7MsgTranslator& translator,
                                             TCDAPackageFiles& attachments,
                                             bool addOriginalOBX) = 0;
};

// The renderer is CDAPackageMDMToHTML with the NEHTA style sheet unless one is given; the PDF
// form draws through `imageBuilder`, or the installed result image builder when null.
TRef<IConvertMDM2ORU> CreateMDMToORUConverter(TMDMDocumentRenderer renderer = nullptr,
                                              TRef<IORUMessageImage> imageBuilder = nullptr);

// Characters above 127 of UTF-8 text as "&#n;" (or "&#xh;" with `hex`), by UTF-16 code unit
// rules: a character beyond the BMP is one reference to its code point, a CESU-style surrogate
// sequence is written as its code unit, and other ill-formed bytes as 65533.
std::string EncodeNonASCIIAsHTMLEntities(std::string_view text, bool hex);

}  // namespace halyard
