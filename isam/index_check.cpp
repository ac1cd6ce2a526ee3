/*
 * Checks the structure of an open set and returns each fault found as a line of text, repairing
 * nothing. For an index it collects the free records, walks the tree from the root, then follows
 * the index's own free chain. The pages of the tree and of that chain must not overlap and must
 * together make up pages 1 to the highest allocated. An empty report means that no fault was
 * found.
 */
#include "isam/index_check.h"

#include <optional>
#include <set>
#include <string_view>

#include "isam/data_blocks.h"
#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/index_tree.h"
#include "isam/page_pool.h"

namespace isam {

namespace {

// A key with its record number, as CompareKeys needs both. The key is a copy, so it stays good
// while the walk goes on to other pages.
struct Bound {
  std::string key;
  std::int32_t recNo = 0;
};

// Puts the caller's result back on every return, since the reads of a check change DbOk and
// DbError. It must be declared before the first of them.
class KeepResult {
 public:
  KeepResult() : ok_(DbOk), error_(DbError) {}
  ~KeepResult() {
    DbOk = ok_;
    DbError = error_;
  }

 private:
  bool ok_;
  std::int16_t error_;
};

std::string Page(std::int32_t n) {
  return "page " + std::to_string(n);
}

// Follows a free chain from head; reports loops, links outside 1..highest
// and a length other than expected. Returns the slots on it.
std::set<std::int32_t> WalkFreeChain(FileSet& fs, int i, std::vector<std::string>& report,
                                     const char* what) {
  // The set also bounds the walk: numbers must lie in 1..allocated and may not repeat. A chain 5,
  // 3, 5 stops at the second 5 with two slots collected.
  std::set<std::int32_t> chain;
  const FileDesc& d = fs.desc[i];
  std::int32_t n = d.freeHead;
  while (n != kNoFreeSlot) {
    if (n < 1 || n > d.allocated) {
      report.push_back(std::string("Free chain of the ") + what + " leads to " + std::to_string(n) +
                       ", outside the file");
      break;
    }
    if (!chain.insert(n).second) {
      report.push_back(std::string("Free chain of the ") + what + " loops at " + std::to_string(n));
      break;
    }
    platform::LeI32 next;
    ResetResult();
    if (i == 0) {
      ReadSlot(fs, n, 0, sizeof next, &next);  // a block may hold it
    } else {
      FileReadAt(fs.indexFile, SlotOffset(fs, i, n), sizeof next, &next);
    }
    if (!DbOk) {
      report.push_back(std::string("Free chain of the ") + what + " cannot be read at " +
                       std::to_string(n) + " (error " + std::to_string(DbError) + ")");
      break;
    }
    n = next;
  }
  // Compared after a broken-off walk too, so one bad link often gives two lines.
  if (std::int32_t(chain.size()) != d.freeCount) {
    report.push_back(std::string("Free chain of the ") + what + " holds " +
                     std::to_string(chain.size()) + " slots, its header says " +
                     std::to_string(d.freeCount));
  }
  return chain;
}

// Serves one walk: Run adds to the counters without clearing them, and Pages is complete only
// after it. The object holds references, so the free records and the report must outlive it.
class TreeCheck {
 public:
  TreeCheck(FileSet& fs, int keyNo, const std::set<std::int32_t>& freeRecords,
            std::vector<std::string>& report)
      : fs_(fs), keyNo_(keyNo), d_(fs.desc[keyNo]), freeRecords_(freeRecords), report_(report) {}

  void Run() {
    // Root 0 is an empty tree, which is right only if the header counts 0 entries.
    if (d_.root != 0) Walk(d_.root, 1, std::nullopt, std::nullopt);
    if (entries_ != d_.entryCount) {
      report_.push_back("Index counts " + std::to_string(d_.entryCount) +
                        " entries, its tree holds " + std::to_string(entries_));
    }
  }
  const std::set<std::int32_t>& Pages() const { return pages_; }

 private:
  // Strictly before: two entries that compare equal are reported as out of order.
  bool Before(const Bound& a, const Bound& b) const {
    return CompareKeys(a.key, a.recNo, b.key, b.recNo, d_.allowDuplicates) < 0;
  }

  // Checks a page, then its children, depth first. low and high are the parent entries on either
  // side of the subtree; an empty one means no limit on that side.
  void Walk(std::int32_t page, int depth, const std::optional<Bound>& low,
            const std::optional<Bound>& high) {
    if (depth > kPathLength) {
      report_.push_back("Tree deeper than " + std::to_string(kPathLength) + " levels at " +
                        Page(page));
      return;
    }
    if (page < 1 || page > d_.allocated) {
      report_.push_back("Child " + Page(page) + " lies outside the index");
      return;
    }
    // A page met again is not walked again, so a cycle ends here and its entries are not counted
    // twice.
    if (!pages_.insert(page).second) {
      report_.push_back("2nd reference to " + Page(page));
      return;
    }
    PageBuffer* b = FetchPage(&fs_, keyNo_, page);
    if (!b) {
      report_.push_back(Page(page) + " cannot be read (error " + std::to_string(DbError) + ")");
      return;
    }
    const PageImage img = b->image();  // the walk below takes other buffers
    const int count = img.count;
    const bool root = page == d_.root;
    // Only the root may hold fewer than kMinEntries, down to 1.
    if (count > kPageEntries || count < (root ? 1 : kMinEntries)) {
      report_.push_back(Page(page) + " holds " + std::to_string(count) + " entries");
    }
    // A damaged count is cut to what a page can hold, so the loops stay inside the image.
    const int n = count > kPageEntries ? kPageEntries : count;
    entries_ += n;
    const bool leaf = img.leftmost == 0;
    // Starting from low also tests the first key against the parent. Between parent keys 10 and
    // 20, a page with 12 and 15 is checked as 10 < 12 < 15, and then 15 < 20.
    std::optional<Bound> prev = low;
    for (int i = 1; i <= n; ++i) {
      const PageEntry& e = img.at(i);
      if (e.key.len > d_.keyLength)
        report_.push_back("Key longer than the index allows on " + Page(page));
      if ((e.child == 0) != leaf) report_.push_back(Page(page) + " mixes leaf and inner entries");
      if (e.recNo < 1 || e.recNo > fs_.desc[0].allocated) {
        report_.push_back("Record " + std::to_string(e.recNo) + " on " + Page(page) +
                          " lies outside the data file");
      } else if (freeRecords_.count(e.recNo)) {
        report_.push_back("Record " + std::to_string(e.recNo) + " on " + Page(page) + " is free");
      }
      Bound here{std::string(KeyOf(e)), e.recNo};
      if (prev && !Before(*prev, here)) report_.push_back("Keys out of order on " + Page(page));
      prev = here;
    }
    // The last key is enough, as the loop has compared the earlier ones with each other.
    if (n > 0 && high && !Before(*prev, *high))
      report_.push_back("Keys out of order on " + Page(page));
    if (leaf) {
      // The first leaf sets the depth for all the others. Depths start at 1, so 0 means no leaf
      // yet.
      if (leafDepth_ == 0) leafDepth_ = depth;
      if (leafDepth_ != depth) report_.push_back("Child page depth differs at " + Page(page));
      return;
    }
    // n entries have n + 1 children. With n = 2, child 0 lies between low and entry 1, child 1
    // between entries 1 and 2, child 2 between entry 2 and high. A child number 0 on an inner page
    // is reported by the range check in Walk.
    for (int i = 0; i <= n; ++i) {
      std::optional<Bound> lo =
          i == 0 ? low : Bound{std::string(KeyOf(img.at(i))), img.at(i).recNo};
      std::optional<Bound> hi =
          i == n ? high : Bound{std::string(KeyOf(img.at(i + 1))), img.at(i + 1).recNo};
      Walk(img.ChildAt(i), depth + 1, lo, hi);
    }
  }

  FileSet& fs_;
  int keyNo_;
  const FileDesc& d_;
  const std::set<std::int32_t>& freeRecords_;
  std::vector<std::string>& report_;
  // Holds unreadable pages too, so they are not reported as lost as well.
  std::set<std::int32_t> pages_;
  std::int32_t entries_ = 0;
  int leafDepth_ = 0;
};

}  // namespace

std::vector<std::string> CheckIndex(FileSet* fs, int keyNo) {
  KeepResult keep;
  std::vector<std::string> report;
  // Number 0 is refused because descriptor 0 belongs to the data file.
  if (!fs || keyNo < 1 || keyNo > fs->keyCount) {
    report.push_back("No such index");
    return report;
  }
  // Faults of the data file's chain are dropped here; CheckDataFile reports them.
  std::vector<std::string> dataReport;
  const auto freeRecords = WalkFreeChain(*fs, 0, dataReport, "data file");
  TreeCheck tree(*fs, keyNo, freeRecords, report);
  tree.Run();
  const auto freePages = WalkFreeChain(*fs, keyNo, report, "index");
  for (std::int32_t p : freePages) {
    if (tree.Pages().count(p)) report.push_back("Free " + Page(p) + " is in the tree");
  }
  // With 6 pages allocated, 1, 2 and 4 in the tree and 3 and 5 free, page 6 is lost. Where the
  // walk broke off, pages below that point that were not reached otherwise are listed too.
  for (std::int32_t p = 1; p <= fs->desc[keyNo].allocated; ++p) {
    if (!tree.Pages().count(p) && !freePages.count(p)) report.push_back(Page(p) + " is lost");
  }
  return report;
}

// Follows the free chain only; the records themselves are not read.
std::vector<std::string> CheckDataFile(FileSet* fs) {
  KeepResult keep;
  std::vector<std::string> report;
  if (!fs) {
    report.push_back("No file set");
    return report;
  }
  WalkFreeChain(*fs, 0, report, "data file");
  return report;
}

}  // namespace isam
