// The rule wizard's terminology look-ups: a look-up names the terminology system it serves, lets
// the user pick a code in a dialog and hands back the pick as a generic item (a key and text
// fields). The look-ups themselves open windows and live with them; here are the interfaces, the
// generic item and list, and the process-wide registry with its reading side.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "collections/LockedInterfaceList.h"
#include "core/StringList.h"
#include "core/ebInterfaceBase.h"
#include "rtti/model/RTTITypes.h"

namespace halyard {

class IGelloWizardLookupItem : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("5A8E2C41-7B3D-4F69-9E12-C4D7A0B58F63");
  static constexpr std::string_view kInterfaceName = "IGelloWizardLookupItem";
  // Appends a field; its 0-based index.
  virtual int AddField(const std::string& value) = 0;
  // Field `index`; the string list's "List index out of bounds (n)" outside the fields.
  virtual std::string GetFields(int index) = 0;
  virtual std::string GetKey() = 0;
  virtual void SetKey(const std::string& value) = 0;
  virtual int GetFieldCount() = 0;
};

class TGenericWizardLookupItem : public TebInterfacedObject, public virtual IGelloWizardLookupItem {
 public:
  TGenericWizardLookupItem() = default;
  explicit TGenericWizardLookupItem(std::string key) : FKey(std::move(key)) {}
  int AddField(const std::string& value) override;
  std::string GetFields(int index) override;
  std::string GetKey() override { return FKey; }
  void SetKey(const std::string& value) override { FKey = value; }
  int GetFieldCount() override { return FFields.Count(); }

 private:
  std::string FKey;
  TStringList FFields;
};

class IGelloWizardLookupList : public virtual IInterfaceList {
 public:
  static constexpr TGUID kIID = GUIDLiteral("2F7B9D03-61C4-4A8E-B5F2-8E3A1C6D7094");
  static constexpr std::string_view kInterfaceName = "IGelloWizardLookupList";
  // Appends field `displayField` of every item, in order.
  virtual void GetDisplayList(TStringList& list, int displayField) = 0;
  // Item `index`; EInvalidCast "Interface not supported" for an element of another kind.
  virtual TRef<IGelloWizardLookupItem> GetItems(int index) = 0;
  virtual void SetItems(int index, const TRef<IGelloWizardLookupItem>& value) = 0;
};

class TGelloWizardLookupList : public TLockedInterfaceList, public virtual IGelloWizardLookupList {
 public:
  void GetDisplayList(TStringList& list, int displayField) override;
  TRef<IGelloWizardLookupItem> GetItems(int index) override;
  void SetItems(int index, const TRef<IGelloWizardLookupItem>& value) override;
};

class IGelloWizardLookup : public virtual IInterface {
 public:
  static constexpr TGUID kIID = GUIDLiteral("9C14E6A7-3D58-4B0F-A2C9-71E5D8F0B326");
  static constexpr std::string_view kInterfaceName = "IGelloWizardLookup";
  // The terminology system served ("SCT", "LOINC").
  virtual std::string GetTerminologySystem() = 0;
  // Opens the picker modally; true and a new item when the user confirmed a pick, else false and
  // a null item.
  virtual bool LookupDialog(TRef<IGelloWizardLookupItem>& item) = 0;
  // The items of `key` without a dialog; `items` is always a new list.
  virtual bool LookupItems(const std::string& key, TRef<IGelloWizardLookupList>& items) = 0;
};

// The registry, in order of registration; safe from any thread.
void RegisterWizardLookup(const TRef<IGelloWizardLookup>& lookup);
std::vector<TRef<IGelloWizardLookup>> WizardLookups();
// The look-up of a terminology system, case ignored. Names the code-system map knows for one
// system find each other ("snomed-ct", "SNOMED CT" and "SCT"; "ln" and "LOINC"). Null when none
// serves it.
TRef<IGelloWizardLookup> FindLookup(const std::string& system);

}  // namespace halyard
