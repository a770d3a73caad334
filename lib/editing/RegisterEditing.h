// The editing model's services for the libraries below it: the staff-record editor of the
// inbox's provider pages, served by the model's provider editor and viewer, and the main
// window's composed documents, held in editing models.
#pragma once

namespace halyard {

// Installs the record editor (EditSTFRecord) and the composed-document factory. Safe to call
// more than once.
void RegisterEditing();

}  // namespace halyard
