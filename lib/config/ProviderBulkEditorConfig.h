// The provider bulk editor: undo depth, look-up, routing server, country profile and the layout
// of its columns.
#pragma once

#include <string>

#include "config/ProviderBulkEditorConfigGen.h"

namespace halyard {

class TStringList;

inline constexpr const char* kColumnWidthPrefix = "ColumnWidth_";
inline constexpr int kDefaultColumnWidth = 100;

// The hidden columns are one key of lower-case comma text.
class IProviderBulkEditorConfig : public virtual IProviderBulkEditorConfigGen {
 public:
  // Key "ColumnWidth_" + the identifier as given; 100 when not stored.
  virtual int GetColumnWidth(const std::string& identifier) = 0;
  virtual void SetColumnWidth(const std::string& identifier, int value) = 0;
  // False when the identifier, in lower case, is hidden.
  virtual bool GetColumnVisibility(const std::string& identifier) = 0;
  // Hides or shows the column; writes only when that changes the hidden columns. The hidden
  // columns are re-read and written under the settings' exclusive lock, so that two writers do
  // not lose each other's change.
  virtual void SetColumnVisibility(const std::string& identifier, bool value) = 0;
  // Deletes every key of the section that begins with "ColumnWidth_" (case counting).
  virtual void ClearColumnWidths() = 0;
  // Replaces the list's items by the hidden columns, lower-cased. Null fails the assertion
  // "AList not assigned" and reads nothing.
  virtual void RetrieveHiddenColumns(TStringList* list) = 0;
  // Stores the list's comma text lower-cased. Null fails the assertion "AList not assigned" and
  // writes nothing.
  virtual void SaveHiddenColumns(const TStringList* list) = 0;
  virtual void ClearHiddenColumns() = 0;
};

class TProviderBulkEditorConfig : public TProviderBulkEditorConfigGen,
                                  public virtual IProviderBulkEditorConfig {
 public:
  using TProviderBulkEditorConfigGen::TProviderBulkEditorConfigGen;

  int GetColumnWidth(const std::string& identifier) override;
  void SetColumnWidth(const std::string& identifier, int value) override;
  bool GetColumnVisibility(const std::string& identifier) override;
  void SetColumnVisibility(const std::string& identifier, bool value) override;
  void ClearColumnWidths() override;
  void RetrieveHiddenColumns(TStringList* list) override;
  void SaveHiddenColumns(const TStringList* list) override;
  void ClearHiddenColumns() override;
};

}  // namespace halyard
