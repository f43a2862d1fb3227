// The organisation store's channel records, ascending by id in one block. A large tree holds far more
// channels than anything else: a map would make a node for each one, scattered over the heap, and a walk
// over them (a save, a list) would miss the cache at every step. Map-like where the store uses it: entries
// have `first` (the id) and `second` (the record); iterators skip the slots of removed records.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <unordered_set>
#include <utility>
#include <vector>

#include "OrganizationNodes.h"

namespace KelvoLogic {

class ChannelTable {
public:
    // A removed record's slot keeps its id in `first` (the order holds) and has kRemoved as its record's
    // id, which no record has.
    struct Entry {
        int64_t first;
        ChannelNode second;
        bool Live() const { return second.idUnique != kRemoved; }
    };
    static constexpr int64_t kRemoved = INT64_MIN;

    template <class Ptr, class Ref>
    class Iterator {
    public:
        Iterator(Ptr p, Ptr pEnd) : m_p(p), m_pEnd(pEnd) { Skip(); }
        template <class P, class R>
        Iterator(const Iterator<P, R>& other) : m_p(other.m_p), m_pEnd(other.m_pEnd) {}
        Ref operator*() const { return *m_p; }
        Ptr operator->() const { return m_p; }
        Iterator& operator++() {
            ++m_p;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& other) const { return m_p == other.m_p; }
        bool operator!=(const Iterator& other) const { return m_p != other.m_p; }

    private:
        friend class ChannelTable;
        template <class P, class R>
        friend class Iterator;
        void Skip() {
            while (m_p != m_pEnd && !m_p->Live()) ++m_p;
        }
        Ptr m_p;
        Ptr m_pEnd;
    };
    using iterator = Iterator<Entry*, Entry&>;
    using const_iterator = Iterator<const Entry*, const Entry&>;

    iterator begin() {
        Settle();
        return At(0);
    }
    iterator end() { return At(m_vecEntries.size()); }
    const_iterator begin() const { return const_cast<ChannelTable*>(this)->begin(); }
    const_iterator end() const { return At(m_vecEntries.size()); }
    size_t size() const { return m_uLive; }
    bool empty() const { return m_uLive == 0; }
    void reserve(size_t uCount) { m_vecEntries.reserve(uCount); }

    iterator find(int64_t id) {
        Settle();
        size_t i = LowerBound(id);
        return i < m_vecEntries.size() && m_vecEntries[i].first == id && m_vecEntries[i].Live() ? At(i)
                                                                                                : end();
    }
    const_iterator find(int64_t id) const { return const_cast<ChannelTable*>(this)->find(id); }
    size_t count(int64_t id) const { return find(id) != end() ? 1 : 0; }

    // Stores a record: false (nothing stored) when a live record has the id already. Ascending ids, as new
    // ids and files' ids come, are appended; the others are sorted in once, at the next look-up, so a file
    // of any order is read in time n log n.
    bool Insert(int64_t id, ChannelNode&& node) {
        if (m_vecEntries.empty() || (m_uSorted == m_vecEntries.size() && m_vecEntries.back().first < id)) {
            m_vecEntries.push_back(Entry{id, std::move(node)});
            ++m_uLive;
            m_uSorted = m_vecEntries.size();
            return true;
        }
        size_t i = LowerBound(id);
        if (i < m_uSorted && m_vecEntries[i].first == id) {
            Entry& entry = m_vecEntries[i];
            if (entry.Live()) return false;
            entry.second = std::move(node);
            --m_uDead;
            ++m_uLive;
            return true;
        }
        if (!m_setUnsorted.insert(id).second) return false;
        m_vecEntries.push_back(Entry{id, std::move(node)});
        ++m_uLive;
        return true;
    }

    // Removes the record and gives the next one. Removed slots are left in place and swept out once they
    // outnumber the records, so a removal costs no move of the records after it.
    iterator erase(iterator it) {
        size_t i = static_cast<size_t>(it.m_p - m_vecEntries.data());
        Entry& entry = m_vecEntries[i];
        const int64_t id = entry.first;
        entry.second = ChannelNode();
        entry.second.idUnique = kRemoved;
        --m_uLive;
        ++m_uDead;
        while (!m_vecEntries.empty() && !m_vecEntries.back().Live()) {
            m_vecEntries.pop_back();
            --m_uDead;
        }
        m_uSorted = std::min(m_uSorted, m_vecEntries.size());
        if (m_uDead > kSweepFloor && m_uDead > m_uLive) {
            m_vecEntries.erase(std::remove_if(m_vecEntries.begin(), m_vecEntries.end(),
                                              [](const Entry& e) { return !e.Live(); }),
                               m_vecEntries.end());
            m_uDead = 0;
            m_uSorted = m_vecEntries.size();
            i = LowerBound(id);
            return At(i);
        }
        return At(std::min(i + 1, m_vecEntries.size()));
    }

    void clear() {
        m_vecEntries.clear();
        m_vecEntries.shrink_to_fit();
        m_setUnsorted.clear();
        m_uLive = m_uDead = m_uSorted = 0;
    }
    void swap(ChannelTable& other) {
        m_vecEntries.swap(other.m_vecEntries);
        m_setUnsorted.swap(other.m_setUnsorted);
        std::swap(m_uLive, other.m_uLive);
        std::swap(m_uDead, other.m_uDead);
        std::swap(m_uSorted, other.m_uSorted);
    }

private:
    static constexpr size_t kSweepFloor = 64;

    iterator At(size_t i) {
        Entry* p = m_vecEntries.data();
        return iterator(p + i, p + m_vecEntries.size());
    }
    const_iterator At(size_t i) const {
        const Entry* p = m_vecEntries.data();
        return const_iterator(p + i, p + m_vecEntries.size());
    }
    // The first slot of the sorted part whose id is not below id.
    size_t LowerBound(int64_t id) const {
        auto itEnd = m_vecEntries.begin() + static_cast<std::ptrdiff_t>(m_uSorted);
        return static_cast<size_t>(
            std::lower_bound(m_vecEntries.begin(), itEnd, id,
                             [](const Entry& entry, int64_t value) { return entry.first < value; }) -
            m_vecEntries.begin());
    }
    // Sorts in what Insert appended out of order.
    void Settle() {
        if (m_uSorted == m_vecEntries.size()) return;
        std::sort(m_vecEntries.begin(), m_vecEntries.end(),
                  [](const Entry& a, const Entry& b) { return a.first < b.first; });
        m_setUnsorted.clear();
        m_uSorted = m_vecEntries.size();
    }

    std::vector<Entry> m_vecEntries;
    // Ids Insert appended out of order, until they are sorted in.
    std::unordered_set<int64_t> m_setUnsorted;
    size_t m_uLive = 0;
    size_t m_uDead = 0;
    // The entries before this index are in id order.
    size_t m_uSorted = 0;
};

}  // namespace KelvoLogic
