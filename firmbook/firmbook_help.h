// FIRMBOOK's help topics and their texts.
#pragma once

#include "common/help_box.h"

namespace firmbook {

// The topics FIRMBOOK passes to the field editor, its pick lists and
// questions (9 has no text).
enum HelpTopic {
  kMenuTopic = 1,    // the menu bar, editing a record, the record questions
  kFieldNamesTopic,  // Codes: the code fields
  kNamingTopic,      // Codes: a code field's name
  kCodeListTopic,    // Codes: a field's codes
  kEditCodeTopic,    // Codes: one code and its description
  kTransferTopic,    // the Transfer pick list
  kExportFileTopic,  // label and export file name
  kSelectTopic,      // selection criteria of label and export files
  kImportFileTopic = 10,
  kFieldUseTopic,   // field-use definition
  kFindTopic,       // Find criteria
  kBookNameTopic,   // configuration: address book name
  kEditorTopic,     // configuration: notes editor
  kPhonePathTopic,  // configuration: phone path
  kDataDirTopic,    // the data directory creation question
};

void GetFirmbookHelpText(int topic, common::HelpText& help);

}  // namespace firmbook
