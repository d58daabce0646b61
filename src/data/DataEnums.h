/*
 * Defines the enumerations that item, bonus and attribute definitions use, and ties each value to
 * the text name used for it in content. Every enumeration has a zero value, and the gaps between
 * the numbers leave room for new values without renumbering. A value added to an enumeration also
 * needs its pair in the name table below.
 */
#pragma once
#include "engine/content/Fields.h"

namespace Tarnwick {

// The numbers of these enumerations are written into save files, so they never change.

enum class AttributeType : int {
    None = 0,
    Health = 2,
    Happiness = 4,
    Hunger = 6,
    Thirst = 8,
    XP = 10,
    Attribute6 = 60,
    Attribute7 = 70,
    Attribute8 = 80,
    Attribute9 = 90,
};

enum class BonusType : int {
    None = 0,
    SpeedBoost = 5,
    AttackBoost = 7,
    ArmorBoost = 8,
    HealthUp = 10,
    HungerUp = 11,
    ThirstUp = 12,
    HappyUp = 13,
    Invulnerable = 20,
};

enum class ItemType : int {
    Basic = 0,
    Consumable = 10,
    Equipment = 20,
};

enum class DurabilityType : int {
    None = 0,
    UsageCount = 5,
    UsageTime = 8,
    Spoilage = 10,
};

// The values are not indexes: ItemData::GetEquipIndex turns Hand (10) into 0 and Feet (40) into 3,
// and gives -1 for None and Slot5 to Slot9.
enum class EquipSlot : int {
    None = 0,
    Hand = 10,
    Head = 20,
    Body = 30,
    Feet = 40,
    Slot5 = 50,
    Slot6 = 60,
    Slot7 = 70,
    Slot8 = 80,
    Slot9 = 90,
};

enum class EquipSide : int {
    Default = 0,
    Right = 2,
    Left = 4,
};

// Each number here repeats the one in the enumeration above, so the two must be changed together.
TW_ENUM_NAMES(AttributeType, {"None", 0}, {"Health", 2}, {"Happiness", 4}, {"Hunger", 6}, {"Thirst", 8},
              {"XP", 10}, {"Attribute6", 60}, {"Attribute7", 70}, {"Attribute8", 80}, {"Attribute9", 90})
TW_ENUM_NAMES(BonusType, {"None", 0}, {"SpeedBoost", 5}, {"AttackBoost", 7}, {"ArmorBoost", 8},
              {"HealthUp", 10}, {"HungerUp", 11}, {"ThirstUp", 12}, {"HappyUp", 13}, {"Invulnerable", 20})
TW_ENUM_NAMES(ItemType, {"Basic", 0}, {"Consumable", 10}, {"Equipment", 20})
TW_ENUM_NAMES(DurabilityType, {"None", 0}, {"UsageCount", 5}, {"UsageTime", 8}, {"Spoilage", 10})
TW_ENUM_NAMES(EquipSlot, {"None", 0}, {"Hand", 10}, {"Head", 20}, {"Body", 30}, {"Feet", 40}, {"Slot5", 50},
              {"Slot6", 60}, {"Slot7", 70}, {"Slot8", 80}, {"Slot9", 90})
TW_ENUM_NAMES(EquipSide, {"Default", 0}, {"Right", 2}, {"Left", 4})

}  // namespace Tarnwick
