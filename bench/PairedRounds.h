#pragma once
// Rounds of a few runs of each side back to back, the order swapped every
// round, each round's ratio from its own two times (processor time of the
// thread). The shared machine moves both sides by up to 1.7x for a second or
// so; best times taken a second apart move their ratio with it, the rounds'
// median much less.

#include <time.h>

#include <algorithm>
#include <vector>

struct PairedRounds {
    std::vector<double> ratios, ours, peer; // ratios: peer / ours
};

inline double ThreadSeconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}

template <class Ours, class Peer>
PairedRounds RunPairedRounds(int rounds, int each, Ours&& ours, Peer&& peer) {
    ours(), peer(); // warm
    PairedRounds out;
    for (int r = 0; r < rounds; ++r) {
        double tOurs = 0, tPeer = 0;
        for (int side = 0; side < 2; ++side) {
            const bool oursNow = (side == 0) == (r % 2 == 0);
            const double start = ThreadSeconds();
            for (int k = 0; k < each; ++k)
                oursNow ? ours() : peer();
            (oursNow ? tOurs : tPeer) = (ThreadSeconds() - start) / each;
        }
        out.ours.push_back(tOurs);
        out.peer.push_back(tPeer);
        if (tOurs > 0) out.ratios.push_back(tPeer / tOurs);
    }
    return out;
}

inline double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}
