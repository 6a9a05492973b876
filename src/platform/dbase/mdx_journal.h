// The key-change journal beside a production index (.mdj): what every update
// of the index changed in its tags, keyed by the change counter it moved, so
// that another user of the table catches up by replaying a few keys instead
// of reading every tree again. Only a hint: a reader that finds it missing,
// damaged, of another index file or without its counter reads the trees.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/dbase/file_io.h"
#include "platform/dbase/table_hooks.h"

namespace quillary::dbase {

struct JournalOp {
  uint8_t tag = 0;      // position in the tag table
  bool insert = false;  // else the record's key is removed
  RecNo recno = 0;
  std::string key;      // inserts only
};

class MdxJournal {
 public:
  // The journal grows to about this size, then starts over (readers
  // further behind read the trees).
  static constexpr uint64_t kLimit = 1u << 20;

  static std::filesystem::path PathFor(const std::filesystem::path& mdx);

  // `index` is the open index file the journal must belong to.
  void Bind(const std::filesystem::path& mdx, const File& index, bool read_only);
  void Close();

  // Writer side (the index lock held exclusively, before the counter moves
  // from `from` to from + 1). Never throws: a journal that cannot be
  // written is emptied if possible, which only costs readers a full read.
  void Append(uint32_t from, const std::vector<JournalOp>& ops);
  // Before the counter moves in a way the journal cannot describe: no
  // chain may lead past `from` any more.
  void Reset(uint32_t from);

  // Reader side (the index lock held): every op from counter `from` up to
  // `to`, in order; nullopt when the journal cannot bridge the gap.
  std::optional<std::vector<JournalOp>> Since(uint32_t from, uint32_t to);

 private:
  struct Ident {
    uint64_t dev = 0, ino = 0;
  };
  bool OpenFile(bool create);
  bool HeaderMatches(uint32_t* generation);
  // Scans entries from `offset`; calls fn(from, to, payload, entry_end) for
  // each whole entry; stops at the first that is not.
  template <class F>
  void Scan(uint64_t offset, F&& fn);
  void WriteHeader(uint32_t generation, uint32_t base);

  std::filesystem::path path_;
  const File* index_ = nullptr;
  bool read_only_ = true;
  File file_;
  Ident ident_;
  // Where the entry after the last one seen starts, with the counter it
  // leaves and the journal generation it belongs to.
  uint64_t end_ = 0;
  uint32_t end_counter_ = 0;
  uint32_t generation_ = 0;
  bool end_known_ = false;
};

}  // namespace quillary::dbase
