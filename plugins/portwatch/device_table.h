#pragma once

// The plug-in's table of attached devices: one record per "deviceId", kept in the order
// the backends reported them. The application lists devices in this order and starts on
// the first camera of it, so the same setup always starts on the same camera.

#include "channel/value.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <utility>
#include <vector>

namespace vidora::portwatch {

class DeviceTable
{
    using Row = std::pair<QString, channel::StringMap>;

public:
    // Iterates the records in report order.
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = channel::StringMap;
        using difference_type = std::ptrdiff_t;
        using pointer = const channel::StringMap *;
        using reference = const channel::StringMap &;

        const_iterator() = default;
        explicit const_iterator(std::vector<Row>::const_iterator at) : at_(at) {}
        reference operator*() const { return at_->second; }
        pointer operator->() const { return &at_->second; }
        const_iterator &operator++()
        {
            ++at_;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++at_;
            return before;
        }
        bool operator==(const const_iterator &) const = default;

    private:
        std::vector<Row>::const_iterator at_;
    };

    // A known identifier keeps its place and takes the new record; a new one goes last.
    void insert(const QString &deviceId, channel::StringMap record)
    {
        if (auto row = rowOf(deviceId); row != rows_.end())
            row->second = std::move(record);
        else
            rows_.emplace_back(deviceId, std::move(record));
    }
    bool remove(const QString &deviceId)
    {
        const auto row = rowOf(deviceId);
        if (row == rows_.end())
            return false;
        rows_.erase(row);
        return true;
    }

    const_iterator find(const QString &deviceId) const
    {
        return const_iterator(std::find_if(rows_.begin(), rows_.end(),
                                           [&](const Row &row) { return row.first == deviceId; }));
    }
    bool contains(const QString &deviceId) const { return find(deviceId) != end(); }
    qsizetype size() const { return qsizetype(rows_.size()); }
    bool isEmpty() const { return rows_.empty(); }
    // The identifiers in report order.
    QList<QString> keys() const
    {
        QList<QString> ids;
        ids.reserve(size());
        for (const Row &row : rows_)
            ids << row.first;
        return ids;
    }

    const_iterator begin() const { return const_iterator(rows_.begin()); }
    const_iterator end() const { return const_iterator(rows_.end()); }

private:
    std::vector<Row>::iterator rowOf(const QString &deviceId)
    {
        return std::find_if(rows_.begin(), rows_.end(), [&](const Row &row) { return row.first == deviceId; });
    }

    std::vector<Row> rows_;
};

} // namespace vidora::portwatch
