// The help texts both address books show, word for word: the Transfer
// pick list and its files, the field-use definition, the book name and
// phone path of the configuration and the data-directory question.
#pragma once

#include <string_view>

namespace book {

// The Transfer pick list.
inline constexpr std::string_view kTransferMenuHelp[] = {
    "The TRANSFER menu has the following options:",
    "",
    "Create label file - creates an ASCII comma",
    "    delimited file for use with the label",
    "    utility or for mail-merging with certain",
    "    wordprocessors. Only the name & address",
    "    fields are used in the export file.",
    "Export to ASCII file - creates an ASCII file",
    "    the same as above except that all the",
    "    fields can be used and the field order",
    "    can be determined. This function is used",
    "    to communicate with other packages.",
    "Import ASCII file - imports data from an",
    "    ASCII comma delimited file into the",
    "    address book database.",
    "Define Import/Export - used to define what",
    "    fields are used when Importing and",
    "    Exporting data, and also what order they",
    "    are put in.",
};

// The name of a label or export file.
inline constexpr std::string_view kExportFileHelp[] = {
    "The FILE NAME is the name of the file that",
    "the exported data will be written to.",
    "The file will automatically be given the",
    "file type  .ACD  so only the first part of",
    "file name should entered.",
};

// The selection criteria of label and export files.
inline constexpr std::string_view kSelectHelp[] = {
    "By entering in SEARCH CRITERIA you can",
    "selectively extract records from the",
    "database.",
    "If all the records are required then just",
    "press F2.",
};

// The name of an import file.
inline constexpr std::string_view kImportFileHelp[] = {
    "The FILE NAME is the name of the file that",
    "contains the data to be imported. The file",
    "name can be just the name or the full path",
    "and name.",
};

// The field-use definition.
inline constexpr std::string_view kFieldUseHelp[] = {
    "The DEFINE IMPORT/EXPORT function enables", "you to define what fields are used for the",
    "import and export of data, and also in",    "what order the data is put in.",
    "The definition file is saved so that all",  "future import/export operations will use",
    "this definition until it is changed.",      "To setup the definition, enter a number in",
    "the fields that are to be used for the",    "import/export. The numbers should reflect",
    "the order in which the data is to be",      "imported/exported.",
};

// Configuration: the book's name.
inline constexpr std::string_view kBookNameHelp[] = {
    "This is the name that will appear on the",
    "divider at the bottom of the address book",
    "entry screen and helps identify different",
    "address books from each other.",
};

// Configuration: the phone path.
inline constexpr std::string_view kPhonePathHelp[] = {
    "Each address book or group of address books", "can be configured to have a corresponding",
    "phone book. To enable this, as with the",     "address books, each phone book has to have",
    "its own data directory. This is the path to", "that data directory.",
};

// The question whether to create the data directory.
inline constexpr std::string_view kDataDirHelp[] = {
    "The address book has been configured to use",  "a data directory that does not exist yet.",
    "This is probably because this is the first",   "time the address book has been used.",
    "Answering Yes here will create the directory", "for you.",
};

}  // namespace book
