// A drawing job over the rows of one target cut into bands that several
// threads draw at once, each band by one thread. Every band runs the whole
// job in its order, cut to its rows, so each pixel sees the same operations
// in the same order as when one thread draws: the picture does not depend
// on how the rows were cut or which thread drew them.
// Threads: RunRowBands and StopRowBandWorkers are called by the thread that
// draws; the band workers only run the bands it hands them.
//
// The band workers are one fewer than the processors the process may run
// on (its affinity), at most three; they start with the first job of more
// than one band, touch nothing but the bands they are handed, and
// DDUnInit ends them (StopRowBandWorkers).
#pragma once

#include <functional>

// Calls fnRows(nTop, nBottom) once for each of nBands bands that cut rows
// [0, nRows) into runs of nearly equal length, on this thread and the band
// workers, and returns when every band is done. Each thread has a share of
// the bands, the same job after job, and takes the bands left in the
// others' shares when its own are done. One band, or no workers: one call
// over all the rows on this thread.
void RunRowBands(int nRows, int nBands, const std::function<void(int, int)>& fnRows);

// The first row of band nBand (0 .. nBands; nBands gives nRows) of a job
// RunRowBands cuts into nBands bands, nBands no more than nRows: a caller
// may file its work by band before the job runs.
int RowBandTop(int nRows, int nBands, int nBand);

// How many bands a large job is cut into here: a few for each thread that
// draws (the band workers, at most three and one fewer than the processors
// this process may run on, and this one); one when there are no workers.
int RowBandCount();

// Ends the band workers (the graphics layer's end); the next job with more
// than one band starts them again.
void StopRowBandWorkers();

// Cuts large jobs into n bands whatever the machine has, and small jobs
// too when bAlways is set (0: as the machine allows), so that tests can hold
// a job drawn in bands against the same job drawn whole.
void SetRowBandsForTests(int n, bool bAlways);
bool RowBandsAlwaysForTests();
