// Which way the draw batch draws a large group: in bands of the target's
// rows on the band workers and the calling thread, or whole on the calling
// thread alone. The bands win on a machine with cores to spare; on one
// whose other processes hold its cores, a band worker the system stops
// mid-band holds up the whole group until it runs again (milliseconds,
// against a few hundred microseconds for the group), and this thread alone
// is faster.
//
// Those stops are rare and long, so a way's cost is mostly in its tail:
// each way is judged by the mean of its recent groups, every sample whole
// (a sum of their times over a sum of their pixels, each group's weight
// fading over the next few hundred large groups), never by a clipped
// average, which would cut away exactly the stops that make the bands
// dear. A busy machine stops this thread too, in either way; that noise is
// why the bands, whose stops a short run of groups may not have shown yet,
// are taken only when their recent mean is clearly below this thread's.
// The way not taken is tried again now and then as the machine's load
// changes, the next try the later the more the last one cost over the
// other way, so that by the recent means the tries cost about 1 % of the
// time (measured on a busy machine, 1 to 5 % over this thread alone, as
// the few tries of a dear way show fewer of its stops than it has).
// Threads: the drawing thread only.
#pragma once

#include <chrono>

class cBandChoice {
 public:
  // Whether the next large group is drawn in bands.
  bool Banded();
  // The group Banded() was just asked for: drawn in bands or not, its
  // quads' pixels, and the wall time it took.
  void Took(bool bBanded, long long nPixels, std::chrono::steady_clock::duration t);
  // The time the drawing thread then spent queueing batches, up to the
  // next large group: it counts to the way the last large group took. After
  // a group drawn in bands, the band workers' caches hold the batch records
  // the drawing thread writes next, and each line it writes must first be
  // taken back from them: a cost the group's own time does not show, which
  // on some machines undoes what the bands saved.
  void Queued(std::chrono::steady_clock::duration t);

 private:
  struct WAY {
    double dNs = 0;      // the recent groups' times, each fading
    double dPixels = 0;  // their pixels, fading alike; 0 until the way is tried
  };
  double NsPerPixel(bool bBanded) const;

  WAY m_aWay[2];  // whole, in bands
  int m_nTryEvery = 16;
  int m_nSinceTry = 0;
  bool m_bTrying = false;
  int m_nLastWay = -1;  // the way of the last group Took was told of
};
