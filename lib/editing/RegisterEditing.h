// The editing model's services for the libraries below it: the staff-record editor of the
// inbox's provider pages, served by the model's provider editor and viewer.
#pragma once

namespace halyard {

// Installs the record editor (EditSTFRecord). Safe to call more than once.
void RegisterEditing();

}  // namespace halyard
