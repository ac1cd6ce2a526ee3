// Insertion. The new entry descends from the root to the leaf where it
// belongs; a page that overflows first tries to pass entries to a neighbour
// under the same parent (the right one, or the left one for the last
// child), and only splits when that neighbour is full as well. A split
// sends its middle entry up; a split root makes the tree one level higher.
//
// With X1..X63 the 62 entries of the full page P with the new entry in
// place and n the neighbour's count, P ends with ceil((n + 63) / 2) entries
// after balancing and the neighbour with the rest; a split leaves 31 in P
// and 31 in the new page.
#include <cstring>
#include <string>

#include "isam/error_model.h"
#include "isam/file_header.h"
#include "isam/index_file.h"
#include "isam/index_tree.h"
#include "isam/page_pool.h"

namespace isam {

namespace {

constexpr int kFull = kPageEntries + 1;  // a full page with the new entry in place

// X[1..63] of the page being balanced or split, in the page's width, kept
// outside the inserter so that each insertion does not clear it anew.
PageImage xEntries;

class Inserter {
 public:
  Inserter(FileSet& fs, int keyNo, std::int32_t recNo, std::string_view key)
      : fs_(fs), keyNo_(keyNo), d_(fs.desc[keyNo]) {
    u_.recNo = recNo;
    u_.child = 0;
    u_.key.Assign(key);
  }

  // True when the entry went in; DbOk false with DbError 0 when it exists.
  bool Run() {
    if (!Insert(d_.root, 0, 0, 1)) return false;
    if (grow_) {
      std::int32_t rootNo = 0;
      PageBuffer* r = NewPage(&fs_, keyNo_, rootNo);
      if (!r) return false;
      r->image().count = 1;
      r->image().leftmost = d_.root;
      r->image().Put(1, u_);
      MarkPageDirty(r);
      d_.root = rootNo;
    }
    return true;
  }

 private:
  PageBuffer* Fetch(std::int32_t page) { return FetchPage(&fs_, keyNo_, page); }

  // Inserts u_ below page (at position s of parent); grow_ says u_ is to go
  // into the page above.
  bool Insert(std::int32_t page, std::int32_t parent, int s, int depth) {
    if (page == 0) {
      grow_ = true;
      return true;
    }
    if (depth > kPathLength) {
      Fail(kErrDamaged);
      return false;
    }
    PageBuffer* b = FetchTreePage(fs_, keyNo_, page);
    if (!b) return false;
    int r, m;
    if (Bisect(b->image(), KeyOf(u_), u_.recNo, d_.allowDuplicates, r, m)) {
      Miss();
      return false;
    }
    if (!Insert(b->image().ChildAt(r), page, r, depth + 1)) return false;
    if (!grow_) return true;
    return InsertAfter(page, r, parent, s);
  }

  bool InsertAfter(std::int32_t page, int r, std::int32_t parent, int s) {
    PageBuffer* p = Fetch(page);
    if (!p) return false;
    PageImage& pi = p->image();
    const int count = pi.count;
    if (count < kPageEntries) {
      pi.Move(r + 2, r + 1, count - r);
      pi.Put(r + 1, u_);
      pi.count = count + 1;
      MarkPageDirty(p);
      grow_ = false;
      return true;
    }
    // X[1..63]: the page's entries with u_ after position r.
    PageImage& x = xEntries;
    x.width = pi.width;
    x.CopyIn(1, pi, 1, r);
    x.Put(r + 1, u_);
    x.CopyIn(r + 2, pi, r + 1, kPageEntries - r);
    if (parent != 0) {
      PageBuffer* q = Fetch(parent);
      if (!q) return false;
      const bool right = s < q->image().count;
      const std::int32_t sibling =
          right ? q->image().at(s + 1).child.Get() : q->image().ChildAt(s - 1);
      PageBuffer* sb = Fetch(sibling);
      if (!sb) return false;
      if (sb->image().count < kPageEntries) {
        // p, q and sb are the three most recently used buffers: all held.
        if (right) {
          BalanceRight(p->image(), q->image(), s + 1, sb->image(), sibling);
        } else {
          BalanceLeft(p->image(), page, q->image(), s, sb->image());
        }
        MarkPageDirty(p);
        MarkPageDirty(q);
        MarkPageDirty(sb);
        grow_ = false;
        return true;
      }
    }
    return Split(p);
  }

  // Right neighbour S under separator sep of Q: P keeps X1..Xc-1, Xc goes up.
  void BalanceRight(PageImage& p, PageImage& q, int sep, PageImage& sImg, std::int32_t sPage) {
    const int n = sImg.count;
    const int c = (n + 64) / 2 + 1;
    const int moved = kFull - c;  // X(c+1)..X63
    const PageImage& x = xEntries;
    PageEntry oldSep = q.Get(sep);
    oldSep.child = sImg.leftmost;
    sImg.Move(moved + 2, 1, n);
    sImg.CopyIn(1, x, c + 1, moved);
    sImg.Put(moved + 1, oldSep);
    sImg.leftmost = x.at(c).child;
    sImg.count = n + moved + 1;
    PageEntry up = x.Get(c);
    up.child = sPage;
    q.Put(sep, up);
    p.CopyIn(1, x, 1, c - 1);
    p.count = c - 1;
  }

  // Left neighbour S under separator sep of Q: S takes the separator and
  // X1..Xe-1, Xe goes up, P keeps Xe+1..X63.
  void BalanceLeft(PageImage& p, std::int32_t pPage, PageImage& q, int sep, PageImage& sImg) {
    const int n = sImg.count;
    const int e = (n + 65) / 2 - n - 1;
    const PageImage& x = xEntries;
    PageEntry oldSep = q.Get(sep);
    oldSep.child = p.leftmost;
    sImg.Put(n + 1, oldSep);
    sImg.CopyIn(n + 2, x, 1, e - 1);
    sImg.count = n + e;
    PageEntry up = x.Get(e);
    up.child = pPage;
    q.Put(sep, up);
    p.leftmost = x.at(e).child;
    p.CopyIn(1, x, e + 1, kFull - e);
    p.count = kFull - e;
  }

  // P keeps X1..X31, a new page takes X33..X63, X32 goes up as u_.
  bool Split(PageBuffer* p) {
    std::int32_t newNo = 0;
    PageBuffer* nb = NewPage(&fs_, keyNo_, newNo);
    if (!nb) return false;
    constexpr int kKeep = kMinEntries;  // 31
    const PageImage& x = xEntries;
    p->image().CopyIn(1, x, 1, kKeep);
    p->image().count = kKeep;
    nb->image().leftmost = x.at(kKeep + 1).child;
    nb->image().CopyIn(1, x, kKeep + 2, kKeep);
    nb->image().count = kKeep;
    MarkPageDirty(p);
    MarkPageDirty(nb);
    u_ = x.Get(kKeep + 1);
    u_.child = newNo;
    return true;
  }

  FileSet& fs_;
  int keyNo_;
  FileDesc& d_;
  PageEntry u_;
  bool grow_ = false;
};

}  // namespace

namespace plain {

void AddKey(FileSet* fs, int keyNo, std::int32_t recNo, std::string_view key) {
  if (!IndexUsable(fs, keyNo, kErrAddKeyNo)) return;
  key = key.substr(0, kMaxKeyLength);
  FileDesc& d = fs->desc[keyNo];
  if (key.size() > d.keyLength) return Fail(kErrKeyTooLong);
  MarkChanged(*fs);
  if (!DbOk) return;
  d.positionValid = false;
  ChangeUnderWay change(*fs);
  Inserter ins(*fs, keyNo, recNo, key);
  if (!ins.Run()) {
    if (DbError == 0) change.Whole();  // an entry that exists changes nothing
    Fail(kErrKeyExists);               // keeps a file error recorded before
    return;
  }
  change.Whole();
  d.entryCount += 1;
  d.headerChanged = true;
}

}  // namespace plain
}  // namespace isam
