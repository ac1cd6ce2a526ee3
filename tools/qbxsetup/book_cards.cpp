#include "tools/qbxsetup/book_cards.h"

#include "firmbook/address_record.h"
#include "homebook/home_record.h"

namespace qbxsetup {

namespace {

constexpr book::CardFields kFirmCard{
    .first = firmbook::kFirst,
    .surname = firmbook::kSurname,
    .title = firmbook::kTitle,
    .position = firmbook::kPosition,
    .company = firmbook::kCompany,
    .address = {firmbook::kAddress1, firmbook::kAddress2, firmbook::kAddress3, firmbook::kAddress4},
    .postCode = firmbook::kPostCode,
    .addressType = "WORK",
    .phones = {{{firmbook::kPhoneNo, "WORK,VOICE"}, {firmbook::kFaxNo, "FAX"}}},
    .notes = {firmbook::kNotes1, firmbook::kNotes2, firmbook::kNotes3},
    .firstCode = firmbook::kCodeA,
    .codeCount = firmbook::kCodeFields,
};

constexpr book::CardFields kHomeCard{
    .first = homebook::kFirst,
    .surname = homebook::kSurname,
    .title = homebook::kTitle,
    .position = 0,
    .company = 0,
    .address = {homebook::kAddress1, homebook::kAddress2, homebook::kAddress3, homebook::kAddress4},
    .postCode = homebook::kPostCode,
    .addressType = "HOME",
    .phones = {{{homebook::kHomeNo, "HOME,VOICE"}, {homebook::kWorkNo, "WORK,VOICE"}}},
    .notes = {homebook::kNotes1, homebook::kNotes2, homebook::kNotes3},
    .firstCode = 0,
    .codeCount = 0,
};

}  // namespace

const book::CardFields& CardFieldsFor(bool home) {
  return home ? kHomeCard : kFirmCard;
}

}  // namespace qbxsetup
