// Repository rows as HL7 RDT segments: the row view (key, delete date, values from 0), lists of
// rows held in a message of their own, and the order-code view of a row as a coded element.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/DateUtils.h"
#include "core/ebInterface.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

class IHL7CE;
class THL7ComboBase;
class THL7MsgTranslator;

inline constexpr const char* kRDTNotAssigned = "RDT is not assigned.";
inline constexpr const char* kRDTFieldCountIncorrect = "RDT field count is incorrect.";
inline constexpr const char* kRDTUnableToGetKey =
    "Unable to get key; RDT does not respect the data repository structure.";
inline constexpr const char* kRDTUnableToGetDeleteDate =
    "Unable to get delete date; RDT does not respect the data repository structure.";

// ---------------------------------------------------------------------------------------------
// Row view

// One detached RDT: RDT-1 the key, RDT-2 the delete date, value i in RDT-(i + 3).
class IDataRepositoryRDT : public virtual IInterface {
 public:
  virtual TRef<IRDT> RDT() = 0;
  virtual void SetRDT(const TRef<IRDT>& rdt) = 0;
  virtual std::string AsString() = 0;
  virtual void SetAsString(const std::string& text) = 0;
  virtual std::int32_t Key() = 0;
  virtual void SetKey(std::int32_t key) = 0;
  // 0 when empty; HL7 TS or the local date format.
  virtual TDateTime DeleteDate() = 0;
  virtual void SetDeleteDate(TDateTime value) = 0;
  virtual std::int32_t Count() = 0;
  virtual std::string GetValue(std::int32_t index) = 0;
  virtual void SetValue(std::int32_t index, const std::string& text) = 0;
  // Each returns the new value's index.
  virtual std::int32_t Add(const std::string& text) = 0;
  virtual std::int32_t Add(std::int32_t value) = 0;
  virtual std::int32_t AddDateTime(TDateTime value) = 0;
  virtual std::int32_t NewKey() = 0;
  // Never raise.
  virtual bool Valid() = 0;
  virtual bool Valid(std::int32_t minimumValueCount) = 0;
  virtual bool Retrieve(std::int32_t index, std::string& text) = 0;
};

class TDataRepositoryRDT : public TebInterfacedObject, public virtual IDataRepositoryRDT {
 public:
  explicit TDataRepositoryRDT(std::int32_t key = 0);
  explicit TDataRepositoryRDT(const TRef<IRDT>& rdt);
  static std::int32_t GenerateNewKey();

  TRef<IRDT> RDT() override { return FRDT; }
  void SetRDT(const TRef<IRDT>& rdt) override;
  std::string AsString() override;
  void SetAsString(const std::string& text) override;
  std::int32_t Key() override;
  void SetKey(std::int32_t key) override;
  TDateTime DeleteDate() override;
  void SetDeleteDate(TDateTime value) override;
  std::int32_t Count() override;
  std::string GetValue(std::int32_t index) override;
  void SetValue(std::int32_t index, const std::string& text) override;
  std::int32_t Add(const std::string& text) override;
  std::int32_t Add(std::int32_t value) override;
  std::int32_t AddDateTime(TDateTime value) override;
  std::int32_t NewKey() override;
  bool Valid() override;
  bool Valid(std::int32_t minimumValueCount) override;
  bool Retrieve(std::int32_t index, std::string& text) override;

 private:
  // Raises kRDTNotAssigned or kRDTFieldCountIncorrect unless the row has `fields` fields.
  void CheckFields(std::int32_t fields);

  TRef<IRDT> FRDT;
};

TRef<IDataRepositoryRDT> NewDataRepositoryRDT();
TRef<IDataRepositoryRDT> NewDataRepositoryRDTForKey(std::int32_t key);
// A view over a copy of `rdt`.
TRef<IDataRepositoryRDT> DataRepositoryRDTFromRDT(const TRef<IRDT>& rdt);

// ---------------------------------------------------------------------------------------------
// Lists

// The message a list holds.
class IRDTListAccess : public virtual IInterface {
 public:
  virtual THL7ComboBase& GetHL7Combo() = 0;
};

// The rows of a table message (RDF, then RDT segments side by side), as the held segments.
class IRDTList : public virtual IInterface {
 public:
  virtual std::int32_t Count() = 0;
  // Null when there are no rows or the index is outside them.
  virtual TRef<IRDT> GetRDT(std::int32_t index) = 0;
  virtual void Clear() = 0;
  // Replaces the held message by a copy of the translator's; returns Count.
  virtual std::int32_t Load(THL7MsgTranslator& translator) = 0;
};

class TRDTListBase : public TebInterfacedObject, public virtual IRDTListAccess {
 public:
  TRDTListBase();
  ~TRDTListBase() override;
  THL7ComboBase& GetHL7Combo() override { return *FHL7Combo; }

 protected:
  // Finds the RDF, ERR and first and last RDT again when the message changed.
  void Refresh();

  std::unique_ptr<THL7ComboBase> FHL7Combo;
  bool FInitialised = false;
  std::int32_t FRDFIndex = -1;
  std::int32_t FERRIndex = -1;
  std::int32_t FStartRDTIndex = -1;
  std::int32_t FEndRDTIndex = -1;
  std::int32_t FLastUpdateNumber = -1;
};

class TRDTList : public TRDTListBase, public virtual IRDTList {
 public:
  THL7ComboBase& GetHL7Combo() override { return TRDTListBase::GetHL7Combo(); }
  std::int32_t Count() override;
  TRef<IRDT> GetRDT(std::int32_t index) override;
  void Clear() override;
  std::int32_t Load(THL7MsgTranslator& translator) override;
};

TRef<IRDTList> NewRDTList();

// A list handing out independent row views.
class IDataRepositoryRDTList : public virtual IInterface {
 public:
  virtual std::int32_t Count() = 0;
  virtual TRef<IDataRepositoryRDT> GetRDT(std::int32_t index) = 0;
  virtual std::int32_t Load(THL7MsgTranslator& translator) = 0;
  virtual std::int32_t Load(const TRef<IRDTList>& list) = 0;
};

class TDataRepositoryRDTList : public TebInterfacedObject, public virtual IDataRepositoryRDTList {
 public:
  TDataRepositoryRDTList();
  explicit TDataRepositoryRDTList(THL7MsgTranslator& translator);
  explicit TDataRepositoryRDTList(const TRef<IRDTList>& list);
  std::int32_t Count() override;
  TRef<IDataRepositoryRDT> GetRDT(std::int32_t index) override;
  std::int32_t Load(THL7MsgTranslator& translator) override;
  std::int32_t Load(const TRef<IRDTList>& list) override;

 private:
  TRef<IRDTList> FList;
};

TRef<IDataRepositoryRDTList> NewDataRepositoryRDTList();

// ---------------------------------------------------------------------------------------------
// Order codes

class IOrderCodeCE : public virtual IInterface {
 public:
  virtual TRef<IHL7CE> CE() = 0;
  virtual std::string Preparation() = 0;
  virtual void SetPreparation(const std::string& value) = 0;
  virtual void Load(const TRef<IHL7CE>& ce, const std::string& preparation) = 0;
};

class TOrderCodeCE : public TebInterfacedObject, public virtual IOrderCodeCE {
 public:
  TOrderCodeCE();
  TOrderCodeCE(const TRef<IHL7CE>& ce, const std::string& preparation);
  TRef<IHL7CE> CE() override { return FCE; }
  std::string Preparation() override { return FPreparation; }
  void SetPreparation(const std::string& value) override { FPreparation = value; }
  void Load(const TRef<IHL7CE>& ce, const std::string& preparation) override;

 private:
  TRef<IHL7CE> FCE;
  std::string FPreparation;
};

TRef<IOrderCodeCE> NewOrderCodeCE();

// The row's value that holds its code in `codingSystem` (a name of the fixed table, ignoring
// case); -1 for a name the table does not have.
std::int32_t OrderCodeValueIndex(const std::string& codingSystem);
// False for a row that is not valid, has fewer than 6 values, names an unknown primary system or
// has no code in it.
bool OrderCodeCEFromRow(const TRef<IDataRepositoryRDT>& row, TRef<IOrderCodeCE>& orderCode);
TRef<IOrderCodeCE> RDTToOrderCodeCE(const TRef<IRDT>& rdt);
bool OrderCodeRowToCE(const TRef<IDataRepositoryRDT>& row, TRef<IHL7CE>& ce);
// Value 1 of a valid row with at least 2 values, else empty.
std::string OrderCodeSecondValue(const TRef<IDataRepositoryRDT>& row);

}  // namespace halyard
