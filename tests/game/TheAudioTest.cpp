/*
 * Checks how the audio manager turns channel names into audio sources, which sounds may interrupt
 * others, and how player settings scale the volume. The fixture puts one TheAudio into an
 * otherwise bare test world, and the tests then play short clips and look at the source behind a
 * channel: its clip pointer, playback time and volume. PlayerData is global state that scales
 * these volumes, so it is cleared around the tests, and those that need it create it themselves.
 * The last test loads the Meadow scene instead and checks the music that the scene starts by
 * itself.
 */
#include <gtest/gtest.h>

#include "GameTypes.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Scene.h"
#include "game/TheAudio.h"
#include "state/PlayerData.h"
#include "support/TestWorld.h"

namespace Tarnwick {
namespace {

class TheAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A player state left by an earlier test would scale the volumes, so it goes before the
        // component is made.
        PlayerData::player_data.reset();
        audio = world.GetScene().CreateObject("Audio")->AddComponent<TheAudio>();
        // One frame lets the new component start before a test plays through it.
        world.Frames(1);
    }
    void TearDown() override { PlayerData::player_data.reset(); }
    // Members are destroyed in reverse order, so the world declared below goes before these clips.
    // Sources get raw pointers from get(), and this order keeps the clips alive as long as a
    // source can hold one.
    std::unique_ptr<AudioClip> hit = AudioClip::Make(1.f), chop = AudioClip::Make(1.f);
    std::unique_ptr<AudioClip> song = AudioClip::Make(10.f), other_song = AudioClip::Make(10.f);
    TestWorld world;
    TheAudio* audio = nullptr;
};

TEST_F(TheAudioTest, a_channel_is_made_on_first_use_as_a_child_object_and_never_for_an_empty_name) {
    EXPECT_FALSE(audio->DoesChannelExist("destruct"));
    audio->PlaySFX("destruct", hit.get(), 0.8f, true);
    AudioSource* s = audio->GetChannel("destruct");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->GetSceneObject().Name(), "AudioChannel-destruct");
    EXPECT_EQ(s->GetSceneObject().Parent(), &audio->GetSceneObject());
    // The caller gives no priority here, so 128 is what PlaySFX itself picks for a new channel.
    EXPECT_EQ(s->priority, 128);
    EXPECT_FALSE(s->loop);
    // Effect and music channels are kept apart: a name used for one does not exist for the other.
    EXPECT_FALSE(audio->DoesMusicChannelExist("destruct"));

    // Both requests are refused before a channel is made, so the map still holds just "destruct"
    // and no volume is remembered under the empty name.
    audio->PlaySFX("", hit.get(), 0.8f, true);
    audio->PlaySFX("item", nullptr, 0.8f, true);
    EXPECT_EQ(audio->CreateChannel("", 128), nullptr);
    EXPECT_EQ(audio->channels_sfx.size(), 1u);
    EXPECT_EQ(audio->channels_volume.count(""), 0u);
}

TEST_F(TheAudioTest, a_channel_whose_object_was_destroyed_is_made_again_on_its_next_sound) {
    audio->PlaySFX("item", hit.get(), 0.8f, true);
    // The object is destroyed without telling the audio manager, so its map may still have an
    // entry for "item". Existence has to depend on the source being alive, not on the entry.
    world.GetScene().DestroyNow(&audio->GetChannel("item")->GetSceneObject());
    EXPECT_FALSE(audio->DoesChannelExist("item"));
    audio->PlaySFX("item", chop.get(), 0.8f, false);
    ASSERT_TRUE(audio->DoesChannelExist("item"));
    EXPECT_EQ(audio->GetChannel("item")->clip, chop.get());
    audio->RefreshVolume();  // no stale source is touched
}

TEST_F(TheAudioTest, priority_effects_cut_in_and_others_are_dropped_while_the_channel_is_busy) {
    audio->PlaySFX("craft", hit.get(), 0.8f, true);
    audio->PlaySFX("craft", chop.get(), 0.8f, true);  // same frame: only the second is heard
    EXPECT_EQ(audio->GetChannel("craft")->clip, chop.get());
    audio->PlaySFX("item", hit.get(), 0.8f, true);  // another channel plays along
    EXPECT_TRUE(audio->GetChannel("craft")->IsPlaying());
    EXPECT_TRUE(audio->GetChannel("item")->IsPlaying());

    audio->PlaySFX("craft", hit.get(), 0.8f, false);  // busy: dropped
    EXPECT_EQ(audio->GetChannel("craft")->clip, chop.get());
    // The clip lasts 1 s, so after 1.1 s the channel is idle and a request without priority is
    // accepted.
    world.Seconds(1.1f);
    audio->PlaySFX("craft", hit.get(), 0.8f, false);  // idle again: plays
    EXPECT_EQ(audio->GetChannel("craft")->clip, hit.get());
    EXPECT_TRUE(audio->GetChannel("craft")->IsPlaying());
}

TEST_F(TheAudioTest, the_music_already_playing_is_not_restarted_and_another_clip_replaces_it) {
    audio->PlayMusic("music", song.get(), 0.4f, false);
    world.Seconds(2.f);
    // Asking again for the same clip must leave it running. A restart would put the playback time
    // near 0 instead of at about 2 s of the 10 s song.
    audio->PlayMusic("music", song.get(), 0.4f, false);
    EXPECT_GT(audio->GetMusicChannel("music")->PlaybackTime(), 1.9f);
    audio->PlayMusic("music", other_song.get(), 0.4f, true);
    EXPECT_EQ(audio->GetMusicChannel("music")->clip, other_song.get());
    EXPECT_LT(audio->GetMusicChannel("music")->PlaybackTime(), 0.1f);
    EXPECT_TRUE(audio->GetMusicChannel("music")->loop);
    EXPECT_TRUE(audio->IsMusicPlaying("music"));
    audio->StopMusic("music");
    EXPECT_FALSE(audio->IsMusicPlaying("music"));
    EXPECT_FALSE(audio->IsMusicPlaying("none"));
    audio->StopMusic("");  // harmless
}

TEST_F(TheAudioTest, without_a_player_state_sounds_play_at_their_own_volume) {
    audio->PlaySFX("item", hit.get(), 0.8f, true);
    audio->PlayMusic("music", song.get(), 0.4f, false);
    EXPECT_FLOAT_EQ(audio->GetChannel("item")->volume, 0.8f);
    EXPECT_FLOAT_EQ(audio->GetMusicChannel("music")->volume, 0.4f);
    audio->RefreshVolume();  // also without a player state: volume 1
    EXPECT_FLOAT_EQ(audio->GetChannel("item")->volume, 0.8f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 1.f);
}

TEST_F(TheAudioTest, refreshing_applies_the_player_volumes_to_every_channel) {
    PlayerData::NewGame("audio-test");
    PlayerData* pd = PlayerData::Get();
    ASSERT_NE(pd, nullptr);
    // A source's volume is the requested volume times the player's: 0.8 * 0.5 = 0.4.
    pd->sfx_volume = 0.5f;
    audio->PlaySFX("item", hit.get(), 0.8f, true);
    EXPECT_FLOAT_EQ(audio->GetChannel("item")->volume, 0.4f);
    audio->PlayMusic("music", song.get(), 0.4f, false);

    // Zero is the hard case, because rescaling the source's current volume could not bring it back
    // from 0. The music becomes 0.4 * 0.5 = 0.2; the master volume goes to the listener and is not
    // multiplied into the source as well.
    pd->sfx_volume = 0.f;
    pd->music_volume = 0.5f;
    pd->master_volume = 0.7f;
    audio->RefreshVolume();
    EXPECT_FLOAT_EQ(audio->GetChannel("item")->volume, 0.f);
    EXPECT_FLOAT_EQ(audio->GetMusicChannel("music")->volume, 0.2f);
    EXPECT_FLOAT_EQ(AudioListener::Volume(), 0.7f);

    pd->sfx_volume = 1.f;
    audio->RefreshVolume();
    EXPECT_FLOAT_EQ(audio->GetChannel("item")->volume, 0.8f);  // the remembered 0.8, raised again
}

TEST_F(TheAudioTest, a_channel_remembers_the_volume_of_its_last_request_even_when_that_sound_was_dropped) {
    PlayerData::NewGame("audio-test");
    audio->PlaySFX("craft", hit.get(), 0.8f, true);
    audio->PlaySFX("craft", chop.get(), 0.3f, false);  // busy: not heard, yet its volume is kept
    EXPECT_EQ(audio->GetChannel("craft")->clip, hit.get());
    PlayerData::Get()->sfx_volume = 0.5f;
    audio->RefreshVolume();
    // 0.3 * 0.5 = 0.15. Had the channel kept the volume of the clip that is really playing, this
    // would be 0.8 * 0.5 = 0.4.
    EXPECT_FLOAT_EQ(audio->GetChannel("craft")->volume, 0.15f);
}

TEST_F(TheAudioTest, an_animation_event_plays_through_its_channel_with_priority) {
    auto* anim = world.GetScene().CreateObject("Deer")->AddComponent<PlayAudioAnim>();
    anim->PlaySound(hit.get());
    // Both sounds come in the same frame, so the second is heard only if the event asks for
    // priority.
    anim->PlaySound(chop.get());
    ASSERT_TRUE(audio->DoesChannelExist("animation"));
    EXPECT_EQ(audio->GetChannel("animation")->clip, chop.get());
    EXPECT_FLOAT_EQ(audio->GetChannel("animation")->volume, 0.8f);
    // The new name applies to later calls and serves music too, which an animation event starts
    // looped.
    anim->SetChannel("hooves");
    anim->PlayMusic(song.get());
    ASSERT_TRUE(audio->DoesMusicChannelExist("hooves"));
    EXPECT_TRUE(audio->GetMusicChannel("hooves")->loop);
}

}  // namespace
}  // namespace Tarnwick

namespace Tarnwick {
namespace {

TEST(TheAudioInSceneTest, the_meadow_makes_its_audio_manager_and_keeps_music_playing_without_restarts) {
    RegisterGameTypes();
    PlayerData::player_data.reset();
    TestWorld world(TestWorld::DefaultContent());
    ASSERT_TRUE(world.LoadContent());
    ASSERT_TRUE(world.GetEngine().LoadScene("Meadow"));
    world.Frames(2);
    TheAudio* audio = TheAudio::Get();
    ASSERT_NE(audio, nullptr);
    ASSERT_TRUE(audio->IsMusicPlaying("music"));
    AudioSource* music = audio->GetMusicChannel("music");
    const AudioClip* clip = music->clip;
    // The music must run through these 3 s undisturbed: the same clip, with a playback time that
    // has grown along.
    world.Seconds(3.f);
    EXPECT_EQ(music->clip, clip);
    EXPECT_GT(music->PlaybackTime(), 2.9f);  // not restarted by the game loop
    EXPECT_FALSE(music->loop);
    // No fixture clears the global player state here, so the test does it at both ends.
    PlayerData::player_data.reset();
}

}  // namespace
}  // namespace Tarnwick
