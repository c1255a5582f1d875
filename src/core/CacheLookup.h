#pragma once
// The lookup the three caches share: a linear search in creation order for the first item whose
// key field equals the key exactly, and on a miss a new item built completely by its Load before
// it is appended. If building throws, the new item is released and nothing is appended. Items are
// owned by the caller's list and never evicted.

#include <memory>
#include <string>
#include <vector>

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
