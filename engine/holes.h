// Lists where a removal only empties a place, so that it costs the same however long the list is:
// the places are closed up later, in bulk.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace eng {

// Closes up a list's empty places (items that test false), keeping the order. Each item that
// moves is told its new place by `moved(item, place)`; the others are not touched.
template <class T, class Moved>
void closeUpHoles(std::vector<T>& list, Moved moved) {
    size_t w = 0;
    for (size_t r = 0; r < list.size(); ++r) {
        if (!list[r]) continue;
        if (w != r) {
            moved(list[r], w);
            list[w] = std::move(list[r]);
        }
        ++w;
    }
    list.resize(w);
}

}  // namespace eng
