// Value types and their helpers, each beside a peer built with the same flags:
// - whole arrays of positions turned into values in place
//   (PositionsToValuesF/D, as graph editors call them) against a plain
//   scalar loop of the same formula; both first copy the positions into the
//   work array, since the conversion is in place. Targets 2 for ZDoubleValue
//   and ZCurvedTimeValue, 1 for ZFrequencyValue.
// - the name lookup of the 241 country names, the 138 standard icon names
//   and the 50 style metric names (each in three letter cases) against
//   std::unordered_map with lower-cased keys. Target 1.
// - parsed formula trees evaluated for 1 M values of x against muParser on
//   the same formulas. Target 0.5.
// - the stable sort of 1 M doubles against std::stable_sort. Target 0.8.
//
// Ends with RATIO lines, ours against the peer. Every rate is the best of the
// repetitions asked for (--benchmark_repetitions=N).
#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "gui/markup/ZNameTables.h"
#include "values/ZDoubleArray.h"
#include "values/ZExpression.h"
#include "values/ZNameLists.h"
#include "values/ZUnitValues.h"

namespace {

// Times each of our value helpers as a job that makes one whole pass over its data, paired with a
// peer job over the same data. The inputs sit in function-local statics, so they are built on
// first use and outlive the jobs that refer to them. main registers both jobs of a pair under
// names that differ only in the last part, and BestRates gathers their items-per-second rates as
// the runs are reported. The ratio lines then rebuild those names to find the rates, so a name
// changed at registration must change there too, or the ratio prints as 0.00.
constexpr int32_t kPositions = 4096;

// The positions and the work array in one block, the work array 200 bytes
// past a 4 KiB multiple from the positions: arrays that start at the same
// offset within a page slow every copy between them down (the processor
// takes a load for a store to the same low address bits).
struct Work {
    // Counted in doubles: 25 * 8 = 200 bytes. The float arrays use twice the count, 50 * 4 = 200
    // bytes. 4096 elements fill whole pages in either type (32768 or 16384 bytes), so only the gap
    // shifts the offset.
    static constexpr int32_t kGap = 25;
    // Each store holds positions, gap and work array exactly, 8217 doubles or 8242 floats; the
    // pointers set below rely on these sizes.
    Work() : dStore(2 * kPositions + kGap), fStore(2 * kPositions + 2 * kGap) {
        positions = dStore.data();
        d = positions + kPositions + kGap;
        pf = fStore.data();
        f = pf + kPositions + 2 * kGap;
        for (int32_t i = 0; i < kPositions; ++i) {
            // Runs from 0 to 4095/4096, so position 1 itself is not reached. Each quotient is
            // exact in float as well, so both widths convert the same positions.
            positions[i] = (double)i / kPositions;
            pf[i] = (float)positions[i];
        }
    }
    std::vector<double> dStore;
    std::vector<float> fStore;
    // These point into the two stores, which therefore must not be resized, and a copied Work
    // would still point into the original's arrays.
    double *positions, *d;
    float *pf, *f;
};

Work& Arrays() {
    static Work work;
    return work;
}

using Job = std::function<void()>;

// The job must handle exactly kPositions elements a call, since the rate is worked out from that
// count. ClobberMemory makes the compiler treat the work array as read, so the stores into it
// can't be dropped.
void Measure(benchmark::State& state, const Job& run) {
    for (auto _ : state) {
        run();
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kPositions);
}

// The formulas as a plain loop would write them.
template <class T> void PlainLinear(const T* src, T* dst, int32_t n, double min, double max) {
    // src and dst may be the same array, because each element is read before it is written. With
    // the limits -3 and 5, position 0.5 gives 0.5 * 8 - 3 = 1.
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (T)(src[i] * (max - min) + min);
}
// The power is taken in T, so the float version calls the float pow. With the limits 0 and 4,
// position 0.5 gives 0.0625 * 4 = 0.25.
template <class T> void PlainCurved(const T* src, T* dst, int32_t n, double min, double max) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (T)(std::pow(src[i], (T)4) * (max - min) + min);
}
// Takes the logarithms of the limits, not the limits: position 0 gives exp(lnMin) and 0.5 the
// geometric mean of the two limits. The double limits make the exponent a double even when T is
// float.
template <class T> void PlainLog(const T* src, T* dst, int32_t n, double lnMin, double lnMax) {
    for (int32_t i = 0; i < n; ++i)
        dst[i] = (T)std::exp(lnMin + (lnMax - lnMin) * src[i]);
}

// The target is only printed beside the ratio; missing it doesn't fail the run. The jobs' order
// matters to add() in MappingRows, which fills the fields by position.
struct Row {
    const char* name;
    double target;
    Job oursD, plainD, oursF, plainF;
};

std::vector<Row> MappingRows() {
    // Static because the jobs keep references to these values and run long after this function has
    // returned.
    static ZDoubleValue linear(ZValueRef<double>(0.0), -3, 5);
    static ZCurvedTimeValue curved(ZValueRef<double>(0.0), 0, 4);
    static ZFrequencyValue frequency(ZValueRef<double>(20.0));
    Work& w = Arrays();
    // Returns the double job first and the float job second, as plain does.
    auto ours = [&w](const ZDoubleValue& v) {
        return std::pair<Job, Job>{[&w, &v] {
                                       // Restores the input on every call. Without it the second
                                       // call would convert the first call's results instead of
                                       // positions.
                                       std::memcpy(w.d, w.positions, kPositions * sizeof(double));
                                       v.PositionsToValuesD(w.d, kPositions);
                                   },
                                   [&w, &v] {
                                       std::memcpy(w.f, w.pf, kPositions * sizeof(float));
                                       v.PositionsToValuesF(w.f, kPositions);
                                   }};
    };
    auto plain = [&w](void (*d)(const double*, double*, int32_t, double, double),
                      void (*f)(const float*, float*, int32_t, double, double), double a, double b) {
        return std::pair<Job, Job>{[&w, d, a, b] {
                                       std::memcpy(w.d, w.positions, kPositions * sizeof(double));
                                       // Source and destination are both the work array, so the
                                       // loop works in place like ours and pays for the same copy.
                                       d(w.d, w.d, kPositions, a, b);
                                   },
                                   [&w, f, a, b] {
                                       std::memcpy(w.f, w.pf, kPositions * sizeof(float));
                                       f(w.f, w.f, kPositions, a, b);
                                   }};
    };
    std::vector<Row> rows;
    auto add = [&rows](const char* name, double target, std::pair<Job, Job> o, std::pair<Job, Job> p) {
        // The pairs are split here to interleave ours and the loop, double before float, as Row
        // declares them.
        rows.push_back({name, target, o.first, p.first, o.second, p.second});
    };
    // The limits -3 and 5 here, and 0 and 4 in the next row, repeat those given to the values
    // above; change both together or the two sides compute different results.
    add("ZDoubleValue", 2, ours(linear), plain(PlainLinear<double>, PlainLinear<float>, -3, 5));
    add("ZCurvedTimeValue", 2, ours(curved), plain(PlainCurved<double>, PlainCurved<float>, 0, 4));
    // The logarithms come from the value itself, so the loop covers the same range without stating
    // it again.
    add("ZFrequencyValue", 1, ours(frequency),
        plain(PlainLog<double>, PlainLog<float>, frequency.lnMin, frequency.lnMax));
    return rows;
}

// --- Name lookup ---

struct Lookups {
    Lookups() {
        const ZNameList& countries = *FindNameList("country");
        for (int32_t i = 0; i < countries.count; ++i) {
            // lower and upper start as copies to have the right length, since transform writes
            // over existing characters and doesn't grow the string.
            std::string name = countries.names[i], lower = name, upper = name;
            std::transform(name.begin(), name.end(), lower.begin(),
                           [](char c) { return (char)std::tolower(c); });
            std::transform(name.begin(), name.end(), upper.begin(),
                           [](char c) { return (char)std::toupper(c); });
            // emplace keeps the first index if two names become the same key in lower case.
            map.emplace(lower, i);
            // Both lists get the same forms in the same order, so each side answers the same
            // queries, three a name. Converting to ZString here keeps that cost out of the timed
            // lookups.
            for (const std::string& form : {name, lower, upper}) {
                texts.push_back(form);
                zTexts.push_back(ZString::FromUTF8(form));
            }
        }
    }
    std::unordered_map<std::string, int32_t> map;
    std::vector<std::string> texts;
    std::vector<ZString> zTexts;
};

Lookups& Names() {
    static Lookups lookups;
    return lookups;
}

void FindOurs() {
    int64_t sum = 0;
    for (const ZString& text : Names().zTexts)
        sum += GetCountryIndex(text);
    // Using the sum keeps the compiler from dropping the lookups as unused.
    benchmark::DoNotOptimize(sum);
}

void FindInMap() {
    int64_t sum = 0;
    // Declared outside the loop so its buffer is reused from one name to the next. Lowering the
    // case stays inside the timed work, as the map can only find lower-cased keys.
    std::string key;
    for (const std::string& text : Names().texts) {
        key.assign(text);
        for (char& c : key)
            c = (char)std::tolower((unsigned char)c);
        const auto it = Names().map.find(key);
        // A name that isn't found adds 0, the same as a hit on index 0.
        sum += it == Names().map.end() ? 0 : it->second;
    }
    benchmark::DoNotOptimize(sum);
}

// The same comparison for another list: its names in three letter cases,
// looked up by our getter and by a map over the lower-cased names.
struct NameRow {
    const char* name;
    int32_t (*lookup)(const ZString& name);
    std::unordered_map<std::string, int32_t> map;
    std::vector<std::string> texts;
    std::vector<ZString> zTexts;

    NameRow(const char* rowName, int32_t (*getter)(const ZString&), const std::vector<std::string>& names)
        : name(rowName), lookup(getter) {
        for (int32_t i = 0; i < (int32_t)names.size(); ++i) {
            std::string lower = names[(size_t)i], upper = lower;
            // The cast matters for UTF-8 bytes above 127: where char is signed they would be
            // negative, outside the range tolower accepts.
            for (char& c : lower)
                c = (char)std::tolower((unsigned char)c);
            for (char& c : upper)
                c = (char)std::toupper((unsigned char)c);
            map.emplace(lower, i);
            // The index i is the name's place in the list passed in, so callers must pass names in
            // index order for the map to hold matching numbers.
            for (const std::string& form : {names[(size_t)i], lower, upper}) {
                texts.push_back(form);
                zTexts.push_back(ZString::FromUTF8(form));
            }
        }
    }
    void FindOurs() const {
        int64_t sum = 0;
        for (const ZString& text : zTexts)
            sum += lookup(text);
        benchmark::DoNotOptimize(sum);
    }
    void FindInMap() const {
        int64_t sum = 0;
        std::string key;
        for (const std::string& text : texts) {
            key.assign(text);
            for (char& c : key)
                c = (char)std::tolower((unsigned char)c);
            const auto it = map.find(key);
            sum += it == map.end() ? 0 : it->second;
        }
        benchmark::DoNotOptimize(sum);
    }
};

std::vector<NameRow>& NameRows() {
    // Filled once and not changed afterwards. The registered jobs hold references to the elements,
    // which adding a row later could move.
    static std::vector<NameRow> rows = [] {
        std::vector<std::string> icons, metrics;
        const ZNameList& list = *FindNameList("stdicon");
        for (int32_t i = 0; i < list.count; ++i)
            icons.push_back(list.names[i]);
        // Reads the names of metric indices 0 to 49, so at least that many metrics must exist.
        for (int32_t i = 0; i < 50; ++i)
            metrics.push_back(GetStyleMetricName(i));
        std::vector<NameRow> r;
        r.emplace_back("icon", GetStdIconIndex, icons);
        r.emplace_back("metric", GetStyleMetricIndex, metrics);
        return r;
    }();
    return rows;
}

// --- Formulas ---

constexpr int32_t kFormulaPoints = 1000000;

struct Formula {
    const char* name;
    const char* text;
};
// pi written out: muParser calls it _pi.
const Formula kFormulas[] = {
    {"polynomial", "3*x^3-2*x^2+x-5"},
    {"trigonometric", "sin(x*3.141592653589793)*cos(2*x)+tan(x/4)"},
    {"logarithmic", "ln(x+1)*log10(x+2)+exp(-x)"},
    {"conditional", "x>0.5 ? x*x : 1-x"},
};

// Parses once, here, so the returned job times evaluation alone. The job writes x through the
// pointer AddVariable returned and holds vars and the tree by shared_ptr, which keeps them alive
// and lets std::function copy it.
Job EvaluateOurs(const char* text) {
    auto vars = std::make_shared<ZExpressionVariables>();
    double* x = vars->AddVariable(ZString("x"), 0);
    std::shared_ptr<ZExpressionNode> tree = ParseExpression(ZString::FromNarrow(text), *vars);
    return [vars, x, tree] {
        double sum = 0;
        // x steps through 0, 0.000001 and so on up to 0.999999. The conditional formula thus takes
        // each branch for about half the points, and the logarithms' arguments stay at 1 or above.
        for (int32_t i = 0; i < kFormulaPoints; ++i) {
            *x = i * (1.0 / kFormulaPoints);
            sum += tree->Evaluate(*vars);
        }
        benchmark::DoNotOptimize(sum);
    };
}

Job EvaluateMuParser(const char* text) {
    // DefineVar stores this address and Eval reads through it, so the job captures x along with
    // the parser to keep the variable alive.
    auto x = std::make_shared<double>(0);
    auto parser = std::make_shared<mu::Parser>();
    parser->DefineVar("x", x.get());
    parser->SetExpr(text);
    return [x, parser] {
        double sum = 0;
        // The same points as in EvaluateOurs; keep the two loops alike or the rates no longer
        // compare.
        for (int32_t i = 0; i < kFormulaPoints; ++i) {
            *x = i * (1.0 / kFormulaPoints);
            sum += parser->Eval();
        }
        benchmark::DoNotOptimize(sum);
    };
}

// --- Sorting ---

constexpr int32_t kSortCount = 1000000;

struct SortData {
    SortData() : unsorted(kSortCount) {
        // A fixed seed gives the same numbers in every run, so results can be compared between
        // runs.
        uint64_t s = 42;
        for (double& v : unsorted) {
            s = s * 6364136223846793005ull + 1442695040888963407ull;
            // The shift leaves the upper 53 bits, which a double holds exactly; dividing by 2^53
            // puts the value in the range from 0 up to but not including 1.
            v = (double)(s >> 11) * (1.0 / 9007199254740992.0);
        }
        // Both targets get their full size here, since the sort jobs copy kSortCount doubles
        // straight into them without resizing.
        ours.Resize(kSortCount);
        peer.resize(kSortCount);
    }
    std::vector<double> unsorted;
    ZDoubleArray ours;
    std::vector<double> peer;
};

SortData& Sorting() {
    static SortData data;
    return data;
}

// Keeps the best items-per-second rate of every benchmark.
class BestRates : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            // Skips the mean, median and other aggregates reported with repetitions, so only
            // measured runs compete for the best rate.
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto it = run.counters.find("items_per_second");
            if (it == run.counters.end()) continue;
            // Repetitions share one function name and so one entry. A new entry starts at 0, which
            // any positive rate replaces.
            double& best = rates[run.run_name.function_name];
            if (it->second.value > best) best = it->second.value;
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // Both sides process the same number of items, so the quotient is how many times faster ours
    // is: 200 M against 100 M items a second gives 2. It is 0 when either rate is absent, for
    // example because a filter left that benchmark out.
    double Ratio(const std::string& ours, const std::string& peer) const {
        const auto a = rates.find(ours), b = rates.find(peer);
        return a == rates.end() || b == rates.end() || b->second <= 0 ? 0.0 : a->second / b->second;
    }
    std::map<std::string, double> rates;
};

} // namespace

// items must be what one call of the job handles, as the rate is built from it. The job is
// captured by copy, so a temporary can be passed.
void Register(const std::string& name, const Job& job, int64_t items) {
    benchmark::RegisterBenchmark(name.c_str(), [job, items](benchmark::State& state) {
        for (auto _ : state) {
            job();
            benchmark::ClobberMemory();
        }
        state.SetItemsProcessed(state.iterations() * items);
    });
}

int main(int argc, char** argv) {
    const std::vector<Row> rows = MappingRows();
    for (const Row& r : rows) {
        const std::string base = std::string("PositionsToValues/") + r.name;
        benchmark::RegisterBenchmark((base + "/D/ours").c_str(), Measure, r.oursD);
        benchmark::RegisterBenchmark((base + "/D/loop").c_str(), Measure, r.plainD);
        benchmark::RegisterBenchmark((base + "/F/ours").c_str(), Measure, r.oursF);
        benchmark::RegisterBenchmark((base + "/F/loop").c_str(), Measure, r.plainF);
    }
    // This call also builds the country tables, before any lookup is timed.
    const int64_t names = (int64_t)Names().texts.size();
    Register("NameLookup/country/ours", FindOurs, names);
    Register("NameLookup/country/unordered_map", FindInMap, names);
    for (const NameRow& row : NameRows()) {
        const std::string base = std::string("NameLookup/") + row.name;
        // Capturing row by reference is enough because it belongs to the static vector in
        // NameRows.
        Register(
            base + "/ours", [&row] { row.FindOurs(); }, (int64_t)row.texts.size());
        Register(
            base + "/unordered_map", [&row] { row.FindInMap(); }, (int64_t)row.texts.size());
    }
    for (const Formula& f : kFormulas) {
        Register(std::string("Expression/") + f.name + "/ours", EvaluateOurs(f.text), kFormulaPoints);
        Register(std::string("Expression/") + f.name + "/muparser", EvaluateMuParser(f.text), kFormulaPoints);
    }
    Register(
        "Sort/ours",
        [] {
            SortData& d = Sorting();
            // Sorting is in place, so each call starts from the unsorted numbers again; otherwise
            // later calls would sort sorted data. The peer makes the same copy, so its cost counts
            // on both sides.
            std::memcpy(d.ours.Data(), d.unsorted.data(), kSortCount * sizeof(double));
            d.ours.Sort();
        },
        kSortCount);
    Register(
        "Sort/stable_sort",
        [] {
            SortData& d = Sorting();
            std::memcpy(d.peer.data(), d.unsorted.data(), kSortCount * sizeof(double));
            std::stable_sort(d.peer.begin(), d.peer.end());
        },
        kSortCount);

    // Takes the benchmark flags out of the arguments. The run below covers what has been
    // registered by then, so new benchmarks belong above it.
    benchmark::Initialize(&argc, argv);
    BestRates rates;
    benchmark::RunSpecifiedBenchmarks(&rates);
    benchmark::Shutdown();

    std::printf("\n");
    for (const Row& r : rows) {
        // The letter serves both as part of the registered name and as the suffix of the printed
        // function name.
        for (const char* width : {"D", "F"}) {
            const std::string base = std::string("PositionsToValues/") + r.name + "/" + width;
            std::printf("RATIO PositionsToValues%s_%s_vs_loop %.2f (target %g)\n", width, r.name,
                        rates.Ratio(base + "/ours", base + "/loop"), r.target);
        }
    }
    std::printf("RATIO NameLookup_country_vs_unordered_map %.2f (target 1)\n",
                rates.Ratio("NameLookup/country/ours", "NameLookup/country/unordered_map"));
    for (const NameRow& row : NameRows()) {
        const std::string base = std::string("NameLookup/") + row.name;
        std::printf("RATIO NameLookup_%s_vs_unordered_map %.2f (target 1)\n", row.name,
                    rates.Ratio(base + "/ours", base + "/unordered_map"));
    }
    for (const Formula& f : kFormulas) {
        const std::string base = std::string("Expression/") + f.name;
        std::printf("RATIO Expression_%s_vs_muparser %.2f (target 0.5)\n", f.name,
                    rates.Ratio(base + "/ours", base + "/muparser"));
    }
    std::printf("RATIO Sort_vs_stable_sort %.2f (target 0.8)\n",
                rates.Ratio("Sort/ours", "Sort/stable_sort"));
    return 0;
}
