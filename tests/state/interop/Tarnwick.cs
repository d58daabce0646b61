// The save record classes as a .NET program would declare them, to check that the real binary
// formatter reads our save files and that we read its files.
//   mono Tarnwick.exe dump FILE         read FILE with the formatter and print every field
//   mono Tarnwick.exe write FILE        write the sample record to FILE and print it
//   mono Tarnwick.exe write-text FILE   the same with the record of long and non-ASCII strings
//   mono Tarnwick.exe bench FILE ROUNDS time the formatter on the large record, after a warm-up
// Compiled with `mcs -out:Tarnwick.exe`, so the library name is "Tarnwick".
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

namespace Tarnwick {

public enum AttributeType { None = 0, Health = 2, Happiness = 4, Hunger = 6, Thirst = 8, XP = 10,
                            Attribute6 = 60, Attribute7 = 70, Attribute8 = 80, Attribute9 = 90 }
public enum BonusType { None = 0, SpeedBoost = 5, AttackBoost = 7, ArmorBoost = 8, HealthUp = 10,
                        HungerUp = 11, ThirstUp = 12, HappyUp = 13, Invulnerable = 20 }

[Serializable] public struct Vector3Data { public float x; public float y; public float z; }
[Serializable] public struct QuaternionData { public float x; public float y; public float z; public float w; }

[Serializable] public class InventoryItemData {
    public string item_id; public int quantity; public float durability;
    public InventoryItemData(string id, int q, float d) { item_id = id; quantity = q; durability = d; }
}
[Serializable] public class DroppedItemData {
    public string uid; public string item_id; public string scene; public Vector3Data pos;
    public int quantity; public float durability;
}
[Serializable] public class BuiltConstructionData {
    public string uid; public string construction_id; public string scene; public Vector3Data pos;
    public QuaternionData rot; public float durability;
}
[Serializable] public class SowedPlantData {
    public string uid; public string plant_id; public string scene; public Vector3Data pos;
    public QuaternionData rot; public int growth_stage;
}
[Serializable] public class StoredItemData {
    public Dictionary<int, InventoryItemData> items = new Dictionary<int, InventoryItemData>();
}
[Serializable] public class TimedBonusData { public BonusType bonus; public float time; public float value; }

[Serializable] public class PlayerData {
    public string filename;
    public string version = "1.06";
    public DateTime last_save;
    public string current_scene = "";
    public int current_entry_index;
    public Vector3Data current_pos;
    public int day = 1;
    public float day_time = 6f;
    public float master_volume = 1f;
    public float music_volume = 1f;
    public float sfx_volume = 1f;
    public Dictionary<AttributeType, float> attributes = new Dictionary<AttributeType, float>();
    public Dictionary<string, int> unique_ids = new Dictionary<string, int>();
    public Dictionary<BonusType, TimedBonusData> timed_bonus_effects = new Dictionary<BonusType, TimedBonusData>();
    public Dictionary<int, InventoryItemData> inventory = new Dictionary<int, InventoryItemData>();
    public Dictionary<int, InventoryItemData> equipped_items = new Dictionary<int, InventoryItemData>();
    public Dictionary<string, int> removed_objects = new Dictionary<string, int>();
    public Dictionary<string, DroppedItemData> dropped_items = new Dictionary<string, DroppedItemData>();
    public Dictionary<string, BuiltConstructionData> built_constructions = new Dictionary<string, BuiltConstructionData>();
    public Dictionary<string, SowedPlantData> sowed_plants = new Dictionary<string, SowedPlantData>();
    public Dictionary<string, StoredItemData> stored_items = new Dictionary<string, StoredItemData>();
    public PlayerData(string name) { filename = name; }
}

// The canonical text form, printed the same way by the C++ side: floats as their bit patterns,
// maps in iteration order.
static class Canon {
    static string F(float f) { return "0x" + BitConverter.ToUInt32(BitConverter.GetBytes(f), 0).ToString("x8"); }
    static string S(string s) { return s == null ? "null" : "\"" + s + "\""; }
    static string V(Vector3Data v) { return "(" + F(v.x) + " " + F(v.y) + " " + F(v.z) + ")"; }
    static string Q(QuaternionData q) { return "(" + F(q.x) + " " + F(q.y) + " " + F(q.z) + " " + F(q.w) + ")"; }
    static string Item(InventoryItemData i) {
        return i == null ? "null" : "{" + S(i.item_id) + " " + i.quantity + " " + F(i.durability) + "}";
    }
    static void Map<K, T>(StringBuilder o, string name, Dictionary<K, T> m, Func<K, string> k, Func<T, string> v) {
        if (m == null) { o.Append(name).Append(" missing\n"); return; }
        o.Append(name).Append(" count ").Append(m.Count).Append('\n');
        int i = 0;
        foreach (var p in m) o.Append(name).Append('[').Append(i++).Append("] ").Append(k(p.Key)).Append(" = ").Append(v(p.Value)).Append('\n');
    }
    static string Items(Dictionary<int, InventoryItemData> m) {
        if (m == null) return "missing";
        var o = new StringBuilder("[");
        foreach (var p in m) o.Append(' ').Append(p.Key).Append(':').Append(Item(p.Value));
        return o.Append(" ]").ToString();
    }
    public static string Of(PlayerData d) {
        var o = new StringBuilder();
        o.Append("filename ").Append(S(d.filename)).Append('\n');
        o.Append("version ").Append(S(d.version)).Append('\n');
        o.Append("last_save ").Append(d.last_save.Ticks).Append(' ').Append((int)d.last_save.Kind).Append('\n');
        o.Append("current_scene ").Append(S(d.current_scene)).Append('\n');
        o.Append("current_entry_index ").Append(d.current_entry_index).Append('\n');
        o.Append("current_pos ").Append(V(d.current_pos)).Append('\n');
        o.Append("day ").Append(d.day).Append('\n');
        o.Append("day_time ").Append(F(d.day_time)).Append('\n');
        o.Append("master_volume ").Append(F(d.master_volume)).Append('\n');
        o.Append("music_volume ").Append(F(d.music_volume)).Append('\n');
        o.Append("sfx_volume ").Append(F(d.sfx_volume)).Append('\n');
        Map(o, "attributes", d.attributes, k => ((int)k).ToString(), v => F(v));
        Map(o, "unique_ids", d.unique_ids, k => S(k), v => v.ToString());
        Map(o, "timed_bonus_effects", d.timed_bonus_effects, k => ((int)k).ToString(),
            v => v == null ? "null" : "{" + (int)v.bonus + " " + F(v.time) + " " + F(v.value) + "}");
        Map(o, "inventory", d.inventory, k => k.ToString(), Item);
        Map(o, "equipped_items", d.equipped_items, k => k.ToString(), Item);
        Map(o, "removed_objects", d.removed_objects, k => S(k), v => v.ToString());
        Map(o, "dropped_items", d.dropped_items, k => S(k), v => v == null ? "null" :
            "{" + S(v.uid) + " " + S(v.item_id) + " " + S(v.scene) + " " + V(v.pos) + " " + v.quantity + " " + F(v.durability) + "}");
        Map(o, "built_constructions", d.built_constructions, k => S(k), v => v == null ? "null" :
            "{" + S(v.uid) + " " + S(v.construction_id) + " " + S(v.scene) + " " + V(v.pos) + " " + Q(v.rot) + " " + F(v.durability) + "}");
        Map(o, "sowed_plants", d.sowed_plants, k => S(k), v => v == null ? "null" :
            "{" + S(v.uid) + " " + S(v.plant_id) + " " + S(v.scene) + " " + V(v.pos) + " " + Q(v.rot) + " " + v.growth_stage + "}");
        Map(o, "stored_items", d.stored_items, k => S(k), v => v == null ? "null" : Items(v.items));
        return o.ToString();
    }
}

static class Program {
    static Vector3Data V(float x, float y, float z) { Vector3Data v; v.x = x; v.y = y; v.z = z; return v; }
    static QuaternionData Q(float x, float y, float z, float w) { QuaternionData q; q.x = x; q.y = y; q.z = z; q.w = w; return q; }

    // A record that uses every field, repeated strings, removals (a new key takes the place of
    // the last removed one), a map that never held an entry and one emptied again.
    static PlayerData Sample() {
        var d = new PlayerData("interop");
        d.last_save = new DateTime(2026, 12, 23, 7, 15, 30, DateTimeKind.Local).AddTicks(1234567);
        d.current_scene = "Meadow";
        d.current_entry_index = -1;
        d.current_pos = V(1.5f, -2.25f, 1e-7f);
        d.day = 12; d.day_time = 23.999f; d.master_volume = 0.5f; d.music_volume = 0f; d.sfx_volume = 0.75f;
        d.attributes[AttributeType.Health] = 80f;
        d.attributes[AttributeType.Hunger] = 12.5f;
        d.attributes[AttributeType.Thirst] = 100f;
        d.attributes.Remove(AttributeType.Hunger);
        d.attributes[AttributeType.Attribute9] = -1f;
        d.unique_ids["bush_1_fruit"] = 1; d.unique_ids["fire_2_fire"] = 30; d.unique_ids["rock_amount"] = 0;
        d.unique_ids.Remove("bush_1_fruit"); d.unique_ids["Meadow"] = 7;
        d.timed_bonus_effects[BonusType.SpeedBoost] = new TimedBonusData { bonus = BonusType.SpeedBoost, time = 2f, value = 1.5f };
        d.timed_bonus_effects[BonusType.Invulnerable] = new TimedBonusData { bonus = BonusType.Invulnerable, time = 0.25f, value = 1f };
        for (int s = 0; s < 6; s++) d.inventory[s] = new InventoryItemData(s % 2 == 0 ? "wood" : "stone", s + 1, 100f - s);
        d.inventory.Remove(1); d.inventory.Remove(4);
        d.inventory[9] = new InventoryItemData("wood", 20, 3.25f);
        d.inventory[14] = new InventoryItemData("berry", 3, 0.5f);
        d.inventory[0] = new InventoryItemData("axe", 1, 42f);
        d.removed_objects["tree_7"] = 1; d.removed_objects.Remove("tree_7");
        for (int i = 0; i < 3; i++) {
            string uid = "DropUid" + i;
            d.dropped_items[uid] = new DroppedItemData { uid = uid, item_id = "wood", scene = "Meadow", pos = V(i, 0.5f, -i), quantity = i + 1, durability = 10f };
        }
        d.dropped_items.Remove("DropUid1");
        d.built_constructions["BuildA"] = new BuiltConstructionData { uid = "BuildA", construction_id = "campfire", scene = "Meadow",
            pos = V(3, 0, 4), rot = Q(0, 0.70710677f, 0, 0.70710677f), durability = 48f };
        d.sowed_plants["PlantA"] = new SowedPlantData { uid = "PlantA", plant_id = "berry_bush", scene = "Forest",
            pos = V(-8, 1, 2), rot = Q(0, 0, 0, 1), growth_stage = 2 };
        var box = new StoredItemData();
        box.items[0] = new InventoryItemData("stone", 5, 0f);
        box.items[3] = new InventoryItemData("wood", 2, 1f);
        box.items.Remove(0);
        box.items[7] = new InventoryItemData("berry", 1, 2f);
        d.stored_items["chest_1"] = box;
        d.stored_items["chest_2"] = new StoredItemData();
        return d;
    }

    // Strings of 16 KiB and more (a three-byte length prefix) and text beyond ASCII, built the
    // same way as TextSample on the C++ side.
    static PlayerData Text() {
        var d = new PlayerData("text");
        d.last_save = new DateTime(2026, 12, 24, 9, 0, 0, DateTimeKind.Local);
        d.current_scene = "Wiese \u00e4 \u68ee " + new string('x', 20000);
        d.unique_ids[new string('a', 16384)] = 3;
        d.unique_ids["\u043a\u043b\u044e\u0447"] = 4;
        return d;
    }

    // The large record of the benchmark, built the same way as on the C++ side.
    static PlayerData Large() {
        var d = new PlayerData("bench");
        d.current_scene = "Meadow";
        string[] scenes = { "Meadow", "Forest", "Lake", "Cave" };
        for (int i = 0; i < 10000; i++) {
            string uid = "drop" + i.ToString("D6");
            d.dropped_items[uid] = new DroppedItemData { uid = uid, item_id = "item" + (i % 50), scene = scenes[i % 4], pos = V(i, 1, -i), quantity = 1 + i % 20, durability = i * 0.5f };
        }
        for (int i = 0; i < 2500; i++) {
            string uid = "cons" + i.ToString("D6");
            d.built_constructions[uid] = new BuiltConstructionData { uid = uid, construction_id = "cons" + (i % 20), scene = scenes[i % 4], pos = V(i, 0, i), rot = Q(0, 0, 0, 1), durability = 100f };
        }
        for (int i = 0; i < 2500; i++) {
            string uid = "plant" + i.ToString("D6");
            d.sowed_plants[uid] = new SowedPlantData { uid = uid, plant_id = "plant" + (i % 10), scene = scenes[i % 4], pos = V(-i, 0, i), rot = Q(0, 1, 0, 0), growth_stage = i % 4 };
        }
        for (int i = 0; i < 500; i++) {
            var box = new StoredItemData();
            for (int s = 0; s < 10; s++) box.items[s] = new InventoryItemData("item" + ((i + s) % 50), 1 + s, 50f);
            d.stored_items["box" + i.ToString("D6")] = box;
        }
        for (int i = 0; i < 10000; i++) d.unique_ids["uid" + i.ToString("D6")] = i;
        for (int i = 0; i < 10000; i++) d.removed_objects["removed" + i.ToString("D6")] = 1;
        return d;
    }

    static int Main(string[] args) {
        Console.OutputEncoding = new UTF8Encoding(false);
        var f = new BinaryFormatter();
        if (args.Length == 2 && args[0] == "dump") {
            using (var s = File.OpenRead(args[1])) {
                object o = f.Deserialize(s);
                var d = o as PlayerData;
                if (d == null) { Console.Error.WriteLine("root is " + o.GetType()); return 1; }
                Console.Write(Canon.Of(d));
            }
            return 0;
        }
        if (args.Length == 2 && (args[0] == "write" || args[0] == "write-text")) {
            var d = args[0] == "write" ? Sample() : Text();
            using (var s = File.Create(args[1])) f.Serialize(s, d);
            Console.Write(Canon.Of(d));
            return 0;
        }
        if (args.Length == 3 && args[0] == "bench") {
            var d = Large();
            int rounds = int.Parse(args[2]);
            byte[] bytes = null;
            // Warm-up: the formatter's first use compiles and caches its reflection paths.
            for (int r = 0; r < 2; r++) { var m = new MemoryStream(); f.Serialize(m, d); bytes = m.ToArray(); f.Deserialize(new MemoryStream(bytes)); }
            var w = Stopwatch.StartNew();
            for (int r = 0; r < rounds; r++) { var m = new MemoryStream(); f.Serialize(m, d); bytes = m.ToArray(); }
            double save = w.Elapsed.TotalMilliseconds / rounds;
            w.Restart();
            for (int r = 0; r < rounds; r++) f.Deserialize(new MemoryStream(bytes));
            double load = w.Elapsed.TotalMilliseconds / rounds;
            File.WriteAllBytes(args[1], bytes);
            Console.WriteLine("save_ms " + save.ToString(System.Globalization.CultureInfo.InvariantCulture));
            Console.WriteLine("load_ms " + load.ToString(System.Globalization.CultureInfo.InvariantCulture));
            Console.WriteLine("bytes " + bytes.Length);
            return 0;
        }
        Console.Error.WriteLine("usage: Tarnwick.exe dump FILE | write FILE | bench FILE ROUNDS");
        return 2;
    }
}
}
