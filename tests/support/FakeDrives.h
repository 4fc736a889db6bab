#pragma once

#include "core/drives/Module1d.h"

#include <map>

namespace orvandel::testing {

// A drive layer whose drives are whatever the test says: each root is a
// real directory standing in for a mounted volume.
class FakeDrives : public Module1d {
public:
    struct Volume {
        std::int32_t serial = 0;
        QString label;
    };

    std::vector<QString> GetCDDrives() override { return drives; }
    std::int32_t GetVolSerial(const QString& root) override
    {
        const auto found = volumes.find(root);
        return found == volumes.end() ? 0 : found->second.serial;
    }
    QString GetVolLabel(const QString& root) override
    {
        const auto found = volumes.find(root);
        return found == volumes.end() ? QString() : found->second.label;
    }

    QString unreadableReason(const QString& root) override
    {
        const auto found = unreadable.find(root);
        return found == unreadable.end() ? QString() : found->second;
    }

    std::vector<QString> drives;
    std::map<QString, Volume> volumes;
    std::map<QString, QString> unreadable; // a volume that is there, with why it cannot be read
};

} // namespace orvandel::testing
