// Reads JSON or NDJSON text from a stream and reports its structure to a handler as reduce
// events, without building values ("JSON_READERLEX"/"JSON_READERYACC" and the NDJSON pair).
#pragma once

#include <functional>
#include <string_view>

#include "core/ebInterface.h"

namespace halyard {

class TStream;

// Numbered as stored; json_eol is never reported.
enum TJSON_ReduceOp {
  json_root_single,
  json_root_line,
  json_eol,
  obj_begin,
  obj_pair,
  obj_end,
  array_begin,
  array_element,
  array_end,
  pair_begin,
  pair_end,
  item_object,
  item_array,
  item_number,
  item_string,
  item_boolean,
  item_null,
};

// The event's text is the token exactly as written (a string with its quotes and escapes) for
// pair_begin and the scalar items, empty otherwise. It is valid during the call only: a handler
// copies what it keeps.
using TJSON_ReduceEvent = std::function<void(TJSON_ReduceOp op, std::string_view value)>;

class IJSONReader : public virtual IInterface {
 public:
  static constexpr const char* kGuid = "{252680EE-960D-4C58-AFF6-006F81862E73}";
  virtual const TJSON_ReduceEvent& GetOnReduce() = 0;
  // Reads from the stream's position to its end (carriage returns and byte 26 dropped). Events
  // before a syntax error stay delivered; the error then raises EJSONReaderError "JSON parse
  // error at line L offset O token T", a failure of the grammar kit "JSON parse error[<kit
  // message>] at line L offset O token T". Failures of the handler pass unchanged.
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void SetOnReduce(const TJSON_ReduceEvent& handler) = 0;
};

class TJSONReader : public TebInterfacedObject, public virtual IJSONReader {
 public:
  explicit TJSONReader(bool useNDJSON);

  const TJSON_ReduceEvent& GetOnReduce() override { return FOnReduce; }
  void LoadFromStream(TStream& stream) override;
  void SetOnReduce(const TJSON_ReduceEvent& handler) override { FOnReduce = handler; }

 private:
  TJSON_ReduceEvent FOnReduce;
  bool FUseNDJSON;
};

// The stream consumer's buffer, reused for the whole input so that memory stays constant.
inline constexpr std::size_t kJSONReaderBufferSize = 262144;

// Registers both reader grammars' tables and classes by name.
void RegisterJSONReaderGrammars();

}  // namespace halyard
