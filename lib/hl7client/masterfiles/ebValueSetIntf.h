// One value of a value set: the interface through which pick lists, the value-set model and the
// master-file updates handle a value, and its editing state.
#pragma once

#include <cstdint>
#include <string>

#include "core/ebInterface.h"
#include "hl7/model/HL7RDTIntf.h"

namespace halyard {

class IHL7CE;
class IHL7HD;
class IHL7PL;
class IHL7XCN;

inline constexpr const char* kValueSetFile = "VALUESET";

// Editing state of a value; it lives in the object only and never reaches the server.
enum TebValueSetStatus : std::uint8_t { vsUnchanged, vsAdded, vsEdited };

// One value, a live view over its row: reads and writes go straight to the row's columns.
class IebValueSet : public virtual IInterface {
 public:
  // The same object as each data type, over the columns of that type.
  virtual TRef<IHL7CE> asCE() = 0;
  virtual TRef<IHL7HD> asHD() = 0;
  virtual TRef<IHL7PL> asPL() = 0;
  virtual TRef<IRDT> asRDT() = 0;
  virtual TRef<IHL7XCN> asXCN() = 0;
  virtual std::string GetDataType() = 0;
  virtual std::string GetDescription() = 0;
  // Any column by its 0-based index.
  virtual std::string GetFieldValue(std::int32_t index) = 0;
  // Raises EConvertError when column 1 is no integer (empty text included).
  virtual std::int32_t GetPrimaryKey() = 0;
  // 0 when column 2 is no integer.
  virtual std::int32_t GetUpdateNumber() = 0;
  virtual std::string GetValue1() = 0;
  virtual std::string GetValue2() = 0;
  // Upper-cased.
  virtual std::string GetValueSetName() = 0;
  virtual std::string GetID() = 0;
  virtual TebValueSetStatus GetStatus() = 0;
  virtual std::string GetSavedDesc() = 0;
  virtual bool GetDeleted() = 0;
  // A value over a copy of the row, with SavedDesc; unchanged and not deleted.
  virtual TRef<IebValueSet> Clone() = 0;
  virtual void SetDataType(const std::string& value) = 0;
  virtual void SetDescription(const std::string& value) = 0;
  virtual void SetFieldValue(std::int32_t index, const std::string& value) = 0;
  virtual void SetPrimaryKey(std::int32_t value) = 0;
  virtual void SetUpdateNumber(std::int32_t value) = 0;
  virtual void SetValue1(const std::string& value) = 0;
  virtual void SetValue2(const std::string& value) = 0;
  // Stored upper-cased.
  virtual void SetValueSetName(const std::string& value) = 0;
  virtual void SetID(const std::string& value) = 0;
  virtual void SetStatus(TebValueSetStatus value) = 0;
  virtual void SetSavedDesc(const std::string& value) = 0;
  virtual void SetDeleted(bool value) = 0;
};

}  // namespace halyard
