#pragma once

#include <QHash>
#include <QString>
#include <QVariant>

namespace orvandel {

// The values a window keeps for a control it holds, by key: what the window's design stores and hands back
// when the control is loaded. A value equal to the default it is written with is not stored, so the bag
// holds only what differs from the defaults.
class PropertyBag {
public:
    // The stored value for key, or defaultValue when none is stored.
    template <typename T>
    T read(const QString& key, const T& defaultValue) const
    {
        const auto found = m_values.constFind(key);
        return found == m_values.constEnd() ? defaultValue : found->template value<T>();
    }

    // Stores value under key unless it equals defaultValue; then any value stored under key is dropped.
    template <typename T>
    void write(const QString& key, const T& value, const T& defaultValue)
    {
        if (value == defaultValue)
            m_values.remove(key);
        else
            m_values.insert(key, QVariant::fromValue(value));
    }

    // Stores value under key whatever it is.
    template <typename T>
    void write(const QString& key, const T& value)
    {
        m_values.insert(key, QVariant::fromValue(value));
    }

    bool contains(const QString& key) const { return m_values.contains(key); }

private:
    QHash<QString, QVariant> m_values;
};

} // namespace orvandel
