#pragma once

#include <QObject>
#include <QString>

#include <optional>

namespace zv {

// The phase that the update's progress panel shows.
class SelfUpdateProgress : public QObject
{
    Q_OBJECT
public:
    struct Phase
    {
        enum class Kind { Downloading, Preparing, Installing, WaitingToQuit };
        Kind kind = Kind::Preparing;
        std::optional<double> fraction; // downloading only: none until the total size is known

        bool operator==(const Phase&) const = default;
    };

    using QObject::QObject;

    const Phase& phase() const { return m_phase; }
    void setPhase(const Phase& phase);
    QString statusText() const;

Q_SIGNALS:
    void phaseChanged();

private:
    Phase m_phase;
};

} // namespace zv
