/*
 * Keeps a dBASE production index in step with its data file and answers ordered navigation over
 * the active tag. Each tag pairs a compiled key expression with an in-memory TagTree, which is
 * read from MdxFile only when first needed. Readers take the shared file lock and catch up by one
 * of two routes: they replay journal entries between their cached change counter and the file's,
 * or they reload every tag. Writers take the exclusive lock through LockForWrite, set the update
 * mark, change trees and blocks, append their journal ops, then EndUpdate moves the counter and
 * clears the mark. A mark found set while the lock is held means a writer died, so the tags are
 * rebuilt from the data file.
 */
#include "platform/dbase/mdx_index.h"

#include <algorithm>
#include <map>

#include "platform/dbase/errors.h"
#include "platform/dbase/file_io.h"

namespace quillary::dbase {

namespace {

// Writers hold this lock on the index file for a whole update; readers hold
// it shared while they load. It lies far beyond the file's contents.
constexpr uint64_t kIndexLock = 0x7FFFFFFF00000000ull;
// Passed to LockWithTimeout by Lock; when the wait runs out, the constructor throws InUse.
constexpr int kLockWaitMs = 15000;
// First byte of a stored record; records starting with it get no key in EvaluateAll, OnInsert or
// OnUpdate.
constexpr char kDeleted = '*';

// A record as stored, seen by a key expression.
class RecordView : public KeyRecord {
 public:
  // Holds the table by reference, so each view lives only for the one key evaluation it is built
  // for.
  RecordView(const IndexedTable& t, RecordBytes rec) : t_(t), rec_(rec) {}
  std::string_view FieldBytes(int field) const override {
    const FieldDef& f = t_.Fields()[size_t(field)];
    size_t off = size_t(f.offset);
    size_t w = size_t(f.width);
    // A field reaching past the record yields an empty view, e.g. a 10-byte record and a field at
    // offset 8 with width 4.
    if (off + w > rec_.size()) return {};
    return std::string_view(reinterpret_cast<const char*>(rec_.data()) + off, w);
  }
  std::string MemoText(int field) const override {
    // A damaged memo sorts as an empty one rather than making the whole
    // table unusable; reading the value still reports it.
    try {
      return t_.MemoBytes(rec_, field);
    } catch (const EngineError&) {
      return {};
    }
  }

 private:
  const IndexedTable& t_;
  RecordBytes rec_;
};

// Caller text to stored bytes, keeping bytes that are no UTF-8 as they are.
void ToKeyBytes(CodePage cp, std::string_view utf8, std::string& out, std::vector<bool>& raw) {
  // Valid UTF-8 collects in run and is converted in one piece. Invalid sequences first flush run,
  // then are copied byte by byte with raw set to true, so out and raw always grow to the same
  // length.
  std::string run;
  // A code page that cannot hold a character turns the ValueError into a DatabaseError with reason
  // Other.
  auto flush = [&] {
    if (run.empty()) return;
    std::string b;
    try {
      b = FromUtf8(cp, run);
    } catch (const ValueError& e) {
      throw DatabaseError(ErrorReason::Other, std::string("Key value cannot be stored: ") + e.what());
    }
    out += b;
    // One false per converted byte keeps raw parallel to out.
    raw.insert(raw.end(), b.size(), false);
    run.clear();
  };
  size_t i = 0;
  while (i < utf8.size()) {
    size_t start = i;
    char32_t c = DecodeUtf8(utf8, i);
    // If DecodeUtf8 consumed nothing, step one byte so the loop always advances.
    if (i == start) i = start + 1;
    // DecodeUtf8 reports bad input as U+FFFD; input that really contains the encoded replacement
    // character is text and stays in run.
    bool invalid = c == 0xFFFD && utf8.substr(start, i - start) != "\xEF\xBF\xBD";
    if (invalid) {
      flush();
      for (size_t k = start; k < i; ++k) {
        out.push_back(utf8[k]);
        raw.push_back(true);
      }
    } else {
      run.append(utf8.substr(start, i - start));
    }
  }
  flush();
}

// A key record: blank fields except those the caller gave.
class ValuesView : public KeyRecord {
 public:
  // Every field starts as width spaces, so fields the caller left out compare as blanks. Memo
  // values go to memos_, and masks are kept only for fields with at least one raw byte.
  ValuesView(const IndexedTable& t, const KeyValues& values) {
    const auto& fields = t.Fields();
    bytes_.resize(fields.size());
    masks_.resize(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) bytes_[i].assign(size_t(fields[i].width), ' ');
    for (const auto& [field, text] : values) {
      // Field numbers must lie in 0..fields.size()-1; anything else throws before the view is
      // built.
      if (field < 0 || size_t(field) >= fields.size())
        throw DatabaseError(ErrorReason::Other, "Key record has no field " + std::to_string(field));
      const FieldDef& f = fields[size_t(field)];
      std::string b;
      std::vector<bool> raw;
      ToKeyBytes(t.TableCodePage(), text, b, raw);
      // Memo text is kept whole, not cut to a field width, because MemoText hands it to the
      // expression.
      if (f.type == 'M') {
        memos_[field] = b;
        continue;
      }
      if (f.type == 'N' || f.type == 'F') {
        // Numbers are stored right-aligned.
        std::string trimmed = b.substr(0, b.find_last_not_of(' ') + 1);
        // The min keeps the erase count in range when find_first_not_of returns npos.
        trimmed.erase(0, std::min(trimmed.size(), trimmed.find_first_not_of(' ')));
        if (trimmed.size() > size_t(f.width)) trimmed.resize(size_t(f.width));
        b = std::string(size_t(f.width) - trimmed.size(), ' ') + trimmed;
        // Number fields never carry a raw mask: after alignment the bytes no longer line up with
        // the mask, and padding below refills it with false.
        raw.clear();
      }
      size_t w = size_t(f.width);
      if (b.size() > w) {
        // The cut lands on a character boundary of the table's code page, and raw is cut to the
        // same length.
        size_t cut = CutOnBoundary(t.TableCodePage(), b, w);
        b.resize(cut);
        raw.resize(cut);
      }
      // Padding spaces are never raw.
      raw.resize(w, false);
      b.resize(w, ' ');
      bytes_[size_t(field)] = std::move(b);
      // Storing a mask only when some byte is raw lets RawMask return nullptr for ordinary fields.
      if (std::find(raw.begin(), raw.end(), true) != raw.end()) masks_[size_t(field)] = std::move(raw);
    }
  }
  std::string_view FieldBytes(int field) const override { return bytes_[size_t(field)]; }
  std::string MemoText(int field) const override {
    auto it = memos_.find(field);
    return it == memos_.end() ? std::string() : it->second;
  }
  const std::vector<bool>* RawMask(int field) const override {
    const auto& m = masks_[size_t(field)];
    return m.empty() ? nullptr : &m;
  }

 private:
  std::vector<std::string> bytes_;
  std::vector<std::vector<bool>> masks_;
  std::map<int, std::string> memos_;
};

// Renders a key for Check's messages. Numeric keys are decoded, formatted and left-trimmed. Date
// keys with a Julian day of 0 or less read as "(blank date)", others as year-month-day. Other keys
// show control bytes as \xNN escapes and drop trailing spaces.
std::string Printable(char key_type, std::string_view key) {
  if (key_type == 'N') {
    std::string n = FormatStr(DecodeNumericKey(key), 40, 6);
    return n.substr(n.find_first_not_of(' '));
  }
  if (key_type == 'D') {
    double jd = DecodeDateKey(key);
    if (jd <= 0) return "(blank date)";
    int y, m, d;
    CivilFromJulian(int32_t(jd), y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
    return buf;
  }
  std::string s;
  for (char c : key) {
    uint8_t u = uint8_t(c);
    if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", u);
      s += buf;
    } else {
      s.push_back(c);
    }
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

// One lock per index object at a time: a second one on the same open file
// would convert or drop the first.
class ProductionIndex::Lock {
 public:
  // Waits up to kLockWaitMs for kIndexLock in the requested kind; locks_held_ counts this object's
  // live locks.
  Lock(ProductionIndex& ix, LockKind kind) : ix_(ix) {
    if (!LockWithTimeout(ix_.file_.file(), kIndexLock, kind, kLockWaitMs))
      throw DatabaseError(ErrorReason::InUse, "Index file " + ix_.file_.path().filename().string() + " is locked by another user");
    held_ = true;
    ++ix_.locks_held_;
  }
  ~Lock() { Release(); }
  // held_ makes Release safe to repeat, so an explicit Release followed by the destructor unlocks
  // once. Unlock errors are swallowed because Release runs from the destructor.
  void Release() {
    if (!held_) return;
    held_ = false;
    --ix_.locks_held_;
    try {
      Unlock(ix_.file_.file(), kIndexLock);
    } catch (...) {
      // The lock is dropped with the descriptor at close at the latest.
    }
  }

 private:
  ProductionIndex& ix_;
  bool held_ = false;
};

// The lock is held for the whole life of the batch. adds has one KeyBatch per tag, in the order of
// tags_.
struct ProductionIndex::Batch {
  std::unique_ptr<Lock> lock;
  std::vector<KeyBatch> adds;  // per tag: inserted records not yet in the tree
};

// No file work here; Open must run before any other call.
ProductionIndex::ProductionIndex(IndexedTable& table, std::filesystem::path path, bool read_only)
    : table_(table), path_(std::move(path)), read_only_(read_only) {}

ProductionIndex::~ProductionIndex() {
  // An unfinished batch leaves its mark: the next user rebuilds.
  batch_.reset();
  // A lock kept by OnBeforeWrite is dropped the same way, without EndUpdate, so its mark stays set
  // as well.
  pending_.reset();
}

void ProductionIndex::CreateFile(const std::filesystem::path& path, const std::string& dbf_base) {
  MdxFile f;
  // f is local, so nothing of the new file stays open in this object; Open reads it afterwards.
  f.Create(path, dbf_base);
}

// Write access takes the exclusive lock here, because a rebuild may follow.
void ProductionIndex::Open() {
  file_.Open(path_, read_only_);
  journal_.Bind(path_, file_.file(), read_only_);
  Lock lock(*this, read_only_ ? LockKind::Shared : LockKind::Exclusive);
  auto stamp = file_.ReadDataStamp();
  // The data stamp is the record count saved at the last EndUpdate. Example: a stamp of 100
  // against 103 records on disk means three records were added without the index.
  bool behind_our_back = stamp && *stamp != table_.RecordsOnDisk();
  bool loaded = LoadLocked();
  // Without repair_ a failed load or stale stamp only becomes a note, and the index is used as it
  // is; with repair_ either one triggers a rebuild, which a read-only open cannot do, so it throws
  // Damaged.
  if (!repair_) {
    // Tools look at the index as it is; queries on a stale one may be wrong.
    if (behind_our_back) notes_.push_back("the data file holds records the index was not told of");
    stale_ = false;
  } else if (!loaded || behind_our_back) {
    if (read_only_) throw DatabaseError(ErrorReason::Damaged, "Index file " + path_.filename().string() + " is inconsistent");
    RebuildAllLocked();
  }
  // Tags may have been reloaded or rebuilt, so the active tag name is looked up again.
  Resolve();
}

// The caller holds the index lock. When the mark is set, Reload refreshes header and tag table but
// tags_ is left alone and flagged stale, and the result is false.
bool ProductionIndex::LoadLocked() {
  // With a lock held no live writer is in the middle of an update: a mark
  // still set was left by one that died, and its blocks are not trusted.
  if (file_.ReadDirtyMark()) {
    file_.Reload();
    stale_ = true;
    return false;
  }
  LoadAll();
  return true;
}

// The caller holds the index lock. First the dead-writer mark is checked; an unchanged counter
// needs nothing, a journal replay is tried next, and otherwise LoadAll drops every tree so each is
// read again on demand. Only the mark gives false.
bool ProductionIndex::CatchUpLocked() {
  if (file_.ReadDirtyMark()) {
    file_.Reload();
    stale_ = true;
    return false;
  }
  const uint32_t now = file_.ReadChangeCounter();
  if (!stale_ && now == counter_) return true;
  if (!stale_ && ApplyJournalLocked(now)) return true;
  LoadAll();
  return true;
}

bool ProductionIndex::ApplyJournalLocked(uint32_t to) {
  // nullopt when the journal does not cover every update from counter_ up to to.
  std::optional<std::vector<JournalOp>> ops = journal_.Since(counter_, to);
  if (!ops) return false;
  file_.Reload();
  // The replay only fits if the file's tag count matches tags_ and its counter is exactly to after
  // Reload.
  if (file_.Tags().size() != tags_.size() || file_.ChangeCounter() != to) return false;
  for (const JournalOp& op : *ops)
    if (op.tag >= tags_.size() || (op.insert && int(op.key.size()) != file_.Tags()[op.tag].key_length)) return false;
  for (const JournalOp& op : *ops) {
    Tag& t = tags_[op.tag];
    if (!t.loaded) continue;  // read from the file when first needed
    if (op.insert) t.tree.ApplyInsert(op.key, op.recno);
    else t.tree.ApplyErase(op.recno);
  }
  counter_ = to;
  return true;
}

// The tree counts as loaded even when Load reports a problem; without repair_ the problem is
// ignored and the result is true.
bool ProductionIndex::LoadTreeLocked(size_t i) {
  Tag& t = tags_[i];
  bool ok = t.tree.Load(file_, file_.Tags()[i], table_.RecordsOnDisk());
  t.loaded = true;
  return ok || !repair_;
}

bool ProductionIndex::LoadTreesForWriteLocked() {
  bool ok = true;
  for (size_t i = 0; i < tags_.size(); ++i)
    if (!tags_[i].loaded || tags_[i].tree.Detached()) ok = LoadTreeLocked(i) && ok;
  return ok;
}

// When this returns: the exclusive lock is in `lock`, tags_ match the file, every tree is read
// from its blocks, ops_ is empty and the journal is usable.
void ProductionIndex::LockForWrite(std::unique_ptr<Lock>& lock) {
  lock = std::make_unique<Lock>(*this, LockKind::Exclusive);
  // A writer reads the trees whole: the journal would leave them detached
  // from the file's blocks, which it is about to write.
  if (stale_ || file_.ReadChangeCounter() != counter_) {
    if (!LoadLocked()) RebuildAllLocked();
    Resolve();
  }
  if (!LoadTreesForWriteLocked()) {
    RebuildAllLocked();
    Resolve();
  }
  ops_.clear();
  journal_usable_ = true;
}

// Ops are recorded only outside batches and while journal_usable_; AddTag and DeleteTag clear it
// so that Write resets the journal instead.
void ProductionIndex::Journal(uint8_t tag, bool insert, RecNo recno, std::string_view key) {
  if (batch_ || !journal_usable_) return;
  ops_.push_back(JournalOp{tag, insert, recno, std::string(key)});
}

int ProductionIndex::LoadedTagCount() const {
  int n = 0;
  for (const Tag& t : tags_) n += t.loaded ? 1 : 0;
  return n;
}

// Errors here are the caller's expression, reported as Other; LoadAll reports the same failure as
// Damaged since that text came from the file.
KeyExpression ProductionIndex::CompileFor(const std::string& expression) const {
  try {
    return KeyExpression::Compile(expression, table_.Fields(), table_.TableCodePage());
  } catch (const KeyExpressionError& e) {
    throw DatabaseError(ErrorReason::Other, e.what());
  }
}

// tags_ is replaced only at the end, so a tag that fails to compile or whose type or key length
// disagrees with the file throws Damaged and leaves the old tags in place. Every new tree starts
// unloaded.
void ProductionIndex::LoadAll() {
  file_.Reload();
  std::vector<Tag> tags;
  for (const MdxTag& t : file_.Tags()) {
    KeyExpression expr = [&] {
      try {
        return KeyExpression::Compile(t.expression, table_.Fields(), table_.TableCodePage());
      } catch (const KeyExpressionError& e) {
        throw DatabaseError(ErrorReason::Damaged, "Index tag " + t.name + " does not fit the table: " + e.what());
      }
    }();
    if (expr.Type() != t.key_type || expr.KeyLength() != t.key_length)
      throw DatabaseError(ErrorReason::Damaged, "Index tag " + t.name + " has keys of another size than its expression");
    tags.push_back(Tag{std::move(expr), TagTree(), false});
  }
  tags_ = std::move(tags);
  counter_ = file_.ChangeCounter();
  stale_ = false;
}

// Keys for every live record in ScanRecords order. Example: key length 8 and three live records
// give 24 key bytes and three record numbers. The reservations size for every record on disk being
// live.
KeyBatch ProductionIndex::EvaluateAll(const KeyExpression& expr) {
  KeyBatch out;
  size_t expected = table_.RecordsOnDisk();
  const size_t kl = size_t(expr.KeyLength());
  out.keys.reserve(expected * kl);
  out.recnos.reserve(expected);
  std::string scratch;
  table_.ScanRecords([&](RecNo r, RecordBytes rec) {
    if (rec.empty() || rec[0] == kDeleted) return;
    // Keys go straight into the batch, KeyLength() bytes each.
    expr.AppendKey(RecordView(table_, rec), out.keys, scratch);
    out.recnos.push_back(r);
  });
  return out;
}

// Keeps each tag's name, expression and options but trusts no block. Each tree is built from the
// data file between BeginUpdate and EndUpdate, and the record count at the end becomes the new
// data stamp.
void ProductionIndex::RebuildAllLocked() {
  struct Def {
    std::string name, expression;
    int options;
  };
  std::vector<Def> defs;
  for (const MdxTag& t : file_.Tags()) defs.push_back({t.name, t.expression, t.Options()});
  // Stays true until the rebuild finishes, so an exception part way leaves tags_ flagged stale and
  // the file marked.
  stale_ = true;
  // Before the counter moves: no journal entry may describe this update.
  journal_.Reset(file_.ChangeCounter() + 1);
  file_.BeginUpdate();
  file_.Clear();
  tags_.clear();
  for (const Def& d : defs) {
    KeyExpression expr = CompileFor(d.expression);
    MdxTag& t = file_.AddTag(d.name, d.expression, expr.Type(), expr.KeyLength(), d.options);
    Tag tag{std::move(expr), TagTree(), true};
    tag.tree.Build(file_, t, EvaluateAll(tag.expr));
    tags_.push_back(std::move(tag));
  }
  file_.EndUpdate(table_.RecordsOnDisk());
  counter_ = file_.ChangeCounter();
  stale_ = false;
}

// Runs before the data file is written. It takes the exclusive lock, brings the index current and
// sets the mark, then keeps the lock in pending_ for the Write that follows or for OnWriteAborted.
void ProductionIndex::OnBeforeWrite() {
  if (read_only_ || batch_) return;
  // Any earlier pending lock is released first, since two Lock objects on one file cannot coexist.
  pending_.reset();
  std::unique_ptr<Lock> lock;
  LockForWrite(lock);
  file_.BeginUpdate();
  pending_ = std::move(lock);
}

// The data write did not happen. An empty journal entry lets readers replay across the counter
// step, EndUpdate clears the mark, and the lock is released when `lock` leaves scope.
void ProductionIndex::OnWriteAborted() {
  if (!pending_ || batch_) return;
  std::unique_ptr<Lock> lock = std::move(pending_);
  journal_.Append(file_.ChangeCounter(), {});
  file_.EndUpdate(table_.RecordsOnDisk());
  counter_ = file_.ChangeCounter();
}

// Wraps one change to the trees in the full writer sequence: lock, mark, apply, journal, counter.
// Inside a batch it only applies.
template <class F>
void ProductionIndex::Write(F&& apply) {
  if (read_only_) throw DatabaseError(ErrorReason::InvalidState, "Index file " + path_.filename().string() + " is read-only");
  if (batch_) {
    // Locked, marked and current since BeginBatch; the file follows at
    // EndBatch.
    apply();
    return;
  }
  // Either the lock taken before the data write, already current and
  // marked, or a fresh one.
  std::unique_ptr<Lock> lock = std::move(pending_);
  // True when the lock came from OnBeforeWrite, which already called BeginUpdate.
  const bool marked = bool(lock);
  if (!lock) LockForWrite(lock);
  // Should anything below fail, the mark stays set and the next user
  // rebuilds; our own memory is not trusted either.
  stale_ = true;
  if (!marked) file_.BeginUpdate();
  apply();
  // The journal entry is whole before the counter moves, so a reader that
  // sees the new counter finds it; one killed before leaves the mark, and
  // the rebuild that follows empties the journal.
  if (journal_usable_) journal_.Append(file_.ChangeCounter(), ops_);
  else journal_.Reset(file_.ChangeCounter() + 1);
  ops_.clear();
  file_.EndUpdate(table_.RecordsOnDisk());
  // Readers whose cached counter equals this one skip the journal.
  counter_ = file_.ChangeCounter();
  stale_ = false;
}

// The fast path takes no lock: unchanged counter, active tree loaded and no mark. Otherwise it
// catches up under the shared lock. If that fails, it escalates to the exclusive lock and reloads
// or rebuilds; a read-only index cannot rebuild, so it throws Damaged.
void ProductionIndex::EnsureCurrent() {
  if (batch_) {
    MergeAdds();
    return;
  }
  if (pending_) return;  // locked for our own update: memory is the file
  bool marked = false;
  // Counter and mark come from one unlocked read.
  const bool moved = stale_ || file_.ReadChangeCounter(marked) != counter_;
  const bool need_tree = active_index_ >= 0 && !tags_[size_t(active_index_)].loaded;
  if (!moved && !need_tree) {
    if (!marked) return;
    // Someone is in the middle of an update (answer from memory until it
    // ends) or died in it, which nobody else will tell us: then nobody
    // holds the lock, and the tags are rebuilt below.
    if (!TryLock(file_.file(), kIndexLock, LockKind::Shared)) return;
    Unlock(file_.file(), kIndexLock);
  }
  {
    // Scoped so the shared lock is released before the exclusive one is taken.
    Lock lock(*this, LockKind::Shared);
    if (CatchUpLocked()) {
      Resolve();
      // Done when no tag is active, the active tree is already loaded, or it loads now.
      if (active_index_ < 0 || tags_[size_t(active_index_)].loaded || LoadTreeLocked(size_t(active_index_))) return;
    }
  }
  if (read_only_) throw DatabaseError(ErrorReason::Damaged, "Index file " + path_.filename().string() + " is inconsistent");
  Lock lock(*this, LockKind::Exclusive);
  if (LoadLocked()) {
    Resolve();
    if (active_index_ < 0 || LoadTreeLocked(size_t(active_index_))) return;
  }
  RebuildAllLocked();
  Resolve();
}

// ---------------------------------------------------------------- batches

void ProductionIndex::BeginBatch() {
  if (read_only_) throw DatabaseError(ErrorReason::InvalidState, "Index file " + path_.filename().string() + " is read-only");
  // A second BeginBatch is ignored; one EndBatch ends the batch.
  if (batch_) return;
  pending_.reset();
  auto b = std::make_unique<Batch>();
  LockForWrite(b->lock);
  file_.BeginUpdate();
  // AddTag and DeleteTag are refused during a batch, so adds stays the same length as tags_.
  b->adds.resize(tags_.size());
  batch_ = std::move(b);
}

// Per tag, picks a full rebuild or single inserts. Example: a tree of 1000 keys with 300 adds
// gives 1200 >= 1000 and rebuilds; with 200 adds, 800 < 1000, so each key is inserted.
void ProductionIndex::MergeAdds() {
  if (!batch_) return;
  for (size_t i = 0; i < tags_.size() && i < batch_->adds.size(); ++i) {
    KeyBatch& add = batch_->adds[i];
    if (add.recnos.empty()) continue;
    TagTree& tree = tags_[i].tree;
    const size_t kl = size_t(tree.KeyLength());
    if (add.recnos.size() * 4 >= tree.Size()) {
      // Many keys: one sort of old and new together, written in order.
      std::vector<bool> fresh;
      for (RecNo r : add.recnos) {
        // Bitmap by record number, grown at least by doubling; old keys of records in the batch
        // are skipped so each record appears once.
        if (r >= fresh.size()) fresh.resize(std::max<size_t>(r + 1, fresh.size() * 2));
        fresh[r] = true;
      }
      KeyBatch all;
      all.keys.reserve((tree.Size() + add.recnos.size()) * kl);
      all.recnos.reserve(tree.Size() + add.recnos.size());
      tree.ForEach([&](std::string_view key, RecNo r) {
        if (r < fresh.size() && fresh[r]) return;
        all.Add(key, r, kl);
      });
      all.keys += add.keys;
      all.recnos.insert(all.recnos.end(), add.recnos.begin(), add.recnos.end());
      tree.Build(file_, file_.TagRef(int(i)), all);
    } else {
      for (size_t k = 0; k < add.recnos.size(); ++k) tree.Insert(file_, add.keys.substr(k * kl, kl), add.recnos[k]);
    }
    // Emptied so a later MergeAdds does not apply the same keys again.
    add = KeyBatch();
  }
}

// Merges gathered keys, writes each tree's blocks, resets the journal and ends the update. On
// failure the batch is dropped, which releases its lock with the mark still set, tags_ is flagged
// stale and the exception goes on.
void ProductionIndex::EndBatch() {
  if (!batch_) return;
  try {
    MergeAdds();
    for (size_t i = 0; i < tags_.size(); ++i) tags_[i].tree.Flush(file_, file_.TagRef(int(i)));
    // Readers read the trees after bulk work rather than replay it.
    journal_.Reset(file_.ChangeCounter() + 1);
    // Syncing first puts the tree blocks on disk before the header write that clears the mark.
    file_.Sync();
    file_.EndUpdate(table_.RecordsOnDisk());
    counter_ = file_.ChangeCounter();
  } catch (...) {
    stale_ = true;
    batch_.reset();
    throw;
  }
  batch_.reset();
}

// ---------------------------------------------------------------- tags

void ProductionIndex::Refresh() { EnsureCurrent(); }

const MdxTag& ProductionIndex::TagAt(int i) const {
  if (i < 0 || i >= TagCount()) throw DatabaseError(ErrorReason::NotFound, "No index tag number " + std::to_string(i));
  return file_.Tags()[size_t(i)];
}

int ProductionIndex::FindTag(const std::string& name) const { return file_.FindTag(name); }

// The expression is compiled before the batch check, so a bad expression reports its own error
// even during a batch. The new tag cannot be described by journal ops, hence journal_usable_ is
// false.
void ProductionIndex::AddTag(const std::string& name, const std::string& expression, int options) {
  KeyExpression expr = CompileFor(expression);
  if (batch_) throw DatabaseError(ErrorReason::InvalidState, "Index tags cannot change during bulk work");
  Write([&] {
    journal_usable_ = false;
    MdxTag& t = file_.AddTag(name, expression, expr.Type(), expr.KeyLength(), options);
    Tag tag{std::move(expr), TagTree(), true};
    tag.tree.Build(file_, t, EvaluateAll(tag.expr));
    tags_.push_back(std::move(tag));
  });
  Resolve();
}

void ProductionIndex::DeleteTag(const std::string& name) {
  // Catches up first so the name is looked up in the tag table as other users left it; it is
  // looked up again under the write lock.
  EnsureCurrent();
  if (file_.FindTag(name) < 0) throw DatabaseError(ErrorReason::NotFound, "No index tag named " + name);
  if (batch_) throw DatabaseError(ErrorReason::InvalidState, "Index tags cannot change during bulk work");
  Write([&] {
    journal_usable_ = false;
    int i = file_.FindTag(name);
    if (i < 0) throw DatabaseError(ErrorReason::NotFound, "No index tag named " + name);
    file_.RemoveTag(i);
    tags_.erase(tags_.begin() + i);
  });
  Resolve();
}

void ProductionIndex::RebuildAll() {
  if (read_only_) throw DatabaseError(ErrorReason::InvalidState, "Index file " + path_.filename().string() + " is read-only");
  if (batch_) throw DatabaseError(ErrorReason::InvalidState, "Index tags cannot be rebuilt during bulk work");
  Lock lock(*this, LockKind::Exclusive);
  // Reload before rebuilding so the tag definitions come from the current table in the file.
  file_.Reload();
  RebuildAllLocked();
  Resolve();
}

// Starts from the notes Open collected, then compares every tag's tree with keys evaluated from
// the data under the shared lock. Compile and load errors are recorded and that tag is skipped.
std::vector<std::string> ProductionIndex::Check() {
  std::vector<std::string> problems = notes_;
  Lock lock(*this, LockKind::Shared);
  file_.Reload();
  if (file_.ReadDirtyMark()) problems.push_back("the index was left in the middle of an update");
  RecNo records = table_.RecordsOnDisk();
  for (const MdxTag& t : file_.Tags()) {
    const std::string where = "tag " + t.name + ": ";
    KeyExpression expr = [&] {
      try {
        return KeyExpression::Compile(t.expression, table_.Fields(), table_.TableCodePage());
      } catch (const KeyExpressionError& e) {
        problems.push_back(where + e.what());
        return KeyExpression::Compile("1", {}, CodePage::Utf8);
      }
    }();
    // A tag is compared only when the compiled text equals the stored expression; after a compile
    // failure the texts differ and the tag is skipped.
    if (expr.Text() != t.expression) continue;
    TagTree disk;
    bool ordered = true;
    try {
      // false means order problems; a thrown DatabaseError means blocks that cannot be read.
      ordered = disk.Load(file_, t, records);
    } catch (const DatabaseError& e) {
      problems.push_back(where + e.what());
      continue;
    }
    if (!ordered) problems.push_back(where + "keys out of order, doubled or pointing past the last record");
    // The cap of 20 counts only the key comparisons of this tag.
    size_t before = problems.size();
    KeyBatch expected = EvaluateAll(expr);
    // Each disk entry is checked against want and erased; what remains are records with no key.
    // Example: record 7 keyed "AB" whose data gives "AC" is reported as a mismatch.
    std::map<RecNo, std::string> want;
    for (size_t i = 0; i < expected.recnos.size(); ++i)
      want[expected.recnos[i]] = expected.keys.substr(i * size_t(t.key_length), size_t(t.key_length));
    disk.ForEach([&](std::string_view key, RecNo r) {
      if (problems.size() - before >= 20) return;
      auto it = want.find(r);
      if (it == want.end()) {
        problems.push_back(where + "record " + std::to_string(r) + " is deleted or missing but has a key");
        return;
      }
      if (it->second != key)
        problems.push_back(where + "record " + std::to_string(r) + " has key \"" + Printable(t.key_type, key) +
                           "\" but its data gives \"" + Printable(t.key_type, it->second) + "\"");
      want.erase(it);
    });
    for (const auto& [r, k] : want) {
      if (problems.size() - before >= 20) break;
      problems.push_back(where + "record " + std::to_string(r) + " has no key (its data gives \"" + Printable(t.key_type, k) + "\")");
    }
  }
  return problems;
}

// ---------------------------------------------------------------- active tag and range

void ProductionIndex::Resolve() {
  // -1 means no tag is active: none named, name not found, or a tag-table entry that tags_ has not
  // caught up with.
  active_index_ = active_.empty() ? -1 : file_.FindTag(active_);
  if (active_index_ >= int(tags_.size())) active_index_ = -1;
}

// An empty name deactivates the tag; the range is cleared because its bounds belong to the old
// tag's keys.
void ProductionIndex::SetActiveTag(const std::string& name) {
  if (!name.empty() && file_.FindTag(name) < 0)
    throw DatabaseError(ErrorReason::NotFound, "No index tag named " + name + " in " + path_.filename().string());
  active_ = name;
  range_from_.reset();
  range_to_.reset();
  Resolve();
}

const TagTree& ProductionIndex::ActiveTree() const {
  if (active_index_ < 0) throw DatabaseError(ErrorReason::InvalidState, "No index tag is active");
  return tags_[size_t(active_index_)].tree;
}

std::string ProductionIndex::KeyOfRecord(RecordBytes record) const {
  if (active_index_ < 0) throw DatabaseError(ErrorReason::InvalidState, "No index tag is active");
  return tags_[size_t(active_index_)].expr.Evaluate(RecordView(table_, record));
}

// Fields the caller did not give count as blanks.
std::string ProductionIndex::KeyOfValues(const KeyValues& values) const {
  if (active_index_ < 0) throw DatabaseError(ErrorReason::InvalidState, "No index tag is active");
  return tags_[size_t(active_index_)].expr.Evaluate(ValuesView(table_, values));
}

void ProductionIndex::SetRange(std::optional<std::string> from, std::optional<std::string> to) {
  if (active_index_ < 0) throw DatabaseError(ErrorReason::InvalidState, "A range needs an active index tag");
  EnsureCurrent();
  // Checked again because EnsureCurrent may reload and drop the active tag when another user
  // deleted it.
  if (active_index_ < 0) throw DatabaseError(ErrorReason::InvalidState, "A range needs an active index tag");
  const TagTree& tree = ActiveTree();
  size_t kl = size_t(tree.KeyLength());
  // Bounds are padded to the key length, e.g. "AB" on a 4-byte tag becomes "AB  ".
  if (from) from->resize(kl, ' ');
  if (to) to->resize(kl, ' ');
  // A range is the keys between its bounds, whichever comes first in the
  // tag's order: a descending tag needs no swapped bounds from callers.
  if (from && to && tree.Compare(*from, *to) > 0) std::swap(from, to);
  range_from_ = std::move(from);
  range_to_ = std::move(to);
}

void ProductionIndex::ClearRange() {
  range_from_.reset();
  range_to_.reset();
}

// Returns the half-open rank range [lo, hi); the upper bound includes keys equal to range_to_. max
// keeps an empty range as lo == hi rather than hi < lo.
std::pair<uint64_t, uint64_t> ProductionIndex::RangePositions() const {
  const TagTree& tree = ActiveTree();
  uint64_t lo = range_from_ ? tree.LowerBound(*range_from_) : 0;
  uint64_t hi = range_to_ ? tree.UpperBound(*range_to_) : tree.Size();
  return {lo, std::max(lo, hi)};
}

std::optional<RecNo> ProductionIndex::Seek(const std::string& key, bool exact) {
  EnsureCurrent();
  const TagTree& tree = ActiveTree();
  auto [lo, hi] = RangePositions();
  std::string k = key;
  k.resize(size_t(tree.KeyLength()), ' ');
  // The first key not below the padded search key, but never before the range start.
  uint64_t pos = std::max(lo, tree.LowerBound(k));
  if (pos >= hi) return std::nullopt;
  // Exact needs the whole padded key to match: "SM" on a 10-byte tag matches only "SM" plus eight
  // spaces.
  if (exact && tree.Compare(tree.KeyAt(pos), k) != 0) return std::nullopt;
  return tree.RecordAt(pos);
}

// ---------------------------------------------------------------- RecordOrder

uint64_t ProductionIndex::BasePosition(RecNo from, RecordBytes current, bool& present) const {
  // A record with a key returns its own rank; otherwise the rank where its current bytes' key
  // would sit.
  const TagTree& tree = ActiveTree();
  present = tree.Contains(from);
  if (present) return tree.RankOf(from);
  if (current.empty() || current[0] == kDeleted) {
    // A record without a key (deleted meanwhile): place it by its last
    // known data if we have it, else at the start.
    if (current.empty()) return 0;
  }
  return tree.LowerBound(KeyOfRecord(current));
}

std::optional<RecNo> ProductionIndex::First() {
  EnsureCurrent();
  if (active_index_ < 0) return std::nullopt;
  auto [lo, hi] = RangePositions();
  if (lo >= hi) return std::nullopt;
  return ActiveTree().RecordAt(lo);
}

std::optional<RecNo> ProductionIndex::Last() {
  EnsureCurrent();
  if (active_index_ < 0) return std::nullopt;
  auto [lo, hi] = RangePositions();
  if (lo >= hi) return std::nullopt;
  return ActiveTree().RecordAt(hi - 1);
}

// Example with lo 2 and hi 5: a record at rank 4 steps to 5 and yields nullopt. A record without a
// key is already at the rank of its next neighbour, so it is not stepped.
std::optional<RecNo> ProductionIndex::Next(RecNo from, RecordBytes current) {
  EnsureCurrent();
  if (active_index_ < 0) return std::nullopt;
  auto [lo, hi] = RangePositions();
  bool present;
  uint64_t pos = BasePosition(from, current, present);
  if (present) ++pos;
  pos = std::max(pos, lo);
  if (pos >= hi) return std::nullopt;
  return ActiveTree().RecordAt(pos);
}

std::optional<RecNo> ProductionIndex::Prior(RecNo from, RecordBytes current) {
  EnsureCurrent();
  if (active_index_ < 0) return std::nullopt;
  auto [lo, hi] = RangePositions();
  bool present;
  uint64_t pos = BasePosition(from, current, present);
  if (pos == 0 || pos <= lo) return std::nullopt;
  // The record before pos, but never past the range end: a record at rank 7 with hi 5 gives rank
  // 4.
  pos = std::min(pos - 1, hi - 1);
  if (lo >= hi) return std::nullopt;
  return ActiveTree().RecordAt(pos);
}

// Returns the record reached and how many steps were taken, clamped to the range. Example: present
// at base 3, n 5, lo 0, hi 6 gives target 8 and clamped 5, so 5 - (8 - 5) = 2 steps were made.
std::optional<std::pair<RecNo, int64_t>> ProductionIndex::Skip(RecNo from, RecordBytes current, int64_t n) {
  EnsureCurrent();
  if (active_index_ < 0) return std::nullopt;
  auto [lo, hi] = RangePositions();
  if (lo >= hi) return std::nullopt;
  bool present;
  int64_t base = int64_t(BasePosition(from, current, present));
  // A record without a key stands between two positions.
  int64_t target = present ? base + n : (n > 0 ? base + n - 1 : base + n);
  int64_t clamped = std::clamp<int64_t>(target, int64_t(lo), int64_t(hi) - 1);
  int64_t moved = n - (target - clamped);
  // moved keeps the sign of n and never exceeds it.
  if (n > 0) moved = std::clamp<int64_t>(moved, 0, n);
  else moved = std::clamp<int64_t>(moved, n, 0);
  return std::make_pair(ActiveTree().RecordAt(uint64_t(clamped)), moved);
}

bool ProductionIndex::Contains(RecNo recno, RecordBytes) {
  EnsureCurrent();
  // With no active tag every record belongs.
  if (active_index_ < 0) return true;
  const TagTree& tree = ActiveTree();
  if (!tree.Contains(recno)) return false;
  auto [lo, hi] = RangePositions();
  uint64_t r = tree.RankOf(recno);
  return r >= lo && r < hi;
}

std::optional<uint64_t> ProductionIndex::Position(RecNo recno) {
  EnsureCurrent();
  if (active_index_ < 0) return std::nullopt;
  const TagTree& tree = ActiveTree();
  if (!tree.Contains(recno)) return std::nullopt;
  auto [lo, hi] = RangePositions();
  const uint64_t r = tree.RankOf(recno);
  if (r < lo || r >= hi) return std::nullopt;
  // Position counts from the range start.
  return r - lo;
}

std::optional<uint64_t> ProductionIndex::Count() {
  EnsureCurrent();
  if (active_index_ < 0) return std::nullopt;
  auto [lo, hi] = RangePositions();
  // RangePositions never gives hi below lo, so this cannot wrap.
  return hi - lo;
}

// ---------------------------------------------------------------- ChangeObserver

void ProductionIndex::OnInsert(RecNo recno, RecordBytes record) {
  // An empty or deleted record gets no key.
  const bool live = !record.empty() && record[0] != kDeleted;
  // In a batch, deleted inserts fall through to Write, which applies them at once.
  if (batch_ && live) {
    // Gathered; merged in key order at the end (or before a query).
    std::string scratch;
    for (size_t i = 0; i < tags_.size(); ++i) {
      KeyBatch& add = batch_->adds[i];
      tags_[i].expr.AppendKey(RecordView(table_, record), add.keys, scratch);
      add.recnos.push_back(recno);
    }
    return;
  }
  Write([&] {
    // Gathered batch keys enter the trees before this change, so the order of changes holds.
    MergeAdds();
    for (size_t i = 0; i < tags_.size(); ++i) {
      TagTree& tree = tags_[i].tree;
      // A record inserted already deleted only loses any key its number still has.
      if (!live) {
        if (tree.Erase(file_, recno)) Journal(uint8_t(i), false, recno, {});
      } else {
        std::string key = tags_[i].expr.Evaluate(RecordView(table_, record));
        key.resize(size_t(tree.KeyLength()), ' ');
        // The entry takes a copy of the key before Insert moves it.
        Journal(uint8_t(i), true, recno, key);
        tree.Insert(file_, std::move(key), recno);
      }
      // Outside a batch every change reaches the blocks at once; inside one, EndBatch writes them.
      if (!batch_) tree.Flush(file_, file_.TagRef(int(i)));
    }
  });
}

void ProductionIndex::OnUpdate(RecNo recno, RecordBytes, RecordBytes record) {
  Write([&] {
    MergeAdds();
    for (size_t i = 0; i < tags_.size(); ++i) {
      TagTree& tree = tags_[i].tree;
      if (record.empty() || record[0] == kDeleted) {
        if (!tree.Erase(file_, recno)) continue;
        Journal(uint8_t(i), false, recno, {});
      } else {
        std::string key = tags_[i].expr.Evaluate(RecordView(table_, record));
        key.resize(size_t(tree.KeyLength()), ' ');
        // An unchanged key needs neither a journal entry nor a block write.
        if (tree.Contains(recno) && tree.KeyOf(recno) == key) continue;
        Journal(uint8_t(i), true, recno, key);
        tree.Insert(file_, std::move(key), recno);
      }
      if (!batch_) tree.Flush(file_, file_.TagRef(int(i)));
    }
  });
}

void ProductionIndex::OnDelete(RecNo recno, RecordBytes) {
  Write([&] {
    MergeAdds();
    for (size_t i = 0; i < tags_.size(); ++i) {
      // Only trees that held the record are journaled and written.
      if (!tags_[i].tree.Erase(file_, recno)) continue;
      Journal(uint8_t(i), false, recno, {});
      if (!batch_) tags_[i].tree.Flush(file_, file_.TagRef(int(i)));
    }
  });
}

// Both change the data file as a whole, so every tag is rebuilt from it rather than changed record
// by record.
void ProductionIndex::OnPacked() { RebuildAll(); }
void ProductionIndex::OnEmptied() { RebuildAll(); }

}  // namespace quillary::dbase
