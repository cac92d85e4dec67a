#pragma once
// Dictionary: keys to Variants, enumerated by index in insertion order.
// Text keys compare without regard to case; numbers compare by value (the
// integer 1 and the double 1.0 are one key). Setting an existing key keeps
// its position and the first spelling of the key.
#include "platform/Exceptions.h"
#include "platform/Variant.h"

#include <string>
#include <unordered_map>
#include <vector>

class Dictionary : public Object {
public:
    Dictionary() = default;
    static DictionaryPtr Create() { return std::make_shared<Dictionary>(); }
    const char* ClassName() const override { return "Dictionary"; }

    size_t Count() const { return mEntries.size(); }
    bool HasKey(const Variant& key) const;
    // Raises KeyNotFoundException when the key is missing.
    const Variant& Value(const Variant& key) const;
    Variant Lookup(const Variant& key, const Variant& defaultValue) const;
    void SetValue(const Variant& key, const Variant& value);
    // The same, taking the key and value over.
    void SetValue(Variant&& key, Variant&& value);
    bool Remove(const Variant& key);
    void Clear();

    // By index, 0-based; out-of-range raises OutOfBoundsException.
    const Variant& Key(size_t index) const;
    const Variant& ValueAt(size_t index) const;
    std::vector<Variant> Keys() const;
    std::vector<Variant> Values() const;

private:
    std::vector<std::pair<Variant, Variant>> mEntries;
    std::unordered_map<std::string, size_t> mIndex;
};

class KeyNotFoundException : public RuntimeException {
public:
    explicit KeyNotFoundException(const std::string& m = "Key not found") : RuntimeException(m) {}
    const char* ClassName() const override { return "KeyNotFoundException"; }
};
