// Writes each closed-loop scenario's trace as DIR/<name>.csv for the plots, its title and the
// range of its output panel on the first two lines, and prints the figures of every scenario
// with their bounds as a table.
// usage: scenario_traces DIR
#include <stdio.h>

#include <cmath>
#include <string>

#include "scenarios.h"

namespace {

std::string figure(double v) {
    if (std::isinf(v)) {
        return "never";
    }
    char text[32];
    snprintf(text, sizeof text, "%.4g", v);
    return text;
}

// The bound of a figure as the tests hold it: "<= most" and "<= ratio x PID".
std::string bound(const char* scenario, const std::string& name) {
    for (const scenarios::Bound& b : scenarios::kBounds) {
        if (name == b.figure && std::string(scenario) == b.scenario) {
            std::string text = "<= " + figure(b.most);
            if (b.ratio > 0) {
                text += ", <= " + figure(b.ratio) + " x PID";
            }
            return text;
        }
    }
    return "";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s DIR\n", argv[0]);
        return 2;
    }
    printf("| scenario | figure | PID | Controller | bound |\n|---|---|---|---|---|\n");
    for (const scenarios::Scenario& s : scenarios::kScenarios) {
        const scenarios::Result r = s.run();
        const std::string path = std::string(argv[1]) + "/" + s.name + ".csv";
        FILE* out = fopen(path.c_str(), "w");
        if (out == nullptr) {
            perror(path.c_str());
            return 1;
        }
        fprintf(out, "# %s\n# %s\n", s.title, s.output);
        fprintf(out, "time,set point,%s,%s,%s,%s\n", r.pidLabel.c_str(), r.ctlLabel.c_str(),
                r.pidLabel.c_str(), r.ctlLabel.c_str());
        for (const scenarios::Row& row : r.rows) {
            fprintf(out, "%.2f,%.9g,%.9g,%.9g,%.9g,%.9g\n", row.t, row.setpoint, row.yPid, row.yCtl,
                    row.uPid, row.uCtl);
        }
        if (fclose(out) != 0) {
            perror(path.c_str());
            return 1;
        }
        for (const auto& f : r.figures) {
            printf("| %s | %s | %s | %s | %s |\n", s.name, f.first.c_str(),
                   figure(f.second.first).c_str(), figure(f.second.second).c_str(),
                   bound(s.name, f.first).c_str());
        }
    }
    return 0;
}
