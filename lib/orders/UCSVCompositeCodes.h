// Composite test codes: an orderable panel under one code and description whose member tests
// (analytes) each carry a SNOMED CT concept, and the two comma-text files they are read from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterface.h"

namespace halyard {

class IHL7CE;

inline constexpr const char* kAnalyteCodingSystem = "SCT";
// Format arguments: the file name and the 0-based line number.
inline constexpr const char* kCompositeSixFieldsExpected =
    "Composite test file %s, line %d: six fields expected";

class IAnalyte : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{FA04B879-8DAE-45C8-8E01-85F4EC677DE4}";
  virtual std::string Code() = 0;
  // Never null.
  virtual TRef<IHL7CE> Concept() = 0;
  virtual std::string Description() = 0;
  virtual std::string HL7Date() = 0;
  virtual void SetCode(const std::string& value) = 0;
  // Null is taken as an empty concept.
  virtual void SetConcept(const TRef<IHL7CE>& value) = 0;
  virtual void SetDescription(const std::string& value) = 0;
  virtual void SetHL7Date(const std::string& value) = 0;
};

class IAnalyteList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{93F23DD9-D9B7-43CE-A1D2-B47F59423028}";
  virtual std::int32_t Add(const TRef<IAnalyte>& analyte) = 0;
  // One line per analyte, each ended by CR LF: "<position>","<identifier>","<text>","<system>".
  virtual std::string AsCompositeString() = 0;
  // The concept identifiers, each ended by CR LF.
  virtual std::string AsValueString() = 0;
  virtual std::int32_t Count() = 0;
  // EListError outside 0 .. Count() - 1.
  virtual TRef<IAnalyte> GetItem(std::int32_t index) = 0;
};

class ICompositeCode : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{B0A728B8-8829-4268-8D61-B7C33243CA47}";
  virtual std::string Code() = 0;
  virtual TRef<IAnalyteList> Analytes() = 0;
  virtual std::string Description() = 0;
  // A heading line, the code and description line, then one analyte line each; the analytes
  // are added to those held. Raises the file error of a file that cannot be read and
  // EListError for an analyte line with fewer than six fields (nothing is changed then).
  virtual void LoadFromFile(const std::string& fileName) = 0;
  virtual void SetAnalytes(const TRef<IAnalyteList>& value) = 0;
  virtual void SetCode(const std::string& value) = 0;
  virtual void SetDescription(const std::string& value) = 0;
};

class ICompositeCodeList : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{CFB4DC67-04F8-41F8-901F-F1A76FC85F4E}";
  virtual std::int32_t Add(const TRef<ICompositeCode>& compositeCode) = 0;
  virtual void Clear() = 0;
  virtual void Delete(std::int32_t index) = 0;
  virtual std::int32_t Count() = 0;
  // EListError outside 0 .. Count() - 1.
  virtual TRef<ICompositeCode> GetItem(std::int32_t index) = 0;
};

class TAnalyte : public TebInterfacedObject, public virtual IAnalyte {
 public:
  TAnalyte();
  ~TAnalyte() override;
  // From one analyte line split at every comma, quotes kept: marker, code, description, unused,
  // concept identifier, concept text. A line of no fields gives an empty analyte; one with
  // fewer than six raises EListError `error` (or a plain index error without one).
  static TRef<TAnalyte> CreateFromRow(const std::string& csvRow, const std::string& error = {});

  std::string Code() override { return FCode; }
  TRef<IHL7CE> Concept() override;
  std::string Description() override { return FDescription; }
  std::string HL7Date() override { return FHL7Date; }
  void SetCode(const std::string& value) override { FCode = value; }
  void SetConcept(const TRef<IHL7CE>& value) override;
  void SetDescription(const std::string& value) override { FDescription = value; }
  void SetHL7Date(const std::string& value) override { FHL7Date = value; }

 private:
  std::string FCode;
  TRef<IHL7CE> FConcept;
  std::string FDescription;
  std::string FHL7Date;
};

class TAnalyteList : public TebInterfacedObject, public virtual IAnalyteList {
 public:
  std::int32_t Add(const TRef<IAnalyte>& analyte) override;
  std::string AsCompositeString() override;
  std::string AsValueString() override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FItems.size()); }
  TRef<IAnalyte> GetItem(std::int32_t index) override;

 private:
  std::vector<TRef<IAnalyte>> FItems;
};

class TCompositeCode : public TebInterfacedObject, public virtual ICompositeCode {
 public:
  TCompositeCode();
  std::string Code() override { return FCode; }
  TRef<IAnalyteList> Analytes() override { return FAnalytes; }
  std::string Description() override { return FDescription; }
  void LoadFromFile(const std::string& fileName) override;
  void SetAnalytes(const TRef<IAnalyteList>& value) override;
  void SetCode(const std::string& value) override { FCode = value; }
  void SetDescription(const std::string& value) override { FDescription = value; }

 private:
  std::string FCode;
  std::string FDescription;
  TRef<IAnalyteList> FAnalytes;
};

class TCompositeCodeList : public TebInterfacedObject, public virtual ICompositeCodeList {
 public:
  std::int32_t Add(const TRef<ICompositeCode>& compositeCode) override;
  void Clear() override { FItems.clear(); }
  void Delete(std::int32_t index) override;
  std::int32_t Count() override { return static_cast<std::int32_t>(FItems.size()); }
  TRef<ICompositeCode> GetItem(std::int32_t index) override;

 private:
  std::vector<TRef<ICompositeCode>> FItems;
};

// The values of an analyte line: split at every comma with no regard to quotes, one trailing
// empty value dropped.
std::vector<std::string> SplitAnalyteLine(const std::string& line);

// Reads a list of composites: a heading line, then for each composite a header line (code,
// description; read as comma text, so they may be quoted) and its analyte lines, composites
// separated by a line whose first value is empty. Raises as TCompositeCode::LoadFromFile.
TRef<ICompositeCodeList> LoadCompositeCodeList(const std::string& fileName);
// The same over text held in memory; `fileName` names it in errors.
TRef<ICompositeCodeList> LoadCompositeCodeListFromText(const std::string& text,
                                                       const std::string& fileName);
// Fills `composite` from a single-composite text as LoadFromFile does.
void LoadCompositeCodeFromText(ICompositeCode& composite, const std::string& text,
                               const std::string& fileName);

}  // namespace halyard
