#include "window/speaker.h"

#include <algorithm>
#include <cmath>

namespace host::window {

namespace {

// How fast a late device may pull the line after it: 100 parts in a million
// of the time that passes, so that scheduling delays change a 4-second note
// by well under a millisecond, while real sound cards, whose clocks are
// within that of the host's, are still followed.
constexpr double MostCreep = 1e-4;

}  // namespace

SquareWave::SquareWave(int sampleRate, int16_t amplitude) : sampleRate_(sampleRate), amplitude_(amplitude) {}

double SquareWave::halfPeriod(uint32_t hz) const {
    // Above the Nyquist rate nothing can be heard; keep at least one sample per half.
    return std::max(1.0, sampleRate_ / (2.0 * hz));
}

std::size_t SquareWave::render(int16_t* out, std::size_t count, std::span<const ToneChange> changes) {
    std::size_t taken = 0;
    for (std::size_t i = 0; i < count; ++i, ++position_) {
        // The sample spans [begin, end); sum the levels over it, edge by edge.
        const double begin = static_cast<double>(position_), end = begin + 1.0;
        double t = begin, sum = 0.0;
        for (;;) {
            if (hz_ == 0) {
                while (taken < changes.size() && changes[taken].hz == 0) ++taken;
                if (taken == changes.size() || changes[taken].at >= end) break;
                t = std::max(t, changes[taken].at);
                hz_ = changes[taken++].hz;
                level_ = 1;
                nextEdge_ = t + halfPeriod(hz_);
                continue;
            }
            if (nextEdge_ >= end) break;
            sum += level_ * (nextEdge_ - t);
            t = nextEdge_;
            // The changes for which this edge is nearer than the next one; the
            // last of them counts, so a tone off and on again at once goes on.
            const double reach = t + halfPeriod(hz_) / 2.0;
            uint32_t hz = hz_;
            while (taken < changes.size() && changes[taken].at <= reach) hz = changes[taken++].hz;
            if (hz == 0) {
                hz_ = 0;
                level_ = 0;
                continue;
            }
            hz_ = hz;
            level_ = -level_;
            nextEdge_ = t + halfPeriod(hz_);
        }
        sum += level_ * (end - t);
        out[i] = static_cast<int16_t>(std::lround(sum * amplitude_));
    }
    return taken;
}

StreamClock::StreamClock(double sampleRate, double latency) : rate_(sampleRate), latency_(latency) {}

void StreamClock::start(double openedAt) {
    openedAt_ = openedAt;
    started_ = false;
}

void StreamClock::ask(double now, uint64_t position) {
    if (!started_) {
        // A device slow to ask for its first buffer must not cut the first note.
        started_ = true;
        lineTime_ = std::min(now, openedAt_ + latency_);
        linePosition_ = position;
        return;
    }
    const double elapsed = static_cast<double>(position - linePosition_) / rate_;
    const double due = lineTime_ + elapsed;
    const double late = now - due;
    lineTime_ = late < 0 ? now : due + std::min(late, elapsed * MostCreep);
    linePosition_ = position;
}

double StreamClock::place(double t) const {
    return static_cast<double>(linePosition_) + (t - (lineTime_ - latency_)) * rate_;
}

Speaker::Speaker(int sampleRate, std::size_t bufferSamples, int16_t amplitude)
    : wave_(sampleRate, amplitude),
      // Two buffers: one for the buffer itself, one to spare for an ask a
      // little early and for a change that falls just past the buffer's end.
      clock_(sampleRate, 2.0 * static_cast<double>(bufferSamples) / sampleRate) {}

void Speaker::change(double at, uint32_t hz) {
    if (waiting_ == Room) --waiting_;
    stamped_[waiting_++] = {at, hz};
}

void Speaker::fill(int16_t* out, std::size_t count, double now) {
    clock_.ask(now, wave_.position());
    // Placed afresh at each buffer: until a change sounds, the line may still move.
    for (std::size_t k = 0; k < waiting_; ++k) placed_[k] = {clock_.place(stamped_[k].at), stamped_[k].hz};
    const std::size_t taken = wave_.render(out, count, std::span(placed_.data(), waiting_));
    std::copy(stamped_.begin() + static_cast<std::ptrdiff_t>(taken),
              stamped_.begin() + static_cast<std::ptrdiff_t>(waiting_), stamped_.begin());
    waiting_ -= taken;
}

}  // namespace host::window
