/*
 * Holds a small content pack as path and JSON text pairs, plus a gtest fixture that turns it into
 * a running world. SetUp writes the shared pairs first, then the ones a derived fixture returns
 * from ExtraFiles, and then starts the scene "Build". Tests therefore begin with that scene loaded
 * and add content by overriding ExtraFiles, not by writing files themselves. Distances,
 * durabilities and colours in the pack are the numbers the tests calculate with, so changing one
 * here changes expected values in the test files.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/ConstructionData.h"
#include "data/ItemData.h"
#include "data/PlantData.h"
#include "engine/core/Scene.h"
#include "state/PlayerData.h"
#include "support/GameWorldTest.h"

namespace Tarnwick {

// A small pack for building, growing and providing: flat ground on its own layer (8) that ends at
// x = 20 (a cliff), a rock on the obstacle layer at (5, 0, 0), a fence and a fire pit that can be
// built; the game clock runs one game hour per real second.
inline const char* const kBuildFiles[][2] = {
    {"Groups/fire.json", R"({"$type": "GroupData", "title": "Fire"})"},
    {"Settings/GameData.json", R"({"$type": "GameData", "game_time_mult": 3600})"},
    {"Materials/wood.json", R"({"$type": "Material", "color": [0.5, 0.25, 1]})"},
    {"Materials/leaf.json", R"({"$type": "Material", "color": [0.2, 0.8, 0.2]})"},
    {"Items/wood.json", R"({"$type": "ItemData", "id": "wood", "inventory_max": 10, "item_prefab": "Templates/WoodItem"})"},
    {"Items/berry.json", R"({"$type": "ItemData", "id": "berry", "inventory_max": 10,
        "durability_type": "Spoilage", "durability": 4, "item_prefab": "Templates/BerryItem"})"},
    {"Templates/WoodItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Item", "data": "Items/wood"}]})"},
    {"Templates/BerryItem.json", R"({"$type": "Template", "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Item", "data": "Items/berry"}]})"},
    {"Constructions/fence.json", R"({"$type": "ConstructionData", "id": "fence", "construction_prefab": "Templates/Fence",
        "durability_type": "UsageTime", "durability": 48})"},
    {"Constructions/box.json", R"({"$type": "ConstructionData", "id": "box", "construction_prefab": "Templates/Box"})"},
    {"Templates/Fence.json", R"({"$type": "Template", "layer": 9, "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Buildable"}, {"$type": "Construction"},
        {"$type": "Destructible", "hp": 5, "loots": ["Items/wood"]}],
      "children": [{"name": "Board", "position": [0, 0.5, 0], "layer": 9, "components": [
          {"$type": "BoxCollider", "size": [1, 1, 0.2]}, {"$type": "MeshFilter", "primitive": "Box"},
          {"$type": "MeshRenderer", "materials": ["Materials/wood", "Materials/leaf"]}]},
        {"name": "Post", "position": [0, 0.5, 0], "layer": 9, "components": [
          {"$type": "MeshFilter", "primitive": "Cylinder"}, {"$type": "MeshRenderer", "materials": ["Materials/leaf"]}]}]})"},
    {"Templates/Box.json", R"({"$type": "Template", "layer": 9, "components": [
        {"$type": "UniqueID"}, {"$type": "Selectable"}, {"$type": "Buildable"}, {"$type": "Construction"},
        {"$type": "BoxCollider", "center": [0, 0.25, 0], "size": [0.5, 0.5, 0.5]}]})"},
    {"Templates/Rock.json", R"({"$type": "Template", "components": [
        {"$type": "Selectable"}, {"$type": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]}]})"},
    {"Scenes/Build.json", R"({"$type": "Scene", "objects": [
        {"name": "Data", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
        {"name": "Game", "components": [{"$type": "TheGame"}]},
        {"name": "Ground", "layer": 8, "position": [0, -0.5, 0],
         "components": [{"$type": "BoxCollider", "size": [40, 1, 40], "walkable": true}]},
        {"template": "Templates/Rock", "name": "Rock", "position": [5, 0, 0]},
        {"template": "Templates/Fence", "name": "OldFence", "position": [-5, 0, 5],
         "overrides": {"UniqueID": {"unique_id": "old_fence"}, "Construction": {"data": "Constructions/fence"}}}]})"},
    {"Scenes/Other.json", R"({"$type": "Scene", "objects": [
        {"name": "Data", "components": [{"$type": "TheData", "data": "Settings/GameData"}]},
        {"name": "Game", "components": [{"$type": "TheGame"}]}]})"},
};

// A fresh world on the build pack with an empty player state, in scene "Build".
class BuildWorldTest : public GameWorldTest {
protected:
    // The order matters: the world starts on the content written so far, so both loops have to
    // finish before StartWorld. A derived fixture that needs another scene still passes through
    // "Build" here and loads its own scene afterwards, keeping the same player state.
    void SetUp() override {
        for (auto& f : kBuildFiles) content.Write(f[0], f[1]);
        // ExtraFiles is virtual and is called from SetUp, not from a constructor, so the override
        // of the derived fixture is the one that runs. The returned vector is a temporary that the
        // range loop keeps alive until it ends, which lets the bindings be references.
        for (auto& [path, text] : ExtraFiles()) content.Write(path, text);
        StartWorld("Build");
    }
    // More files of a derived fixture: {path, text}.
    virtual std::vector<std::pair<std::string, std::string>> ExtraFiles() const { return {}; }

    // Takes the pointer to a record map, whatever its record type, and counts a null pointer as 0.
    // A test can thus expect 0 records without caring whether the map has been created yet.
    int Count(const auto& map) const { return map ? map->Count() : 0; }
};

}  // namespace Tarnwick
