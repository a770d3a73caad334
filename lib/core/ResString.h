// Texts the program carries under numbers, like the string table of a resource file: a record
// pairs a number with its text, and a text can be looked up by its number once registered.
#pragma once

#include <string>

namespace halyard {

// One text of the table. Declare each as a constant beside the code that raises or shows it.
struct TResStringRec {
  int Identifier;
  const char* Text;
};

// The number of a text, for the calls that take one.
enum class TResStringId : int {};

// Adds the record to the process's table; a number registered again takes the later text.
void RegisterResString(const TResStringRec& record);
// The text of a registered number; the empty text for a number never registered.
std::string LoadResString(TResStringId identifier);
// The record's own text.
std::string LoadResString(const TResStringRec& record);

}  // namespace halyard
