// JSON documents.
#include "json/JSONText.h"

#include "core/Streams.h"
#include "json/JSONEncoder.h"
#include "json/JSONExceptions.h"
#include "json/JSONParser.h"
#include "json/JSONValues.h"

namespace halyard {

namespace {
constexpr const char* kNoRoot = "JSON document has no root";
}  // namespace

// With a null `root` the document still gets a tree, so path setters work on it at once; after
// CreateEmpty they raise until a load or SetRoot supplies a root.
TJSONText::TJSONText(const TRef<IJSONValue>& root)
    : FRoot(root ? root : TRef<IJSONValue>(MakeRef<TJSONObject>())) {}

TRef<IJSONText> TJSONText::Create(const TRef<IJSONValue>& root) {
  return MakeRef<TJSONText>(root);
}

// Uses `new` directly because the default constructor is private, which MakeRef cannot reach.
TRef<IJSONText> TJSONText::CreateEmpty() { return TRef<IJSONText>(new TJSONText()); }

TRef<IJSONText> TJSONText::CreateFromString(const std::string& text) {
  TRef<IJSONText> document = CreateEmpty();
  document->ReadFromString(text);
  return document;
}

TRef<IJSONText> TJSONText::CreateFromStream(TStream& stream) {
  TRef<IJSONText> document = CreateEmpty();
  document->LoadFromStream(stream);
  return document;
}

TRef<IJSONText> TJSONText::CreateFromCursor(const TRef<IJSONCursor>& cursor) {
  TRef<IJSONText> document = CreateEmpty();
  TMemoryStream stream;
  cursor->WriteToText(stream);
  // Writing leaves the position at the end, and the load reads from the position onward; without
  // the rewind it would find no text.
  stream.SetPosition(0);
  document->LoadFromStream(stream);
  return document;
}

// The reference is borrowed from FRoot, so it must not be kept across a load or SetRoot, which may
// release that value.
IJSONValue& TJSONText::CheckedRoot() {
  if (!FRoot) throw EJSONError(kNoRoot);
  return *FRoot;
}

TRef<IJSONArray> TJSONText::GetArrayAt(const std::string& path) {
  return CheckedRoot().Lookup(path)->GetasArray();
}

bool TJSONText::GetBooleanAt(const std::string& path) {
  return CheckedRoot().Lookup(path)->GetasBoolean();
}

double TJSONText::GetNumberAt(const std::string& path) {
  return CheckedRoot().Lookup(path)->GetasNumber();
}

TRef<IJSONObject> TJSONText::GetObjectAt(const std::string& path) {
  return CheckedRoot().Lookup(path)->GetasObject();
}

std::string TJSONText::GetStringAt(const std::string& path) {
  return CheckedRoot().Lookup(path)->GetasString();
}

TRef<IJSONValue> TJSONText::GetValueAt(const std::string& path) {
  return CheckedRoot().Lookup(path);
}

std::string TJSONText::GetasText() {
  if (!FRoot) return std::string();
  // The hint is a named local so that it lives until the text is built. FReadSize is only an
  // estimate: after reading 5000 bytes it stays 5000 even if setters then grow the tree.
  TJSONTextSizeHint hint(FReadSize);
  return FRoot->GetasText();
}

std::string TJSONText::GetcompactText() {
  if (!FRoot) return std::string();
  TJSONTextSizeHint hint(FReadSize);
  return FRoot->GetcompactText();
}

void TJSONText::LoadFromFile(const std::string& fileName) {
  // Cleared before parsing: if the parse throws, the assignment below never runs and the old root
  // cannot linger. The size stays 0, as this load does not measure its input.
  FRoot = nullptr;
  FReadSize = 0;
  FRoot = ParseJSONFile(fileName);
}

void TJSONText::LoadFromStream(TStream& stream) {
  FRoot = nullptr;
  FReadSize = 0;
  FRoot = ParseJSONStream(stream);
}

void TJSONText::ReadFromString(const std::string& text) {
  FRoot = nullptr;
  FReadSize = 0;
  FRoot = ParseJSONText(text);
  // Recorded only once the parse has succeeded, so a failed read leaves the size at 0 along with
  // the null root.
  FReadSize = text.size();
}

void TJSONText::SaveToStream(TStream& stream) {
  if (!FRoot) return;
  TJSONAnsiStreamEncoder encoder(stream, 1, ' ');
  encoder.formatted = true;
  try {
    FRoot->encode(encoder);
  } catch (...) {
    // What was written before the failure stays in the stream, as when written byte by byte
    // (a short write of it fails in its place instead).
    encoder.Flush();
    throw;
  }
  // Outside the try block, so an error raised by this flush goes straight to the caller and does
  // not trigger a second flush.
  encoder.Flush();
}

// Containers are handed to Lookup itself as the value to place, whereas the scalar setters write
// into the value Lookup returns.
void TJSONText::SetArrayAt(const std::string& path, const TRef<IJSONArray>& value) {
  CheckedRoot().Lookup(path, JSONClass<TJSONArray>, value);
}

// The class passed along tells Lookup what to make at the end of a missing path; the returned
// value then takes `value`.
void TJSONText::SetBooleanAt(const std::string& path, bool value) {
  CheckedRoot().Lookup(path, JSONClass<TJSONBoolean>)->SetasBoolean(value);
}

void TJSONText::SetNumberAt(const std::string& path, double value) {
  CheckedRoot().Lookup(path, JSONClass<TJSONNumber>)->SetasNumber(value);
}

void TJSONText::SetObjectAt(const std::string& path, const TRef<IJSONObject>& value) {
  CheckedRoot().Lookup(path, JSONClass<TJSONObject>, value);
}

void TJSONText::SetStringAt(const std::string& path, const std::string& value) {
  CheckedRoot().Lookup(path, JSONClass<TJSONString>)->SetasString(value);
}

}  // namespace halyard
