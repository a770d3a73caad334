// Decorators that rebuild a message stream message by message into a container of their own,
// keeping the batch envelope, and those that add or select the display segment of a report: an
// OBX carrying the whole report as PIT text, XHTML or PDF.
#pragma once

#include <memory>
#include <string>
#include <vector>

// Before the PDF adder: its default builder argument needs the complete interface.
#include "images/HL7ImageBuilderIntf.h"

#include "convert/AddHTMLDisplaySegment.h"
#include "convert/AddPDFDisplaySegment.h"
#include "hl7/IZDLGen.h"
#include "modifiers/DecoratorModifier.h"

namespace halyard {

class IHL7HD;
class THL7Combo;

inline constexpr const char* kNoIndividualDataSource =
    "No data source for individual message decorator";
inline constexpr const char* kAddPITSegmentContext = "TAddPITDisplay.AddPITSegment";
// The laboratory name the PIT converter is made for.
inline constexpr const char* kPITLaboratoryName = "Quandrel";

// Rebuilds the translator's messages into its own container: FHS (and then BHS), each message
// through DoProcessIndividualMessage, then BTS and FTS. Hands on the container's translator,
// valid until the next run or the decorator's end. A segment the container cannot copy goes to
// its list of segment errors and the run goes on.
class TIndividualMessageDecorator : public TDecoratorModifier {
 public:
  explicit TIndividualMessageDecorator(std::unique_ptr<TDecoratorModifier> decorated,
                                       std::string noSourceText = kNoIndividualDataSource);
  ~TIndividualMessageDecorator() override;

  THL7Combo& Output() const { return *FOutPut; }
  // Copies every segment of the source's current message to the end of the output.
  void CopyCurrentMessage(THL7MsgTranslator& source);

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  // Appends the translator's current message, changed or not, to the output.
  virtual void DoProcessIndividualMessage(THL7MsgTranslator*& translator) = 0;

  // Copies segment `index` of `source` to the end of the output; the copy, or null when the
  // output could not take it.
  TRef<IInterface> CopySegmentAt(THL7MsgTranslator& source, std::int32_t index);

 private:
  std::unique_ptr<THL7Combo> FOutPut;
  // The assertion text of a run without a translator.
  std::string FNoSourceText;
};

// Adds a PIT text display OBX (OBX-3 "^^PIT") at the end of each ORU^R01 and RSD^R01 message,
// after dropping the display OBX behind its first OBX. A message whose only OBX already is PIT
// is copied as it is.
class TAddPITDisplay : public TDecoratorOf<TAddPITDisplay, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Add PIT Display Segment"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// Adds the XHTML display segment ("HTML^Display format in HTML^AUSPDI") to each message that
// has none, in the configured encoding.
class TAddXHTMLDisplay : public TDecoratorOf<TAddXHTMLDisplay, TIndividualMessageDecorator> {
 public:
  explicit TAddXHTMLDisplay(
      std::unique_ptr<TDecoratorModifier> decorated,
      TAddHTMLDisplaySegmentMode mode = TAddHTMLDisplaySegmentMode::addHTMLIfNotPresent);
  static std::string DisplayName() { return "Add XHTML Display Segment"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
  // With a directory record (given, or looked up for `sender` when only that is given), the
  // display takes the record's fonts and the style sheet, logo and site address it holds for
  // the practice (`sender`, else the record's own practice), else its default ones.
  virtual void AddDisplaySegment(THL7MsgTranslator*& translator, const TRef<IHL7HD>& sender,
                                 const TRef<IZDL>& zdl);

 private:
  TAddHTMLDisplaySegmentMode FAddMode;
};

// As TAddXHTMLDisplay, only for messages that also have an RP link of universal ID type URI.
class TAddXHTMLDisplayForOBX_RP_URI
    : public TDecoratorOf<TAddXHTMLDisplayForOBX_RP_URI, TAddXHTMLDisplay> {
 public:
  explicit TAddXHTMLDisplayForOBX_RP_URI(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated),
                     TAddHTMLDisplaySegmentMode::addHTMLIfNotPresentAndOBXRP_URIPresent) {}
  static std::string DisplayName() {
    return "Add XHTML Display Segment for Messages with OBX RP URI";
  }
};

inline constexpr const char* kDefaultDisplayResource = "Default Resource";

// As TAddXHTMLDisplay, for the messages whose sender (OBR-3's assigning authority, else MSH-4)
// has a directory record that styles the display (fonts, logo, style sheet or site address);
// other messages, and every MDM, are copied as they are.
class TZDLDrivenAddXHTMLDisplay : public TDecoratorOf<TZDLDrivenAddXHTMLDisplay, TAddXHTMLDisplay> {
 public:
  explicit TZDLDrivenAddXHTMLDisplay(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated)) {}
  static std::string DisplayName() {
    return "Add XHTML Display Segment if sender ZDL is configured to enhance HTML";
  }

 protected:
  // Each run asks the directory afresh.
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;

 private:
  // The directory's record of a sender (null when it has none), asked for once a run: the
  // messages of a batch mostly share their sender.
  TRef<IZDL> SenderZDL(const TRef<IHL7HD>& hd);

  struct TSenderRecord {
    std::string NameSpaceID;
    std::string UniversalID;
    std::string UniversalIDType;
    TRef<IZDL> ZDL;
  };
  std::vector<TSenderRecord> FSenderRecords;
};

// Adds the PDF display segment (always Base64) to each message that needs one.
class TAddPDFDisplay : public TDecoratorOf<TAddPDFDisplay, TIndividualMessageDecorator> {
 public:
  explicit TAddPDFDisplay(
      std::unique_ptr<TDecoratorModifier> decorated,
      TAddPDFDisplaySegmentMode mode = TAddPDFDisplaySegmentMode::addPDFIfNotPresent);
  static std::string DisplayName() { return "Add PDF Display Segment"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
  void AddDisplaySegment(THL7MsgTranslator*& translator);

 private:
  TAddPDFDisplaySegmentMode FAddMode;
};

class TAddPDFDisplayForOBX_RP_URI
    : public TDecoratorOf<TAddPDFDisplayForOBX_RP_URI, TAddPDFDisplay> {
 public:
  explicit TAddPDFDisplayForOBX_RP_URI(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated),
                     TAddPDFDisplaySegmentMode::addPDFIfNotPresentAndOBXRP_URIPresent) {}
  static std::string DisplayName() {
    return "Add PDF Display Segment for Messages with OBX RP URI";
  }
};

// Adds the PDF display only to a message none of whose OBX is a display segment of any kind.
class TNoAUSPDIAddPDFDisplay : public TDecoratorOf<TNoAUSPDIAddPDFDisplay, TAddPDFDisplay> {
 public:
  explicit TNoAUSPDIAddPDFDisplay(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated)) {}
  static std::string DisplayName() {
    return "Add PDF Display Segment if no other OBX AUSPDI exist";
  }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// Where a message has an HTML display segment, keeps it and drops every other OBX.
class TSelectOnlyHTMLDisplaySegmentIfPresent
    : public TDecoratorOf<TSelectOnlyHTMLDisplaySegmentIfPresent, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Select only HTML Display Segment if present"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// Registers the display decorators by name (not the base).
void RegisterDisplayDecorators();

}  // namespace halyard
