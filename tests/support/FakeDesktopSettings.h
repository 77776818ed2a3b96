#pragma once

#include "platform/DesktopSettings.h"

#include <QStringList>

namespace zv::test {

class FakeDesktopSettings final : public DesktopSettings
{
public:
    // Asked each time the appearance is applied.
    bool prefersDark() const override
    {
        ++darkQueries;
        if (journal)
            journal->append(QStringLiteral("appearance"));
        return dark;
    }
    bool reduceMotion() const override { return reducedMotion; }
    // The desktop changed an answer.
    void change() { Q_EMIT changed(); }

    bool dark = false;
    bool reducedMotion = false;
    mutable int darkQueries = 0;
    QStringList* journal = nullptr;
};

} // namespace zv::test
