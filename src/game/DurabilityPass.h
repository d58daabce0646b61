#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/DataEnums.h"

namespace Tarnwick {

class BuiltConstructionData;
class DroppedItemData;
class PlayerData;

// The wear of one frame over the whole player state: inventory, equipment, dropped items of
// every scene, storage boxes, constructions of every scene and timed bonuses, in that order.
// Each part collects what is used up first and acts after its walk. The working lists are
// kept between frames, so that a frame in which nothing is used up allocates nothing.
class DurabilityPass {
public:
    // h: the game hours of this frame. scene: the loaded scene, whose used-up dropped items and
    // constructions are spoiled and killed (the others wait until their scene is loaded).
    void Run(PlayerData& pdata, float h, const std::string& scene);

private:
    void Inventory(PlayerData& pdata, float h);
    void Equipment(PlayerData& pdata, float h);
    void DroppedItems(PlayerData& pdata, float h, const std::string& scene);
    void StorageBoxes(PlayerData& pdata, float h);
    void Constructions(PlayerData& pdata, float h, const std::string& scene);
    void TimedBonuses(PlayerData& pdata, float h);

    std::vector<int> slots_;
    std::vector<std::shared_ptr<DroppedItemData>> dropped_;
    std::vector<std::pair<std::string, int>> box_slots_;
    std::vector<std::shared_ptr<BuiltConstructionData>> constructions_;
    std::vector<BonusType> bonuses_;
};

}  // namespace Tarnwick
