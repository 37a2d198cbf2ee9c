#pragma once

// What the benchmark programs share: timing an action over several runs, printing its
// figures in one line format, and the --runs option.

#include <QElapsedTimer>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace tarvio::bench {

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct TFigures {
    double median = 0;
    double best = 0;
};

// Runs `action` `runs` times; the median and the best time in milliseconds.
inline TFigures Time(int runs, const std::function<void()> &action)
{
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        action();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return {Median(ms), *std::min_element(ms.begin(), ms.end())};
}

inline void Print(const char *what, const TFigures &f)
{
    std::printf("  %-44s median %8.1f ms   best %8.1f ms\n", what, f.median, f.best);
}

// Takes "--runs N" out of `args`; `fallback` without it.
inline int TakeRuns(QStringList &args, int fallback)
{
    const qsizetype at = args.indexOf(QStringLiteral("--runs"));
    if (at < 0 || at + 1 >= args.size())
        return fallback;
    const int runs = std::max(1, args[at + 1].toInt());
    args.remove(at, 2);
    return runs;
}

} // namespace tarvio::bench
