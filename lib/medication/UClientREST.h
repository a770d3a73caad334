// REST calls to the messaging server's catalogue, carried inside an HL7 stored-procedure query:
// the request (a relative URL and named parameters) goes out as SPQ^Z11 on "DEFAULT", and the
// one reply row brings back the body (base64), its content type and the HTTP status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/ebInterfaceBase.h"

namespace halyard {

class IClientREST : public virtual IInterface {
 public:
  virtual std::string GetURL() = 0;
  virtual void SetURL(const std::string& value) = 0;
  // The value of the first parameter of that name (letter case ignored); "" for none.
  virtual std::string GetParameters(const std::string& index) = 0;
  // Adds an absent name (also with an empty value), replaces the value of a present one, and
  // removes a present one when the value is empty.
  virtual void SetParameters(const std::string& index, const std::string& value) = 0;
  virtual int GetParameterCount() = 0;
  // The URL and, after "?", the "name=value" lines joined by "&", unescaped: for showing and
  // logging only.
  virtual std::string GetRESTURL() = 0;
  virtual std::string GetResponse() = 0;
  virtual std::string GetResponseType() = 0;
  virtual std::int32_t GetResponseNo() = 0;
  // Appends "name=value", even when the name is present already.
  virtual TRef<IClientREST> AddParameter(const std::string& name, const std::string& value) = 0;
  // Removes the first line of that name (letter case ignored).
  virtual TRef<IClientREST> RemoveParameter(const std::string& name) = 0;
  virtual void Execute() = 0;
};

class TClientREST : public TebInterfacedObject, public virtual IClientREST {
 public:
  std::string GetURL() override { return FURL; }
  void SetURL(const std::string& value) override { FURL = value; }
  std::string GetParameters(const std::string& index) override;
  void SetParameters(const std::string& index, const std::string& value) override;
  int GetParameterCount() override { return static_cast<int>(FParameters.size()); }
  std::string GetRESTURL() override;
  std::string GetResponse() override { return FResponse; }
  std::string GetResponseType() override { return FResponseType; }
  std::int32_t GetResponseNo() override { return FResponseNo; }
  TRef<IClientREST> AddParameter(const std::string& name, const std::string& value) override;
  TRef<IClientREST> RemoveParameter(const std::string& name) override;
  // Clears the response only.
  void Execute() override;

 protected:
  // The lines' name and value parts, split at the first "=".
  static std::string NamePart(const std::string& line);
  static std::string ValuePart(const std::string& line);
  int IndexOfName(const std::string& name) const;

  std::string FURL;
  std::vector<std::string> FParameters;
  std::string FResponse;
  std::string FResponseType;
  std::int32_t FResponseNo = 0;
};

inline constexpr const char* kRESTTriggerEvent = "Z11";
inline constexpr const char* kRESTQueryTag = "REST_VIA_HL7";
inline constexpr const char* kRESTServerName = "DEFAULT";
inline constexpr const char* kIncorrectRDTCount = "Incorrect RDT count on SPR.";
inline constexpr const char* kIncorrectRDTFieldCount = "Incorrect field count on RDT.";

class TClientRESTViaHL7 : public TClientREST {
 public:
  // Sends the call and reads the reply row; raises the transport's errors, the two reply
  // checks and the base64 decoder's error, each leaving the response cleared. A status other
  // than 200 is not an error here.
  void Execute() override;

 protected:
  virtual std::string GetProcedureName() { return "REST"; }
};

class TClientPrescribableRESTViaHL7 : public TClientRESTViaHL7 {
 protected:
  std::string GetProcedureName() override { return "PRESCRIBABLE"; }
};

}  // namespace halyard
