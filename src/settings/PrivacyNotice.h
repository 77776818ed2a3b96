#pragma once

#include <QCoreApplication>
#include <QString>

namespace zv {

// What happens to what the user types, said once for every place that promises it (Settings › About, under the
// Expansion switch, the About window), so the promise reads the same everywhere.
class PrivacyNotice
{
    Q_DECLARE_TR_FUNCTIONS(PrivacyNotice)

public:
    static QString headline();
    static QString text();
};

} // namespace zv
