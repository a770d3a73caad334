/*
 * Compiles a GELLO text, picks out its top-level `metadata` declaration and turns the tuple
 * literal found there into a live OCL value. The value is then checked field by field against the
 * expected System classes before it is handed out. One message list runs through the whole path:
 * the parser writes to it first, the validation appends to it, and its text ends up in the
 * exception. A text without a metadata tuple is not an error and yields null.
 */
#include "cds/ebGelloDSRepository.h"

#include "core/SysUtils.h"
#include "gello/GelloCodeBuilder.h"
#include "gello/ebGellov2Parser.h"
#include "ocl/ebOCLImpl.h"
#include "rtti/RTTIClassIntf.h"
#include "rtti/RttiStatements.h"

namespace halyard {

TRef<IOCLAny> TGelloMetadataHandler::BuildMetaData(const std::string& gelloCode) {
  TStringList messages;
  TRef<IGellov2Parser> parser = CreateGelloParser();
  Gello_rev2a_norwYaccClass* yacc = parser->GetGelloYacc();
  // The parser gets a pointer to a local list, so it is detached again on both the normal and the
  // exception path before this function is left.
  yacc->SetMessages(&messages);
  bool parsed = false;
  try {
    parsed = parser->Parse(gelloCode);
  } catch (const std::exception&) {
    yacc->SetMessages(nullptr);
    throw EGelloMetadataException(kMetadataSyntaxError + messages.Text() + ")");
  }
  yacc->SetMessages(nullptr);
  if (!parsed) throw EGelloMetadataException(kMetadataParseFailed + messages.Text());

  TRef<IRTTIPackage> scope = yacc->IsPackage() ? yacc->PackageScope() : yacc->MainScope();
  if (!scope) return nullptr;
  TRef<IRTTIProperty> property =
      Supports<IRTTIProperty>(scope->Lookup("metadata", InterfaceIdOf<IRTTIProperty>()));
  if (!property) return nullptr;
  TRef<IRTTIValue> value = property->GetPropertyValue();
  // Tested before build_literal, so a `metadata` declared with some other kind of expression
  // counts as no metadata instead of as an invalid block.
  if (!Supports<IRTTITupleValue>(value)) return nullptr;
  TRef<IOCLAny> metadata = TGelloVMExecutable::build_literal(value, property->GetPropertyType());
  if (!metadata) return nullptr;
  if (!ValidateMetaData(metadata, messages)) {
    messages.Insert(0, kMetadataValidationErrors);
    throw EGelloMetadataException(messages.Text());
  }
  return metadata;
}

namespace {

// The declared type of a field passes as `expected`; else one message for the missing field or
// the wrong type.
bool CheckMetadataField(const TRef<IRTTIClass>& type, const std::string& field, const TRef<IRTTIClass>& expected,
                        TStringList& errors) {
  TRef<IRTTIProperty> property = type ? type->GetPropertyByName(field) : nullptr;
  if (!property) {
    errors.Add(Format(kMetadataMissingValue, {field}));
    return false;
  }
  TRef<IRTTIClass> declared = property->GetPropertyType();
  // When either class is null the check fails, and the message shows an empty name in its place.
  if (declared && expected && declared->IsClass(expected)) return true;
  errors.Add(Format(kMetadataWrongType, {field, expected ? expected->GetName() : std::string(),
                                         declared ? declared->GetName() : std::string()}));
  return false;
}

}  // namespace

bool TGelloMetadataHandler::ValidateMetaData(const TRef<IOCLAny>& metadata, TStringList& errors) {
  // The list may already hold compiler messages, so success is judged by growth and not by
  // emptiness. With null metadata the type is null too and each of the eight fields is reported as
  // missing.
  const int before = errors.Count();
  TRef<IRTTIClass> type = metadata ? metadata->GetInstanceType() : nullptr;
  const TRef<IRTTIClass> integerClass = OCLSystemClass(&TOCLSystemClasses::Integer);
  const TRef<IRTTIClass> stringClass = OCLSystemClass(&TOCLSystemClasses::String);
  const TRef<IRTTIClass> stringsClass = OCLSystemClass(&TOCLSystemClasses::SequenceString);

  CheckMetadataField(type, "version", integerClass, errors);

  TRef<IRTTIProperty> revision = type ? type->GetPropertyByName("revision") : nullptr;
  TRef<IRTTIClass> revisionType = revision ? revision->GetPropertyType() : nullptr;
  // A revision declared as a String is accepted only with the value "auto", so "3" in quotes is
  // refused while a plain 3 goes to the Integer check. That branch also reports a missing
  // revision.
  if (revisionType && revisionType->IsClass(stringClass)) {
    TRef<IRTTIClassInstance> value = metadata->GetPropertyByName("revision");
    if (!value || value->GetasString() != "auto") errors.Add(kMetadataRevisionAuto);
  } else {
    CheckMetadataField(type, "revision", integerClass, errors);
  }

  for (const char* field : {"title", "purpose", "author", "date", "identifier"})
    CheckMetadataField(type, field, stringClass, errors);
  CheckMetadataField(type, "keywords", stringsClass, errors);
  return errors.Count() == before;
}

}  // namespace halyard
