#pragma once
// Rounds of a few runs of one side and a few of the other back to back, on the
// thread's processor clock, the order swapped every round; each round's ratio
// comes from its own two times. Both sides meet the same state of the shared
// machine, which moves single runs by up to 2x for a second or so and a ratio
// of best times taken a second apart with them.

#include <time.h>

#include <vector>

#include "bench/BenchProcess.h"

namespace bench {

inline double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

struct PairedRounds {
    std::vector<double> ratios;     // the peer's time over ours, a round each
    std::vector<double> ours, peer; // seconds a run
};

// `before` runs untimed ahead of every timed side (nothing, or a sweep that
// takes the sides' memory out of the caches).
template <class Ours, class Peer, class Before>
PairedRounds RunPairedRounds(int rounds, int each, Ours&& ours, Peer&& peer, Before&& before) {
    ours(), peer(); // warm
    PairedRounds out;
    for (int r = 0; r < rounds; ++r) {
        double tOurs = 0, tPeer = 0;
        for (int side = 0; side < 2; ++side) {
            const bool oursNow = (side == 0) == (r % 2 == 0);
            double spent = 0;
            for (int k = 0; k < each; ++k) {
                before();
                const double start = ThreadSeconds();
                oursNow ? ours() : peer();
                spent += ThreadSeconds() - start;
            }
            (oursNow ? tOurs : tPeer) = spent / each;
        }
        out.ours.push_back(tOurs);
        out.peer.push_back(tPeer);
        if (tOurs > 0) out.ratios.push_back(tPeer / tOurs);
    }
    return out;
}

template <class Ours, class Peer>
PairedRounds RunPairedRounds(int rounds, int each, Ours&& ours, Peer&& peer) {
    return RunPairedRounds(rounds, each, ours, peer, [] {});
}

} // namespace bench
