// Validation of coder graphs and the maps between streams and coders.
#include <gtest/gtest.h>

#include "decode/CoderGraph.h"

using namespace selvane;

namespace {

// Builds small coder graphs from plain number lists and checks which ones CheckAndMap accepts,
// then reads back the maps it fills in. Input streams are numbered across the coders in order, and
// a bond {s, c} feeds stream s from coder c. CheckAndMap has to run before the maps and the Find
// calls are used.
CoderGraph Graph(std::vector<uint32_t> streams, std::vector<CoderGraph::Bond> bonds, std::vector<uint32_t> packs,
                 uint32_t outCoder = 0) {
  CoderGraph g;
  for (uint32_t n : streams) g.coders.push_back({n});
  g.bonds = std::move(bonds);
  g.packStreams = std::move(packs);
  g.outCoder = outCoder;
  return g;
}

} // namespace

TEST(CoderGraph, ChecksTable) {
  // In "cycle beside the output" the counts agree, 3 streams for 2 bonds and 1 pack stream, so the
  // refusal has to come from coders 1 and 2 feeding each other.
  const struct {
    const char *what;
    CoderGraph graph;
    bool valid;
  } cases[] = {
      {"one coder, one pack stream", Graph({1}, {}, {0}), true},
      {"filter over decoder", Graph({1, 1}, {{0, 1}}, {1}), true},
      {"four-input coder fed by three coders and a pack stream",
       Graph({4, 1, 1, 1}, {{0, 1}, {1, 2}, {2, 3}}, {4, 5, 6, 3}), true},
      {"output coder other than 0", Graph({1, 1}, {{1, 0}}, {0}, 1), true},
      {"no coders", Graph({}, {}, {}), false},
      {"two coders, no bond", Graph({1, 1}, {}, {0, 1}), false},
      {"stream neither packed nor bound", Graph({2}, {}, {0}), false},
      {"streams and bonds plus packs disagree", Graph({1}, {}, {0, 1}), false},
      {"two bonds into one coder", Graph({2, 1, 1}, {{0, 1}, {1, 1}}, {2, 3}), false},
      {"cycle through the output coder", Graph({1, 2, 1}, {{0, 1}, {1, 0}}, {2, 3}), false},
      {"cycle beside the output", Graph({1, 1, 1}, {{1, 2}, {2, 1}}, {0}), false},
      {"output coder out of range", Graph({1}, {}, {0}, 5), false},
      {"bond from a coder out of range", Graph({1, 1}, {{0, 9}}, {1}), false},
      {"bond into a stream out of range", Graph({1, 1}, {{7, 1}}, {1}), false},
      {"pack stream listed twice", Graph({2}, {}, {0, 0}), false},
      {"hostile stream count", Graph({0xFFFFFFFF, 2}, {{0, 1}}, {1, 2}), false},
  };
  // The copy is needed because the table is const while CheckAndMap writes its maps into the
  // graph.
  for (auto c : cases) EXPECT_EQ(c.graph.CheckAndMap(), c.valid) << c.what;
}

TEST(CoderGraph, MapsStreamsToCoders) {
  CoderGraph g = Graph({4, 1, 1, 1}, {{0, 1}, {1, 2}, {2, 3}}, {4, 5, 6, 3});
  ASSERT_TRUE(g.CheckAndMap());
  EXPECT_EQ(g.firstStreamOfCoder, (std::vector<uint32_t>{0, 4, 5, 6}));
  EXPECT_EQ(g.coderOfStream, (std::vector<uint32_t>{0, 0, 0, 0, 1, 2, 3}));
  // Stream 2 is fed by bond {2, 3}, at index 2. Stream 3 has no bond and is the last of the pack
  // streams, at index 3.
  EXPECT_EQ(g.FindBondForInStream(2), 2);
  EXPECT_EQ(g.FindBondForInStream(3), -1);
  EXPECT_EQ(g.FindPackStream(3), 3);
  EXPECT_EQ(g.FindPackStream(0), -1);
}

TEST(CoderGraph, EqualityIgnoresTheOutputCoderOnly) {
  CoderGraphWithIds a;
  static_cast<CoderGraph &>(a) = Graph({1, 1}, {{0, 1}}, {1});
  a.methodIds = {0x03030103, 0x030101};
  CoderGraphWithIds b = a;
  // Moving the output must leave the two equal, while a changed method, bond, pack stream or
  // stream count must not.
  b.outCoder = 1;
  EXPECT_EQ(a, b);

  CoderGraphWithIds c = a;
  c.methodIds[1] = 0x21;
  EXPECT_NE(a, c);
  c = a;
  c.bonds[0].fromCoder = 0;
  EXPECT_NE(a, c);
  c = a;
  c.packStreams[0] = 0;
  EXPECT_NE(a, c);
  c = a;
  c.coders[1].numStreams = 2;
  EXPECT_NE(a, c);
}
