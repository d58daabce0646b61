#pragma once
#include <string>
#include <vector>

namespace Tarnwick {

class ContentStore;

// Checks across definitions that the game itself trusts without asking at play time: a ranged
// weapon has ammunition that can fly, an item that can be dropped has a ground model, a kit
// names a construction that has a template, and a character's attributes include health.
class ContentCheck {
public:
    // One "file:line: message" per problem; empty when the pack is sound.
    static std::vector<std::string> CrossCheck(const ContentStore& store);
};

}  // namespace Tarnwick
