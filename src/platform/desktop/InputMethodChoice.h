#pragma once

#include "platform/InputMethodEngine.h"

#include <utility>

namespace zv {

// One engine of two: IBus where its daemon serves the session, the compositor's own input method protocol where
// none does (sway and other wlroots compositors run no IBus unless the user set it up). The choice is made at
// start(): the engine that started serves until stop(); every call goes to it, and its changed() is this one's.
class InputMethodChoice final : public InputMethodEngine
{
public:
    // `fallback` may be null (an X11 session, or a compositor not to be asked).
    InputMethodChoice(InputMethodEngine& preferred, InputMethodEngine* fallback)
        : m_preferred(preferred)
        , m_fallback(fallback)
    {
        for (InputMethodEngine* engine : {&m_preferred, m_fallback})
            if (engine)
                connect(engine, &InputMethodEngine::changed, this, [this, engine] {
                    if (engine == m_active)
                        Q_EMIT changed();
                });
    }

    // The preferred engine keeps watching for its framework when neither starts.
    bool start(Handler handler) override
    {
        if (m_preferred.start(handler)) {
            m_active = &m_preferred;
            return true;
        }
        if (m_fallback && m_fallback->start(handler)) {
            // Only one engine sees the keys: IBus starting later must not add a second.
            m_preferred.stop();
            serve(m_fallback);
            return true;
        }
        serve(&m_preferred);
        return false;
    }
    void stop() override
    {
        m_active->stop();
        serve(&m_preferred);
    }
    bool isRunning() const override { return m_active->isRunning(); }
    bool isChosen() const override { return m_active->isChosen(); }
    bool isListed() const override { return m_active->isListed(); }
    InputMethodFramework framework() const override { return m_active->framework(); }
    bool anotherHoldsTheSeat() const override { return m_active->anotherHoldsTheSeat(); }
    InputField field() const override { return m_active->field(); }

    void deleteBeforeCaret(int characters) override { m_active->deleteBeforeCaret(characters); }
    void commit(const QString& text) override { m_active->commit(text); }
    void postKey(int keyCode, quint64 flags) override { m_active->postKey(keyCode, flags); }
    void replay(const InputMethodKey& key) override { m_active->replay(key); }
    bool requestLanded() override { return m_active->requestLanded(); }

private:
    // The answers are the other engine's from now on.
    void serve(InputMethodEngine* engine)
    {
        if (std::exchange(m_active, engine) != engine)
            Q_EMIT changed();
    }

    InputMethodEngine& m_preferred;
    InputMethodEngine* m_fallback;
    InputMethodEngine* m_active = &m_preferred;
};

} // namespace zv
