// A JSON document: one root value, read from strings, streams, files and cursors, and written
// as text.
#pragma once

#include <cstddef>
#include <string>

#include "json/JSONValueIntf.h"

namespace halyard {

// Path accessors take a Lookup path (".a.b[1]"); on a document without root they raise
// EJSONError "JSON document has no root".
class IJSONText : public virtual IInterface {
 public:
  virtual TRef<IJSONArray> GetArrayAt(const std::string& path) = 0;
  virtual bool GetBooleanAt(const std::string& path) = 0;
  virtual double GetNumberAt(const std::string& path) = 0;
  virtual TRef<IJSONObject> GetObjectAt(const std::string& path) = 0;
  virtual std::string GetStringAt(const std::string& path) = 0;
  // Empty without a root.
  virtual std::string GetasText() = 0;
  virtual TRef<IJSONValue> GetValueAt(const std::string& path) = 0;
  virtual std::string GetcompactText() = 0;
  virtual TRef<IJSONValue> GetRoot() = 0;
  // The loads replace the root; a failed load leaves the document without one. Syntax errors
  // raise EJSONError "JSON parse error: failed at line L offset O"; other failures of the parse
  // "JSON parse error[<message>] at line L offset O".
  virtual void LoadFromFile(const std::string& fileName) = 0;
  // From the stream's position to its end.
  virtual void LoadFromStream(TStream& stream) = 0;
  virtual void ReadFromString(const std::string& text) = 0;
  // Formatted 7-bit text; nothing without a root.
  virtual void SaveToStream(TStream& stream) = 0;
  // The setters make what is missing along the path and assign in place what exists.
  virtual void SetArrayAt(const std::string& path, const TRef<IJSONArray>& value) = 0;
  virtual void SetBooleanAt(const std::string& path, bool value) = 0;
  virtual void SetNumberAt(const std::string& path, double value) = 0;
  virtual void SetObjectAt(const std::string& path, const TRef<IJSONObject>& value) = 0;
  virtual void SetStringAt(const std::string& path, const std::string& value) = 0;
  virtual void SetasText(const std::string& value) = 0;
  virtual void SetRoot(const TRef<IJSONValue>& value) = 0;
};

class TJSONText : public TebInterfacedObject, public virtual IJSONText {
 public:
  // A document whose root is `root`, or a new empty object when `root` is null.
  explicit TJSONText(const TRef<IJSONValue>& root);

  static TRef<IJSONText> Create(const TRef<IJSONValue>& root = nullptr);
  // A document without root.
  static TRef<IJSONText> CreateEmpty();
  static TRef<IJSONText> CreateFromString(const std::string& text);
  static TRef<IJSONText> CreateFromStream(TStream& stream);
  // Parses what the cursor writes with WriteToText; an in-memory value cannot write itself and
  // raises "TJSONValue.WriteToText not implemented.".
  static TRef<IJSONText> CreateFromCursor(const TRef<IJSONCursor>& cursor);

  TRef<IJSONArray> GetArrayAt(const std::string& path) override;
  bool GetBooleanAt(const std::string& path) override;
  double GetNumberAt(const std::string& path) override;
  TRef<IJSONObject> GetObjectAt(const std::string& path) override;
  std::string GetStringAt(const std::string& path) override;
  std::string GetasText() override;
  TRef<IJSONValue> GetValueAt(const std::string& path) override;
  std::string GetcompactText() override;
  TRef<IJSONValue> GetRoot() override { return FRoot; }
  void LoadFromFile(const std::string& fileName) override;
  void LoadFromStream(TStream& stream) override;
  void ReadFromString(const std::string& text) override;
  void SaveToStream(TStream& stream) override;
  void SetArrayAt(const std::string& path, const TRef<IJSONArray>& value) override;
  void SetBooleanAt(const std::string& path, bool value) override;
  void SetNumberAt(const std::string& path, double value) override;
  void SetObjectAt(const std::string& path, const TRef<IJSONObject>& value) override;
  void SetStringAt(const std::string& path, const std::string& value) override;
  void SetasText(const std::string& value) override { ReadFromString(value); }
  void SetRoot(const TRef<IJSONValue>& value) override {
    FRoot = value;
    FReadSize = 0;
  }

 private:
  TJSONText() = default;
  IJSONValue& CheckedRoot();

  TRef<IJSONValue> FRoot;
  // The size of the text the root was read from (0: unknown): what its text is expected to take.
  std::size_t FReadSize = 0;
};

}  // namespace halyard
