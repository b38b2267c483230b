// The music-string player on arbitrary bytes.  Input: one byte giving the
// tune factor (its value minus 4, so factors outside 1..7 come too), then
// music strings separated by zero bytes, played in turn as one playback.
// Waits cost nothing; the speaker must be off whenever the player returns.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "dos.h"
#include "host.h"
#include "sound/music.h"

namespace {

class SpeakerHost : public host::Host {
public:
    uint32_t speaker = 0;
    bool keyWaiting() override { return false; }
    host::KeyStroke readKey() override { std::abort(); }  // no key ever waits
    void waitMs(uint32_t) override {}
    host::LocalTime now() override { return {}; }
    void tone(uint32_t hz) override { speaker = hz; }
};

SpeakerHost* speakerHost = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    auto h = std::make_unique<SpeakerHost>();
    speakerHost = h.get();
    host::install(std::move(h));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    startPlayback(static_cast<int16_t>(data[0] - 4));
    size_t start = 1;
    while (start <= size) {
        size_t end = start;
        while (end < size && data[end] != 0) ++end;
        // A copy of exactly the string's bytes, so that reading past it shows.
        std::vector<uint8_t> text(data + start, data + end);
        auto length = static_cast<uint16_t>(text.size() > 65535 ? 65535 : text.size());
        playMusicString(TextView(text.empty() ? nullptr : text.data(), length));
        if (speakerHost->speaker != 0) std::abort();
        start = end + 1;
    }
    return 0;
}
