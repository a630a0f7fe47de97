// The benchmark program's main: unless the command line says otherwise, every benchmark runs five
// times, the repetitions of all benchmarks interleaved at random (so that a benchmark and the one it
// is compared with meet the machine in the same state), and only the aggregates are shown. The
// registered ratios of medians follow as the last lines.
#include "bench_ratios.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qx::bench {

namespace {

struct Ratio {
    std::string label, numerator, denominator;
    double aim;
};

std::vector<Ratio>& ratios() {
    static std::vector<Ratio> r;
    return r;
}

// The console report, keeping each benchmark's median real time (a single run's time when it ran
// only once).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred) continue;
            const std::string& name = r.run_name.function_name;
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.repetitions <= 1)
                medians_[name] = r.GetAdjustedRealTime();
        }
    }

    void print_ratios() const {
        for (const Ratio& r : ratios()) {
            const auto a = medians_.find(r.numerator), b = medians_.find(r.denominator);
            if (a == medians_.end() || b == medians_.end() || b->second <= 0) continue;
            const double x = a->second / b->second;
            std::printf("ratio %-58s %5.2fx  (aim %.1fx%s)\n", r.label.c_str(), x, r.aim,
                        x <= r.aim ? "" : ", MISSED");
        }
        std::fflush(stdout);
    }

private:
    std::map<std::string, double> medians_;
};

} // namespace

bool add_ratio(const char* label, const char* numerator, const char* denominator, double aim) {
    ratios().push_back({label, numerator, denominator, aim});
    return true;
}

} // namespace qx::bench

int main(int argc, char** argv) {
    static std::string defaults[] = {"--benchmark_repetitions=5",
                                     "--benchmark_enable_random_interleaving=true",
                                     "--benchmark_report_aggregates_only=true"};
    std::vector<char*> args(argv, argv + argc);
    for (std::string& d : defaults) {
        const std::string_view flag = std::string_view(d).substr(0, d.find('='));
        bool given = false;
        for (int i = 1; i < argc; ++i)
            given = given || std::string_view(argv[i]).substr(0, flag.size()) == flag;
        if (!given) args.push_back(d.data());
    }
    int count = static_cast<int>(args.size());
    args.push_back(nullptr);
    benchmark::Initialize(&count, args.data());
    if (benchmark::ReportUnrecognizedArguments(count, args.data())) return 1;
    qx::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.print_ratios();
    benchmark::Shutdown();
    return 0;
}
