// The console table of the aggregates, then one line a case: its CPU per frame (client and
// server together) set against the floors of its size measured in the same run, each ratio
// taken repetition by repetition, with the median and the spread of those ratios.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

struct BenchCase {
    std::string kind;  // "Floor", "ShownFloor", "HandFloor", "PacedFloor", "LiveFloor", "Still", "Resting", "Soak" or a frame's kind
    std::string size;
    int factor = 0;
};

class BenchSummary : public benchmark::ConsoleReporter {
public:
    BenchSummary(const std::map<std::string, BenchCase>& cases, const std::vector<std::string>& order,
                 OutputOptions options);

    void ReportRuns(const std::vector<Run>& runs) override;
    void Finalize() override;

private:
    struct Sample {
        double wall = 0, client = 0, server = 0;  // ms per iteration
        double clientGrowth = 0, serverGrowth = 0;  // kB of resident memory, for the soak
        // The server's resources for our connections, for the soak: read or not, their total at
        // the end, its growth, the pixmap bytes' growth, and the types that grew by how much.
        bool xresRead = false;
        double xresTotal = 0, xresGrowth = 0, pixmapBytesGrowth = 0;
        std::vector<std::pair<std::string, double>> grown;
        double total() const { return client + server; }
    };
    using Samples = std::vector<Sample>;

    const Samples* Find(const std::string& kind, const std::string& size, int factor) const;
    static Sample FromRun(const Run& r);
    std::string Line(const std::string& name, const Samples& s) const;
    std::string SoakLine(const std::string& label, const Sample& s) const;
    std::string IdleLine(const BenchCase& c, const std::string& label, const Samples& s) const;
    std::string FrameLine(const BenchCase& c, const std::string& label, const Samples& s) const;

    const std::map<std::string, BenchCase>& cases_;
    const std::vector<std::string>& order_;
    std::map<std::string, Samples> samples_;  // by case name, one per repetition
};
