#include "bench/BenchSummary.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>

namespace {

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

}  // namespace

BenchSummary::BenchSummary(const std::map<std::string, BenchCase>& cases, const std::vector<std::string>& order,
                           OutputOptions options)
    : ConsoleReporter(options), cases_(cases), order_(order) {}

void BenchSummary::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    for (const Run& r : runs) {
        if (r.run_type == Run::RT_Aggregate) {
            shown.push_back(r);
            continue;
        }
        if (r.error_occurred) continue;
        auto counter = [&](const char* name, double scale) {
            auto it = r.counters.find(name);
            return it == r.counters.end() ? 0 : it->second.value * scale;
        };
        samples_[r.run_name.function_name].push_back({r.GetAdjustedRealTime(), r.GetAdjustedCPUTime(),
                                                      counter("server_cpu", 1e3), counter("client_rss_growth_kb", 1),
                                                      counter("server_rss_growth_kb", 1)});
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

const BenchSummary::Samples* BenchSummary::Find(const std::string& kind, const std::string& size, int factor) const {
    for (const auto& [name, c] : cases_)
        if (c.kind == kind && c.size == size && c.factor == factor) {
            auto it = samples_.find(name);
            return it == samples_.end() ? nullptr : &it->second;
        }
    return nullptr;
}

std::string BenchSummary::Line(const std::string& name, const Samples& s) const {
    const BenchCase& c = cases_.at(name);
    auto median = [&](const std::function<double(const Sample&)>& f) {
        std::vector<double> v;
        for (const Sample& x : s) v.push_back(f(x));
        return Median(v);
    };
    // Repetition i of the case over repetition i of the other: both ran in the same stretch
    // of the run, so a slow spell of the machine weighs on both.
    auto ratio = [&](const Samples* other, const std::function<double(const Sample&)>& f) -> std::string {
        if (!other || other->empty()) return "-";
        std::vector<double> r;
        for (std::size_t i = 0; i < s.size() && i < other->size(); ++i)
            if (f((*other)[i]) > 0) r.push_back(f(s[i]) / f((*other)[i]));
        if (r.empty()) return "-";
        auto [lo, hi] = std::minmax_element(r.begin(), r.end());
        return Format("%.2f (%.2f-%.2f)", Median(r), *lo, *hi);
    };
    auto total = [](const Sample& x) { return x.total(); };
    std::string label = c.kind + " " + c.size + (c.factor ? " x" + std::to_string(c.factor) : "");
    char text[256];
    if (c.kind == "Soak") {
        std::snprintf(text, sizeof text, "  %-24s %8.3f %8.3f %8.3f %8.3f  resident memory grew by %.0f kB (client), %.0f kB (server)\n",
                      label.c_str(), s[0].wall, s[0].client, s[0].server, s[0].total(), s[0].clientGrowth, s[0].serverGrowth);
        return text;
    }
    if (c.kind == "Still" || c.kind == "Resting") {
        // CPU seconds a second, client and server, and a tick of it against a moving tick.
        auto perTick = [](const Sample& x) { return x.total() * 20 / x.wall; };
        std::string vsMoving = "-";
        if (const Samples* moving = Find("Follow", c.size, c.factor); moving && !moving->empty()) {
            std::vector<double> r;
            for (std::size_t i = 0; i < s.size() && i < moving->size(); ++i) r.push_back(perTick(s[i]) / (*moving)[i].total());
            auto [lo, hi] = std::minmax_element(r.begin(), r.end());
            vsMoving = Format("%.3f (%.3f-%.3f)", Median(r), *lo, *hi);
        }
        std::snprintf(text, sizeof text, "  %-24s %.4f CPU-s/s (client %.4f, server %.4f); a tick against a moving one %s\n",
                      label.c_str(), median([](const Sample& x) { return x.total() / x.wall; }),
                      median([](const Sample& x) { return x.client / x.wall; }),
                      median([](const Sample& x) { return x.server / x.wall; }), vsMoving.c_str());
        return text;
    }
    const Samples* shownFloor = c.factor > 1 ? Find("ShownFloor", c.size, c.factor) : nullptr;
    std::snprintf(text, sizeof text, "  %-24s %8.3f %8.3f %8.3f %8.3f  %-20s %s\n", label.c_str(),
                  median([](const Sample& x) { return x.wall; }), median([](const Sample& x) { return x.client; }),
                  median([](const Sample& x) { return x.server; }), median(total),
                  c.kind == "ShownFloor" ? "-" : ratio(shownFloor, total).c_str(),
                  c.kind == "Floor" ? "-" : ratio(Find("Floor", c.size, 0), total).c_str());
    return text;
}

void BenchSummary::Finalize() {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    char head[256];
    std::snprintf(head, sizeof head, "\n%-26s %8s %8s %8s %8s  %-20s %s\n", "ms a frame, medians", "wall", "client",
                  "server", "CPU", "CPU/shown floor", "CPU/full floor");
    out << head << "  (ratios: median and range over the repetitions, each against the floor's same repetition)\n";
    for (const std::string& name : order_)
        if (auto it = samples_.find(name); it != samples_.end() && !it->second.empty()) out << Line(name, it->second);
}
