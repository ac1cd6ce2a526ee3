/*
 * Reads vCards from a file or a folder and stores them through the same batch as the
 * comma-delimited import. IsCardImport decides whether the input is cards, CardFiles lists the
 * files, and ImportCards turns each card into a record for the batch. Damaged cards are counted
 * and passed over, so one bad card does not end the run.
 */
#include "tools/qbxsetup/card_import.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "addressbook/import_store.h"
#include "addressbook/vcard_read.h"
#include "tools/qbxsetup/book_cards.h"

namespace qbxsetup {

namespace {

namespace fs = std::filesystem;

// Enough of a file's start to find its first line that is not blank.
constexpr std::size_t kLookAhead = 4096;

bool ReadWhole(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

bool IsVcfName(const fs::path& p) {
  std::string ext = p.extension().string();
  // tolower is defined for unsigned char values and EOF, so a plain char that may be negative is
  // cast first.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return ext == ".vcf";
}

}  // namespace

bool IsCardImport(const std::string& hostPath) {
  std::error_code ec;
  if (fs::is_directory(hostPath, ec)) return true;
  std::ifstream in(hostPath, std::ios::binary);
  std::string head(kLookAhead, '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  // Cut to what was really read, so a 300-byte file is not judged with 3796 zero bytes behind it.
  head.resize(static_cast<std::size_t>(in.gcount()));
  return book::StartsWithCard(head);
}

std::vector<std::string> CardFiles(const std::string& hostPath) {
  std::error_code ec;
  if (!fs::is_directory(hostPath, ec)) return {hostPath};
  std::vector<std::string> files;
  for (const fs::directory_entry& e : fs::directory_iterator(hostPath, ec)) {
    if (e.is_regular_file(ec) && IsVcfName(e.path())) files.push_back(e.path().string());
  }
  // A directory is listed in no fixed order; sorting makes card numbers and the first damage the
  // same on every run.
  std::sort(files.begin(), files.end());
  return files;
}

void ImportCards(const book::BookDescription& desc, const book::CardFields& fields,
                 const std::vector<std::string>& files, const book::ImportHooks& hooks,
                 CardCounts& counts) {
  // The import ends at a store that ends it, as the comma-delimited one.
  book::ImportBatch batch(hooks, counts.store);
  std::int32_t cardNumber = 0;  // counted over all files
  const auto damage = [&](const std::string& file, int number, std::string_view why) {
    // Every damage is counted, but just the first is kept as text for the closing message.
    if (counts.damaged++ == 0) {
      counts.firstDamage = file + ": card " + std::to_string(number) + ", " + std::string(why);
    }
  };
  for (const std::string& file : files) {
    if (batch.Ended() || (hooks.stop && hooks.stop())) break;
    std::string text;
    if (!ReadWhole(file, text)) {
      // An unreadable file counts as one card, which keeps the numbers of later cards distinct.
      ++cardNumber;
      damage(file, 1, "the file cannot be read");
      continue;
    }
    int inFile = 0;
    book::ReadCards(
        text,
        [&](book::Card&& card) {
          ++inFile;
          ++cardNumber;
          if (batch.Ended()) return;
          const CardRecord r = RecordOfCard(desc, fields, card);
          // A card that gives no name is counted as skipped and never reaches the batch.
          if (!r.named) {
            ++counts.store.skipped;
            return;
          }
          if (hooks.read) hooks.read(r.record);
          // The card number takes the place of a line number, which is why endLine can be read as
          // a card number at the end.
          batch.Add(r.record, cardNumber, r.cut);
          counts.cut = batch.TaggedStored();
        },
        [&](int number, std::string_view why) {
          // Damaged cards count in inFile too; otherwise a file holding nothing else would be
          // reported again as having no card.
          ++inFile;
          ++cardNumber;
          damage(file, number, why);
        });
    // A .vcf file without a single card is a damaged one.
    if (inFile == 0) {
      ++cardNumber;
      damage(file, 1, "no card in the file");
    }
  }
  // Records still waiting in the batch are stored here, so the cut count must be read once more
  // afterwards.
  batch.Flush();
  counts.cut = batch.TaggedStored();
  counts.endCard = counts.store.endLine;
}

std::string CardCountsText(const CardCounts& c) {
  std::string text = std::to_string(c.store.stored) + " stored, " +
                     std::to_string(c.store.skipped) + " skipped, " +
                     std::to_string(c.store.notStored) + " failed, " + std::to_string(c.damaged) +
                     " damaged, " + std::to_string(c.cut) + " cut";
  if (c.store.unknown > 0) {
    text += ", " + std::to_string(c.store.unknown) + " unknown until the rebuild";
  }
  return text;
}

}  // namespace qbxsetup
