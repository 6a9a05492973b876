// A time-bounded mutation fuzz run of the tagged-value stream reader, built
// with AddressSanitizer and UndefinedBehaviorSanitizer: every input either
// reads or raises StreamError, nothing else. Also a random round trip of the
// writer. QUILLARY_FUZZ_SECONDS (default 20) and QUILLARY_FUZZ_SEED replay a run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "shell/tagged_stream.h"
#include "support/fuzz_budget.h"

namespace quillary {
namespace {

// Valid streams of the shapes the program's loaders expect, as mutation seeds.
std::vector<QByteArray> Seeds() {
  // Four seeds go in, in order: the string-pair list, the log-like list, the mixed values and the
  // hex table. Their count fixes the protected front of the corpus in the test below.
  std::vector<QByteArray> seeds;
  StreamWriter index;
  index.WriteListBegin();
  for (int i = 0; i < 3; ++i) {
    index.WriteString(QString("Template %1").arg(i));
    // The index seed alternates a display name and a file name, which is the shape the second pass
    // of Consume reads.
    index.WriteString(QString("tml%1.flt").arg(i + 1));
  }
  index.WriteListEnd();
  seeds.push_back(index.Bytes());

  StreamWriter log;
  log.WriteListBegin();
  log.WriteString("12/10/2026");
  log.WriteString("10:20:51");
  log.WriteString("data.dbf");
  // A 300-character string is longer than 255, so the seeds also hold a string whose length cannot
  // fit in one byte.
  log.WriteString(QString(300, 'd'));
  log.WriteListEnd();
  seeds.push_back(log.Bytes());

  StreamWriter mixed;
  // This seed holds a positive, a negative and a large integer, then untagged raw data and two
  // nested empty lists.
  mixed.WriteInteger(200);
  mixed.WriteInteger(-1);
  mixed.WriteInteger(100000);
  mixed.WriteRawInt32(264);
  mixed.WriteRaw(QByteArray(16, 'r'));
  mixed.WriteListBegin();
  mixed.WriteListBegin();
  mixed.WriteListEnd();
  mixed.WriteListEnd();
  seeds.push_back(mixed.Bytes());

  // Every tag of the table once, inside a list.
  seeds.push_back(QByteArray::fromHex(
      "01" "0205" "03feff" "0478563412" "050000000000000080ff3f" "0603616263"
      "0702696e" "0809" "0a03000000010203" "0b016603626f6c00" "0c02000000c3a9"
      "0d" "0e0102010000" "00"));
  return seeds;
}

// Reads as the loaders do; returns normally or throws.
void Consume(const QByteArray& data, std::mt19937& rng) {
  {
    // A StreamError from this first pass is not caught here. It leaves Consume, the test counts
    // the input as rejected, and the later passes run only on inputs that read whole as generic
    // values.
    StreamReader r(data);
    while (!r.AtEnd()) r.ReadValue();
  }
  // This pass swallows its own StreamError, so the random pass still runs on inputs that are not
  // lists of string pairs.
  try {
    StreamReader r(data);
    r.ReadListBegin();
    while (!r.EndOfList()) {
      r.ReadString();
      r.ReadString();
    }
    r.ReadListEnd();
  } catch (const StreamError&) {
  }
  // Typed reads in a random order, as definition-file loaders mix them.
  StreamReader r(data);
  // At most 64 reads are made per input. A read may still throw before the end is reached, and
  // that StreamError leaves Consume.
  for (int step = 0; step < 64 && !r.AtEnd(); ++step) {
    switch (rng() % 11) {
      case 0: r.ReadInteger(); break;
      case 1: r.ReadString(); break;
      // The expression rng() % 300 - 2 gives lengths from -2 to 297, so ReadRaw also receives
      // negative counts.
      case 2: r.ReadRaw(qsizetype(rng() % 300) - 2); break;
      case 3: r.ReadBoolean(); break;
      case 4: r.ReadFloat(); break;
      case 5: r.ReadSet(); break;
      case 6: r.ReadBinary(); break;
      case 7: r.ReadIdent(); break;
      // A list is closed only where the reader reports its end; otherwise the reader tries to open
      // one, so nested lists are both entered and left.
      case 8: if (r.EndOfList()) r.ReadListEnd(); else r.ReadListBegin(); break;
      case 9: r.ReadRawInt32(); break;
      default: r.SkipValue(); break;
    }
  }
}

QByteArray Mutate(QByteArray d, const std::vector<QByteArray>& seeds, std::mt19937& rng) {
  // Each call makes one to four edits, so a mutant can stay close to its parent.
  const int edits = 1 + int(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    const qsizetype n = d.size();
    // On an empty input every position is 0, and the cases guarded by n do nothing.
    const qsizetype at = n ? qsizetype(rng() % n) : 0;
    switch (rng() % 8) {
      // This case flips a single bit of one byte.
      case 0: if (n) d[at] = char(d[at] ^ (1 << (rng() % 8))); break;
      case 1: if (n) d[at] = char(rng()); break;
      case 2: d.insert(at, char(rng() % 16)); break;  // likely a tag
      case 3: if (n) d.remove(at, 1 + qsizetype(rng() % 4)); break;
      // Truncating at position 0 yields an empty input.
      case 4: d.truncate(at); break;
      case 5: {  // an interesting length or integer
        static const uint8_t kBytes[] = {0x00, 0x01, 0x7f, 0x80, 0xff, 0xfe};
        if (n) d[at] = char(kBytes[rng() % sizeof kBytes]);
        break;
      }
      case 6: {  // splice in part of another seed
        const QByteArray& s = seeds[rng() % seeds.size()];
        // The offset runs from 0 to the seed's size and the length from 0 to 31. mid clamps both,
        // so an offset equal to the size splices in nothing.
        d.insert(at, s.mid(qsizetype(rng() % (s.size() + 1)), qsizetype(rng() % 32)));
        break;
      }
      // This appends one to eight copies of a single random byte.
      default: d.append(QByteArray(1 + rng() % 8, char(rng()))); break;
    }
  }
  return d;
}

TEST(StreamFuzz, ReaderOnlyEverRaisesStreamError) {
  const uint32_t seed = test::FuzzSeed();
  std::printf("stream fuzz seed %u, %d s\n", seed, test::FuzzSeconds(20));
  std::mt19937 rng(seed);
  const std::vector<QByteArray> seeds = Seeds();
  std::vector<QByteArray> corpus = seeds;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(test::FuzzSeconds(20));
  long runs = 0;
  do {
    QByteArray input;
    // One input in eight is fresh bytes below 20, with a length from 0 to 63, so tag-sized values
    // are tried without any seed structure.
    if (rng() % 8 == 0) {
      input.resize(qsizetype(rng() % 64));
      for (char& c : input) c = char(rng() % 20);
    } else {
      input = Mutate(corpus[rng() % corpus.size()], seeds, rng);
    }
    bool parsedWhole = false;
    try {
      Consume(input, rng);
      parsedWhole = true;
    } catch (const StreamError&) {
    } catch (const std::exception& e) {
      // The seed, the run number and the hex of the input are enough to replay the failure.
      FAIL() << "seed " << seed << " run " << runs << ": " << e.what() << "\ninput "
             << input.toHex().constData();
    }
    // Inputs that still parse are the most useful to mutate further.
    if (parsedWhole) {
      // The corpus grows up to 4096 entries. After that, a surviving input overwrites a random
      // entry past the 4 seeds; for example, the index is 4 + rng() % 4092, so the seeds are never
      // replaced.
      if (corpus.size() < 4096) corpus.push_back(input);
      else corpus[seeds.size() + rng() % (corpus.size() - seeds.size())] = input;
    }
    ++runs;
  } while (std::chrono::steady_clock::now() < deadline);
  std::printf("stream fuzz: %ld inputs, corpus %zu\n", runs, corpus.size());
}

TEST(StreamFuzz, RandomValuesRoundTrip) {
  const uint32_t seed = test::FuzzSeed();
  std::mt19937 rng(seed);
  for (int run = 0; run < 2000; ++run) {
    std::vector<int32_t> ints;
    std::vector<QString> texts;
    StreamWriter w;
    w.WriteListBegin();
    const int count = int(rng() % 20);
    for (int i = 0; i < count; ++i) {
      // Shifting right by 0 to 31 spreads magnitudes; a shift of 31 leaves only 0 or -1.
      const int32_t v = int32_t(rng()) >> (rng() % 32);
      ints.push_back(v);
      w.WriteInteger(v);
      QString t;
      const int len = int(rng() % 400);
      // The code units run from 0x20 to 0x71F, below the surrogate range, so each one is a whole
      // character.
      for (int k = 0; k < len; ++k) t += QChar(char16_t(0x20 + rng() % 0x700));
      texts.push_back(t);
      w.WriteString(t);
    }
    w.WriteListEnd();
    StreamReader r(w.Bytes());
    r.ReadListBegin();
    for (int i = 0; i < count; ++i) {
      ASSERT_EQ(r.ReadInteger(), ints[i]) << "seed " << seed;
      ASSERT_EQ(r.ReadString(), texts[i]) << "seed " << seed;
    }
    // After the counted pairs, the reader must be at the list end and then at the end of the
    // bytes, so the writer adds nothing extra.
    ASSERT_TRUE(r.EndOfList());
    r.ReadListEnd();
    ASSERT_TRUE(r.AtEnd());
  }
}

}  // namespace
}  // namespace quillary
