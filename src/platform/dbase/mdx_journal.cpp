/*
 * Keeps a journal of index changes beside the index file, so that a process whose memory stands at
 * one change counter can replay the key operations up to the file's counter instead of re-reading
 * whole trees. Bind ties the journal to the open index by device and inode. Append adds one
 * checksummed entry per counter step, and Reset truncates the journal and starts a new generation.
 * Since collects the operations between two counters. The fields end_, end_counter_, generation_
 * and end_known_ cache where the chain ends, and each method re-checks them against the file,
 * because other processes write it too.
 */
#include "platform/dbase/mdx_journal.h"

#include <sys/stat.h>

#include <chrono>
#include <cstring>

#include "platform/dbase/bytes.h"
#include "platform/dbase/companions.h"
#include "platform/dbase/errors.h"

namespace quillary::dbase {

namespace {

// Header: magic, version, the index file's device and inode (a journal left
// by a deleted or replaced index belongs to no file open now), generation
// (moves at every restart), the counter the first entry starts from.
constexpr char kMagic[4] = {'Q', 'J', 'N', 'L'};
constexpr uint32_t kVersion = 1;
// Header layout: magic at 0, version at 4, device at 8, inode at 16, generation at 24, base
// counter at 28.
constexpr size_t kHeaderSize = 32;
// Entry: magic, payload length, counter before, checksum of counter and
// payload; then the ops: tag, kind, key length, record number, key.
constexpr char kEntryMagic[4] = {'Q', 'J', 'E', '1'};
// Entry head layout: magic at 0, payload length at 4, counter before at 8, checksum at 12.
constexpr size_t kEntryHead = 16;
// One byte each for tag, kind and key length, then four bytes of record number.
constexpr size_t kOpHead = 7;

// Writes the low 32 bits first and the high 32 bits after, matching GetU64.
void PutU64(uint8_t* p, uint64_t v) {
  PutU32(p, uint32_t(v));
  PutU32(p + 4, uint32_t(v >> 32));
}
uint64_t GetU64(const uint8_t* p) { return uint64_t(GetU32(p)) | (uint64_t(GetU32(p + 4)) << 32); }

// FNV-1a over the counter's four bytes, low byte first, then the payload. Because the counter is
// hashed too, an entry whose counter field is altered fails the check.
uint32_t Checksum(uint32_t from, const uint8_t* data, size_t n) {
  uint32_t h = 2166136261u;
  auto mix = [&](uint8_t b) { h = (h ^ b) * 16777619u; };
  for (int i = 0; i < 4; ++i) mix(uint8_t(from >> (8 * i)));
  for (size_t i = 0; i < n; ++i) mix(data[i]);
  return h;
}

// A delete carries no key, so its length byte is ignored. An insert with key "AB" takes 7 + 2 = 9
// bytes. A truncated op or record number 0 rejects the whole payload.
bool DecodeOps(const uint8_t* p, size_t n, std::vector<JournalOp>& out) {
  size_t at = 0;
  while (at < n) {
    if (n - at < kOpHead) return false;
    JournalOp op;
    op.tag = p[at];
    op.insert = p[at + 1] != 0;
    size_t kl = p[at + 2];
    op.recno = GetU32(p + at + 3);
    at += kOpHead;
    if (!op.insert) kl = 0;
    if (n - at < kl || op.recno == 0) return false;
    op.key.assign(reinterpret_cast<const char*>(p + at), kl);
    at += kl;
    out.push_back(std::move(op));
  }
  return true;
}

}  // namespace

std::filesystem::path MdxJournal::PathFor(const std::filesystem::path& mdx) {
  // Found whatever its letter case, like the table's other companions; a
  // new one follows the case of the index's extension.
  std::string ext = mdx.extension().string();
  // "t.mdx" gives ".mdj"; "t.MDX" or no extension gives ".MDJ".
  bool lower = !ext.empty() && ext.back() >= 'a' && ext.back() <= 'z';
  return CompanionOf(mdx, lower ? ".mdj" : ".MDJ");
}

void MdxJournal::Bind(const std::filesystem::path& mdx, const File& index, bool read_only) {
  Close();
  path_ = PathFor(mdx);
  index_ = &index;
  read_only_ = read_only;
  struct stat st {};
  // The identity is taken only when fstat succeeds.
  if (::fstat(index.fd(), &st) == 0) ident_ = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

void MdxJournal::Close() {
  file_.Close();
  end_known_ = false;
}

bool MdxJournal::OpenFile(bool create) {
  // Removed or replaced by someone else: follow the name.
  if (file_.IsOpen() && !file_.SameFileAsPath()) {
    file_.Close();
    end_known_ = false;
  }
  if (file_.IsOpen()) return true;
  if (path_.empty()) return false;
  try {
    if (file_.OpenExisting(path_, read_only_)) return true;
    // A read-only journal is never created.
    if (!create || read_only_) return false;
    file_.Create(path_);
    return true;
  } catch (const EngineError&) {
    return false;
  }
}

bool MdxJournal::HeaderMatches(uint32_t* generation) {
  uint8_t h[kHeaderSize];
  if (!file_.ReadExact(0, h, sizeof h)) return false;
  if (std::memcmp(h, kMagic, 4) != 0 || GetU32(h + 4) != kVersion) return false;
  if (generation) *generation = GetU32(h + 24);
  // The generation is reported even when the identity does not match.
  return GetU64(h + 8) == ident_.dev && GetU64(h + 16) == ident_.ino;
}

template <class F>
void MdxJournal::Scan(uint64_t offset, F&& fn) {
  uint64_t size = file_.Size();
  if (offset >= size) return;
  std::vector<uint8_t> buf(size_t(size - offset));
  buf.resize(file_.ReadAt(offset, buf.data(), buf.size()));
  size_t at = 0;
  // The scan stops at a short head, wrong magic, an overlong length or a bad checksum, so a torn
  // write ends the chain there. The callback gets the file offset just past the entry.
  while (buf.size() - at >= kEntryHead) {
    const uint8_t* e = buf.data() + at;
    if (std::memcmp(e, kEntryMagic, 4) != 0) return;
    size_t len = GetU32(e + 4);
    if (len > buf.size() - at - kEntryHead) return;
    uint32_t from = GetU32(e + 8);
    if (Checksum(from, e + kEntryHead, len) != GetU32(e + 12)) return;
    at += kEntryHead + len;
    if (!fn(from, e + kEntryHead, len, offset + at)) return;
  }
}

void MdxJournal::WriteHeader(uint32_t generation, uint32_t base) {
  uint8_t h[kHeaderSize] = {};
  std::memcpy(h, kMagic, 4);
  PutU32(h + 4, kVersion);
  PutU64(h + 8, ident_.dev);
  PutU64(h + 16, ident_.ino);
  PutU32(h + 24, generation);
  PutU32(h + 28, base);
  file_.WriteAt(0, h, sizeof h);
}

void MdxJournal::Reset(uint32_t from) {
  end_known_ = false;
  if (!OpenFile(true)) return;
  try {
    uint32_t old = 0;
    // With no valid header, the generation is seeded from the clock, so a new journal is unlikely
    // to repeat a generation a reader has cached.
    if (!HeaderMatches(&old))
      old = uint32_t(std::chrono::steady_clock::now().time_since_epoch().count());
    file_.Truncate(0);
    // The changed generation makes any reader's cached end invalid, so it rescans.
    WriteHeader(old + 1, from);
    generation_ = old + 1;
    end_ = kHeaderSize;
    end_counter_ = from;
    end_known_ = true;
  } catch (const EngineError&) {
    // Unwritable: readers find no chain and read the trees.
    try {
      file_.Truncate(0);
    } catch (const EngineError&) {
    }
  }
}

void MdxJournal::Append(uint32_t from, const std::vector<JournalOp>& ops) {
  if (!OpenFile(true)) return;
  std::vector<uint8_t> entry(kEntryHead);
  for (const JournalOp& op : ops) {
    size_t at = entry.size();
    // The length field is one byte, so keys longer than 255 bytes are cut to 255.
    size_t kl = op.insert ? std::min<size_t>(op.key.size(), 255) : 0;
    entry.resize(at + kOpHead + kl);
    entry[at] = op.tag;
    entry[at + 1] = op.insert ? 1 : 0;
    entry[at + 2] = uint8_t(kl);
    PutU32(entry.data() + at + 3, op.recno);
    std::memcpy(entry.data() + at + kOpHead, op.key.data(), kl);
  }
  const size_t len = entry.size() - kEntryHead;
  std::memcpy(entry.data(), kEntryMagic, 4);
  PutU32(entry.data() + 4, uint32_t(len));
  PutU32(entry.data() + 8, from);
  PutU32(entry.data() + 12, Checksum(from, entry.data() + kEntryHead, len));
  try {
    uint32_t generation = 0;
    bool ours = HeaderMatches(&generation);
    uint64_t size = file_.Size();
    // Fast path: our cache still describes the file's end and the counter being written from.
    if (!(ours && end_known_ && generation == generation_ && end_ == size && end_counter_ == from)) {
      // Someone else wrote last (or nobody yet): find where the journal
      // really ends and which counter it reached.
      end_known_ = false;
      if (ours) {
        uint8_t h[kHeaderSize];
        file_.ReadExact(0, h, sizeof h);
        uint64_t end = kHeaderSize;
        uint32_t counter = GetU32(h + 28);
        // Follows consecutive counters from the header's base and stops at the first gap.
        Scan(kHeaderSize, [&](uint32_t f, const uint8_t*, size_t, uint64_t entry_end) {
          if (f != counter) return false;
          counter = f + 1;
          end = entry_end;
          return true;
        });
        // The cache is adopted only if the chain reaches both the file's end and the counter we
        // write from; otherwise Reset below starts over.
        if (end == size && counter == from) {
          generation_ = generation;
          end_ = end;
          end_counter_ = counter;
          end_known_ = true;
        }
      }
    }
    // Reset with `from` as the base makes this entry the first of the new chain. It also applies
    // when appending would pass kLimit.
    if (!end_known_ || end_ + entry.size() > kLimit) Reset(from);
    if (!end_known_) return;
    file_.WriteAt(end_, entry.data(), entry.size());
    end_ += entry.size();
    end_counter_ = from + 1;
  } catch (const EngineError&) {
    end_known_ = false;
  }
}

std::optional<std::vector<JournalOp>> MdxJournal::Since(uint32_t from, uint32_t to) {
  if (!OpenFile(false)) return std::nullopt;
  try {
    uint32_t generation = 0;
    if (!HeaderMatches(&generation)) return std::nullopt;
    // The cached end is usable only when it sits exactly at `from`.
    const bool cached = end_known_ && generation == generation_ && end_counter_ == from;
    // The first pass starts at the cached end; the second rescans from the header. When both
    // starts are equal, the loop breaks after one pass.
    for (uint64_t start : {cached ? end_ : uint64_t(kHeaderSize), uint64_t(kHeaderSize)}) {
      std::vector<JournalOp> ops;
      uint32_t counter = from;
      // When starting at the cached end, the first entry must already be `from`.
      bool started = start != kHeaderSize;
      bool ok = true;
      uint64_t end = start;
      Scan(start, [&](uint32_t f, const uint8_t* payload, size_t len, uint64_t entry_end) {
        if (counter == to) return false;
        if (!started) {
          // Entries before `from` are skipped until the chain starts.
          if (f != from) return true;  // older entries
          started = true;
        }
        // A gap or a bad payload fails this pass.
        if (f != counter || !DecodeOps(payload, len, ops)) {
          ok = false;
          return false;
        }
        ++counter;
        end = entry_end;
        return true;
      });
      // Succeeds only when exactly `to` was reached; the position is then cached for the next
      // call.
      if (ok && counter == to) {
        generation_ = generation;
        end_ = end;
        end_counter_ = to;
        end_known_ = true;
        return ops;
      }
      if (start == kHeaderSize) break;
    }
    end_known_ = false;
    return std::nullopt;
  } catch (const EngineError&) {
    end_known_ = false;
    return std::nullopt;
  }
}

}  // namespace quillary::dbase
