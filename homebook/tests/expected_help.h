// HOMEBOOK's help texts as the box must show them, for the tests that read
// them from the provider and from the screen.
#pragma once

#include <cstddef>
#include <sstream>
#include <string>
#include <vector>

namespace homebook::testing {

// One topic as the tests expect it. The texts are written out again here instead of being taken
// from the provider's table, so an accidental change on either side shows up as a difference.
struct ExpectedTopic {
  int topic;
  // Has to be at least the length of the longest line, because ExpectedLines cuts as well as pads
  // to it.
  std::size_t width;
  int style;
  // The lines; "|" marks the end of a line whose last characters (or all
  // of them) are blanks in the box.
  const char* text;
};

// Raw strings keep line breaks and leading blanks as typed, so the text starts right after the
// opening bracket and continuation lines must not be indented to suit the code. The entries stand
// in topic order because Expected finds them by position. The closing bracket follows the last
// line directly; a line break before it would add nothing, since getline does not report an empty
// piece at the end.
inline constexpr ExpectedTopic kExpectedHelp[] = {
    {1, 43, 2, R"(Private address book functions are:
|
 Add      - add a new record
 Update   - update current record
 Delete   - delete current record
 Next     - display next record
 Prev     - display previous record
 Find     - find a record using user input
 Transfer - create label files, import and
            export data
|)"},
    {2, 44, 2, R"(The TRANSFER menu has the following options:
|
Create label file - creates an ASCII comma
    delimited file for use with the label
    utility or for mail-merging with certain
    wordprocessors. Only the name & address
    fields are used in the export file.
Export to ASCII file - creates an ASCII file
    the same as above except that all the
    fields can be used and the field order
    can be determined. This function is used
    to communicate with other packages.
Import ASCII file - imports data from an
    ASCII comma delimited file into the
    address book database.
Define Import/Export - used to define what
    fields are used when Importing and
    Exporting data, and also what order they
    are put in.)"},
    {3, 42, 2, R"(The FILE NAME is the name of the file that
the exported data will be written to.
The file will automatically be given the
file type  .ACD  so only the first part of
file name should entered.)"},
    {4, 41, 2, R"(USE SEARCH CRITERIA ONLY - the selection
     of address records will be based on
     the search criteria entered into the
     address fields only. If no search
     criteria was entered then all the
     address records will be used.
PROMPT FOR INCLUSION - using the search
     criteria entered into the address
     record fields there will also be a
     prompt for inclusion of each record.)"},
    {5, 42, 2, R"(The FILE NAME is the name of the file that
contains the data to be imported. The file
name can be just the name or the full path
and name.)"},
    {6, 42, 2, R"(The DEFINE IMPORT/EXPORT function enables
you to define what fields are used for the
import and export of data, and also in
what order the data is put in.
The definition file is saved so that all
future import/export operations will use
this definition until it is changed.
To setup the definition, enter a number in
the fields that are to be used for the
import/export. The numbers should reflect
the order in which the data is to be
imported/exported.)"},
    {7, 42, 2, R"(To FIND a record, enter in SEARCH CRITERIA
and then press F2. The first record in the
database which matches the search criteria
will be displayed.
If search criteria only is put in the
First name field or the Surname field
then a fast Btree search is done,
otherwise, a sequential search is done.)"},
    {8, 42, 2, R"(By entering in SEARCH CRITERIA you can
selectively extract records from the
database.
If all the records are required then just
press F2.)"},
    {9, 41, 3, R"(This is the name that will appear on the
divider at the bottom of the address book
entry screen and helps identify different
address books from each other.)"},
    {10, 43, 2, R"(Each address book or group of address books
can be configured to have a corresponding
phone book. To enable this, as with the
address books, each phone book has to have
its own data directory. This is the path to
that data directory.)"},
    {11, 44, 2, R"(The address book has been configured to use
a data directory that does not exist yet.
This is probably because this is the first
time the address book has been used.
Answering Yes here will create the directory
for you.)"},
};

// The topic must be 1 to 11, as the index is not checked. Topic 1 is entry 0.
inline const ExpectedTopic& Expected(int topic) {
  return kExpectedHelp[topic - 1];
}

// The topic's lines, each padded with blanks to its width.
inline std::vector<std::string> ExpectedLines(const ExpectedTopic& t) {
  std::vector<std::string> lines;
  std::istringstream in(t.text);
  // The last line has no line break after it, but getline still delivers it. The bar that ends
  // topic 1 keeps its final blank line from being lost: without it the text would end in a line
  // break and yield 10 lines instead of 11.
  for (std::string line; std::getline(in, line);) {
    // The bar goes before the padding, otherwise it would remain in the middle of the line. A lone
    // bar becomes an empty string and then, in topic 1, 43 blanks.
    if (!line.empty() && line.back() == '|') line.pop_back();
    line.resize(t.width, ' ');
    lines.push_back(line);
  }
  return lines;
}

}  // namespace homebook::testing
