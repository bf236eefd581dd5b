// handle_table.h - the kit's handle tables.
//
// A handle is an index into a table of slots; released slots are reused.
// Get returns null for -1, out-of-range or released handles, so every API
// function can reject a bad handle in one line.
#pragma once

#include <memory>
#include <vector>

template <typename T>
class HandleTable {
public:
    int Create(std::unique_ptr<T> item) {
        for (size_t i = 0; i < slots_.size(); ++i) {
            if (!slots_[i]) {
                slots_[i] = std::move(item);
                return static_cast<int>(i);
            }
        }
        slots_.push_back(std::move(item));
        return static_cast<int>(slots_.size() - 1);
    }
    T* Get(int handle) const {
        if (handle < 0 || static_cast<size_t>(handle) >= slots_.size()) return nullptr;
        return slots_[handle].get();
    }
    int Release(int handle) {
        if (!Get(handle)) return -1;
        slots_[handle].reset();
        return 0;
    }
    void Clear() { slots_.clear(); }
    size_t Capacity() const { return slots_.size(); }
    // Live handles: created and not yet released.
    int Count() const {
        int live = 0;
        for (const auto& slot : slots_) live += slot ? 1 : 0;
        return live;
    }
    template <typename F> void ForEach(F&& f) const {
        for (size_t i = 0; i < slots_.size(); ++i)
            if (slots_[i]) f(static_cast<int>(i), *slots_[i]);
    }

private:
    std::vector<std::unique_ptr<T>> slots_;
};
