#pragma once
// The lookup the three caches share: a linear search in creation order for the first item whose
// key field equals the key exactly, and on a miss a new item built completely by its Load before
// it is appended. If building throws, the new item is released and nothing is appended. Items are
// owned by the caller's list and never evicted.

#include <memory>
#include <string>
#include <vector>

// Builds every item again in place, by its key, for GL objects that were lost with their context:
// the same items, which the rest of the program holds pointers to, with new names. An item whose
// key is empty (a type nothing loads) holds no GL object and is left as it is.
template <typename Item>
void LoadAgain(const std::vector<Item*>& items, std::string Item::*keyField) {
    for (Item* item : items) {
        const std::string key = item->*keyField; // a copy: Load clears the field first
        if (!key.empty()) {
            item->Load(key);
        }
    }
}

template <typename Item>
Item* FindOrLoad(std::vector<Item*>& items, std::string Item::*keyField, const std::string& key) {
    for (Item* item : items) {
        if (item->*keyField == key) {
            return item;
        }
    }
    auto built = std::make_unique<Item>();
    built->Load(key);
    items.push_back(built.get());
    return built.release();
}
