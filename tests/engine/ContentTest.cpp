/*
 * Loads small JSON content folders into an engine and checks the assets, templates, scenes and
 * error messages that come out. The test types declare their settings in Describe tables and are
 * registered under the names that the JSON puts in $type. Files are written first; then a
 * TestWorld is made over the folder and loads it, after which the store hands out shared assets
 * and templates build scene objects. Errors found while loading gather in the store, while faults
 * met when building objects go to the log, so tests look in one or the other. The last test covers
 * saved preferences instead.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/content/ContentStore.h"
#include "engine/content/Fields.h"
#include "engine/content/Json.h"
#include "engine/content/SceneAsset.h"
#include "engine/content/Schema.h"
#include "engine/content/Template.h"
#include "engine/core/Scene.h"
#include "engine/platform/Preferences.h"
#include "support/TestWorld.h"

namespace Tarnwick {

enum class Mood { Calm = 0, Angry = 7 };
TW_ENUM_NAMES(Mood, {"Calm", 0}, {"Angry", 7})

namespace {

// Neither an asset nor a component, but its own Describe table lets it be the element of a list
// setting: each JSON object in loot is read through this table.
struct LootLine {
    const Asset* item = nullptr;
    float probability = 0.5f;
    static void Describe(Fields<LootLine>& f) {
        f.Field("item", &LootLine::item).Field("probability", &LootLine::probability);
    }
};

class Thing : public Asset {
public:
    std::string title;
    int count = 3;
    std::vector<const Thing*> parts;
    // The names given here are the keys accepted in JSON. A key left out of the file keeps the
    // member's initial value, so count stays 3, and a key that is not in the table is reported as
    // an unknown setting.
    static void Describe(Fields<Thing>& f) {
        f.Field("title", &Thing::title).Field("count", &Thing::count).Field("parts", &Thing::parts);
    }
};

// The same settings, read on a worker thread beside other assets.
class LoneThing : public Thing {
public:
    static void Describe(Fields<LoneThing>& f) { f.Base<Thing>(); }
    bool ReadsOnlyItself() const override { return true; }
};

// Carries a setting of each shape the tests need. Asset and template pointers are written in JSON
// as content ids, such as Things/gem, while Ref members are written as object paths, such as
// Trunk/Leaves, and can be resolved only against built objects.
class Holder : public Component {
public:
    float speed = 1.f;
    int hits = 0;
    Mood mood = Mood::Calm;
    Vec3 offset{0.f};
    Color tint;
    const Thing* thing = nullptr;
    const Template* spawn = nullptr;
    std::vector<LootLine> loot;
    Ref<SceneObject> target;
    Ref<Holder> other;
    std::vector<Ref<SceneObject>> targets;
    static void Describe(Fields<Holder>& f) {
        f.Field("speed", &Holder::speed)
            .Field("hits", &Holder::hits)
            .Field("mood", &Holder::mood)
            .Field("offset", &Holder::offset)
            .Field("tint", &Holder::tint)
            .Field("thing", &Holder::thing)
            .Field("spawn", &Holder::spawn)
            .Field("loot", &Holder::loot)
            .Field("target", &Holder::target)
            .Field("other", &Holder::other)
            .Field("targets", &Holder::targets);
    }
    // What the creation step saw: settings and references are in place before it runs.
    bool target_set_at_creation = false;

protected:
    // The reference has to be sampled at this moment. If creation ran before references were
    // resolved, target would still be set by the time a test looked at it, and only this flag
    // would show the wrong order.
    void OnCreate() override { target_set_at_creation = static_cast<bool>(target); }
};

class BigHolder : public Holder {
public:
    bool big = true;
    // Base brings in Holder's whole table, so a TestBigHolder accepts hits and target as well as
    // big.
    static void Describe(Fields<BigHolder>& f) { f.Base<Holder>().Field("big", &BigHolder::big); }
};

// Runs during static initialization, so the type names are known before a test loads content. The
// optional second name is that of the registered base type. The returned true only gives the
// constant a value to be initialized with.
const bool registered = [] {
    TypeRegistry::Get().AddAsset<Thing>("TestThing");
    TypeRegistry::Get().AddAsset<LoneThing>("TestLoneThing", "TestThing");
    TypeRegistry::Get().AddComponent<Holder>("TestHolder");
    TypeRegistry::Get().AddComponent<BigHolder>("TestBigHolder", "TestHolder");
    return true;
}();

class ContentTest : public ::testing::Test {
protected:
    TempDir content;
    void Write(const std::string& file, const std::string& text) { content.Write(file, text); }
    // Write the files before calling this, as it makes the world and reads the folder in one step.
    // By default each content error becomes a test failure of its own; pass false when errors are
    // expected and read them from the store. The caller must keep the returned world for as long
    // as it uses assets or objects from it.
    std::unique_ptr<TestWorld> Load(bool expect_ok = true) {
        auto world = std::make_unique<TestWorld>(content.Path());
        bool ok = world->LoadContent();
        if (expect_ok) {
            EXPECT_TRUE(ok);
            for (auto& e : world->GetEngine().Content().Errors()) ADD_FAILURE() << e;
        }
        return world;
    }
    static std::string Errors(TestWorld& w) {
        std::string all;
        for (auto& e : w.GetEngine().Content().Errors()) all += e + "\n";
        return all;
    }
};

// Nine templates, each of ten copies of the one before: T<k> makes 1 + 10 x T<k-1> objects.
void WriteFanOut(ContentTest& t, TempDir& content) {
    // A single object without children is the base of the count: T1 then makes 11, T2 111, T3 1111
    // and T4 11111.
    content.Write("Templates/T0.json", R"({"$type": "Template"})");
    for (int k = 1; k <= 9; ++k) {
        std::string children;
        for (int i = 0; i < 10; ++i)
            children += std::string(i ? ", " : "") + R"({"template": "Templates/T)" + std::to_string(k - 1) + R"("})";
        content.Write("Templates/T" + std::to_string(k) + ".json",
                      R"({"$type": "Template", "children": [)" + children + "]}");
    }
    content.Write("Scenes/Fan.json", R"({"$type": "Scene", "objects": [{"template": "Templates/T9"}]})");
}

TEST_F(ContentTest, a_template_fan_out_above_the_cap_is_a_content_error_and_makes_nothing) {
    WriteFanOut(*this, content);
    auto world = Load(false);
    const std::string errors = Errors(*world);
    // Under the default cap T4 with 11111 objects passes and T5 with 111111 does not, so T5 to T9
    // each get an error and T1 to T4 get none.
    for (int k = 1; k <= 9; ++k) {
        std::string file = "Templates/T" + std::to_string(k) + ".json:1: a copy would make ";
        EXPECT_EQ(errors.find(file) != std::string::npos, k >= 5) << k << "\n" << errors;  // T5: 111111
    }
    EXPECT_NE(errors.find("Scenes/Fan.json:1: the scene would make"), std::string::npos) << errors;
    auto& store = world->GetEngine().Content();
    // A template above the cap is reported but stays in the store, unlike a file with a bad
    // setting, so its count can still be read. T9 comes to 1111111111 objects, which also shows
    // that counting does not build them.
    auto* t9 = dynamic_cast<const Template*>(store.FindAny("Templates/T9"));
    ASSERT_NE(t9, nullptr);
    EXPECT_GT(t9->ObjectCount(), uint64_t(1e9));
    size_t before = world->GetScene().Objects().size();
    LogCapture log;
    // Instantiate applies the cap again by itself. Above it, the call logs the error and returns
    // one empty object rather than null, so a caller still has something to hold.
    SceneObject* made = t9->Instantiate(world->GetScene(), Vec3(0.f), Quat(1, 0, 0, 0));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(world->GetScene().Objects().size(), before + 1) << "an empty object only";
    EXPECT_TRUE(log.Contains("Templates/T9.json:1: a copy would make"));
}

TEST_F(ContentTest, the_object_cap_is_settable) {
    WriteFanOut(*this, content);
    auto world = std::make_unique<TestWorld>(content.Path());
    // The cap has to be set before LoadContent, where the counts are compared with it. That is why
    // this test makes its own world: Load() would already have read the content under the default
    // cap.
    world->GetEngine().Content().SetObjectCap(200);
    world->LoadContent();
    const std::string errors = Errors(*world);
    EXPECT_EQ(errors.find("Templates/T2.json"), std::string::npos) << errors;  // 111
    EXPECT_NE(errors.find("Templates/T3.json:1: a copy would make 1111 objects, more than the cap of 200"),
              std::string::npos)
        << errors;
}

TEST_F(ContentTest, assets_load_with_their_settings_and_the_same_id_gives_the_same_object) {
    // The same id is listed twice on purpose. Both entries must become pointers to the one loaded
    // asset, and the duplicate is kept, so parts has two equal elements.
    Write("Things/b.json", R"({"$type": "TestThing", "title": "Bee", "parts": ["Things/a", "Things/a"]})");
    Write("Things/a.json", R"({"$type": "TestThing", "title": "Ay"})");
    Write("Things/sub/c.json", R"({"$type": "TestThing"})");
    auto world = Load();
    auto& store = world->GetEngine().Content();
    auto* b = store.Get<Thing>("Things/b");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->title, "Bee");
    EXPECT_EQ(b->count, 3);  // the constructor default
    ASSERT_EQ(b->parts.size(), 2u);
    EXPECT_EQ(b->parts[0], store.Get<Thing>("Things/a"));
    EXPECT_EQ(b->parts[0], b->parts[1]);
    auto folder = store.LoadFolder<Thing>("Things");
    ASSERT_EQ(folder.size(), 3u);  // sorted by path, subfolders included
    EXPECT_EQ(folder[0]->AssetId(), "Things/a");
    EXPECT_EQ(folder[1]->AssetId(), "Things/b");
    EXPECT_EQ(folder[2]->AssetId(), "Things/sub/c");
}

TEST_F(ContentTest, each_kind_of_bad_content_gives_one_error_naming_file_line_and_field_and_the_rest_loads) {
    struct Case {
        const char* file;
        const char* text;
        const char* expected;  // substring of the error, after "<file>:<line>: "
        int line;
    } cases[] = {
        {"Bad/json.json", "{\n  \"$type\": \"TestThing\",\n  \"title\": \"x\"\n  \"count\": 2\n}",
         "expected ',' or '}'", 4},
        {"Bad/kind.json", "{\n\n  \"$type\": \"NoSuchKind\"\n}", "unknown asset type 'NoSuchKind'", 3},
        {"Bad/field.json", "{\"$type\": \"TestThing\",\n \"colour\": 1}", "unknown setting 'colour'", 2},
        {"Bad/type.json", "{\"$type\": \"TestThing\",\n\n \"count\": \"three\"}",
         "field 'count': expected an integer", 3},
        {"Bad/ref.json", "{\"$type\": \"TestThing\",\n \"parts\": [\n \"Things/none\"]}",
         "field 'parts[0]': unknown asset 'Things/none'", 3},
        {"Bad/comp.json", "{\"$type\": \"Template\",\n \"components\": [{\"$type\": \"Nope\"}]}",
         "unknown component type 'Nope'", 2},
        {"Bad/enum.json",
         "{\"$type\": \"Template\", \"components\": [\n{\"$type\": \"TestHolder\", \"mood\": \"Sad\"}]}",
         "expected one of Calm, Angry", 2},
        {"Bad/path.json",
         "{\"$type\": \"Template\", \"components\": [\n{\"$type\": \"TestHolder\", \"target\": "
         "\"Missing\"}]}",
         "object path 'Missing'", 2},
    };
    Write("Good/fine.json", R"({"$type": "TestThing", "title": "ok"})");
    for (auto& c : cases) Write(c.file, c.text);
    auto world = Load(false);
    auto& store = world->GetEngine().Content();
    std::string errors = Errors(*world);
    // The exact count matters: one fault must not set off further errors in the same file or in
    // others.
    EXPECT_EQ(store.Errors().size(), std::size(cases)) << errors;
    for (auto& c : cases) {
        std::string prefix = (content.Path() / c.file).generic_string() + ":" + std::to_string(c.line) + ": ";
        bool found = false;
        // Searching with rfind from position 0 can match only at the start, so the error must
        // begin with the full path and line, while the expected text may stand anywhere in it.
        for (auto& e : store.Errors())
            found |= e.rfind(prefix, 0) == 0 && e.find(c.expected) != std::string::npos;
        EXPECT_TRUE(found) << "no error '" << prefix << "..." << c.expected << "' in:\n" << errors;
        // An asset id is the path below the content folder without its extension. The 5 is the
        // length of ".json", so Bad/kind.json gives Bad/kind.
        std::string id = std::string(c.file).substr(0, std::string(c.file).size() - 5);
        EXPECT_EQ(store.Find(id), nullptr) << id << " should be skipped";
    }
    EXPECT_NE(store.Get<Thing>("Good/fine"), nullptr);
}

TEST_F(ContentTest, a_pack_of_many_files_loads_and_reports_its_errors_in_path_order) {
    // Enough files for the parses to be shared out; every seventh one is broken, alternately
    // as JSON and as a setting; the others refer to a sound one by id. Two files in three are of a
    // kind read on worker threads beside the rest. Files that do not parse are reported as they
    // are read, settings after every file is read: each in path order.
    std::vector<std::string> expected, expected_settings;
    for (int i = 0; i < 150; ++i) {
        char name[32];
        // The zero padding makes path order the same as number order, which the comparison of
        // errors further down relies on.
        std::snprintf(name, sizeof name, "Things/t%03d", i);
        char next[32];
        // File 0 refers to file 1 and every other file to file 0. Neither number leaves 3 when
        // divided by 7, so both targets are sound and no file fails because of its reference.
        std::snprintf(next, sizeof next, "Things/t%03d", i == 0 ? 1 : 0);
        const std::string type = i % 3 ? "TestLoneThing" : "TestThing";
        std::string text = R"({"$type": ")" + type + R"(", "title": ")" + name + R"(", "parts": [")" + next + R"("]})";
        if (i % 7 == 3) {
            const bool bad_json = i % 14 == 3;
            text = bad_json ? "{\"$type\": \"" + type + "\",\n \"title\": }"
                            : "{\"$type\": \"" + type + "\",\n \"count\": \"x\"}";
            (bad_json ? expected : expected_settings)
                .push_back((content.Path() / (std::string(name) + ".json")).generic_string() + ":2: ");
        }
        Write(std::string(name) + ".json", text);
    }
    // Settings errors follow all the parse errors although their paths interleave: the one for
    // t010 comes after the one for t143.
    expected.insert(expected.end(), expected_settings.begin(), expected_settings.end());
    auto world = Load(false);
    auto& store = world->GetEngine().Content();
    ASSERT_EQ(store.Errors().size(), expected.size()) << Errors(*world);
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(store.Errors()[i].rfind(expected[i], 0), 0u) << store.Errors()[i] << " expected " << expected[i];
    // LoneThing assets are returned too, since they derive from Thing, so 150 files less the 21
    // broken ones leave 129.
    const auto things = store.LoadFolder<Thing>("Things");
    ASSERT_EQ(things.size(), 150u - expected.size());
    for (const Thing* t : things) {
        EXPECT_EQ(t->title, t->AssetId());
        ASSERT_EQ(t->parts.size(), 1u) << t->AssetId();
    }
    EXPECT_EQ(store.Get<Thing>("Things/t000")->parts[0], store.Get<Thing>("Things/t001"));
}

TEST_F(ContentTest, template_copies_are_independent_and_carry_settings_children_and_references) {
    Write("Things/gem.json", R"({"$type": "TestThing", "title": "Gem"})");
    // The paths in target and other start below the template's own root, so the root's name is not
    // part of them. The setting other refers to a component but is still written as an object
    // path; the matching component on that object is what it gets.
    Write("Templates/tree.json", R"({
      "$type": "Template",
      "layer": 4,
      "components": [
        {"$type": "TestHolder", "speed": 2.5, "mood": "Angry", "offset": [1, 2, 3], "tint": "#ff000080",
         "thing": "Things/gem", "loot": [{"item": "Things/gem", "probability": 1}],
         "target": "Trunk/Leaves", "other": "Trunk"}
      ],
      "children": [
        {"name": "Trunk", "position": [0, 1, 0], "components": [{"$type": "TestBigHolder", "hits": 9, "big": false}],
         "children": [{"name": "Leaves", "active": false}]}
      ]
    })");
    auto world = Load();
    auto* tree = world->GetEngine().Content().Get<Template>("Templates/tree");
    ASSERT_NE(tree, nullptr);
    Scene& scene = world->GetScene();
    SceneObject* a = tree->Instantiate(scene, {10, 0, 0}, Math::Euler({0, 90, 0}));
    SceneObject* b = tree->Instantiate(scene, {-10, 0, 0}, Math::kIdentity);

    auto* ha = a->GetComponent<Holder>();
    ASSERT_NE(ha, nullptr);
    EXPECT_FLOAT_EQ(ha->speed, 2.5f);
    EXPECT_EQ(ha->mood, Mood::Angry);
    EXPECT_EQ(ha->offset, Vec3(1, 2, 3));
    // The last two hex digits of "#ff000080" are the alpha: 80 in hex is 128, so alpha is 128 /
    // 255, about 0.502.
    EXPECT_NEAR(ha->tint.a, 128.f / 255.f, 1e-6);
    EXPECT_EQ(ha->thing->title, "Gem");
    ASSERT_EQ(ha->loot.size(), 1u);
    EXPECT_FLOAT_EQ(ha->loot[0].probability, 1.f);
    EXPECT_EQ(a->Layer(), 4);
    EXPECT_EQ(ha->target.Get(), a->Find("Trunk/Leaves"));
    EXPECT_TRUE(ha->target_set_at_creation);
    EXPECT_FALSE(a->Find("Trunk/Leaves")->ActiveSelf());
    auto* trunk_holder = a->Find("Trunk")->GetComponent<BigHolder>();
    ASSERT_NE(trunk_holder, nullptr);
    // The setting is declared as Ref<Holder>, so the derived BigHolder on Trunk has to satisfy it.
    EXPECT_EQ(ha->other.Get(), trunk_holder);
    EXPECT_EQ(trunk_holder->hits, 9);
    EXPECT_FALSE(trunk_holder->big);
    // The copy stands at height 0 and is turned only about the vertical axis, so Trunk's local
    // height of 1 is also its world height.
    EXPECT_NEAR(a->Find("Trunk")->GetTransform().Position().y, 1.f, 1e-5);

    // Changing one copy leaves the other alone; each refers inside itself.
    ha->speed = 99.f;
    auto* hb = b->GetComponent<Holder>();
    EXPECT_FLOAT_EQ(hb->speed, 2.5f);
    // Paths have to be resolved anew for each copy. If the first result were kept with the
    // template, this reference would lead into the other copy.
    EXPECT_EQ(hb->target.Get(), b->Find("Trunk/Leaves"));
    EXPECT_NE(hb->target.Get(), ha->target.Get());
    EXPECT_NEAR(b->GetTransform().Position().x, -10.f, 1e-5);
}

TEST_F(ContentTest, an_instanced_template_takes_overrides_and_scenes_build_their_objects) {
    Write("Templates/rock.json", R"({"$type": "Template", "components": [{"$type": "TestHolder", "hits": 1}],
      "children": [{"name": "Core", "components": [{"$type": "TestHolder", "hits": 2}]}]})");
    // Keys in overrides are a component type, optionally after a path from the instance's root.
    // "TestHolder" is the component on the rock itself, which is named Big here, and
    // "Core/TestHolder" is the one on its child.
    Write("Templates/pile.json", R"({"$type": "Template", "children": [
      {"template": "Templates/rock", "name": "Big", "scale": [2, 2, 2],
       "overrides": {"TestHolder": {"hits": 10}, "Core/TestHolder": {"hits": 20}}}]})");
    // The Watcher's path crosses two instances: Pile is the name the scene gives, Big is the one
    // given inside the pile template, and Core comes from the rock template.
    Write("Scenes/Test.json", R"({"$type": "Scene", "objects": [
      {"template": "Templates/pile", "name": "Pile", "position": [5, 0, 0]},
      {"name": "Watcher", "components": [{"$type": "TestHolder", "target": "Pile/Big/Core"}]}]})");
    auto world = Load();
    ASSERT_TRUE(world->GetEngine().LoadScene("Test"));
    Scene& scene = world->GetScene();
    EXPECT_EQ(scene.Name(), "Test");
    SceneObject* big = scene.FindObject("Pile")->Find("Big");
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->GetComponent<Holder>()->hits, 10);
    EXPECT_EQ(big->Find("Core")->GetComponent<Holder>()->hits, 20);
    EXPECT_EQ(big->GetTransform().LocalScale(), Vec3(2.f));
    EXPECT_EQ(scene.FindObject("Watcher")->GetComponent<Holder>()->target.Get(), big->Find("Core"));
    // The template itself is untouched by the overrides.
    auto* rock = world->GetEngine().Content().Get<Template>("Templates/rock");
    EXPECT_EQ(rock->Instantiate(scene)->GetComponent<Holder>()->hits, 1);
    // A scene that cannot be found gives false and leaves the current scene loaded.
    EXPECT_FALSE(world->GetEngine().LoadScene("Missing"));
    EXPECT_EQ(world->GetScene().Name(), "Test");
}

// A path from the scene level starts at the first root object of that name under which the rest
// of the path is found; a bare name is the first root of that name. An object of that name
// deeper down is no root.
TEST_F(ContentTest, scene_level_paths_start_at_the_first_root_object_that_holds_them) {
    Write("Scenes/Test.json", R"({"$type": "Scene", "objects": [
      {"name": "Camp", "children": [{"name": "Fire"}]},
      {"name": "Shed", "children": [{"name": "Camp", "children": [{"name": "Box"}]}]},
      {"name": "Camp", "children": [{"name": "Box"}]},
      {"name": "Watcher", "components": [{"$type": "TestHolder", "target": "Camp/Box"}]},
      {"name": "Looker", "components": [{"$type": "TestHolder", "target": "Camp"}]}]})");
    auto world = Load();
    ASSERT_TRUE(world->GetEngine().LoadScene("Test"));
    Scene& scene = world->GetScene();
    std::vector<SceneObject*> camps;
    // Only objects without a parent are taken, so the Camp under Shed is left out. That leaves
    // camps[0], which holds Fire, and camps[1], which holds Box.
    for (auto& o : scene.Objects())
        if (!o->Parent() && o->Name() == "Camp") camps.push_back(o.get());
    ASSERT_EQ(camps.size(), 2u);
    // The first root Camp has no Box, so the search must go on to the next root of that name, and
    // must not settle for the Box under Shed.
    EXPECT_EQ(scene.FindObject("Watcher")->GetComponent<Holder>()->target.Get(), camps[1]->Find("Box"));
    EXPECT_EQ(scene.FindObject("Looker")->GetComponent<Holder>()->target.Get(), camps[0]);
}

// A builder names the file it was given (a temporary string here) in messages about its own
// nodes, and an instanced template's file in messages about what comes from that template,
// also for nodes after an instance; the settings of every component are read.
TEST_F(ContentTest, a_builder_names_the_file_each_setting_came_from) {
    Write("Templates/rock.json", R"({"$type": "Template", "components": [{"$type": "TestHolder", "hits": 1}]})");
    auto world = Load();
    const ContentStore& store = world->GetEngine().Content();
    JsonParseResult parsed = ParseJson(R"({"name": "Made", "components": [{"$type": "TestHolder", "target": "Nowhere"}],
  "children": [{"template": "Templates/rock"},
    {"name": "Late", "components": [{"$type": "TestHolder", "hits": 4, "target": "Gone"}]}]})");
    ASSERT_TRUE(parsed.value) << parsed.error;
    // The context keeps only a pointer to this list, so the list has to outlive the parse.
    std::vector<std::string> parse_errors;
    ReadContext ctx;
    ctx.file = "Hand/Made.json";
    ctx.errors = &parse_errors;
    ctx.store = &store;
    TemplateNode node;
    ASSERT_TRUE(TemplateNode::Parse(*parsed.value, node, ctx, "Object"));
    LogCapture log;
    SceneObject* made = nullptr;
    {
        // The temporary string is gone at the end of this statement, before Build and Finish run,
        // so the builder must hold its own text to name the file in later messages.
        TemplateBuilder builder(world->GetScene(), std::string("Hand/") + "Made.json", &store);
        made = builder.Build(node, nullptr);
        builder.Finish();
    }
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(log.Contains("Hand/Made.json:1: field 'TestHolder.target': object path 'Nowhere' names nothing"));
    EXPECT_TRUE(log.Contains("Hand/Made.json:3: field 'TestHolder.target': object path 'Gone' names nothing"));
    ASSERT_EQ(made->GetTransform().Children().size(), 2u);
    // The instance has no name in the JSON, so it is reached by its position among the children.
    EXPECT_EQ(made->GetTransform().Children()[0]->GetSceneObject().GetComponent<Holder>()->hits, 1);
    EXPECT_EQ(made->Find("Late")->GetComponent<Holder>()->hits, 4);
}

TEST_F(ContentTest, overrides_replace_the_object_references_of_the_template_they_instance) {
    Write("Templates/rack.json", R"({"$type": "Template",
      "components": [{"$type": "TestHolder", "target": "A", "targets": ["A", "B"]}],
      "children": [{"name": "A"}, {"name": "B"}]})");
    // The references are resolved after the whole copy exists, so the template's own ones are
    // still pending when the overrides are read: the overrides must win, null included, and a
    // replaced list must not be written into afterwards.
    Write("Scenes/Test.json", R"({"$type": "Scene", "objects": [
      {"template": "Templates/rack", "name": "Rack",
       "overrides": {"TestHolder": {"target": null, "targets": ["Rack/B"]}}}]})");
    auto world = Load();
    ASSERT_TRUE(world->GetEngine().LoadScene("Test"));
    SceneObject* rack = world->GetScene().FindObject("Rack");
    auto* h = rack->GetComponent<Holder>();
    EXPECT_FALSE(h->target);
    // The template's list has two entries and the override one. The list is replaced, not added
    // to, so one is left. Its path, "Rack/B", starts at the scene level, while the template's own
    // "A" and "B" start below its root.
    ASSERT_EQ(h->targets.size(), 1u);
    EXPECT_EQ(h->targets[0].Get(), rack->Find("B"));
    // The template alone keeps its own references.
    auto* rack_template = world->GetEngine().Content().Get<Template>("Templates/rack");
    SceneObject* copy = rack_template->Instantiate(world->GetScene());
    EXPECT_EQ(copy->GetComponent<Holder>()->target.Get(), copy->Find("A"));
    EXPECT_EQ(copy->GetComponent<Holder>()->targets.size(), 2u);
}

TEST_F(ContentTest, a_template_that_contains_itself_is_an_error_not_a_crash) {
    Write("Templates/loop.json", R"({"$type": "Template", "children": [{"template": "Templates/loop"}]})");
    auto world = Load(false);
    EXPECT_NE(Errors(*world).find("contains an instance of itself"), std::string::npos) << Errors(*world);
    // Unlike a template above the object cap, one that contains itself is left out of the store,
    // so it cannot be looked up and instanced without end.
    EXPECT_EQ(world->GetEngine().Content().Find("Templates/loop"), nullptr);
}

TEST_F(ContentTest, schemas_are_written_for_every_asset_kind_from_the_field_tables) {
    TempDir out;
    std::string error;
    // No content is loaded here: the schemas come from the registered types, and the default of 3
    // for count has to agree with the member's initial value in Thing.
    ASSERT_TRUE(WriteContentSchemas(out.Path(), error)) << error;
    std::ifstream in(out.Path() / "TestThing.schema.json");
    auto schema = nlohmann::json::parse(in);
    EXPECT_EQ(schema["properties"]["count"]["type"], "integer");
    EXPECT_EQ(schema["properties"]["count"]["default"], 3);
    // Mirrors the loader, which reports a setting that is not in the table.
    EXPECT_EQ(schema["additionalProperties"], false);
    EXPECT_TRUE(std::filesystem::exists(out.Path() / "asset.schema.json"));
    EXPECT_TRUE(std::filesystem::exists(out.Path() / "Template.schema.json"));
}

TEST(PreferencesTest, values_persist_across_runs_in_the_data_folder) {
    // Each block below stands for one run. The engine is destroyed at the closing brace, so the
    // second one has to get last_save from the folder they share.
    TempDir data;
    {
        EngineConfig config;
        config.data_dir = data.Path();
        config.content_dir = data.Path();
        Engine engine(config);
        Preferences::SetString("last_save", "slot2");
        EXPECT_EQ(Preferences::GetString("last_save"), "slot2");
    }
    {
        EngineConfig config;
        config.data_dir = data.Path();
        config.content_dir = data.Path();
        Engine engine(config);  // a new run reads the file again
        EXPECT_EQ(Preferences::GetString("last_save"), "slot2");
        EXPECT_EQ(Preferences::GetString("missing", "fallback"), "fallback");
        Preferences::DeleteKey("last_save");
        EXPECT_FALSE(Preferences::HasKey("last_save"));
    }
    // Saving must not leave temporary files behind in the data folder.
    EXPECT_EQ(TempFilesIn(data.Path()), 0);
    Preferences::Reload();
}

}  // namespace
}  // namespace Tarnwick
