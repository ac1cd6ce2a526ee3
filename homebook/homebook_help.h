// HOMEBOOK's help topics and their texts.
#pragma once

#include "common/help_box.h"

namespace homebook {

// The topics HOMEBOOK passes to the field editor and its questions.
enum HelpTopic {
  kEditTopic = 1,      // the menu bar, editing a record, the record questions
  kTransferMenuTopic,  // the Transfer pick list
  kExportFileTopic,    // label and export file name
  kIncludeTopic,       // "Do you want to include this record (Y/N) ?"
  kImportFileTopic,    // import file name
  kFieldUseTopic,      // field-use definition
  kFindTopic,          // Find criteria
  kSelectTopic,        // selection criteria of label and export files
  kBookNameTopic,      // configuration: address book name
  kPhonePathTopic,     // configuration: phone path
  kDataDirTopic,       // the data directory creation question
};

// Topics 1 to 11, at the top left but topic 9 at the bottom right. Other
// topics leave Style 0.
void GetHomebookHelpText(int topic, common::HelpText& help);

}  // namespace homebook
