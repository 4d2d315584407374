#pragma once
// Prints the usual table and keeps, per benchmark function, the best CPU time
// one iteration took over its repetitions: the machine may be shared, and the
// ratio lines after the table compare those best times.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class BestTimeReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.iterations <= 0) continue;
            const double seconds = run.cpu_accumulated_time / (double)run.iterations;
            auto it = best.find(run.run_name.function_name);
            if (it == best.end() || seconds < it->second) best[run.run_name.function_name] = seconds;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Seconds per iteration by function name; 0 for one that never ran.
    double Best(const std::string& name) const {
        auto it = best.find(name);
        return it == best.end() ? 0.0 : it->second;
    }

    std::map<std::string, double> best;
};

// Runs the registered benchmarks with their repetitions interleaved, so a busy
// moment of the shared machine does not fall on one side of a ratio only.
inline void RunInterleaved(int argc, char** argv, BestTimeReporter& reporter) {
    std::vector<char*> args(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = (int)args.size();
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks(&reporter);
}
