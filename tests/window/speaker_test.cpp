// The speaker's square wave: edges at exact half periods, tone changes and
// silence only on an edge; once rendered alone and once through the real
// window host's audio stream into a file.
#include "host.h"
#include "support/run_program.h"
#include "window/speaker.h"
#include "window/virtual_display.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <vector>

using host::window::SpeakerAmplitude;
using host::window::SpeakerRate;
using host::window::SquareWave;

namespace {

struct Edge {
    double at;  // in samples
    int to;     // level after the edge: +1, -1, 0
};

// Reads the edges back out of the samples: a sample that an edge crosses
// holds the mix of the two levels, which gives the edge's exact place.
std::vector<Edge> edgesOf(const std::vector<int16_t>& samples) {
    std::vector<Edge> edges;
    int level = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double v = samples[i] / double(SpeakerAmplitude);
        if (std::abs(v - level) < 1e-9) continue;
        if (level == 0) {
            level = v > 0 ? 1 : -1;
            edges.push_back({double(i) + (1.0 - std::abs(v)), level});
            continue;
        }
        const bool silentNext = i + 1 >= samples.size() || samples[i + 1] == 0;
        const int next = silentNext && v * level >= 0 ? 0 : -level;
        const double r = next == 0 ? v / level : (v - next) / (level - next);
        edges.push_back({double(i) + r, next});
        level = next;
    }
    return edges;
}

double halfPeriod(double hz) { return SpeakerRate / (2.0 * hz); }

// The tone each run of edges shows, in order; fails on any half period that
// belongs to none of the tones (a cut cycle, a lost fraction, a click).
std::vector<double> tonesOf(const std::vector<Edge>& edges, const std::vector<double>& allowed) {
    std::vector<double> tones;
    for (std::size_t k = 1; k < edges.size(); ++k) {
        if (edges[k - 1].to == 0) continue;  // silence before this edge
        const double gap = edges[k].at - edges[k - 1].at;
        double match = 0;
        for (double hz : allowed)
            if (std::abs(gap - halfPeriod(hz)) < 0.01) match = hz;
        EXPECT_NE(match, 0) << "half period of " << gap << " samples at sample " << edges[k - 1].at;
        if (match != 0 && (tones.empty() || tones.back() != match)) tones.push_back(match);
    }
    return tones;
}

struct Step {
    std::size_t samples;
    uint32_t hz;
};

std::vector<int16_t> render(const std::vector<Step>& steps, std::size_t chunk) {
    SquareWave wave(SpeakerRate, SpeakerAmplitude);
    std::vector<int16_t> out;
    for (Step s : steps)
        for (std::size_t done = 0; done < s.samples;) {
            std::size_t n = std::min(chunk, s.samples - done);
            out.resize(out.size() + n);
            wave.render(out.data() + out.size() - n, n, s.hz);
            done += n;
        }
    return out;
}

}  // namespace

TEST(Speaker, EdgesAtExactHalfPeriodsAndChangesOnlyOnAnEdge) {
    // The requests fall in the middle of half periods.
    const std::vector<Step> steps = {{48013, 440}, {9001, 1000}, {2000, 0}, {3001, 3000}, {500, 0}};
    const std::vector<int16_t> whole = render(steps, 1 << 20);
    for (std::size_t chunk : {1, 7, 256})
        EXPECT_EQ(render(steps, chunk), whole) << "rendered " << chunk << " samples at a time";

    const std::vector<Edge> edges = edgesOf(whole);
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(tonesOf(edges, {440, 1000, 3000}), (std::vector<double>{440, 1000, 3000}));

    // Fractions carried: 880 half periods of 440 Hz end a second after the start, to the sample.
    EXPECT_NEAR(edges[880].at - edges[0].at, SpeakerRate, 0.01);
    // Each request is taken up at the first edge after it, and silence too.
    auto firstEdgeOf = [&](int level, double after) {
        for (const Edge& e : edges)
            if (e.at >= after && (level != 0 ? e.to != 0 : e.to == 0)) return e.at;
        return -1.0;
    };
    auto firstGapAfter = [&](double after) {
        for (std::size_t k = 1; k < edges.size(); ++k)
            if (edges[k - 1].at >= after && edges[k - 1].to != 0) return edges[k].at - edges[k - 1].at;
        return -1.0;
    };
    EXPECT_NEAR(firstGapAfter(48013), halfPeriod(1000), 0.01);
    const double silence = firstEdgeOf(0, 48013 + 9001);
    EXPECT_GE(silence, 48013 + 9001);
    EXPECT_LT(silence, 48013 + 9001 + halfPeriod(1000));
    // From silence a tone starts at once, on the next sample.
    EXPECT_NEAR(firstEdgeOf(1, silence + 1), 48013 + 9001 + 2000, 1e-9);
}

// The real stream: the window host on a virtual display, SDL's disk audio
// driver writing what the speaker plays.
TEST(Speaker, WindowHostPlaysCleanTonesThroughItsAudioStream) {
    VirtualDisplay display;
    if (!display.running()) GTEST_SKIP() << display.problem();
    const std::filesystem::path file = scratchDir("window_speaker") / "speaker.raw";
    setenv("DISPLAY", display.name().c_str(), 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    // Software drawing keeps the GL driver (and what it holds to the end) out of this process.
    setenv("SDL_RENDER_DRIVER", "software", 1);
    setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);

    std::unique_ptr<host::Host> h = host::makeWindowHost();
    h->tone(440);
    h->waitMs(300);
    h->tone(880);
    h->waitMs(300);
    h->tone(0);
    h->waitMs(150);
    h->tone(1500);
    h->waitMs(60);
    h->tone(0);
    h->waitMs(150);
    h->finish(0);
    h.reset();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_RENDER_DRIVER");
    unsetenv("SDL_FRAMEBUFFER_ACCELERATION");

    const std::string bytes = readFile(file);
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    const std::vector<Edge> edges = edgesOf(samples);
    EXPECT_EQ(tonesOf(edges, {440, 880, 1500}), (std::vector<double>{440, 880, 1500}));
    // Two stretches of sound, each ending on an edge into silence.
    int silences = 0;
    for (const Edge& e : edges) silences += e.to == 0;
    EXPECT_EQ(silences, 2);
    ASSERT_FALSE(edges.empty());
    EXPECT_EQ(edges.back().to, 0);
}
