// The message analyser: classifies a message (or each message of a batch) by what it carries:
// images, a tunnelled message, a document, a referral, a signature, a file, an investigation or
// radiology result, an encapsulated PIT report, a command. The download client dispatches every
// incoming message on SingleMessageType.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "core/ebInterface.h"
#include "hl7/HL7EnumsGen.h"

namespace halyard {

class IOBX;
class THL7ComboBase;
class THL7MsgTranslator;
class THL7Translator;

// THL7ResultType (generated with the HL7 enumerations) in order: SingleMessageType prefers the
// lowest of several matching kinds.
using THL7ResultTypes = TEnumSet<THL7ResultType>;

inline constexpr const char* kNewEvaluationType = "New evaluation type";
inline constexpr const char* kScopeMustStartWithMSH = "The first segment of the message is not MSH";
inline constexpr const char* kNoEvaluationTester = "The message analyser has no tester";

// What the testers read of one scope, each part read once however many testers ask.
class THL7MessageScope;

// Tells whether the translator's current scope (the selected message of a batch, else the
// whole text) is of one kind. The base answers rtNone and false.
class THL7MessageTypeTester {
 public:
  virtual ~THL7MessageTypeTester() = default;
  virtual THL7ResultType EvaluationType() const { return THL7ResultType::rtNone; }
  // Reads the scope afresh and answers ScopeContains.
  virtual bool SingleMessageContains(THL7Translator& decoder);
  // The test itself, on a scope that other testers may already have read.
  virtual bool ScopeContains(THL7MessageScope& scope);
};

class TImageFileTester : public THL7MessageTypeTester {
 public:
  THL7ResultType EvaluationType() const override { return THL7ResultType::rtImage; }
  bool ScopeContains(THL7MessageScope& scope) override;
  // OBX-2 "ED" and the first value's type of data an image or scanned document.
  static bool IsImageOBX(const TRef<IOBX>& obx);
  // OBX-2 "RP" and the first value's type of data "Image" in any case.
  static bool IsRPImageOBX(const TRef<IOBX>& obx);
};

class IHL7MessageAnalyser : public virtual IInterface {
 public:
  // Loads the text into a container of its own; load errors pass on.
  virtual bool MessageContains(const std::string& hl7Message, THL7ResultTypes resultTypes) = 0;
  virtual bool MessageContains(THL7ComboBase& combo, THL7ResultTypes resultTypes) = 0;
  // True when some message of the batch is of some kind of `resultTypes`; the translator's
  // message selection is left as it was found.
  virtual bool MessageContains(THL7MsgTranslator& decoder, THL7ResultTypes resultTypes) = 0;
  virtual bool SingleMessageContains(THL7Translator& decoder, THL7ResultType resultType) = 0;
  // The lowest matching kind outside `excludedEvaluationTypes`, rtNone when none. The MDM and
  // referral testers need a scope starting with MSH (assertion otherwise): callers that cannot
  // promise one exclude rtMDM, rtREF_2_4 and rtREFGeneric.
  virtual THL7ResultType SingleMessageType(THL7Translator& decoder,
                                           THL7ResultTypes excludedEvaluationTypes) = 0;
};

// Holds the tester of the kind last asked about; one thread at a time.
class THl7MessageAnalyser : public TebInterfacedObject, public virtual IHL7MessageAnalyser {
 public:
  THl7MessageAnalyser();
  ~THl7MessageAnalyser() override;

  // Assertion when there is no tester; a kind outside the enumeration raises
  // "New evaluation type".
  THL7ResultType EvaluationType() const;
  void SetEvaluationType(THL7ResultType value);

  bool MessageContains(const std::string& hl7Message, THL7ResultTypes resultTypes) override;
  bool MessageContains(THL7ComboBase& combo, THL7ResultTypes resultTypes) override;
  bool MessageContains(THL7MsgTranslator& decoder, THL7ResultTypes resultTypes) override;
  bool SingleMessageContains(THL7Translator& decoder, THL7ResultType resultType) override;
  THL7ResultType SingleMessageType(THL7Translator& decoder,
                                   THL7ResultTypes excludedEvaluationTypes) override;

 private:
  bool ScopeContains(THL7MessageScope& scope, THL7ResultType resultType);

  std::unique_ptr<THL7MessageTypeTester> FEvaluationObject;
  // The testers SingleMessageType runs, made once per kind (testers hold no state).
  std::array<std::unique_ptr<THL7MessageTypeTester>, 12> FTesters;
};

TRef<IHL7MessageAnalyser> CreateMessageAnalyser();

}  // namespace halyard
