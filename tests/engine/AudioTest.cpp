/*
 * Tests sound from file bytes to playback: parsing clips, mixing them on a dummy device, and
 * sources that run in a scene with no device. WAV input is built in memory as silence, so each
 * expected length follows from the numbers passed in, while Ogg input is read from the source
 * tree. The mixer tests close the device when they finish, because the source tests after them
 * require that no real one is open.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "engine/content/ContentStore.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

// Builds a complete WAV file: a 44 byte header followed by silence. The samples are counted per
// channel. A declared_data of 0 or more changes only the size written in the data chunk, not the
// bytes that follow, which makes files that lie about their length.
std::string Wav(uint32_t samples, uint16_t channels = 1, uint32_t rate = 8000, uint16_t bits = 16,
                int64_t declared_data = -1) {
    auto u32 = [](std::string& s, uint32_t v) {
        // Writes the lowest byte first, as WAV requires, whatever the byte order of the machine.
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += char(v & 0xff);
        s += char(v >> 8);
    };
    // Wav(4000) gives 4000 * 1 * 2 = 8000 bytes, half a second at 8000 samples per second.
    uint32_t data = samples * channels * (bits / 8);
    std::string w = "RIFF";
    // The size leaves out the first 8 bytes of the file: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    u32(w, 36 + data);
    w += "WAVEfmt ";
    u32(w, 16);
    u16(w, 1);
    u16(w, channels);
    u32(w, rate);
    u32(w, rate * channels * bits / 8);
    u16(w, channels * bits / 8);
    u16(w, bits);
    w += "data";
    u32(w, declared_data < 0 ? data : static_cast<uint32_t>(declared_data));
    w += std::string(data, '\0');
    return w;
}

TEST(AudioClipTest, a_wav_file_knows_its_length) {
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(clip.ParseWav(Wav(4000), error)) << error;
    EXPECT_FLOAT_EQ(clip.Length(), 0.5f);
    AudioClip stereo;
    // Two channels double the bytes but not the time: 8000 samples at 16000 per second are again
    // 0.5 seconds.
    ASSERT_TRUE(stereo.ParseWav(Wav(8000, 2, 16000), error)) << error;
    EXPECT_FLOAT_EQ(stereo.Length(), 0.5f);
}

TEST(AudioClipTest, broken_sound_files_are_refused_with_a_message_and_no_read_past_the_end) {
    const std::string good = Wav(100);
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::string no_format = good;
    // Byte 12 is where the format chunk's name starts, so the chunk is still there but no longer
    // recognised.
    std::memcpy(no_format.data() + 12, "junk", 4);
    std::string bad_bits = Wav(100, 1, 8000, 12);
    // The cut at 30 falls inside the format chunk's 16 byte body, which begins at byte 20.
    const Case cases[] = {
        {"empty", ""},
        {"header only", good.substr(0, 12)},
        {"cut inside the format chunk", good.substr(0, 30)},
        {"no format chunk", no_format},
        {"odd bit depth", bad_bits},
        {"not a wav", std::string(64, 'x')},
    };
    for (const Case& c : cases) {
        AudioClip clip;
        std::string error;
        EXPECT_FALSE(clip.ParseWav(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
    // A data chunk that claims more than the file holds plays what is there.
    AudioClip clip;
    std::string error;
    // The chunk claims 1 GiB but holds 1600 bytes. Those are 800 samples, or 0.1 seconds at 8000
    // per second.
    ASSERT_TRUE(clip.ParseWav(Wav(800, 1, 8000, 16, 1 << 30), error)) << error;
    EXPECT_FLOAT_EQ(clip.Length(), 0.1f);
    AudioClip ogg;
    EXPECT_FALSE(ogg.ParseOgg("OggS not really", error));
}

// A file that cannot be opened gives an empty string rather than an error, so the tests check the
// size before they use it.
std::string ToneOgg() {
    std::ifstream in(std::string(TARNWICK_SOURCE_DIR) + "/tests/engine/data/tone.ogg", std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AudioClipTest, an_ogg_file_is_decoded_with_vorbisfile_and_knows_its_length) {
    const std::string ogg = ToneOgg();
    ASSERT_GT(ogg.size(), 1000u);
    AudioClip clip;
    std::string error;
    ASSERT_TRUE(clip.ParseOgg(ogg, error)) << error;
    EXPECT_NEAR(clip.Length(), 0.5f, 0.01f);
    EXPECT_EQ(clip.Channels(), 1);
    EXPECT_EQ(clip.SampleRate(), 22050);
    // The clip keeps the encoded bytes as they were in the file, not the decoded samples.
    EXPECT_EQ(clip.Bytes().size(), ogg.size());
}

TEST(AudioClipTest, damaged_ogg_files_are_refused_or_played_never_crash) {
    // The damage a shared pack can carry: cut anywhere, bytes changed in the headers and in the
    // audio. Run under the sanitiser build too, through the sound fuzzer.
    const std::string ogg = ToneOgg();
    ASSERT_FALSE(ogg.empty());
    std::vector<std::string> damaged;
    // Starts at 0, so the empty file is among the cuts.
    for (size_t cut = 0; cut < ogg.size(); cut += 61) damaged.push_back(ogg.substr(0, cut));
    for (size_t at = 0; at < ogg.size(); at += 37) {
        // These flip the lowest bit, the highest bit and all eight bits of the byte.
        for (unsigned char flip : {0x01, 0x80, 0xFF}) {
            std::string d = ogg;
            d[at] = static_cast<char>(d[at] ^ flip);
            damaged.push_back(d);
        }
    }
    int refused = 0;
    for (const std::string& d : damaged) {
        AudioClip clip;
        std::string error;
        if (!clip.ParseOgg(d, error)) {
            EXPECT_FALSE(error.empty());
            ++refused;
        } else {
            // Damage may go unnoticed by the decoder, but the length must still be a usable
            // number.
            EXPECT_TRUE(std::isfinite(clip.Length()) && clip.Length() >= 0.f);
        }
    }
    // Without this, a parser that accepted everything would pass the loop.
    EXPECT_GT(refused, 0);
}

// The mixer on SDL's dummy driver: the device plays (and streams) without a sound card.
class MixerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the mixer opens, since SDL reads the driver's name when it starts audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string error;
        // Skipping leaves out the test body, but TearDown still runs.
        if (!AudioDevice::OpenMixer(&error)) GTEST_SKIP() << "no dummy audio driver: " << error;
    }
    void TearDown() override {
        AudioDevice::Close();
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(MixerTest, long_clips_stream_one_at_a_time_and_short_ones_are_decoded) {
    // Two seconds over the limit, so both music clips are long enough to be streamed.
    const float longer = AudioDevice::kStreamSeconds + 2.f;
    AudioClip music, music2, effect;
    std::string error;
    ASSERT_TRUE(music.ParseWav(Wav(uint32_t(8000 * longer)), error)) << error;
    ASSERT_TRUE(music2.ParseWav(Wav(uint32_t(8000 * longer)), error)) << error;
    ASSERT_TRUE(effect.ParseWav(Wav(800), error)) << error;
    int streamed = AudioDevice::Start(music, 0.5f, true, 0);
    ASSERT_NE(streamed, 0);
    EXPECT_TRUE(AudioDevice::IsStreamed(streamed));
    int second = AudioDevice::Start(music2, 0.5f, true, 0);
    ASSERT_NE(second, 0);
    EXPECT_FALSE(AudioDevice::IsStreamed(second));  // the stream is taken: decoded like an effect
    int short_one = AudioDevice::Start(effect, 1.f, false, 128);
    ASSERT_NE(short_one, 0);
    EXPECT_FALSE(AudioDevice::IsStreamed(short_one));
    AudioDevice::Stop(streamed);
    EXPECT_FALSE(AudioDevice::IsStreamed(streamed));
    int again = AudioDevice::Start(music, 0.5f, true, 0);
    // Stopping the first voice freed the only stream, so the same clip can take it again.
    EXPECT_TRUE(AudioDevice::IsStreamed(again));
}

TEST_F(MixerTest, a_store_going_stops_the_stream_of_its_clip) {
    TempDir dir;
    dir.Write("Music/loop.wav", Wav(uint32_t(8000 * (AudioDevice::kStreamSeconds + 1.f))));
    auto store = std::make_unique<ContentStore>(dir.Path());
    // The message is evaluated only on failure, so reading the first error does no harm when the
    // list is empty.
    ASSERT_TRUE(store->LoadAll()) << store->Errors()[0];
    const AudioClip* clip = store->Get<AudioClip>("Music/loop");
    ASSERT_NE(clip, nullptr);
    int voice = AudioDevice::Start(*clip, 1.f, true, 0);
    ASSERT_TRUE(AudioDevice::IsStreamed(voice));
    store.reset();  // its bytes go: nothing may read them any more
    EXPECT_FALSE(AudioDevice::IsStreamed(voice));
}

TEST(AudioSourceTest, a_source_plays_for_its_clip_length_without_a_sound_card) {
    // Without a device the playing time must follow the world's clock, which is what the calls to
    // Seconds below advance.
    ASSERT_FALSE(AudioDevice::IsReal());
    TestWorld world;
    auto clip = AudioClip::Make(0.5f);
    auto* source = world.GetScene().CreateObject("a")->AddComponent<AudioSource>();
    source->clip = clip.get();
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    world.Seconds(0.4f);
    EXPECT_TRUE(source->IsPlaying());
    // 0.6 seconds in all, past the clip's 0.5.
    world.Seconds(0.2f);
    EXPECT_FALSE(source->IsPlaying());

    source->loop = true;
    source->Play();
    // Four times the clip's length, so only looping can keep it playing.
    world.Seconds(2.f);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    source->clip = nullptr;
    // Playing without a clip is allowed and simply does not start.
    source->Play();
    EXPECT_FALSE(source->IsPlaying());
}

TEST(AudioSourceTest, a_removed_or_disabled_source_stops) {
    TestWorld world;
    auto clip = AudioClip::Make(5.f);
    SceneObject* o = world.GetScene().CreateObject("a");
    auto* source = o->AddComponent<AudioSource>();
    source->clip = clip.get();
    source->Play();
    // The clip lasts 5 seconds and no step runs before the check, so only the deactivation can
    // have stopped it.
    o->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
}  // namespace Tarnwick
