// The window host: SDL2.  The visible page is shown as a sharp 4:3 picture,
// keys come as BIOS pairs, waits are real time and the speaker is a square
// wave on an audio stream.
#include "dos.h"
#include "graph.h"
#include "host.h"
#include "window/bios_keys.h"
#include "window/event_socket.h"
#include "window/picture.h"
#include "window/speaker.h"

#include <SDL.h>
#include <dirent.h>
#include <dlfcn.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace host {

namespace {

using namespace window;
using Clock = std::chrono::steady_clock;

constexpr std::size_t KeyBufferSize = 15;                // what the BIOS buffer held; more keys are lost
constexpr auto IdlePoll = std::chrono::milliseconds(5);  // sleep of a bare key waiting test that finds no key
constexpr int AudioBufferSamples = 256;                  // about 5 ms: short, so that the tone's latency is too
// Idle costs: the audio stream wakes its thread every buffer even in
// silence, so it is closed after a while without a tone and opened again
// by the next one.
constexpr auto SilenceBeforeClosing = std::chrono::seconds(2);
// A poll that finds no key sleeps past the next change of the time of day it
// was asked for by this much, so that the time it then reads has changed.
constexpr auto PastTheSecond = std::chrono::milliseconds(2);

bool unset(const char* name) {
    const char* v = std::getenv(name);
    return v == nullptr || *v == '\0';
}

// ALSA's library reports every step of a failed open on standard error
// (eight lines on a PC without a sound card); the program runs silent then,
// which needs no words.  Its handler is set in the library SDL loads, which
// is kept loaded so that the setting lasts.
// NOLINTNEXTLINE(cert-dcl50-cpp): ALSA calls it as a C function of this very type.
void alsaErrorsQuiet(const char* /*file*/, int /*line*/, const char* /*function*/, int /*err*/, const char* /*fmt*/,
                     ...) {}

void quietenAlsa() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    if (driver != nullptr && *driver != '\0' && SDL_strcasecmp(driver, "alsa") != 0) return;
    void* alsa = dlopen("libasound.so.2", RTLD_NOW);
    if (alsa == nullptr) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
    if (set != nullptr) set(alsaErrorsQuiet);
}

std::string displayName() {
    const char* v = std::getenv("DISPLAY");
    return v != nullptr && *v != '\0' ? v : "(unset)";
}

// A window that cannot open is no bad setting: the run ends with status 1.
constexpr int NoWindowStatus = 1;

[[noreturn]] void noDisplay(const std::string& why) {
    throw SettingError{"khosop: cannot open a window on DISPLAY " + displayName() + ": " + why +
                           "; set KHOSOP_HOST=headless to run without one",
                       NoWindowStatus};
}

// OpenGL drawn by the processor (Mesa's llvmpipe and the like, in virtual
// machines and on virtual displays) costs more than SDL's own software
// renderer, which draws straight into the window's shared memory.
bool glOnTheProcessor(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return false;
    using GetString = const unsigned char*(SDLCALL*)(unsigned int);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString != nullptr ? getString(0x1F01) : nullptr;  // GL_RENDERER
    if (name == nullptr) return false;
    const std::string rendererName(reinterpret_cast<const char*>(name));
    for (const char* soft : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
        if (rendererName.find(soft) != std::string::npos) return true;
    return false;
}

bool isSet(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v != nullptr && SDL_strcasecmp(v, value) == 0;
}

// A graphics processor this program could draw with: a render node.
bool renderNodeHere() {
    DIR* dri = opendir("/dev/dri");
    if (dri == nullptr) return false;
    bool found = false;
    while (const dirent* e = readdir(dri))
        if (std::strncmp(e->d_name, "renderD", 7) == 0) found = true;
    closedir(dri);
    return found;
}

// Whether to draw the picture on the processor into the window's own
// pixels (SDL's window surface, sent in parts) instead of through a
// renderer.  Finding out from an OpenGL renderer that it draws on the
// processor would load the OpenGL driver (and its threads) for the whole
// session, so it is decided before any: no graphics processor here, or a
// display that offers none.  SDL_RENDER_DRIVER=software chooses the surface,
// any other renderer named the renderer.
bool drawOnTheProcessor(SDL_Window* window) {
    if (!unset("SDL_RENDER_DRIVER")) return isSet("SDL_RENDER_DRIVER", "software");
    if (isSet("SDL_FRAMEBUFFER_ACCELERATION", "0") || isSet("SDL_FRAMEBUFFER_ACCELERATION", "false")) return true;
    return !renderNodeHere() || !displayOffersDirectRendering(window);
}

// When the time of day next shows another second, on the steady clock.
Clock::time_point nextSecond() {
    using namespace std::chrono;
    const auto wall = system_clock::now();
    const auto steady = Clock::now();
    return steady + (ceil<seconds>(wall + microseconds(1)) - wall) + PastTheSecond;
}

class WindowHost final : public Host {
public:
    WindowHost();
    ~WindowHost() override { shutDown(); }
    WindowHost(const WindowHost&) = delete;
    WindowHost& operator=(const WindowHost&) = delete;

    bool keyWaiting() override;
    KeyStroke readKey() override;
    void waitMs(uint32_t ms) override;
    LocalTime now() override;
    void tone(uint32_t hz) override;
    void finish(int status) override;

private:
    static void SDLCALL fillAudio(void* self, Uint8* stream, int len);
    double hostSeconds() const { return std::chrono::duration<double>(Clock::now() - epoch_).count(); }
    void openAudio();
    void closeAudio();
    void closeAudioWhenSilent();
    void handle(const SDL_Event& e);
    void takeEvents();
    void pumpEvents();
    void idleUntil(Clock::time_point until);
    void presentIfChanged();
    void present(const graph::ScreenView& view);
    void presentOnSurface(const graph::ScreenView& view);
    void startAudio();
    void findAudio();
    static int SDLCALL findAudioThread(void* self);
    void takeAudio(bool wait);
    void dropTextures();
    void toggleFullScreen();
    void shutDown();

    SDL_Window* window_ = nullptr;
    bool onSurface_ = false;          // drawn into the window surface, without a renderer
    SDL_Surface* surface_ = nullptr;  // the window surface last drawn into
    SDL_Surface* frame_ = nullptr;    // the picture in our pixel format, when the surface's is another
    KeptPage kept_;                   // the page as last shown, to find what changed
    SDL_Renderer* renderer_ = nullptr;
    bool targets_ = false;  // the renderer can draw into a texture
    int maxTexture_ = 4096;
    SDL_Texture* page_ = nullptr;      // the page, one texel a pixel (only with targets_)
    SDL_Texture* enlarged_ = nullptr;  // the page enlarged by whole numbers, drawn smoothly
    int enlargedWidth_ = 0, enlargedHeight_ = 0;
    Shown shown_;
    bool windowStale_ = true;
    int eventSocket_ = -1;
    bool pumpBeforeSleep_ = true;  // Xlib may hold events that the socket no longer shows
    bool waitedSincePoll_ = false;
    bool askedTimeSincePoll_ = false;

    std::deque<KeyStroke> keys_;

    bool audioWorks_ = false;  // a sound device could be opened
    bool audioUp_ = false;     // SDL's audio is running (ours to quit)
    // ALSA's driver looks for new cards ten times a second while SDL's audio
    // runs, so with it a closed stream takes the audio down too; on a thread
    // of its own, as that waits for the search to end.
    SDL_Thread* audioQuit_ = nullptr;
    static int SDLCALL quitAudioThread(void* /*unused*/);
    SDL_AudioDeviceID audio_ = 0;
    // The sound device is first opened on a thread of its own, so that the
    // window need not wait for it (a failed open takes SDL a tenth of a
    // second to undo); the program's thread takes what it found.
    SDL_Thread* audioStart_ = nullptr;  // an SDL thread: SDL frees what it keeps for it
    std::mutex audioMutex_;
    std::condition_variable audioFound_;
    bool audioKnown_ = true;      // nothing left to take from the thread
    bool audioFoundSet_ = false;  // the thread has found out, under audioMutex_
    SDL_AudioDeviceID audioFoundId_ = 0;
    SDL_AudioSpec audioFoundSpec_{};
    std::unique_ptr<Speaker> speaker_;  // the audio thread's while the device is open
    const Clock::time_point epoch_ = Clock::now();
    uint32_t hz_ = 0;  // the tone the program last asked for
    Clock::time_point silentSince_{};
    bool sdlUp_ = false;
};

WindowHost::WindowHost() {
#ifdef __linux__
    if (unset("SDL_VIDEODRIVER") && unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        throw SettingError{
            "khosop: no display: DISPLAY (or WAYLAND_DISPLAY) is not set; set KHOSOP_HOST=headless to run "
            "without a window",
            NoWindowStatus};
#endif
    // An X display named and no Wayland one: only X11 is worth trying (the
    // Wayland client would print its own complaint, the fallbacks draw nowhere).
    if (unset("SDL_VIDEODRIVER") && !unset("DISPLAY") && unset("WAYLAND_DISPLAY"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    SDL_SetHint(SDL_HINT_APP_NAME, "khosop");
    SDL_setenv("SDL_VIDEO_X11_WMCLASS", "khosop", 0);
    endOnLostDisplayFromTheStart();
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::string why = SDL_GetError();
        SDL_Quit();
        noDisplay(why);
    }
    sdlUp_ = true;
    // With no display to reach, SDL falls back to drawing nowhere; unless asked for, that is no window.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (unset("SDL_VIDEODRIVER") && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        shutDown();
        noDisplay("no X11 or Wayland display answered");
    }

    // Start at the largest 4:3 size, in steps of 160 x 120, that leaves room on the desktop.
    int width = 640, height = 480;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        int steps = std::min(usable.w * 9 / 10 / 160, usable.h * 9 / 10 / 120);
        width = std::max(4, steps) * 160;
        height = std::max(4, steps) * 120;
    }
    window_ = SDL_CreateWindow("khosop", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (window_ == nullptr) {
        std::string why = SDL_GetError();
        shutDown();
        noDisplay(why);
    }
    SDL_SetWindowMinimumSize(window_, 320, 240);
    // Keys are made into characters here; no input method in between.
    SDL_StopTextInput();
    eventSocket_ = eventSocket(window_);
    endOnLostDisplay(window_);
    // No sound device is no reason to stop: the program then runs silent.
    startAudio();
    onSurface_ = drawOnTheProcessor(window_);
    if (onSurface_) {
        // The window's pixels in shared memory, not a texture of an OpenGL renderer.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        if (SDL_GetWindowSurface(window_) != nullptr) return;
        onSurface_ = false;
    }
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ != nullptr && unset("SDL_RENDER_DRIVER") && glOnTheProcessor(renderer_)) {
        SDL_DestroyRenderer(renderer_);
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        std::string why = SDL_GetError();
        shutDown();
        noDisplay(why);
    }
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0) {
        // Without a graphics processor the whole-number enlargement is one pass
        // fewer on the processor, straight into the texture.
        targets_ = (info.flags & SDL_RENDERER_TARGETTEXTURE) != 0 && (info.flags & SDL_RENDERER_ACCELERATED) != 0;
        int most = std::min(info.max_texture_width, info.max_texture_height);
        if (most > 0) maxTexture_ = most;
    }
}

// What the speaker asks of a sound device.
SDL_AudioSpec speakerSpec(void* self, SDL_AudioCallback fill) {
    SDL_AudioSpec want{};
    want.freq = SpeakerRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = AudioBufferSamples;
    want.callback = fill;
    want.userdata = self;
    return want;
}

void WindowHost::startAudio() {
    quietenAlsa();
    audioKnown_ = false;
    audioStart_ = SDL_CreateThread(findAudioThread, "khosop audio", this);
    if (audioStart_ == nullptr) findAudio();
}

int SDLCALL WindowHost::findAudioThread(void* self) {
    static_cast<WindowHost*>(self)->findAudio();
    return 0;
}

void WindowHost::findAudio() {
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec have{};
    const bool up = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    if (up) {
        // Opened paused: the program's thread starts it once it has taken it.
        const SDL_AudioSpec want = speakerSpec(this, fillAudio);
        id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    }
    {
        const std::lock_guard<std::mutex> lock(audioMutex_);
        audioFoundSet_ = true;
        audioFoundId_ = id;
        audioFoundSpec_ = have;
    }
    audioFound_.notify_all();
    // After the answer, so that nothing waits for this.
    if (up && id == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// Takes the sound device the thread found, waiting for it only when asked.
void WindowHost::takeAudio(bool wait) {
    if (audioKnown_) return;
    std::unique_lock<std::mutex> lock(audioMutex_);
    if (wait) audioFound_.wait(lock, [this] { return audioFoundSet_; });
    if (!audioFoundSet_) return;
    audioKnown_ = true;
    audioWorks_ = audioFoundId_ != 0;
    audioUp_ = audioWorks_;
    audio_ = audioFoundId_;
    const SDL_AudioSpec have = audioFoundSpec_;
    lock.unlock();
    if (audio_ == 0) return;
    speaker_ = std::make_unique<Speaker>(have.freq, have.samples, SpeakerAmplitude);
    silentSince_ = Clock::now();
    speaker_->start(hostSeconds());
    SDL_PauseAudioDevice(audio_, 0);
}

void WindowHost::openAudio() {
    if (!audioWorks_ || audio_ != 0) return;
    if (!audioUp_) {
        if (audioQuit_ != nullptr) SDL_WaitThread(audioQuit_, nullptr);
        audioQuit_ = nullptr;
        audioUp_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        audioWorks_ = audioUp_;
        if (!audioUp_) return;
    }
    SDL_AudioSpec have{};
    const SDL_AudioSpec want = speakerSpec(this, fillAudio);
    audio_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (audio_ == 0) {
        audioWorks_ = audioUp_ = false;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    speaker_ = std::make_unique<Speaker>(have.freq, have.samples, SpeakerAmplitude);
    // Opened here, before the wait that follows the tone that opens it, so
    // that this tone too starts on time.
    silentSince_ = Clock::now();
    speaker_->start(hostSeconds());
    SDL_PauseAudioDevice(audio_, 0);
}

void WindowHost::tone(uint32_t hz) {
    if (hz != 0 && !audioKnown_) {
        // What is drawn before the first sound is shown before its device is waited for.
        presentIfChanged();
        takeAudio(true);
    }
    if (hz != 0) openAudio();
    if (hz == 0 && hz_ != 0) silentSince_ = Clock::now();
    if (audio_ != 0 && hz != hz_) {
        // Stamped now: the audio thread places it by this time, not by when it next looks.
        const double at = hostSeconds();
        SDL_LockAudioDevice(audio_);
        speaker_->change(at, hz);
        SDL_UnlockAudioDevice(audio_);
    }
    hz_ = hz;
}

void WindowHost::closeAudioWhenSilent() {
    if (audio_ == 0 || hz_ != 0 || Clock::now() - silentSince_ < SilenceBeforeClosing) return;
    closeAudio();
    const char* driver = SDL_GetCurrentAudioDriver();
    if (driver == nullptr || std::strcmp(driver, "alsa") != 0) return;
    audioQuit_ = SDL_CreateThread(quitAudioThread, "khosop audio", nullptr);
    if (audioQuit_ != nullptr) audioUp_ = false;
}

int SDLCALL WindowHost::quitAudioThread(void* /*unused*/) {
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
}

void SDLCALL WindowHost::fillAudio(void* self, Uint8* stream, int len) {
    auto* host = static_cast<WindowHost*>(self);
    host->speaker_->fill(reinterpret_cast<int16_t*>(stream), static_cast<std::size_t>(len) / sizeof(int16_t),
                         host->hostSeconds());
}

void WindowHost::closeAudio() {
    if (audio_ == 0) return;
    // Let the wave end on a half-period boundary rather than cut it off.
    tone(0);
    for (int i = 0; i < 20; ++i) {
        SDL_LockAudioDevice(audio_);
        bool quiet = speaker_->quiet();
        SDL_UnlockAudioDevice(audio_);
        if (quiet) break;
        SDL_Delay(5);
    }
    SDL_CloseAudioDevice(audio_);
    audio_ = 0;
    speaker_.reset();
}

void WindowHost::dropTextures() {
    if (page_ != nullptr) SDL_DestroyTexture(page_);
    if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
    page_ = enlarged_ = nullptr;
    enlargedWidth_ = enlargedHeight_ = 0;
    shown_.valid = false;
    kept_.forget();
}

void WindowHost::shutDown() {
    if (audioStart_ != nullptr) {
        takeAudio(true);
        SDL_WaitThread(audioStart_, nullptr);
        audioStart_ = nullptr;
    }
    closeAudio();
    if (audioQuit_ != nullptr) SDL_WaitThread(audioQuit_, nullptr);
    audioQuit_ = nullptr;
    if (audioUp_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    audioWorks_ = audioUp_ = false;
    dropTextures();
    if (frame_ != nullptr) SDL_FreeSurface(frame_);
    frame_ = nullptr;
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    renderer_ = nullptr;
    window_ = nullptr;
    if (sdlUp_) SDL_Quit();
    sdlUp_ = false;
}

void WindowHost::finish(int status) {
    (void)status;
    shutDown();
}

void WindowHost::toggleFullScreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(full ? SDL_ENABLE : SDL_DISABLE);
    windowStale_ = true;
}

void WindowHost::handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            // The window was closed: the program ends here, through main.
            throw dos::ProgramExit{0};
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESIZED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_RESTORED: windowStale_ = true; break;
                default: break;
            }
            break;
        case SDL_RENDER_TARGETS_RESET: windowStale_ = true; break;
        case SDL_RENDER_DEVICE_RESET:
            dropTextures();
            windowStale_ = true;
            break;
        case SDL_KEYDOWN: {
            const SDL_Keysym& k = e.key.keysym;
            const bool enter = k.scancode == SDL_SCANCODE_RETURN || k.scancode == SDL_SCANCODE_KP_ENTER;
            if (enter && (k.mod & KMOD_ALT) != 0 && (k.mod & KMOD_CTRL) == 0) {
                if (e.key.repeat == 0) toggleFullScreen();
                break;
            }
            if (auto key = biosKey(k.sym, k.scancode, k.mod); key && keys_.size() < KeyBufferSize)
                keys_.push_back(*key);
            break;
        }
        default: break;
    }
}

void WindowHost::takeEvents() {
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) handle(e);
}

void WindowHost::pumpEvents() {
    SDL_PumpEvents();
    pumpBeforeSleep_ = false;
    takeEvents();
}

// The sleep of a key waiting test that finds no key: until the next event
// or `until`, whichever comes first.  On X11 it sleeps on the display
// socket, which a key, a closed window or a signal (SIGTERM, SIGINT: SDL
// makes them a quit event) wakes at once; SDL's own timed wait pumps twice
// each time, a dozen system calls.  The audio stream is closed on time.
void WindowHost::idleUntil(Clock::time_point until) {
    if (audio_ != 0 && hz_ == 0) until = std::min(until, silentSince_ + SilenceBeforeClosing);
    auto msLeft = [&] {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        return static_cast<int>(std::clamp<int64_t>(left, 0, 2000));
    };
    if (eventSocket_ < 0) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, std::max(1, msLeft())) != 0) handle(e);
        takeEvents();
        return;
    }
    if (pumpBeforeSleep_) {
        pumpEvents();
        if (!keys_.empty() || windowStale_) return;
    }
    pollfd p{eventSocket_, POLLIN, 0};
    poll(&p, 1, msLeft());
    pumpEvents();
}

void WindowHost::presentIfChanged() {
    graph::ScreenView view = graph::visibleScreen();
    if (!shown_.matches(view) || windowStale_) {
        present(view);
        // Drawing talks to the display, and its replies may bring events
        // that are then queued inside Xlib, where the socket does not show them.
        pumpBeforeSleep_ = true;
    }
}

// The picture drawn on the processor straight into the window's pixels;
// only the part of the window that changed is drawn and sent.
void WindowHost::presentOnSurface(const graph::ScreenView& view) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    const SDL_PixelFormat* f = surface->format;
    const bool ours = f->BytesPerPixel == 4 && f->Rmask == 0xFF0000 && f->Gmask == 0xFF00 && f->Bmask == 0xFF;
    SDL_Surface* target = surface;
    if (!ours) {
        if (frame_ == nullptr || frame_->w != surface->w || frame_->h != surface->h) {
            if (frame_ != nullptr) SDL_FreeSurface(frame_);
            frame_ = SDL_CreateRGBSurfaceWithFormat(0, surface->w, surface->h, 32, SDL_PIXELFORMAT_RGB888);
            kept_.forget();
            if (frame_ == nullptr) return;
        }
        target = frame_;
    }
    const bool everything = surface != surface_ || windowStale_ || !kept_.valid();
    surface_ = surface;
    windowStale_ = false;
    SDL_Rect sent{0, 0, surface->w, surface->h};
    if (!view.graphicsOn || view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        kept_.forget();
        SDL_FillRect(target, nullptr, 0);
    } else {
        const Box area = kept_.changedSince(view, everything);
        if (area.w == 0 && !everything) return;
        const Box picture = fitPicture(target->w, target->h);
        const Scale scale = prescale(view.width, view.height, picture, 1 << 14);
        if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
            kept_.forget();  // not drawn: all of it next time
            return;
        }
        if (everything) SDL_FillRect(target, nullptr, 0);
        const auto pitch = static_cast<std::size_t>(target->pitch) / 4;
        auto* corner = static_cast<uint32_t*>(target->pixels) + static_cast<std::size_t>(picture.y) * pitch +
                       static_cast<std::size_t>(picture.x);
        const Box drawn = drawPicture(view, scale, picture.w, picture.h, area, corner, pitch);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
        if (!everything) sent = {picture.x + drawn.x, picture.y + drawn.y, drawn.w, drawn.h};
    }
    if (sent.w <= 0 || sent.h <= 0) return;
    if (target != surface) {
        SDL_Rect to = sent;
        SDL_BlitSurface(frame_, &sent, surface, &to);
    }
    if (everything) SDL_UpdateWindowSurface(window_);
    else SDL_UpdateWindowSurfaceRects(window_, &sent, 1);
}

void WindowHost::present(const graph::ScreenView& view) {
    const bool pageChanged = !shown_.matches(view);
    shown_.take(view);
    if (onSurface_) {
        presentOnSurface(view);
        return;
    }
    windowStale_ = false;

    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (!view.graphicsOn || view.pixels == nullptr || view.width <= 0 || view.height <= 0) {
        SDL_RenderPresent(renderer_);
        return;
    }
    int outWidth = 0, outHeight = 0;
    SDL_GetRendererOutputSize(renderer_, &outWidth, &outHeight);
    const Box picture = fitPicture(outWidth, outHeight);
    const Scale scale = prescale(view.width, view.height, picture, maxTexture_);
    const int w = view.width * scale.x, h = view.height * scale.y;

    bool refill = pageChanged;
    bool fresh = false;  // a new texture: all of it is filled
    if (enlarged_ == nullptr || enlargedWidth_ != w || enlargedHeight_ != h) {
        if (enlarged_ != nullptr) SDL_DestroyTexture(enlarged_);
        enlarged_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888,
                                      targets_ ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STREAMING, w, h);
        if (enlarged_ == nullptr) {
            enlargedWidth_ = enlargedHeight_ = 0;
            SDL_RenderPresent(renderer_);
            return;
        }
        SDL_SetTextureScaleMode(enlarged_, SDL_ScaleModeLinear);
        enlargedWidth_ = w;
        enlargedHeight_ = h;
        refill = fresh = true;
    }
    if (targets_) {
        // Colour numbers to pixels on the processor, the whole-number enlargement on the renderer.
        int pw = 0, ph = 0;
        if (page_ != nullptr) SDL_QueryTexture(page_, nullptr, nullptr, &pw, &ph);
        if (page_ == nullptr || pw != view.width || ph != view.height) {
            if (page_ != nullptr) SDL_DestroyTexture(page_);
            page_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, view.width,
                                      view.height);
            if (page_ == nullptr) return;
            SDL_SetTextureScaleMode(page_, SDL_ScaleModeNearest);
            refill = fresh = true;
        }
        if (refill) {
            // Only the rows that changed go to the texture.
            const Box area = kept_.changedSince(view, fresh);
            const SDL_Rect rows{0, area.y, view.width, area.h};
            void* pixels = nullptr;
            int pitch = 0;
            if (area.h > 0 && SDL_LockTexture(page_, &rows, &pixels, &pitch) == 0) {
                convertRows(view, area.y, area.y + area.h, static_cast<uint32_t*>(pixels),
                            static_cast<std::size_t>(pitch) / 4, 1, 1);
                SDL_UnlockTexture(page_);
            } else if (area.h > 0) {
                kept_.forget();  // not filled: all of it next time
            }
        }
        // Drawn afresh each frame: some renderers lose a target's contents.
        SDL_SetRenderTarget(renderer_, enlarged_);
        SDL_RenderCopy(renderer_, page_, nullptr, nullptr);
        SDL_SetRenderTarget(renderer_, nullptr);
    } else if (refill) {
        const Box area = kept_.changedSince(view, fresh);
        const SDL_Rect rows{0, area.y * scale.y, w, area.h * scale.y};
        void* pixels = nullptr;
        int pitch = 0;
        if (area.h > 0 && SDL_LockTexture(enlarged_, &rows, &pixels, &pitch) == 0) {
            convertRows(view, area.y, area.y + area.h, static_cast<uint32_t*>(pixels),
                        static_cast<std::size_t>(pitch) / 4, scale.x, scale.y);
            SDL_UnlockTexture(enlarged_);
        } else if (area.h > 0) {
            kept_.forget();
        }
    }
    SDL_Rect dst{picture.x, picture.y, picture.w, picture.h};
    SDL_RenderCopy(renderer_, enlarged_, nullptr, &dst);
    SDL_RenderPresent(renderer_);
}

bool WindowHost::keyWaiting() {
    presentIfChanged();
    takeAudio(false);
    closeAudioWhenSilent();
    takeEvents();
    if (keys_.empty()) {
        // Only a loop that does nothing but poll is idled: one paced by waits
        // (the tune looks for a key after each note) keeps its timing.  A
        // loop that watches the time of day (the clock) has nothing to do
        // before its second changes.
        if (waitedSincePoll_) pumpEvents();
        else if (askedTimeSincePoll_) idleUntil(nextSecond());
        else idleUntil(Clock::now() + IdlePoll);
        if (windowStale_) presentIfChanged();
    }
    waitedSincePoll_ = false;
    askedTimeSincePoll_ = false;
    return !keys_.empty();
}

KeyStroke WindowHost::readKey() {
    presentIfChanged();
    // Waiting for a key anyway: the sound device is taken now, so that the wait knows of it.
    takeAudio(true);
    pumpEvents();
    while (keys_.empty()) {
        SDL_Event e;
        int got = 0;
        if (audio_ != 0 && hz_ == 0) {
            // Wake in time to close the silent audio stream.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                silentSince_ + SilenceBeforeClosing - Clock::now());
            got = SDL_WaitEventTimeout(&e, static_cast<int>(std::max<int64_t>(1, left.count() + 1)));
            closeAudioWhenSilent();
        } else if ((got = SDL_WaitEvent(&e)) == 0) {
            SDL_Delay(10);
        }
        if (got != 0) handle(e);
        takeEvents();
        if (windowStale_) presentIfChanged();
    }
    KeyStroke key = keys_.front();
    keys_.pop_front();
    return key;
}

void WindowHost::waitMs(uint32_t ms) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(ms);
    waitedSincePoll_ = true;
    presentIfChanged();
    takeAudio(false);
    // Keys pressed meanwhile are queued; so is a closed window.
    pumpEvents();
    for (;;) {
        const auto left = deadline - Clock::now();
        if (left <= Clock::duration::zero()) break;
        const auto leftMs = std::chrono::duration_cast<std::chrono::milliseconds>(left).count();
        if (leftMs >= 2) {
            // Events wake us early; the last millisecond or so is slept exactly.
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, static_cast<int>(leftMs - 1)) != 0) {
                handle(e);
                takeEvents();
                if (windowStale_) presentIfChanged();
            }
        } else {
            std::this_thread::sleep_until(deadline);
        }
    }
}

LocalTime WindowHost::now() {
    using namespace std::chrono;
    askedTimeSincePoll_ = true;
    const auto sinceEpoch = system_clock::now().time_since_epoch();
    const auto secs = duration_cast<seconds>(sinceEpoch);
    const auto ms = duration_cast<milliseconds>(sinceEpoch - secs).count();
    const std::time_t t = static_cast<std::time_t>(secs.count());
    std::tm lt{};
    localtime_r(&t, &lt);
    LocalTime r;
    r.year = static_cast<uint16_t>(lt.tm_year + 1900);
    r.month = static_cast<uint8_t>(lt.tm_mon + 1);
    r.day = static_cast<uint8_t>(lt.tm_mday);
    r.dayOfWeek = static_cast<uint8_t>(lt.tm_wday);
    r.hour = static_cast<uint8_t>(lt.tm_hour);
    r.minute = static_cast<uint8_t>(lt.tm_min);
    r.second = static_cast<uint8_t>(lt.tm_sec);
    r.hundredths = static_cast<uint8_t>(ms / 10);
    return r;
}

}  // namespace

std::unique_ptr<Host> makeWindowHost() { return std::make_unique<WindowHost>(); }

}  // namespace host
