// The choice between drawing a large group in bands and drawing it on the
// calling thread, fed with made-up group times shaped like those measured
// on a free and on a busy machine: what the chosen ways cost in all
// against what the calling thread alone would have cost.
#include "media/graphics/band_choice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace {

constexpr long long GROUP_PIXELS = 2000 * 32 * 32;

// A group's nanoseconds per pixel in group nGroup, drawn whole or in bands.
using COSTFN = std::function<double(long long nGroup, bool bBanded)>;

struct CHOSEN {
  double dNs = 0;       // the chosen ways' times in all
  long long nBands = 0;  // groups drawn in bands
};

// fnQueue: the drawing thread's queueing time per pixel of the group before
// it, up to group g, by the way that group took (none when not given).
CHOSEN Play(cBandChoice& choice, const COSTFN& fnCost, long long nFrom, long long nTo, const COSTFN& fnQueue = {}) {
  CHOSEN c;
  int nLast = -1;
  for (long long g = nFrom; g < nTo; ++g) {
    if (fnQueue && nLast >= 0) {
      const double dQueued = fnQueue(g, nLast == 1) * GROUP_PIXELS;
      choice.Queued(std::chrono::nanoseconds(static_cast<long long>(dQueued)));
      c.dNs += dQueued;
    }
    const bool bBanded = choice.Banded();
    const double dNs = fnCost(g, bBanded) * GROUP_PIXELS;
    choice.Took(bBanded, GROUP_PIXELS, std::chrono::nanoseconds(static_cast<long long>(dNs)));
    c.dNs += dNs;
    c.nBands += bBanded ? 1 : 0;
    nLast = bBanded ? 1 : 0;
  }
  return c;
}

// The mean of fnCost over groups [nFrom, nTo) for one way.
double Mean(const COSTFN& fnCost, bool bBanded, long long nFrom, long long nTo) {
  double d = 0;
  for (long long g = nFrom; g < nTo; ++g) d += fnCost(g, bBanded);
  return d / static_cast<double>(nTo - nFrom);
}

// This thread's groups, stopped now and then by the system (either way
// pays those).
double Whole(long long g) { return g % 97 == 0 ? 12.0 : 1.0; }

}  // namespace

// Every case plays 6,000 groups; the chosen ways must cost at most 5 %
// over the calling thread alone, and on a free machine settle on the bands.
TEST(BandChoice, TheChosenWaysCostAtMostAShadeOverTheCallingThreadAlone) {
  const struct {
    const char* szName;
    COSTFN fnCost;
    double dMaxBandShare;  // of the groups
    double dMinBandShare;
  } cases[] = {
      {"free cores: the bands take half the time", [](long long g, bool b) { return b ? 0.5 : Whole(g); }, 1.0, 0.9},
      // A worker stopped mid-band in one group of ten: the bands are fast
      // nine times in ten and dear on the whole. An average that clips
      // each group at a few times itself never sees the dear ones.
      {"busy cores: a stopped worker in one group of ten",
       [](long long g, bool b) { return b ? (g % 10 == 3 ? 8.0 : 0.6) : Whole(g); }, 0.2, 0.0},
      {"busy cores: a long stop in one group of a hundred",
       [](long long g, bool b) { return b ? (g % 100 == 7 ? 80.0 : 0.5) : Whole(g); }, 0.2, 0.0},
      // Nearly even, and noisy: either way will do.
      {"nearly even", [](long long g, bool b) { return b ? (g % 20 == 0 ? 4.0 : 0.8) : Whole(g); }, 1.0, 0.0},
      {"pinned to fewer cores than threads: the bands always slower",
       [](long long g, bool b) { return b ? 1.4 + (g % 7) * 0.1 : Whole(g); }, 0.1, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.szName);
    cBandChoice choice;
    const CHOSEN chosen = Play(choice, c.fnCost, 0, 6000);
    EXPECT_LE(chosen.dNs, 1.05 * Mean(c.fnCost, false, 0, 6000) * GROUP_PIXELS * 6000);
    EXPECT_LE(chosen.nBands, static_cast<long long>(c.dMaxBandShare * 6000));
    EXPECT_GE(chosen.nBands, static_cast<long long>(c.dMinBandShare * 6000));
  }
}

// The machine's load changes: the choice follows it both ways within a
// thousand groups.
TEST(BandChoice, FollowsTheMachineAsItsLoadChanges) {
  cBandChoice choice;
  auto busyThenFreeThenBusy = [](long long g, bool b) {
    const bool bBusy = g < 3000 || g >= 6000;
    return b ? (bBusy ? (g % 10 == 3 ? 10.0 : 0.7) : 0.5) : Whole(g);
  };
  Play(choice, busyThenFreeThenBusy, 0, 2000);
  EXPECT_LE(Play(choice, busyThenFreeThenBusy, 2000, 3000).nBands, 200);
  Play(choice, busyThenFreeThenBusy, 3000, 4000);
  EXPECT_GE(Play(choice, busyThenFreeThenBusy, 4000, 6000).nBands, 1800);
  Play(choice, busyThenFreeThenBusy, 6000, 7000);
  EXPECT_LE(Play(choice, busyThenFreeThenBusy, 7000, 8000).nBands, 200);
}

// The bands draw the group in half the time, but the drawing thread then
// takes the batch records back from the band workers' caches as it queues
// the next batch: counted with the queueing that follows them, the bands
// cost more than the calling thread alone, and the choice leaves them.
// Where the queueing costs the same after either way, the bands stay.
TEST(BandChoice, CountsTheQueueingAfterAGroupToTheWayItTook) {
  const auto fnCost = [](long long g, bool b) { return b ? 0.5 : Whole(g); };
  const auto fnDearAfterBands = [](long long, bool bAfterBands) { return bAfterBands ? 0.9 : 0.1; };
  cBandChoice dear;
  const CHOSEN chosen = Play(dear, fnCost, 0, 6000, fnDearAfterBands);
  double dWholeAlone = 0;
  for (long long g = 0; g < 6000; ++g) dWholeAlone += (Whole(g) + 0.1) * GROUP_PIXELS;
  EXPECT_LE(chosen.dNs, 1.05 * dWholeAlone);
  EXPECT_LE(chosen.nBands, 600);

  cBandChoice even;
  EXPECT_GE(Play(even, fnCost, 0, 6000, [](long long, bool) { return 0.1; }).nBands, 5400);
}
