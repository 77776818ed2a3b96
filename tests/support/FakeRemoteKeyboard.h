#pragma once

#include "platform/RemoteKeyboard.h"

namespace zv::test {

// The desktop's remote keyboard as the test decides: connecting waits until the test answers with `answer`; every
// paste keystroke is counted.
class FakeRemoteKeyboard final : public RemoteKeyboard
{
public:
    State state() const override { return current; }
    void connectKeyboard(const QString& restoreToken) override
    {
        if (current == State::Connecting || current == State::Ready)
            return;
        tokensHanded.append(restoreToken);
        answer(State::Connecting);
    }
    bool postPaste() override
    {
        if (current != State::Ready)
            return false;
        ++pastes;
        return true;
    }

    void answer(State state)
    {
        current = state;
        Q_EMIT stateChanged();
    }

    State current = State::Idle;
    QStringList tokensHanded;
    int pastes = 0;
};

} // namespace zv::test
