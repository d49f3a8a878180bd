/*
 * Gathers the individual repetitions of each benchmark while the run goes on and, once it is over,
 * writes one line a case under the usual console table. The reporting hook turns each successful
 * repetition into a sample filed under its case's name, in the order they arrive. Nothing is
 * compared until the end, because a case's ratios need the samples of other cases, which may run
 * later. The closing step then walks the cases in the given order and picks one of three layouts
 * by the case's kind. Ratios pair samples by index, so the stored order must stay as it came.
 */
#include "bench/BenchSummary.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <ostream>

namespace {

// Sorts its own copy, so the caller's repetition order and any iterators into the vector survive.
// An even count gives the mean of the middle two: {4, 1, 3, 2} gives 2.5. An empty list gives 0.
double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    std::size_t n = v.size();
    return n == 0 ? 0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Values the format does not use are ignored, so one helper serves one to three numbers. The
// conversions must be floating-point ones, and text beyond 63 characters is cut off.
std::string Format(const char* format, double a, double b = 0, double c = 0) {
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// The ratio columns, in order, and the floors each kind is set against: a floor of a column
// does a part of the kind's work and nothing else, so each ratio shows what the rest costs.
const char* const kFloors[] = {"ShownFloor", "Floor", "HandFloor", "PacedFloor", "LiveFloor"};
// A kind with no entry, such as "Floor" itself, shows "-" in the ratio columns, and so does a
// floor its entry does not list.
const std::map<std::string, std::vector<std::string>> kAgainst = {
    {"ShownFloor", {"Floor"}},
    {"HandFloor", {"ShownFloor", "Floor"}},
    {"PacedFloor", {"ShownFloor", "Floor", "HandFloor"}},
    {"Refresh", {"ShownFloor", "Floor"}},
    {"DragStep", {"ShownFloor", "Floor", "HandFloor"}},
    {"FollowTick", {"ShownFloor", "Floor", "HandFloor"}},
    {"Follow", {"ShownFloor", "Floor", "HandFloor", "PacedFloor"}},
    {"FollowTickColumn", {"ShownFloor", "Floor", "HandFloor"}},
    {"FollowColumn", {"ShownFloor", "Floor", "HandFloor", "PacedFloor"}},
    {"LiveFloor", {"ShownFloor", "PacedFloor"}},
    {"Live", {"ShownFloor", "PacedFloor", "LiveFloor"}},
};

// What follows the prefix in a counter's name becomes the label: "xres_grew_layer_PIXMAP" is kept
// as "layer_PIXMAP".
constexpr const char* kGrewPrefix = "xres_grew_";

}  // namespace

// Both containers are kept by reference, so they must outlive the reporter and hold their entries
// until Finalize has run.
BenchSummary::BenchSummary(const std::map<std::string, BenchCase>& cases, const std::vector<std::string>& order,
                           OutputOptions options)
    : ConsoleReporter(options), cases_(cases), order_(order) {}

BenchSummary::Sample BenchSummary::FromRun(const Run& r) {
    // A counter the case never set reads as 0, so every kind of case can go through the same
    // conversion. The scale of 1e3 brings the server's seconds to the milliseconds that total()
    // adds to the client's.
    auto counter = [&](const char* name, double scale) {
        auto it = r.counters.find(name);
        return it == r.counters.end() ? 0 : it->second.value * scale;
    };
    Sample s;
    s.wall = r.GetAdjustedRealTime();
    s.client = r.GetAdjustedCPUTime();
    s.server = counter("server_cpu", 1e3);
    s.clientGrowth = counter("client_rss_growth_kb", 1);
    s.serverGrowth = counter("server_rss_growth_kb", 1);
    s.xresRead = counter("xres_read", 1) > 0;
    s.xresTotal = counter("xres_total", 1);
    s.xresGrowth = counter("xres_growth", 1);
    s.pixmapBytesGrowth = counter("xres_pixmap_bytes_growth", 1);
    for (const auto& [name, c] : r.counters)
        if (name.starts_with(kGrewPrefix)) s.grown.emplace_back(name.substr(std::string(kGrewPrefix).size()), c.value);
    return s;
}

// Single repetitions are stored but not passed on, so the console table shows aggregates alone. A
// repetition that reported an error leaves no sample.
void BenchSummary::ReportRuns(const std::vector<Run>& runs) {
    std::vector<Run> shown;
    for (const Run& r : runs) {
        if (r.run_type == Run::RT_Aggregate) {
            shown.push_back(r);
            continue;
        }
        if (!r.error_occurred) samples_[r.run_name.function_name].push_back(FromRun(r));
    }
    if (!shown.empty()) ConsoleReporter::ReportRuns(shown);
}

// Null means either that no case has this kind, size and factor, or that the case left no samples,
// for instance when a filter kept it from running.
const BenchSummary::Samples* BenchSummary::Find(const std::string& kind, const std::string& size, int factor) const {
    for (const auto& [name, c] : cases_)
        if (c.kind == kind && c.size == size && c.factor == factor) {
            auto it = samples_.find(name);
            return it == samples_.end() ? nullptr : &it->second;
        }
    return nullptr;
}

std::string BenchSummary::SoakLine(const std::string& label, const Sample& s) const {
    char text[256];
    std::snprintf(text, sizeof text, "  %-29s %8.3f %8.3f %8.3f %8.3f  resident memory grew by %.0f kB (client), %.0f kB (server); ",
                  label.c_str(), s.wall, s.client, s.server, s.total(), s.clientGrowth, s.serverGrowth);
    std::string line = text;
    // Stops here because the unread counters are all 0 and would otherwise be printed as flat
    // resources.
    if (!s.xresRead) return line + "X resources not read (no X-Resource extension, or our clients not found)\n";
    // The total can hide a change: three more pixmaps and three fewer of another type give a
    // growth of 0. That is why the types that grew are looked at even when the total stands still.
    if (s.xresGrowth > 0)
        line += Format("X resources GREW by %.0f to %.0f", s.xresGrowth, s.xresTotal);
    else if (s.xresGrowth < 0)
        line += Format("X resources fell by %.0f to %.0f", -s.xresGrowth, s.xresTotal);
    else
        line += Format(s.grown.empty() ? "X resources flat at %.0f" : "X resources at %.0f as before, some types MORE", s.xresTotal);
    // "layer_PIXMAP": the connection, then the type.
    for (std::size_t i = 0; i < s.grown.size(); ++i) {
        std::string what = s.grown[i].first;
        // Only the first underscore is replaced, so "layer_PIXMAP" with a growth of 2 reads "layer
        // PIXMAP +2" and a type's own underscores stay.
        if (std::size_t cut = what.find('_'); cut != std::string::npos) what[cut] = ' ';
        line += (i ? ", " : ": ") + what + Format(" +%.0f", s.grown[i].second);
    }
    return line + Format(", pixmap bytes %+.0f\n", s.pixmapBytesGrowth);
}

std::string BenchSummary::IdleLine(const BenchCase& c, const std::string& label, const Samples& s) const {
    auto median = [&](const std::function<double(const Sample&)>& f) {
        std::vector<double> v;
        for (const Sample& x : s) v.push_back(f(x));
        return Median(v);
    };
    // CPU seconds a second, client and server; a tick of it against a moving tick, and the still
    // tick against one that only asks where the pointer is.
    auto perTick = [](const Sample& x) { return x.total() * 20 / x.wall; };
    // `other` gives the partner's CPU per tick: a "Follow" iteration counts as one tick, while
    // "Asking" is converted by perTick. With 5 ms of CPU over 1000 ms of wall time, a 20 ms tick
    // costs 0.1 ms; against a moving tick of 2 ms that is 0.050.
    auto against = [&](const char* kind, const std::function<double(const Sample&)>& other) -> std::string {
        const Samples* o = Find(kind, c.size, c.factor);
        if (!o || o->empty()) return "-";
        std::vector<double> r;
        for (std::size_t i = 0; i < s.size() && i < o->size(); ++i)
            if (other((*o)[i]) > 0) r.push_back(perTick(s[i]) / other((*o)[i]));
        // The minimum and maximum are dereferenced below, which an empty list would not allow.
        if (r.empty()) return "-";
        auto [lo, hi] = std::minmax_element(r.begin(), r.end());
        return Format("%.3f (%.3f-%.3f)", Median(r), *lo, *hi);
    };
    std::string vsMoving = against("Follow", [](const Sample& x) { return x.total(); });
    std::string vsAsking = c.kind == "Still" ? "; against asking " + against("Asking", perTick) : "";
    char text[320];
    std::snprintf(text, sizeof text, "  %-29s %.4f CPU-s/s (client %.4f, server %.4f); a tick against a moving one %s%s\n",
                  label.c_str(), median([](const Sample& x) { return x.total() / x.wall; }),
                  median([](const Sample& x) { return x.client / x.wall; }),
                  median([](const Sample& x) { return x.server / x.wall; }), vsMoving.c_str(), vsAsking.c_str());
    return text;
}

std::string BenchSummary::FrameLine(const BenchCase& c, const std::string& label, const Samples& s) const {
    auto median = [&](const std::function<double(const Sample&)>& f) {
        std::vector<double> v;
        for (const Sample& x : s) v.push_back(f(x));
        return Median(v);
    };
    // Repetition i of the case over repetition i of the floor: both ran in the same stretch
    // of the run, so a slow spell of the machine weighs on both.
    auto ratio = [&](const char* floor) -> std::string {
        auto against = kAgainst.find(c.kind);
        if (against == kAgainst.end() || std::find(against->second.begin(), against->second.end(), floor) == against->second.end())
            return "-";
        // The full floor is looked up with factor 0, the others with the case's own: a case at x4
        // is set against "ShownFloor" at x4 but "Floor" at 0.
        const Samples* other = Find(floor, c.size, std::string(floor) == "Floor" ? 0 : c.factor);
        if (!other || other->empty()) return "-";
        std::vector<double> r;
        // Totals of 3, 4 and 5 ms over a floor of 2 ms each time give "2.00 (1.50-2.50)".
        // Repetitions without a partner are left out, as are those whose floor measured no CPU,
        // which would divide by zero.
        for (std::size_t i = 0; i < s.size() && i < other->size(); ++i)
            if ((*other)[i].total() > 0) r.push_back(s[i].total() / (*other)[i].total());
        if (r.empty()) return "-";
        auto [lo, hi] = std::minmax_element(r.begin(), r.end());
        return Format("%.2f (%.2f-%.2f)", Median(r), *lo, *hi);
    };
    char text[256];
    // Each column has its own median, so client and server need not add up to the CPU column.
    std::snprintf(text, sizeof text, "  %-29s %8.3f %8.3f %8.3f %8.3f", label.c_str(), median([](const Sample& x) { return x.wall; }),
                  median([](const Sample& x) { return x.client; }), median([](const Sample& x) { return x.server; }),
                  median([](const Sample& x) { return x.total(); }));
    std::string line = text;
    for (const char* floor : kFloors) {
        std::snprintf(text, sizeof text, "  %-18s", ratio(floor).c_str());
        line += text;
    }
    // Removes the padding of the last column; the + 1 keeps the last visible character.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + "\n";
}

// The name must be a key of cases_, or at() throws, and there must be at least one sample, since a
// soak reads s[0] and ignores further repetitions. A factor of 0 is left out of the label.
std::string BenchSummary::Line(const std::string& name, const Samples& s) const {
    const BenchCase& c = cases_.at(name);
    std::string label = c.kind + " " + c.size + (c.factor ? " x" + std::to_string(c.factor) : "");
    if (c.kind == "Soak") return SoakLine(label, s[0]);
    if (c.kind == "Still" || c.kind == "Resting" || c.kind == "Asking") return IdleLine(c, label, s);
    return FrameLine(c, label, s);
}

void BenchSummary::Finalize() {
    ConsoleReporter::Finalize();
    std::ostream& out = GetOutputStream();
    char head[256];
    // The first column is 31 wide to match the two spaces and 29-character label of the lines
    // below.
    std::snprintf(head, sizeof head, "\n%-31s %8s %8s %8s %8s  %-18s  %-18s  %-18s  %-18s  %s\n", "ms a frame, medians",
                  "wall", "client", "server", "CPU", "CPU/shown floor", "CPU/full floor", "CPU/hand floor", "CPU/paced floor",
                  "CPU/live floor");
    out << head << "  (ratios: median and range over the repetitions, each against the floor's same repetition;\n"
        << "   hand: the shown floor with the pointer moved before each transfer; paced: that, on a 20 ms timer;\n"
        << "   live: paced, over a window beside the pointer whose content changes every 40 ms)\n";
    // Going by order_ keeps the given sequence, where samples_ would sort by name. The lookup also
    // guards Line against cases that have no samples.
    for (const std::string& name : order_)
        if (auto it = samples_.find(name); it != samples_.end() && !it->second.empty()) out << Line(name, it->second);
}
