#pragma once

#include "platform/GlobalShortcuts.h"

#include <QDBusConnection>
#include <QVariantMap>

#include <functional>

class QDBusMessage;
class QDBusPendingCallWatcher;

namespace zv {

class KeyboardLayout;

// The freedesktop global shortcuts portal (org.freedesktop.portal.GlobalShortcuts): a session per binding, since
// the portal binds the shortcuts of a session only once; the combinations the user chose go as preferred triggers,
// and what the desktop reports bound (in its answer, and later when the user changes them in the desktop's
// settings) is kept for the settings to show.
class PortalGlobalShortcuts final : public GlobalShortcuts
{
    Q_OBJECT
public:
    // `layout` names the keys the layout types (for the preferred triggers); without one only named keys (Space,
    // F5, ...) are preferred.
    explicit PortalGlobalShortcuts(QDBusConnection bus, const KeyboardLayout* layout, QObject* parent = nullptr);
    ~PortalGlobalShortcuts() override;

    State state() const override { return m_state; }
    QList<Binding> bindings() const override { return m_bindings; }
    void bind(const QList<Shortcut>& shortcuts) override;

    // The combination spelled as the portal takes its triggers ("CTRL+SHIFT+space"); empty when the
    // key has no name there.
    static QString trigger(int keyCode, quint64 flags, const KeyboardLayout* layout);

private Q_SLOTS:
    void requestAnswered(const QDBusMessage& message);
    void shortcutActivated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

private:
    using Answer = std::function<void(uint response, const QVariantMap& results)>;
    void createSession();
    void bindShortcuts();
    void closeSession();
    // Calls `method` with its request handle's token last in `arguments`' options; `answer` gets its Response.
    void request(const QString& method, const QList<QVariant>& arguments, Answer answer);
    void callFailed(QDBusPendingCallWatcher* call);
    void setState(State state, QList<Binding> bindings = {});

    QDBusConnection m_bus;
    const KeyboardLayout* m_layout;
    State m_state = State::Idle;
    QList<Binding> m_bindings;
    QList<Shortcut> m_wanted;
    QString m_session; // the session's object path; empty without one
    QString m_requestPath; // the request whose Response is awaited
    Answer m_answer;
    quint64 m_tokens = 0;
};

} // namespace zv
