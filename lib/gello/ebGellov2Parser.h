// The GELLO front end: compiles GELLO source with the compiler class over the grammar tables.
#pragma once

#include <string>

#include "gello/Gello_rev2a_norwReduce.h"
#include "parsers/ParserBase.h"

namespace halyard {

inline constexpr const char* kGelloParseFailed = "GELLO Parse failed: ";

class IGellov2Parser : public virtual IParser {
 public:
  static constexpr const char* kGuid = "{EADE60C1-D1BA-4546-9A8A-42E14D3F310B}";
  virtual Gello_rev2a_norwYaccClass* GetGelloYacc() = 0;
  // Compiles the source; raises EGelloParser "GELLO Parse failed: " and the messages on failure.
  virtual bool CompileGello(const std::string& gelloCode, const TRef<IRTTIClass>& defaultContext) = 0;
  virtual TRef<IRTTIClass> GetContextClass() = 0;
  virtual int GetErrorCount() = 0;
  virtual TRef<IRTTIGlobals> GetGlobals() = 0;
  virtual std::string GetHL7Data() = 0;
  virtual std::string GetModuleURI() = 0;
  virtual TRef<IRTTIClass> GetResultClass() = 0;
  virtual void SetGlobals(const TRef<IRTTIGlobals>& value) = 0;
  virtual void SetHL7Data(const std::string& value) = 0;
  virtual void SetModuleURI(const std::string& value) = 0;
};

// A new, independent front end.
TRef<IGellov2Parser> CreateGelloParser();

}  // namespace halyard
