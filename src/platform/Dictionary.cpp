/*
 * Keeps the entries in a vector, in insertion order, and beside it a hash map from each key's
 * HashKey text to the entry's position. Lookups by key go through the map, access by index goes
 * straight to the vector. Every change must keep the two in step: one map item per entry, holding
 * its current position.
 */
#include "platform/Dictionary.h"

bool Dictionary::HasKey(const Variant& key) const {
    return mIndex.count(key.HashKey()) != 0;
}

const Variant& Dictionary::Value(const Variant& key) const {
    auto it = mIndex.find(key.HashKey());
    if (it == mIndex.end())
        throw KeyNotFoundException();
    // The reference points into the entry vector, so adding or removing entries can invalidate it.
    return mEntries[it->second].second;
}

Variant Dictionary::Lookup(const Variant& key, const Variant& defaultValue) const {
    auto it = mIndex.find(key.HashKey());
    return it == mIndex.end() ? defaultValue : mEntries[it->second].second;
}

void Dictionary::SetValue(const Variant& key, const Variant& value) {
    std::string h = key.HashKey();
    auto it = mIndex.find(h);
    if (it != mIndex.end()) {
        mEntries[it->second].second = value;
        return;
    }
    // The size before the append is the position that the new entry is about to get.
    mIndex.emplace(std::move(h), mEntries.size());
    mEntries.emplace_back(key, value);
}

void Dictionary::SetValue(Variant&& key, Variant&& value) {
    // The hash text is taken first, since the key is moved from further down.
    std::string h = key.HashKey();
    auto it = mIndex.find(h);
    if (it != mIndex.end()) {
        mEntries[it->second].second = std::move(value);
        return;
    }
    mIndex.emplace(std::move(h), mEntries.size());
    mEntries.emplace_back(std::move(key), std::move(value));
}

bool Dictionary::Remove(const Variant& key) {
    auto it = mIndex.find(key.HashKey());
    if (it == mIndex.end())
        return false;
    size_t at = it->second;
    mIndex.erase(it);
    mEntries.erase(mEntries.begin() + ptrdiff_t(at));
    // Entries behind the removed one have moved up by one. After removing position 1 of 4, the
    // positions 2 and 3 become 1 and 2, so a removal costs time in proportion to the number of
    // entries.
    for (auto& [k, idx] : mIndex)
        if (idx > at)
            --idx;
    return true;
}

void Dictionary::Clear() {
    mEntries.clear();
    mIndex.clear();
}

const Variant& Dictionary::Key(size_t index) const {
    if (index >= mEntries.size())
        throw OutOfBoundsException();
    return mEntries[index].first;
}

const Variant& Dictionary::ValueAt(size_t index) const {
    if (index >= mEntries.size())
        throw OutOfBoundsException();
    return mEntries[index].second;
}

std::vector<Variant> Dictionary::Keys() const {
    std::vector<Variant> out;
    out.reserve(mEntries.size());
    for (auto& e : mEntries)
        out.push_back(e.first);
    return out;
}

std::vector<Variant> Dictionary::Values() const {
    std::vector<Variant> out;
    out.reserve(mEntries.size());
    for (auto& e : mEntries)
        out.push_back(e.second);
    return out;
}
