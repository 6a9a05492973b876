// A time-bounded mutation fuzz run of the HTML definition and template-list
// readers, built with AddressSanitizer and UndefinedBehaviorSanitizer: every
// input loads or fails with false, and whatever was loaded writes a file that
// reads back to the same definition. QUILLARY_FUZZ_SECONDS (default 10 here)
// and QUILLARY_FUZZ_SEED replay a run.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <random>

#include "html/html_data.h"
#include "html_fixture.h"
#include "shell/tagged_stream.h"
#include "support/fuzz_budget.h"

namespace quillary {
namespace {

QByteArray ListFile(const THtmlList& list) {
  StreamWriter w;
  list.SaveTo(w);
  return w.Bytes();
}

QByteArray DataFile(const THtmlData& d) {
  StreamWriter w;
  d.SaveTo(w);
  return w.Bytes();
}

std::vector<QByteArray> Seeds() {
  std::vector<QByteArray> seeds;
  seeds.push_back(test::FixtureFile());
  seeds.push_back(DataFile(THtmlData()));
  THtmlData fixture;
  StreamReader r(test::FixtureFile());
  fixture.LoadFrom(r);
  THtmlList list;
  list.SaveTemplate(fixture, "Sites", {"one", "two"});
  list.SaveTemplate(THtmlData(), "Empty", {});
  seeds.push_back(ListFile(list));
  return seeds;
}

QByteArray Mutate(QByteArray d, const std::vector<QByteArray>& seeds, std::mt19937& rng) {
  const int edits = 1 + int(rng() % 4);
  for (int e = 0; e < edits; ++e) {
    const qsizetype n = d.size();
    const qsizetype at = n ? qsizetype(rng() % n) : 0;
    switch (rng() % 8) {
      case 0: if (n) d[at] = char(d[at] ^ (1 << (rng() % 8))); break;
      case 1: if (n) d[at] = char(rng()); break;
      case 2: d.insert(at, char(rng() % 16)); break;  // likely a tag
      case 3: if (n) d.remove(at, 1 + qsizetype(rng() % 8)); break;
      case 4: d.truncate(at); break;
      case 5: {  // an interesting byte: tags, lengths, out-of-range choices
        static const uint8_t kBytes[] = {0x00, 0x01, 0x06, 0x0c, 0x7f, 0x80, 0xff, '/', 'Z', 100};
        if (n) d[at] = char(kBytes[rng() % sizeof kBytes]);
        break;
      }
      case 6: {  // splice in part of another seed
        const QByteArray& s = seeds[rng() % seeds.size()];
        d.insert(at, s.mid(qsizetype(rng() % (s.size() + 1)), qsizetype(rng() % 1100)));
        break;
      }
      default: d.remove(at, qsizetype(rng() % 1100)); break;  // drop a block's worth
    }
  }
  return d;
}

// Loading never throws; what a load leaves behind saves to a file that loads
// to an equal object and saves to the same bytes.
bool Check(const QByteArray& input, uint32_t seed, long run) {
  bool loaded = false;
  {
    THtmlData d;
    StreamReader r(input);
    loaded = d.LoadFrom(r);
    const QByteArray once = DataFile(d);
    THtmlData again;
    StreamReader r2(once);
    EXPECT_TRUE(again.LoadFrom(r2)) << "seed " << seed << " run " << run;
    EXPECT_TRUE(again == d) << "seed " << seed << " run " << run;
    EXPECT_EQ(DataFile(again), once) << "seed " << seed << " run " << run;
  }
  {
    THtmlList list;
    StreamReader r(input);
    loaded = list.LoadFrom(r) || loaded;
    const QByteArray once = ListFile(list);
    THtmlList again;
    StreamReader r2(once);
    EXPECT_TRUE(again.LoadFrom(r2)) << "seed " << seed << " run " << run;
    EXPECT_EQ(ListFile(again), once) << "seed " << seed << " run " << run;
  }
  return loaded;
}

TEST(HtmlFuzz, ReadersLoadOrFailAndWhatTheyKeepRoundTrips) {
  const uint32_t seed = test::FuzzSeed();
  std::printf("html fuzz seed %u, %d s\n", seed, test::FuzzSeconds(10));
  std::mt19937 rng(seed);
  const std::vector<QByteArray> seeds = Seeds();
  std::vector<QByteArray> corpus = seeds;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(test::FuzzSeconds(10));
  long runs = 0;
  do {
    const QByteArray input = Mutate(corpus[rng() % corpus.size()], seeds, rng);
    const bool loaded = Check(input, seed, runs);
    if (::testing::Test::HasFailure()) {
      ADD_FAILURE() << "input " << input.toHex().constData();
      return;
    }
    // Inputs that still load whole are the most useful to mutate further.
    if (loaded) {
      if (corpus.size() < 512) corpus.push_back(input);
      else corpus[seeds.size() + rng() % (corpus.size() - seeds.size())] = input;
    }
    ++runs;
  } while (std::chrono::steady_clock::now() < deadline);
  std::printf("html fuzz: %ld inputs, corpus %zu\n", runs, corpus.size());
}

}  // namespace
}  // namespace quillary
