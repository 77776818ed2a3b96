#pragma once

#include "platform/GlobalShortcuts.h"

namespace zv::test {

// A desktop's global shortcuts without a desktop: bind() records what was asked, the test answers for the desktop
// (answer) and plays the user pressing a bound combination (press).
class FakeGlobalShortcuts final : public GlobalShortcuts
{
public:
    State state() const override { return m_state; }
    QList<Binding> bindings() const override { return m_bindings; }
    void bind(const QList<Shortcut>& shortcuts) override
    {
        asked.append(shortcuts);
        answer(State::Binding);
    }

    void answer(State state, QList<Binding> bindings = {})
    {
        m_state = state;
        m_bindings = std::move(bindings);
        Q_EMIT stateChanged();
    }
    void press(const QString& id) { Q_EMIT activated(id); }

    // Every bind() call, in order.
    QList<QList<Shortcut>> asked;

private:
    State m_state = State::Idle;
    QList<Binding> m_bindings;
};

} // namespace zv::test
