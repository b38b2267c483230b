// The speaker's square wave: edges at exact half periods, tone changes and
// silence only on an edge; its changes placed by the time they were made,
// over simulated devices; and the real window host's audio stream into a file.
#include "window/speaker.h"
#include "host.h"
#include "platform/host/window/virtual_display.h"
#include "support/run_program.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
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

struct Note {
    double start, end;  // in samples
};

// The stretches of sound between silences.
std::vector<Note> notesOf(const std::vector<Edge>& edges) {
    std::vector<Note> notes;
    for (std::size_t k = 0; k < edges.size(); ++k) {
        if (edges[k].to != 0 && (k == 0 || edges[k - 1].to == 0)) notes.push_back({edges[k].at, 0});
        if (edges[k].to == 0 && !notes.empty()) notes.back().end = edges[k].at;
    }
    return notes;
}

using host::window::Speaker;
using host::window::ToneChange;

// Renders count samples in chunks, each time with the changes not yet taken.
std::vector<int16_t> render(const std::vector<ToneChange>& changes, std::size_t count, std::size_t chunk) {
    SquareWave wave(SpeakerRate, SpeakerAmplitude);
    std::vector<int16_t> out(count);
    std::size_t taken = 0;
    for (std::size_t done = 0; done < count; done += chunk) {
        const std::size_t n = std::min(chunk, count - done);
        taken += wave.render(out.data() + done, n, std::span(changes).subspan(taken));
    }
    EXPECT_EQ(taken, changes.size());
    return out;
}

}  // namespace

TEST(Speaker, EdgesAtExactHalfPeriodsAndChangesOnTheNearestEdge) {
    const double hp440 = halfPeriod(440), hp1000 = halfPeriod(1000);
    // From silence at once, at a place between samples; then changes just
    // after an edge and just before one, an off and on together, silence,
    // and a tone again.
    const double on = 1000.3;
    const double to1000 = on + 880 * hp440 + 0.2 * hp440;
    const double toSilence = on + 880 * hp440 + hp1000 * 150.8;
    const double to3000 = toSilence + 2000.6;
    const double offAndOn = to1000 + 40.1 * hp1000;  // a tone off and on again at once goes on
    const std::vector<ToneChange> changes = {{on, 440},      {to1000, 1000}, {offAndOn, 0},     {offAndOn, 1000},
                                             {toSilence, 0}, {to3000, 3000}, {to3000 + 3001, 0}};
    const std::vector<int16_t> whole = render(changes, 70000, 1 << 20);
    for (std::size_t chunk : {1, 7, 256})
        EXPECT_EQ(render(changes, 70000, chunk), whole) << "rendered " << chunk << " samples at a time";

    const std::vector<Edge> edges = edgesOf(whole);
    ASSERT_GT(edges.size(), 1000u);
    EXPECT_EQ(tonesOf(edges, {440, 1000, 3000}), (std::vector<double>{440, 1000, 3000}));
    EXPECT_NEAR(edges[0].at, on, 1e-6);
    // Fractions carried: 880 half periods of 440 Hz end a second after the start, to the sample.
    EXPECT_NEAR(edges[880].at - edges[0].at, SpeakerRate, 0.01);
    // The edge nearest each change takes it, whether it lies before or after.
    auto gapAfter = [&](std::size_t k) { return edges[k + 1].at - edges[k].at; };
    EXPECT_NEAR(gapAfter(879), hp440, 0.01);
    EXPECT_NEAR(gapAfter(880), hp1000, 0.01) << "the change 0.2 half periods after edge 880 belongs to it";
    const std::vector<Note> notes = notesOf(edges);
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_NEAR(notes[0].end, edges[880].at + 151 * hp1000, 0.01) << "0.8 of a half period: the next edge";
    EXPECT_NEAR(notes[1].start, to3000, 1e-6);
    EXPECT_LE(std::abs(notes[1].end - (to3000 + 3001)), halfPeriod(3000) / 2 + 1e-6);
}

// The placement of changes by their host time, over simulated devices: a
// change sounds a constant delay after it was made, so notes keep their
// lengths, however the device asks for its buffers.
TEST(Speaker, NotesKeepTheirStartsAndLengthsWhateverTheDevicesAskingPattern) {
    struct Device {
        const char* what;
        double bufferSeconds;  // how long the device takes to play a buffer of 256 samples
        int queue;             // buffers it asks for at once at the start
        double firstAsk;       // seconds after the opening
        double lateBy;         // the most an ask comes late
    };
    const double nominal = 256.0 / SpeakerRate;
    const Device devices[] = {
        {"asks on time", nominal, 1, 0.001, 0},
        {"fast like SDL's disk driver: 5.08 ms a buffer", 0.00508, 1, 0.0005, 0.0001},
        {"a queue of four buffers, asks up to 2 ms late", nominal, 4, 0.002, 0.002},
        {"a clock 0.01 % slow, asks up to 1 ms late", nominal * 1.0001, 2, 0.001, 0.001},
        {"slow to ask for the first buffer", nominal, 2, 0.030, 0},
    };
    struct Sound {
        uint32_t hz;
        double seconds, silence;
    };
    const Sound tune[] = {{494, 0.291, 0.042}, {659, 0.291, 0.042}, {330, 0.146, 0.021}, {415, 0.146, 0.021},
                          {831, 0.584, 0.083}, {740, 0.146, 0.171}, {494, 2.041, 0.292}, {880, 0.146, 0.021}};
    struct Made {
        double at;
        uint32_t hz;
    };
    std::vector<Made> made;
    double t = 0.0002;  // the first tone right after the opening
    for (const Sound& s : tune) {
        made.push_back({t, s.hz});
        made.push_back({t + s.seconds, 0});
        t += s.seconds + s.silence;
    }
    // Beyond the half a half period of the nearest edge: what the asks' lateness and the rate leave.
    constexpr double Slack = 0.0004;

    for (const Device& d : devices) {
        SCOPED_TRACE(d.what);
        Speaker speaker(SpeakerRate, 256, SpeakerAmplitude);
        speaker.start(0.0);
        std::vector<int16_t> samples;
        uint32_t random = 12345;
        std::size_t next = 0;
        double lastAsk = 0;
        for (int n = 0; next < made.size() || n * d.bufferSeconds < t + 0.1; ++n) {
            random = random * 1103515245u + 12345u;
            const double late = d.lateBy * ((random >> 8) % 1000) / 1000.0;
            const double ask = std::max(lastAsk, d.firstAsk + std::max(0, n - d.queue + 1) * d.bufferSeconds + late);
            lastAsk = ask;
            for (; next < made.size() && made[next].at <= ask; ++next) speaker.change(made[next].at, made[next].hz);
            samples.resize(samples.size() + 256);
            speaker.fill(samples.data() + samples.size() - 256, 256, ask);
        }
        const std::vector<Edge> edges = edgesOf(samples);
        std::vector<double> allowed;
        for (const Sound& s : tune) allowed.push_back(s.hz);
        tonesOf(edges, allowed);
        const std::vector<Note> notes = notesOf(edges);
        ASSERT_EQ(notes.size(), std::size(tune));
        // When the device plays each sample: from its first ask on, buffer after
        // buffer.  The line is learnt from the earliest asks, so the first note
        // may be off by as much as the first asks came late.
        const double perSample = d.bufferSeconds / 256;
        auto played = [&](double sample) { return d.firstAsk + sample * perSample; };
        std::vector<double> delays;
        for (std::size_t i = 0; i < notes.size(); ++i) delays.push_back(played(notes[i].start) - made[2 * i].at);
        std::vector<double> sorted = delays;
        std::sort(sorted.begin(), sorted.end());
        const double delay = sorted[sorted.size() / 2];
        EXPECT_LT(delay, d.firstAsk + (d.queue + 2) * d.bufferSeconds + d.lateBy)
            << "two buffers more than the device's own queue";
        for (std::size_t i = 0; i < notes.size(); ++i) {
            SCOPED_TRACE("note " + std::to_string(i));
            const double slack = Slack + (i == 0 ? d.lateBy : 0);
            EXPECT_NEAR(delays[i], delay, slack);
            EXPECT_NEAR((notes[i].end - notes[i].start) * perSample, tune[i].seconds,
                        halfPeriod(tune[i].hz) / 2 * perSample + slack);
        }
    }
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
