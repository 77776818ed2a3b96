#pragma once

#include "core/Date.h"

#include <QtGlobal>

#include <optional>

namespace zv {

class Defaults;

// Which update was announced last, and when a critical one was; kept in the user defaults across launches.
struct UpdateAnnouncement
{
    struct CriticalAlert
    {
        qint64 build = 0;
        Date date;
        bool operator==(const CriticalAlert&) const = default;
    };

    qint64 announcedBuild = 0;
    std::optional<CriticalAlert> criticalAlert;

    static UpdateAnnouncement load(const Defaults& defaults);
    void save(Defaults& defaults) const;

    bool operator==(const UpdateAnnouncement&) const = default;
};

} // namespace zv
