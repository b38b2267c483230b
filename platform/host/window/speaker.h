// The PC speaker as a square wave, rendered sample by sample, its changes
// placed in the stream at the times the program made them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace host::window {

inline constexpr int SpeakerRate = 48000;
inline constexpr int16_t SpeakerAmplitude = 5000;  // a square wave is loud; keep it well below full scale

// A change of tone (0: silence) at a place in the stream, in samples since
// the stream began; the place may lie between samples.
struct ToneChange {
    double at;
    uint32_t hz;
};

// The wave swings between +amplitude and -amplitude and rests at 0.  From
// silence a tone starts at the very place of its change; a sounding wave
// takes a change only at the end of a half period, the one nearest the
// change's place, so it never jumps mid-cycle and each note keeps its length
// to within half a half period.  Edges fall between samples at their exact
// place: the sample an edge crosses holds the average of the two levels.
class SquareWave {
public:
    SquareWave(int sampleRate, int16_t amplitude);

    // Fills the next count samples.  changes: those known so far, in order,
    // from the first not yet taken (an edge may take one that lies a little
    // past the end); returns how many of them were taken.
    std::size_t render(int16_t* out, std::size_t count, std::span<const ToneChange> changes);

    uint32_t sounding() const { return hz_; }
    uint64_t position() const { return position_; }  // samples rendered so far

private:
    double halfPeriod(uint32_t hz) const;

    double sampleRate_;
    double amplitude_;
    uint64_t position_ = 0;
    uint32_t hz_ = 0;
    int level_ = 0;          // +1, -1, or 0 when silent
    double nextEdge_ = 0.0;  // place of the next edge while sounding
};

// Host time to stream position.  The device asks for each buffer when it has
// room for it, never before, and often a little after; so the earliest asks
// trace its playing, and the host time that a buffer covers is taken as that
// line less a fixed latency.  A change made at host time t then sounds a
// constant delay after t, and a note keeps its length.  An ask earlier than
// the line moves it there at once (a device faster than its nominal rate, or
// the burst that fills its queue at the start); a later one moves it only
// slowly, since lateness is mostly the scheduler's.
class StreamClock {
public:
    // latency: seconds between a buffer's ask and the host time it starts at;
    // at least a buffer, so that what it covers is all known when it is filled.
    StreamClock(double sampleRate, double latency);

    // A new stream, opened at host time openedAt: nothing made at or after
    // it belongs before the stream's first sample.
    void start(double openedAt);
    // The buffer that begins at position is being asked for at host time now.
    void ask(double now, uint64_t position);
    // The stream position that belongs to host time t.
    double place(double t) const;

private:
    double rate_;
    double latency_;
    double openedAt_ = 0.0;
    bool started_ = false;
    double lineTime_ = 0.0;  // when the buffer at linePosition_ was due
    uint64_t linePosition_ = 0;
};

// What the audio callback runs: tone changes stamped with their host time
// wait here until the buffer they belong to is filled.
class Speaker {
public:
    Speaker(int sampleRate, std::size_t bufferSamples, int16_t amplitude);

    void start(double openedAt) { clock_.start(openedAt); }
    // A change made at host time at (later than the one before).
    void change(double at, uint32_t hz);
    // Fills the buffer asked for at host time now.
    void fill(int16_t* out, std::size_t count, double now);

    // Silent, with nothing waiting to sound.
    bool quiet() const { return wave_.sounding() == 0 && waiting_ == 0; }

private:
    struct Stamped {
        double at;
        uint32_t hz;
    };
    // Room for far more changes than a buffer's latency can hold; beyond
    // it (no buffers asked for) the newest change replaces the one before.
    static constexpr std::size_t Room = 64;

    SquareWave wave_;
    StreamClock clock_;
    std::array<Stamped, Room> stamped_{};
    std::array<ToneChange, Room> placed_{};
    std::size_t waiting_ = 0;
};

}  // namespace host::window
