// qbxsetup import of cards: a file of vCards, or a folder of .vcf files
// taken in the order of their names, each card stored as a new record by
// the comma-delimited import's store (batches of up to kImportBatch, the
// write lock taken per batch). A card that does not read, and a .vcf file
// that holds no card, is damaged: counted, never stored in part.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "addressbook/description.h"
#include "addressbook/import_file.h"
#include "addressbook/vcard.h"

namespace qbxsetup {

struct CardCounts {
  book::ImportCounts store;  // stored, failed, skipped (no name, company or address)
  std::int32_t damaged = 0;  // cards that did not read
  std::int32_t cut = 0;      // cards stored with a field cut to its capacity
  std::int32_t endCard = 0;  // the card whose store ended the import, 0 when none did
  std::string firstDamage;   // where the first damaged card is and why
};

// Whether the file at host path starts with BEGIN:VCARD (its first line
// that is not blank), or path is a folder: an import of cards.
bool IsCardImport(const std::string& hostPath);

// The host files a card import of hostPath reads: the path itself, or a
// folder's .vcf files (letter case ignored) in the order of their names.
std::vector<std::string> CardFiles(const std::string& hostPath);

// Reads the files and stores their cards into the open book of desc by
// hooks.store; a file that cannot be read counts as one damaged card.
void ImportCards(const book::BookDescription& desc, const book::CardFields& fields,
                 const std::vector<std::string>& files, const book::ImportHooks& hooks,
                 CardCounts& counts);

// The summary's counts: "n stored, n skipped, n failed, n damaged, n cut".
std::string CardCountsText(const CardCounts& counts);

}  // namespace qbxsetup
