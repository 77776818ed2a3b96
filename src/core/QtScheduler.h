#pragma once

#include "Scheduler.h"

#include <QElapsedTimer>
#include <QObject>

#include <unordered_map>

class QTimer;

namespace zv {

class QtScheduler final : public QObject, public Scheduler
{
    Q_OBJECT
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    TimerId after(double delay, std::function<void()> task) override;
    TimerId every(double interval, std::function<void()> task) override;
    void cancel(TimerId id) override;
    double elapsed() const override;

private:
    TimerId start(double seconds, bool repeating, std::function<void()> task);

    TimerId m_nextId = 1;
    std::unordered_map<TimerId, QTimer*> m_timers;
    QElapsedTimer m_clock;
};

} // namespace zv
