// Decorators that rewrite observation values into the types a receiver reads (coded, timestamp
// and time values as strings, numbers as structured numbers or text, structured numbers as plain
// numbers, TX as FT), simplify units, number set IDs and strip time zones. Most change the
// segments the translator shows in place; the TX and field-by-field copies rebuild.
#pragma once

#include <memory>
#include <string>

#include "modifiers/DisplayDecorators.h"

namespace halyard {

inline constexpr const char* kNoTranslatorToRebuild = "No translator to rebuild";

// Changes the segments of the translator's current view in place, visiting them in order.
class TInPlaceOBXDecorator : public TDecoratorModifier {
 public:
  using TDecoratorModifier::TDecoratorModifier;

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  // Whether the message is made rewritable first, so that a written field replaces what was read.
  virtual bool MakesRewritable() const { return true; }
  // One segment of the view.
  virtual void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) = 0;
};

// OBX-6.3 (the units' coding system) emptied.
class TRemoveOBXUnitCodingSystem
    : public TDecoratorOf<TRemoveOBXUnitCodingSystem, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Simplify OBX Units"; }

 protected:
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// A CE value as its text, else its alternate text, else its identifier.
class TConvertOBX_CEtoST : public TDecoratorOf<TConvertOBX_CEtoST, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert OBX CE to ST"; }

 protected:
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// A timestamp as "d.m.yyyy hh:nn". One that cannot be read is sent as it came (and logged), so
// the value is never lost.
class TConvertOBX_TStoST : public TDecoratorOf<TConvertOBX_TStoST, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert OBX TS to ST"; }

 protected:
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// A time as "hh:nn".
class TConvertOBX_TMtoST : public TDecoratorOf<TConvertOBX_TMtoST, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert OBX TM to ST"; }

 protected:
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// An NM value with a comparator or a range separator as SN ("<5" as "<^5", "1:128" as
// "^1^:^128"); one that is no number as ST text with its units and range (FT beyond 199
// characters); plain and decimal numbers stay NM.
class TConvertOBX_NMtoAppropriateDatatype
    : public TDecoratorOf<TConvertOBX_NMtoAppropriateDatatype, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert NM to a different Datatype if appropriate"; }

 protected:
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// An SN value as NM, its four parts joined.
class TConvertOBX_SNtoPMSRequirement
    : public TDecoratorOf<TConvertOBX_SNtoPMSRequirement, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() {
    return "Convert OBX SN to a different datatype if required by PMS";
  }

 protected:
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// OBX-1 numbered 1, 2, 3 ... from every MSH and every OBR on.
class TEnsureOBXSetIdIsUnique
    : public TDecoratorOf<TEnsureOBXSetIdIsUnique, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Ensure OBX Set-Id Is Unique"; }

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  bool MakesRewritable() const override { return false; }
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;

 private:
  int FSetID = 0;
};

// The zone cut from every timestamp field the program fills (MSH, RF1, PRD, PID, PV1, ORC, OBR,
// TXA and OBX dates).
class TRemoveTimezones : public TDecoratorOf<TRemoveTimezones, TInPlaceOBXDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Remove Timezones from timestamps"; }

 protected:
  bool MakesRewritable() const override { return false; }
  void VisitSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// Copies the current view into a container of its own at 2.3.1, each segment either verbatim or
// rebuilt field by field, and hands on the container's translator.
class TRewritingCopyDecorator : public TDecoratorModifier {
 public:
  explicit TRewritingCopyDecorator(std::unique_ptr<TDecoratorModifier> decorated);
  ~TRewritingCopyDecorator() override;

 protected:
  std::string ModifyMessage(THL7MsgTranslator*& translator, bool singleMessageOnly) override;
  virtual bool RebuildsSegment(THL7MsgTranslator& translator, std::int32_t index) = 0;

 private:
  std::unique_ptr<THL7Combo> FOutPut;
};

// TX observations rebuilt, which writes them as FT; everything else copied verbatim.
class TOBX_TX_To_FT : public TDecoratorOf<TOBX_TX_To_FT, TRewritingCopyDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Convert OBX TX to FT"; }

 protected:
  bool RebuildsSegment(THL7MsgTranslator& translator, std::int32_t index) override;
};

// Every segment rebuilt field by field.
class TUseCustomAssignMethods
    : public TDecoratorOf<TUseCustomAssignMethods, TRewritingCopyDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Don't copy HL7 fields verbatim"; }

 protected:
  bool RebuildsSegment(THL7MsgTranslator&, std::int32_t) override { return true; }
};

// Each message's OBX set IDs numbered from 1 within each OBR.
class TRenumberOBXs : public TDecoratorOf<TRenumberOBXs, TIndividualMessageDecorator> {
 public:
  using TDecoratorOf::TDecoratorOf;
  static std::string DisplayName() { return "Renumber OBXs in each individual message"; }

 protected:
  void DoProcessIndividualMessage(THL7MsgTranslator*& translator) override;
};

void RegisterOBXValueDecorators();

}  // namespace halyard
