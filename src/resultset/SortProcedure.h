#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// The ordering procedure of the result set's sort field. It is not a stable
// sort and is not meant to be one: rows with equal values must land exactly
// where this procedure leaves them, because that is the order users of the
// program have always seen (with ten rows or fewer equal values keep their
// load order; with more they may not).
namespace qir::rs {

namespace detail {

inline constexpr std::ptrdiff_t kInsertionOnlyRows = 10;

// Quicksort over items[lo..hi] (inclusive). `last` is the last index of the
// whole list: the place past it counts as above every item.
template <typename T, typename Less>
void quickSortRange(std::vector<T>& a, std::ptrdiff_t lo, std::ptrdiff_t hi, std::ptrdiff_t last,
                    Less& less) {
    for (;;) {
        // Median of three: afterwards the item at lo is the middle one of the
        // three and serves as the pivot.
        const std::ptrdiff_t mid = lo + (hi - lo) / 2;
        if (less(a[hi], a[lo]))
            std::swap(a[lo], a[hi]);
        if (less(a[lo], a[mid])) {
            std::swap(a[lo], a[mid]);
            if (less(a[hi], a[lo]))
                std::swap(a[lo], a[hi]);
        }
        const T pivot = a[lo];
        std::ptrdiff_t i = lo;
        std::ptrdiff_t j = hi + 1;
        for (;;) {
            do
                ++i;
            while (i <= last && less(a[i], pivot));
            do
                --j;
            while (less(pivot, a[j]));
            if (j > i)
                std::swap(a[i], a[j]);
            else
                break;
        }
        std::swap(a[lo], a[j]);

        // The smaller part first, so that the depth of nested calls stays
        // logarithmic; the larger part continues in this loop.
        std::ptrdiff_t smallLo = lo, smallHi = j - 1, largeLo = j + 1, largeHi = hi;
        if (smallHi - smallLo > largeHi - largeLo) {
            std::swap(smallLo, largeLo);
            std::swap(smallHi, largeHi);
        }
        if (smallHi - smallLo + 1 > kInsertionOnlyRows)
            quickSortRange(a, smallLo, smallHi, last, less);
        if (largeHi - largeLo + 1 <= kInsertionOnlyRows)
            return;
        lo = largeLo;
        hi = largeHi;
    }
}

} // namespace detail

// Straight insertion: stable, equal items keep their order.
template <typename T, typename Less> void insertionSort(std::vector<T>& a, Less less) {
    for (std::size_t i = 1; i < a.size(); ++i) {
        T item = std::move(a[i]);
        std::size_t j = i;
        while (j > 0 && less(item, a[j - 1])) {
            a[j] = std::move(a[j - 1]);
            --j;
        }
        a[j] = std::move(item);
    }
}

// Sorts `a` ascending by `less` (a strict weak order): more than ten items
// get the quicksort, which leaves parts of ten or fewer unsorted, then every
// list gets the insertion pass.
template <typename T, typename Less> void sortByProcedure(std::vector<T>& a, Less less) {
    const auto n = static_cast<std::ptrdiff_t>(a.size());
    if (n > detail::kInsertionOnlyRows)
        detail::quickSortRange(a, 0, n - 1, n - 1, less);
    insertionSort(a, less);
}

} // namespace qir::rs
