#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/TextHash.h"

namespace Tarnwick {

namespace detail {
// Bucket-table sizes: the smallest listed prime of at least `min`, beyond the list the next
// suitable prime found by trial division.
int HashPrimeAtLeast(int min);
// The size the table grows to when it is full at `old_size`.
int HashExpandedSize(int old_size);
}  // namespace detail

// The map's default hash: texts by HashText (inline, quicker than the library's), anything else
// by std::hash. The map spreads the result over its buckets itself, so an identity hash is fine.
template <typename K>
struct OrderedMapHash {
    size_t operator()(const K& key) const {
        if constexpr (std::is_same_v<K, std::string>) {
            return static_cast<size_t>(HashText(key));
        } else {
            return std::hash<K>{}(key);
        }
    }
};

// A hash map that walks its entries in a stable, saved order: insertion order; replacing the
// value of a key keeps its place; a new key reuses the slot of the most recently removed entry
// when there is one, otherwise goes last. Lookups by key are O(1) on average.
//
// It also keeps what the save file records about a map: Version() counts every add, replace and
// remove; HashSize() is the size of the bucket table of the platform map whose saved form this
// keeps (0 until the first entry, then a prime of at least the capacity, growing as entries are
// added). That size is the entry capacity here; the buckets themselves are a power of two at
// least as many, picked by multiplying the hash (a multiply where a division by a prime costs
// tens of cycles), which leaves the walk order untouched: it follows the entries, not the buckets.
template <typename K, typename V, typename Hash = OrderedMapHash<K>>
class OrderedMap {
public:
    using value_type = std::pair<const K, V>;

    template <bool Const>
    class Iter {
    public:
        using MapPtr = std::conditional_t<Const, const OrderedMap*, OrderedMap*>;
        using Ref = std::conditional_t<Const, const value_type&, value_type&>;
        using Ptr = std::conditional_t<Const, const value_type*, value_type*>;

        Iter(MapPtr map, int index) : map_(map), index_(index) { Skip(); }
        Ref operator*() const { return *map_->slots_[index_].kv; }
        Ptr operator->() const { return &*map_->slots_[index_].kv; }
        Iter& operator++() {
            ++index_;
            Skip();
            return *this;
        }
        bool operator==(const Iter& o) const { return (AtEnd() && o.AtEnd()) || index_ == o.index_; }
        bool operator!=(const Iter& o) const { return !(*this == o); }

    private:
        // Indexes, not pointers, so a map changed while it is walked never leaves this dangling.
        void Skip() {
            while (index_ < map_->count_ && !map_->slots_[index_].kv) ++index_;
        }
        bool AtEnd() const { return index_ >= map_->count_; }
        MapPtr map_;
        int index_;
    };
    using iterator = Iter<false>;
    using const_iterator = Iter<true>;

    iterator begin() { return iterator(this, 0); }
    iterator end() { return iterator(this, count_); }
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, count_); }

    int Count() const { return count_ - free_count_; }
    bool Empty() const { return Count() == 0; }
    int Version() const { return version_; }
    int HashSize() const { return capacity_; }

    bool Contains(const K& key) const { return FindSlot(key) >= 0; }
    // The value of key, or nullptr. Valid until the map next gains an entry.
    V* Find(const K& key) {
        int i = FindSlot(key);
        return i < 0 ? nullptr : &slots_[i].kv->second;
    }
    const V* Find(const K& key) const {
        int i = FindSlot(key);
        return i < 0 ? nullptr : &slots_[i].kv->second;
    }
    // The value of key, or `fallback` when absent.
    V Get(const K& key, V fallback = V()) const {
        const V* v = Find(key);
        return v ? *v : fallback;
    }

    // Adds or replaces.
    void Set(const K& key, V value) { Insert(key, std::move(value), false); }
    void Set(K&& key, V value) { Insert(std::move(key), std::move(value), false); }
    // Adds only; false (and nothing changes) when the key is already there.
    bool Add(const K& key, V value) { return Insert(key, std::move(value), true); }
    bool Add(K&& key, V value) { return Insert(std::move(key), std::move(value), true); }
    // A text key from a view into other bytes (a save being read): the text is made only in
    // the new slot. A template, so that a literal still picks the text overloads above.
    template <typename View>
        requires std::is_same_v<K, std::string> && std::is_same_v<View, std::string_view>
    bool Add(View key, V value) {
        return Insert(key, std::move(value), true);
    }

    // False when the key was not there.
    bool Remove(const K& key) {
        if (buckets_.empty()) return false;
        size_t h = HashOf(key);
        size_t b = BucketOf(h);
        int last = -1;
        for (int i = buckets_[b]; i >= 0; last = i, i = slots_[i].next) {
            if (slots_[i].hash == h && slots_[i].kv->first == key) {
                if (last < 0) {
                    buckets_[b] = slots_[i].next;
                } else {
                    slots_[last].next = slots_[i].next;
                }
                slots_[i].kv.reset();
                slots_[i].next = free_list_;
                free_list_ = i;
                ++free_count_;
                ++version_;
                return true;
            }
        }
        return false;
    }

    // Empties the map; the bucket table keeps its size. A map that never held anything is
    // left as it is, change counter included.
    void Clear() {
        if (count_ > 0) {
            for (auto& b : buckets_) b = -1;
            slots_.clear();
            count_ = 0;
            free_list_ = -1;
            free_count_ = 0;
            ++version_;
        }
    }

    // Rebuilds a map from its saved form: a bucket table of `hash_size` (0: none), the pairs
    // added in the order given, then the saved change counter. False, leaving the map empty,
    // when the saved form cannot be right (no table but pairs, or a size out of range).
    bool Restore(int version, int hash_size, std::vector<std::pair<K, V>> pairs) {
        *this = OrderedMap();
        constexpr int kLargestTable = 1 << 24;
        if (hash_size < 0 || hash_size > kLargestTable || (hash_size == 0 && !pairs.empty())) return false;
        if (hash_size > 0) Allocate(hash_size);
        for (auto& [k, v] : pairs) {
            if (!Insert(std::move(k), std::move(v), true)) {
                *this = OrderedMap();
                return false;
            }
        }
        version_ = version;
        return true;
    }

private:
    struct Slot {
        size_t hash = 0;
        int next = -1;
        std::optional<value_type> kv;  // empty: a free slot

        Slot() = default;
        Slot(const Slot& o) : hash(o.hash), next(o.next), kv(o.kv) {}
        Slot(Slot&& o) noexcept : hash(o.hash), next(o.next), kv(std::move(o.kv)) {}
        // The key is const inside the pair, so a slot is assigned by rebuilding its pair.
        Slot& operator=(const Slot& o) {
            if (this != &o) {
                hash = o.hash;
                next = o.next;
                kv.reset();
                if (o.kv) kv.emplace(*o.kv);
            }
            return *this;
        }
        Slot& operator=(Slot&& o) noexcept {
            if (this != &o) {
                hash = o.hash;
                next = o.next;
                kv.reset();
                if (o.kv) kv.emplace(std::move(*o.kv));
            }
            return *this;
        }
    };

    static size_t HashOf(const K& key) { return Hash{}(key); }
    static size_t HashOf(std::string_view key)
        requires std::is_same_v<K, std::string>
    {
        return static_cast<size_t>(HashText(key));
    }
    // Fibonacci hashing: the top bits of the hash times 2^64 / golden ratio.
    size_t BucketOf(size_t h) const {
        return static_cast<size_t>((static_cast<uint64_t>(h) * 0x9E3779B97F4A7C15ull) >> bucket_shift_);
    }
    // A power-of-two bucket table of at least `capacity` buckets, all empty.
    void ResetBuckets(int capacity) {
        const auto n = std::bit_ceil(static_cast<uint64_t>(capacity < 2 ? 2 : capacity));
        buckets_.assign(static_cast<size_t>(n), -1);
        bucket_shift_ = 64 - std::countr_zero(n);
    }

    int FindSlot(const K& key) const {
        if (buckets_.empty()) return -1;
        size_t h = HashOf(key);
        for (int i = buckets_[BucketOf(h)]; i >= 0; i = slots_[i].next)
            if (slots_[i].hash == h && slots_[i].kv->first == key) return i;
        return -1;
    }

    // Slots are made as entries arrive (within the capacity reserved here), not all up front.
    void Allocate(int size) {
        ResetBuckets(size);
        slots_.clear();
        slots_.reserve(static_cast<size_t>(size));
        capacity_ = size;
        count_ = 0;
        free_list_ = -1;
        free_count_ = 0;
    }

    void Grow() {
        capacity_ = detail::HashExpandedSize(count_);
        slots_.reserve(static_cast<size_t>(capacity_));
        ResetBuckets(capacity_);
        for (int i = 0; i < count_; ++i) {
            if (!slots_[i].kv) continue;
            size_t b = BucketOf(slots_[i].hash);
            slots_[i].next = buckets_[b];
            buckets_[b] = i;
        }
    }

    template <typename Key>
    bool Insert(Key&& key, V value, bool add_only) {
        if (buckets_.empty()) Allocate(detail::HashPrimeAtLeast(0));
        size_t h = HashOf(key);
        size_t b = BucketOf(h);
        for (int i = buckets_[b]; i >= 0; i = slots_[i].next) {
            if (slots_[i].hash == h && slots_[i].kv->first == key) {
                if (add_only) return false;
                slots_[i].kv->second = std::move(value);
                ++version_;
                return true;
            }
        }
        int index;
        if (free_count_ > 0) {
            index = free_list_;
            free_list_ = slots_[index].next;
            --free_count_;
        } else {
            if (count_ == capacity_) {
                Grow();
                b = BucketOf(h);
            }
            slots_.emplace_back();
            index = count_++;
        }
        Slot& s = slots_[index];
        s.hash = h;
        s.kv.emplace(std::forward<Key>(key), std::move(value));
        s.next = buckets_[b];
        buckets_[b] = index;
        ++version_;
        return true;
    }

    std::vector<int> buckets_;  // first slot of each bucket's chain, -1: none
    int bucket_shift_ = 64;
    std::vector<Slot> slots_;  // the slots ever used (free ones included), at most capacity_
    int capacity_ = 0;         // HashSize()
    int count_ = 0;            // slots_.size()
    int free_list_ = -1;
    int free_count_ = 0;
    int version_ = 0;
};

}  // namespace Tarnwick
