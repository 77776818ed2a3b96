#pragma once

#include <QObject>

namespace zv {

// The user's desktop-wide preferences that change how the application looks and moves.
class DesktopSettings : public QObject
{
    Q_OBJECT
public:
    explicit DesktopSettings(QObject* parent = nullptr)
        : QObject(parent)
    { }

    // The desktop asks applications for a dark look.
    virtual bool prefersDark() const = 0;
    // The desktop asks applications to keep animations to a minimum.
    virtual bool reduceMotion() const = 0;

Q_SIGNALS:
    // On the main thread, after an answer above changed. Listening changes no answer, so a reader that holds the
    // settings read-only may listen too.
    void changed();
};

} // namespace zv
