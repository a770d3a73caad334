// Reading order forms from a captured page: the field processor applies a definition to a page
// (each field's pieces, output values and atomic observations), and the classifier finds the
// first definition a page matches.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "capture/CapturedPageText.h"
#include "capture/UFormFieldProcessTypes.h"
#include "capture/UImageFormField.h"
#include "capture/UOBXItems.h"

namespace halyard {

// What both form processors share: the definition in use and the pass over a page.
class TEMFFormProcessorBase {
 public:
  // Starts with an empty definition of its own.
  TEMFFormProcessorBase();
  virtual ~TEMFFormProcessorBase();
  TEMFFormProcessorBase(const TEMFFormProcessorBase&) = delete;
  TEMFFormProcessorBase& operator=(const TEMFFormProcessorBase&) = delete;

  virtual void ClearFields() {}

  TFormFieldsDefinition& FormFieldDefs() { return *FFormFieldDefs; }
  const TFormFieldsDefinition& FormFieldDefs() const { return *FFormFieldDefs; }
  // Uses `defs` without owning it; it must outlive its use here.
  void SetFormFieldDefs(TFormFieldsDefinition& defs);
  // Kept and freed with the processor; null stands for an empty definition.
  void SetFormFieldDefs(std::unique_ptr<TFormFieldsDefinition> defs);
  bool FreeFormFieldDefs() const { return FOwnedDefs != nullptr; }

  // One pass over `page` with `rect` as the rectangle of interest. A handler that raises ends
  // the pass: the pieces after it are not handed on, and the failure is logged.
  void RunEMFPass(ICapturedPageText& page, const TRect& rect, const TCapturedTextHandler& handler);

 private:
  std::unique_ptr<TFormFieldsDefinition> FOwnedDefs;
  TFormFieldsDefinition* FFormFieldDefs;
};

class TEMFFormFieldProcessor : public TEMFFormProcessorBase {
 public:
  TEMFFormFieldProcessor();

  // Empties the pieces, the output values (when kept) and the observations.
  void ClearFields() override;
  // Every field of the definition over `page`, in definition order.
  void ProcessFields(ICapturedPageText& page, bool produceAtomicOBXs);
  // The observations one field's text gives through `mapList`; `imageTextList` null: no string
  // reached the field.
  void ProcessAtomicOBXMappings(const TAtomicFieldOBXMapList* mapList,
                                const TImageTextList* imageTextList,
                                TMultilineInputStratagy multilineInputStrategy);

  TOBXItemList& AtomicOBXs() { return *FAtomicOBXs; }
  TFieldDictionary& Fields() { return *FFields; }
  // Null: no output values are formed.
  TFieldDictionary* OutputFields() { return FOutputFields; }
  // Each setter stops using the processor's own container and uses the given one (not owned).
  void SetAtomicOBXs(TOBXItemList& list) { FAtomicOBXs = &list; }
  void SetFields(TFieldDictionary& fields) { FFields = &fields; }
  void SetOutputFields(TFieldDictionary* outputFields) { FOutputFields = outputFields; }

  const TFieldSelection* SelField() const { return FSelField; }

 private:
  void StringFound(const TCapturedTextPiece& piece);
  void ApplyAtomicOBXMap(const TAtomicFieldOBXMap& map, const std::string& text);

  TOBXItemList FOwnAtomicOBXs;
  TFieldDictionary FOwnFields;
  TFieldDictionary FOwnOutputFields;
  TOBXItemList* FAtomicOBXs;
  TFieldDictionary* FFields;
  TFieldDictionary* FOutputFields;
  const TFieldSelection* FSelField = nullptr;
};

// The pieces of one field joined into lines: by `mode`, lines kept apart (misLineBreak) or all
// run into one (misSpace); gaps of at least a space width become spaces.
TImageTextList JoinTextLines(const TImageTextList* list, TMultilineInputStratagy mode);
// A field's output values from its lines by its output strategy.
TImageTextList ComputeOutputValues(const TFieldSelection& field, const TImageTextList& lines,
                                   const TFormFieldsDefinition& defs);
// Lines (at CR LF, LF or CR) without trailing blanks and control characters, each followed by
// CR LF.
std::string TrimLinesRight(const std::string& text);

// Whether a page is one definition's form.
class TEMFFormProcessor : public TEMFFormProcessorBase {
 public:
  // Empties ImageTextList.
  void ClearFields() override;
  // True when every input field passes. `failedFormFieldIndexes`, when given, gets the index of
  // the field that failed (short-circuit evaluation only).
  bool DoesMetaFileMatchFormDefinition(ICapturedPageText& page,
                                       std::vector<int>* failedFormFieldIndexes);

  const TFieldSelection* FormField() const { return FFormField; }
  // The texts the last field tested collected, in top-left order.
  const TImageTextList& ImageTextList() const { return FImageTextList; }
  bool ShortCircuitEvaluation = true;

 private:
  void CollectString(const TCapturedTextPiece& piece);
  bool FieldMatches(const TFieldSelection& field, TEMFFormFieldProcessor& processor);
  bool FindTextAt(const TPoint& point, const TPoint& tolerance) const;

  const TFieldSelection* FFormField = nullptr;
  TImageTextList FImageTextList;
};

// The known forms, tried in the order they were added.
class TEMFFormClassifier {
 public:
  TEMFFormClassifier() = default;
  TEMFFormClassifier(const TEMFFormClassifier&) = delete;
  TEMFFormClassifier& operator=(const TEMFFormClassifier&) = delete;

  // Kept and freed with the classifier.
  void Add(std::unique_ptr<TEMFFormProcessor> processor);
  // Used, not owned.
  void Add(TEMFFormProcessor& processor);
  void Clear();
  const std::vector<TEMFFormProcessor*>& FormProcessors() const { return FFormProcessors; }

  // The first processor whose definition the page matches; false and null when none does. A
  // failing definition (an invalid pattern or strategy) raises and ends the search.
  bool TryFindFormDefinitionForMetafile(ICapturedPageText& page, TEMFFormProcessor*& formProcessor);

 private:
  std::vector<TEMFFormProcessor*> FFormProcessors;
  std::vector<std::unique_ptr<TEMFFormProcessor>> FOwned;
};

}  // namespace halyard
