#include <gtest/gtest.h>

#include <cstring>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioSource.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

std::string Wav(uint32_t samples, uint16_t channels = 1, uint32_t rate = 8000, uint16_t bits = 16,
                int64_t declared_data = -1) {
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += char(v & 0xff);
        s += char(v >> 8);
    };
    uint32_t data = samples * channels * (bits / 8);
    std::string w = "RIFF";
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
    std::memcpy(no_format.data() + 12, "junk", 4);
    std::string bad_bits = Wav(100, 1, 8000, 12);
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
    ASSERT_TRUE(clip.ParseWav(Wav(800, 1, 8000, 16, 1 << 30), error)) << error;
    EXPECT_FLOAT_EQ(clip.Length(), 0.1f);
    AudioClip ogg;
    EXPECT_FALSE(ogg.ParseOgg("OggS not really", error));
}

TEST(AudioSourceTest, a_source_plays_for_its_clip_length_without_a_sound_card) {
    ASSERT_FALSE(AudioDevice::IsReal());
    TestWorld world;
    auto clip = AudioClip::Make(0.5f);
    auto* source = world.GetScene().CreateObject("a")->AddComponent<AudioSource>();
    source->clip = clip.get();
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    world.Seconds(0.4f);
    EXPECT_TRUE(source->IsPlaying());
    world.Seconds(0.2f);
    EXPECT_FALSE(source->IsPlaying());

    source->loop = true;
    source->Play();
    world.Seconds(2.f);
    EXPECT_TRUE(source->IsPlaying());
    source->Stop();
    EXPECT_FALSE(source->IsPlaying());

    source->clip = nullptr;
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
    o->SetActive(false);
    EXPECT_FALSE(source->IsPlaying());
}

}  // namespace
}  // namespace Tarnwick
