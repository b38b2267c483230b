// The player heard through a host that records the speaker on a virtual clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dos.h"
#include "sound/music.h"
#include "tone_host.h"

namespace {

// ---- the timing rules, as the expected side of the tests ------------------

long noteMs(long timeBase, int tempo, int length) {
    // With a time base of 1000 the result is in milliseconds: a quarter at tempo 180 is 240 * 1000
    // / 180 / 4 = 333.3, rounded to 333.
    return std::lround(240.0 * static_cast<double>(timeBase) / tempo / length);
}
// Articulation is the sounding part in eighths: 7 of 333 ms gives 291.4, rounded to 291, and the
// rest of the note is silence.
long soundMs(long note, int articulation) { return std::lround(articulation * static_cast<double>(note) / 8.0); }
// Rests divide in whole numbers and drop both remainders, so they come out shorter than notes of
// the same length: an eighth at tempo 180 is 30 * 5 = 150 ms, where the note takes 167. A length
// of 0 must not get here.
long restMs(long timeBase, int tempo, int length) { return (240 / length) * (timeBase / tempo); }

struct Note {
    uint32_t hz;  // 0: a rest
    int length;
};

// The changes carry times counted from the start, and end also takes in the silence after the last
// of them.
struct Heard {
    std::vector<ToneChange> changes;
    uint64_t end = 0;
};

// Continues from h.end, so calls can be chained phrase by phrase. A rest moves only the time,
// because the speaker is already off after the note before it; a note adds two changes, on and
// off, with 7 eighths sounding.
void append(Heard& h, const std::vector<Note>& notes, long timeBase, int tempo) {
    for (const Note& n : notes) {
        if (n.hz == 0) {
            h.end += static_cast<uint64_t>(restMs(timeBase, tempo, n.length));
            continue;
        }
        long note = noteMs(timeBase, tempo, n.length);
        h.changes.push_back({h.end, n.hz});
        h.changes.push_back({h.end + static_cast<uint64_t>(soundMs(note, 7)), 0});
        h.end += static_cast<uint64_t>(note);
    }
}

// The tune as written, note by note: octave 3 runs from C 262 to B 494.
const std::vector<Note> phrase1 = {{494, 4}, {659, 4}, {494, 4}, {415, 4}, {330, 8}, {415, 8},
                                   {494, 4}, {494, 8}, {554, 8}, {494, 8}, {0, 8}};
const std::vector<Note> phrase2 = {{494, 8}, {494, 8}, {659, 4}, {740, 8}, {831, 4},
                                   {880, 4}, {831, 2}, {740, 8}, {0, 8}};
const std::vector<Note> phrase3 = {{494, 8}, {494, 8}, {831, 4}, {659, 8}, {740, 4}, {622, 8}, {659, 2}, {0, 8}};

// The first phrase returns in third place. The factor stretches the time base and not the tempo,
// and phrases below 4 give the tune up to that point.
Heard expectedTune(int factor, int phrases = 4) {
    Heard h;
    const std::vector<Note>* order[] = {&phrase1, &phrase2, &phrase1, &phrase3};
    for (int p = 0; p < phrases; ++p) append(h, *order[p], 1000L * factor, 180);
    return h;
}

// Leaves out the switching off, so rests and silent notes do not show in the list.
std::vector<uint32_t> frequencies(const std::vector<ToneChange>& changes) {
    std::vector<uint32_t> hz;
    for (const ToneChange& c : changes)
        if (c.hz != 0) hz.push_back(c.hz);
    return hz;
}

class MusicTest : public ToneTest {
protected:
    // One string from the start of a playback at tune factor 1 (tempo 120).
    Heard play(const std::string& s) {
        // The record, clock and speaker go back to zero so that one test can play many strings
        // with times counted from 0. Waiting keys are left alone, as a test may queue one before
        // it calls this.
        fake->changes.clear();
        fake->clock = 0;
        fake->speaker = 0;
        startPlayback(1);
        playMusicString(TextView(reinterpret_cast<const uint8_t*>(s.data()), static_cast<uint16_t>(s.size())));
        EXPECT_EQ(fake->speaker, 0u) << s << ": the speaker must be off on return";
        return {fake->changes, fake->clock};
    }
};

// ---- the opening tune ---------------------------------------------------

TEST_F(MusicTest, FirstNoteOfTheTune) {
    playOpeningTune(1);
    ASSERT_GE(fake->changes.size(), 3u);
    EXPECT_EQ(fake->changes[0], (ToneChange{0, 494}));
    EXPECT_EQ(fake->changes[1], (ToneChange{291, 0}));
    // The second note starts when the full 333 ms are over, 42 ms after the first went silent.
    EXPECT_EQ(fake->changes[2].at, 333u);
}

TEST_F(MusicTest, WholeTuneNoteByNote) {
    for (int factor : {1, 7}) {
        SCOPED_TRACE(factor);
        fake->changes.clear();
        fake->clock = 0;
        playOpeningTune(static_cast<int16_t>(factor));
        Heard expected = expectedTune(factor);
        EXPECT_EQ(fake->changes, expected.changes);
        EXPECT_EQ(fake->clock, expected.end);
        EXPECT_EQ(fake->speaker, 0u);
    }
    // The sums of the rules are the durations the tune is known by.
    EXPECT_NEAR(static_cast<double>(expectedTune(1).end), 9900, 100);
    // The parts add up to 69895 ms here and 9935 at factor 1. That is not exactly seven times as
    // much, because each note is rounded and each rest cut on its own: an eighth rest is 150 ms at
    // factor 1 but 30 * 38 = 1140 at factor 7.
    EXPECT_NEAR(static_cast<double>(expectedTune(7).end), 70000, 500);
}

TEST_F(MusicTest, TuneStaysBetweenEAndA) {
    playOpeningTune(1);
    std::vector<uint32_t> hz = frequencies(fake->changes);
    ASSERT_FALSE(hz.empty());
    EXPECT_EQ(*std::min_element(hz.begin(), hz.end()), 330u);
    EXPECT_EQ(*std::max_element(hz.begin(), hz.end()), 880u);
}

TEST_F(MusicTest, KeyDuringFirstPhraseIsDroppedAfterTheNote) {
    // The second key has character 0, which DOS programs read in two steps. Hence the check below
    // on dos::keyPressed as well as on the host's queue.
    for (host::KeyStroke key : {host::KeyStroke{'x', 0x2D}, host::KeyStroke{0, 0x3B}}) {
        SCOPED_TRACE(static_cast<int>(key.ch));
        fake->changes.clear();
        fake->clock = 0;
        fake->keys.push_back({100, key});
        playOpeningTune(1);
        EXPECT_EQ(fake->changes, (std::vector<ToneChange>{{0, 494}, {291, 0}}));
        EXPECT_EQ(fake->clock, 333u) << "the note finishes, silence included";
        EXPECT_TRUE(fake->keys.empty());
        EXPECT_FALSE(dos::keyPressed()) << "nothing of the key may be left for the menu";
    }
}

TEST_F(MusicTest, KeyDuringLastPhraseStaysWaiting) {
    Heard before = expectedTune(1, 3);
    // Ten milliseconds into the last phrase, so its first eighth is still played to the end and
    // nothing after it.
    fake->keys.push_back({before.end + 10, {'q', 0x10}});
    playOpeningTune(1);
    Heard expected = before;
    append(expected, {{494, 8}}, 1000, 180);
    EXPECT_EQ(fake->changes, expected.changes);
    EXPECT_EQ(fake->clock, expected.end);
    ASSERT_TRUE(dos::keyPressed());
    EXPECT_EQ(dos::readKey(), 'q');
}

// ---- the language ---------------------------------------------------------

TEST_F(MusicTest, NotesAndTheirLengths) {
    // 500 ms, the length of a plain note before any L or T.
    const long quarter = noteMs(1000, 120, 4);
    struct Case {
        std::string s;
        std::vector<uint32_t> hz;
        long ms;
    };
    // A dot multiplies the time base by 3/2, so C8. lasts 375 ms and C#8.. counts from 2250. For
    // P4.C the rest is 60 * (1500 / 120) = 720 ms, and the C after it is a plain quarter again. S1
    // lifts O3C from 262 to 523. Unknown characters are passed over, but $ ends the string, so e
    // and f are not heard.
    const std::vector<Case> cases = {
        {"O3C", {262}, quarter},
        {"O3A", {440}, quarter},
        {"O4C#", {554}, quarter},
        {"O4E-", {622}, quarter},
        {"O3C+", {277}, quarter},
        {"O2B", {247}, quarter},
        {"S1O3C", {523}, quarter},
        {"C8.", {262}, noteMs(1500, 120, 8)},
        {"C.8", {262}, noteMs(1500, 120, 4)},  // its 8 is skipped
        {"C#8..", {277}, noteMs(2250, 120, 8)},
        {"D16", {294}, noteMs(1000, 120, 16)},
        {"L2EL8F", {330, 349}, noteMs(1000, 120, 2) + noteMs(1000, 120, 8)},
        {"P4.C", {262}, restMs(1500, 120, 4) + quarter},
        {"T60C", {262}, noteMs(1000, 60, 4)},
        {"cd$ef", {262, 294}, 2 * quarter},
        {"X C;D", {262, 294}, 2 * quarter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        Heard h = play(c.s);
        EXPECT_EQ(frequencies(h.changes), c.hz);
        EXPECT_EQ(h.end, static_cast<uint64_t>(c.ms));
    }
}

TEST_F(MusicTest, LowerCaseLettersAreCommands) {
    Heard lower = play("l8o3b");
    Heard upper = play("L8O3B");
    EXPECT_EQ(lower.changes, upper.changes);
    EXPECT_EQ(lower.end, upper.end);
    EXPECT_EQ(frequencies(upper.changes), std::vector<uint32_t>{494});
    EXPECT_EQ(upper.end, static_cast<uint64_t>(noteMs(1000, 120, 8)));
}

// MS sounds for 6 eighths, MN for 7 and ML for all 8, which makes 250, 291 and 333 ms. The M may
// be small, but the letter after it must be a capital to have an effect.
TEST_F(MusicTest, Articulation) {
    struct Case {
        std::string s;
        uint64_t off;
    };
    // A quarter at tempo 180 lasts 333 ms.
    const std::vector<Case> cases = {
        {"T180C", 291},   {"T180MSC", 250}, {"T180MLC", 333}, {"T180MSMNC", 291},
        {"T180MsC", 291}, {"T180MXC", 291}, {"t180mSc", 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s);
        Heard h = play(c.s);
        EXPECT_EQ(h.changes, (std::vector<ToneChange>{{0, 262}, {c.off, 0}}));
        EXPECT_EQ(h.end, 333u);
    }
}

// Only startPlayback resets the settings. The C takes its octave from the last string, the shift
// from the second and the eighth from the first.
TEST_F(MusicTest, StringsOfOnePlaybackShareTheirSettings) {
    startPlayback(1);
    playMusicString("O4L8");
    playMusicString("S1");
    playMusicString("O3C");
    EXPECT_EQ(frequencies(fake->changes), std::vector<uint32_t>{523});
    EXPECT_EQ(fake->clock, static_cast<uint64_t>(noteMs(1000, 120, 8)));
}

TEST_F(MusicTest, KeyStopsTheStringAfterTheNoteAndStaysWaiting) {
    // The key waits from the start, yet the first note is played in full before the string stops.
    fake->keys.push_back({0, {'k', 0x25}});
    Heard h = play("CDE");
    EXPECT_EQ(frequencies(h.changes), std::vector<uint32_t>{262});
    EXPECT_EQ(h.end, static_cast<uint64_t>(noteMs(1000, 120, 4)));
    EXPECT_TRUE(dos::keyPressed());
}

TEST_F(MusicTest, ValuesTheTuneNeverUses) {
    const long quarter = noteMs(1000, 120, 4);
    // The cap is reached by steps cut to whole numbers: eight dots bring 1000 to 25624, and a
    // ninth would make 38436, so the other 32 change nothing. The note then lasts 12812 ms.
    long capped = 1000;  // dots stop lengthening past 32767
    for (int d = 0; d < 40; ++d)
        if (capped * 3 / 2 <= 32767) capped = capped * 3 / 2;
    struct Case {
        std::string s;
        std::vector<uint32_t> hz;
        long ms;
    };
    // A zero for L or T keeps the setting that was there, while a zero length on a note itself
    // drops the note.
    const std::vector<Case> cases = {
        {"L0C", {262}, quarter},
        {"T0C", {262}, quarter},
        {"T256C", {262}, quarter},               // 256 is 0 in 8 bits
        {"L264C", {262}, noteMs(1000, 120, 8)},  // 264 is 8
        {"C0", {}, 0},                           // a note of no length is not played
        {"C#256", {}, 0},
        {"PC", {262}, quarter},  // a rest without a number takes no time
        {"P0C", {262}, quarter},
        {"O300C", {}, quarter},                // beyond the table: silent for its time
        {"T1L1C", {262}, noteMs(1000, 1, 1)},  // longer than one 16-bit wait
        {"C" + std::string(40, '.'), {262}, noteMs(capped, 120, 4)},
        {std::string(300, 'C'), std::vector<uint32_t>(253, 262), 253 * quarter},  // cut to 253
        {"C#", {277}, quarter},
        {"CM", {262}, quarter},
        {"P", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.s.substr(0, 20));
        Heard h = play(c.s);
        EXPECT_EQ(frequencies(h.changes), c.hz);
        EXPECT_EQ(h.end, static_cast<uint64_t>(c.ms));
    }
}

TEST_F(MusicTest, ZeroTempoInTheStateNeverDivides) {
    startPlayback(1);
    // Set directly and after startPlayback, since T0 and L0 in a string are ignored. Even D8,
    // which brings its own length, must then take no time.
    musicState.tempo = 0;
    musicState.defaultLength = 0;
    playMusicString("CP4D8");
    EXPECT_TRUE(fake->changes.empty());
    EXPECT_EQ(fake->clock, 0u);
}

TEST_F(MusicTest, FrequencyTable) {
    startPlayback(1);
    const uint16_t row3[] = {220, 247, 262, 294, 330, 349, 392};
    const uint16_t row3Raised[] = {233, 262, 277, 311, 349, 370, 415};
    const uint16_t row4[] = {440, 494, 523, 587, 659, 698, 784};
    const uint16_t row4Raised[] = {466, 523, 554, 622, 698, 740, 831};
    for (int j = 1; j <= 7; ++j) {
        // Each octave has a row of seven, A to G, with the raised notes 60 places further on: O3C
        // is entry 21 + 3 = 24, and O4C# is 60 + 28 + 3 = 91.
        EXPECT_EQ(noteFrequency[21 + j], row3[j - 1]) << j;
        EXPECT_EQ(noteFrequency[81 + j], row3Raised[j - 1]) << j;
        EXPECT_EQ(noteFrequency[28 + j], row4[j - 1]) << j;
        EXPECT_EQ(noteFrequency[88 + j], row4Raised[j - 1]) << j;
    }
    // The plain rows end at 56 and the raised ones begin at 61; the gap between must stay silent.
    for (int i = 57; i <= 60; ++i) EXPECT_EQ(noteFrequency[i], 0) << i;
    EXPECT_EQ(*std::min_element(noteFrequency + 1, noteFrequency + 57), 28);
    EXPECT_EQ(*std::max_element(noteFrequency + 61, noteFrequency + 117), 6645);
    EXPECT_EQ(noteFrequency[116], 6645);
}

}  // namespace
