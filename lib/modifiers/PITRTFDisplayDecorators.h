// Decorators for the text renderings of a report: PIT display text repaired, expanded to full
// PIT or given a line 110, RTF display segments dropped or used in place of a report's OBX, and
// the REPORT^^LN and TXT^^AUSPDI report-text codes rewritten.
#pragma once

#include <string>

#include "hl7/IOBXGen.h"
#include "modifiers/DisplayDecorators.h"

namespace halyard {

inline constexpr const char* kNoPITDisplayDataSource = "No data source to produce PIT display";
inline constexpr const char* kNoLine110DataSource = "No data source to add dummy 110 line";
inline constexpr const char* kNoUseRTFDataSource = "No data source to Use RTF display";
inline constexpr const char* kPITLine110 = "110 Your Reference :";

// In every PIT display OBX, each line starting "309" or "319" becomes "301 "; every line then
// ends in CR LF. Nothing while output is converted to PIT ("CONVERT_TO_PIT").
class TFixMDEncapsulatedPITBlankLines : public TDecoratorOf<TFixMDEncapsulatedPITBlankLines> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Fix MD Encapsulated PIT blank lines"; }
  void FixBlankLinesForMDPITDisplay(const TRef<IOBX>& obx);

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// Base of the two that change the PIT display closing an ORU^R01 (its last segment), message by
// message in place.
class TPITDisplayEdit : public TDecoratorModifier {
 public:
  TPITDisplayEdit(std::unique_ptr<TDecoratorModifier> decorated, std::string noSourceText)
      : TDecoratorModifier(std::move(decorated)), FNoSourceText(std::move(noSourceText)) {}

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  // Called for the current message's PIT display with its text.
  virtual void EditPITDisplay(THL7MsgTranslator& translator, const TRef<IOBX>& obx,
                              const TRef<IHL7SimpleTypes>& value) = 0;

 private:
  std::string FNoSourceText;
};

// A short PIT display (not starting "001") replaced by the full PIT text of its message.
class TExpandPITDisplayToFullPIT
    : public TDecoratorOf<TExpandPITDisplayToFullPIT, TPITDisplayEdit> {
 public:
  explicit TExpandPITDisplayToFullPIT(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated), kNoPITDisplayDataSource) {}
  static std::string DisplayName() { return "Expand PIT Display to Full PIT Lines"; }

 protected:
  void EditPITDisplay(THL7MsgTranslator& translator, const TRef<IOBX>& obx,
                      const TRef<IHL7SimpleTypes>& value) override;
};

// "110 Your Reference :" put before the first PIT line numbered above 110, unless a 110 line
// comes first; the lines then end in CR LF.
class TAddLine110ToPIT : public TDecoratorOf<TAddLine110ToPIT, TPITDisplayEdit> {
 public:
  explicit TAddLine110ToPIT(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated), kNoLine110DataSource) {}
  static std::string DisplayName() { return "Add Dummy 110 line to PIT"; }

 protected:
  void EditPITDisplay(THL7MsgTranslator& translator, const TRef<IOBX>& obx,
                      const TRef<IHL7SimpleTypes>& value) override;
};

// With "STRIP_RTF_DISPLAY" on, the RTF displays ("RTF^^AUSPDI") of ORU^R01 and REF^I12 messages
// dropped, except a message's first OBX. Off, the message is handed on untouched.
class TRemoveRTFDisplaySegment
    : public TDecoratorOf<TRemoveRTFDisplaySegment, TIndividualMessageDecorator> {
 public:
  explicit TRemoveRTFDisplaySegment(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated), kNoPITDisplayDataSource) {}
  static std::string DisplayName() {
    return "Apply \"Strip RTF Display Segments\" if enabled in \"Display Segments\" panel";
  }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

// In ORU, REF and MDM messages, a report (an OBR or TXA with the OBX after it) that has an RTF
// display with text keeps only that, as a new FT OBX with set ID 1 right after the OBR or TXA;
// other reports keep all their OBX, also right after it. With "USE_RTF_DISPLAY" off or output
// converted to PIT the message is handed on untouched.
class TUseRTFDisplaySegment
    : public TDecoratorOf<TUseRTFDisplaySegment, TIndividualMessageDecorator> {
 public:
  explicit TUseRTFDisplaySegment(std::unique_ptr<TDecoratorModifier> decorated)
      : TDecoratorOf(std::move(decorated), kNoUseRTFDataSource) {}
  static std::string DisplayName() { return "Use RTF Display Segment if Present"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;

 private:
  void AddRTFDisplay(const std::string& rtf);
  bool FBadlyEscaped = false;
};

// An FT OBX coded TXT^^AUSPDI (any case) recoded REPORT^^LN.
class TConvertTXTAUSPDItoREPORTLN : public TDecoratorOf<TConvertTXTAUSPDItoREPORTLN> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert TXT^^AUSPDI to REPORT^^LN in OBX-3"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

// A REPORT^^LN text followed, under the same OBR, by an HTML display is recoded REPORT^^L.
class TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3
    : public TDecoratorOf<TIfHTMLDisplaySegmentIfPresentDontUseREPORTLN_InOBX3> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "If HTML Display Segment is present, do not use REPORT^^LN in OBX-3";
  }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
};

void RegisterPITRTFDisplayDecorators();

}  // namespace halyard
