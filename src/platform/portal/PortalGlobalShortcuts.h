#pragma once

#include "platform/GlobalShortcuts.h"
#include "platform/portal/PortalRequest.h"

#include <QDBusConnection>
#include <QVariantMap>

class QDBusMessage;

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
    void shortcutActivated(const QDBusMessage& message);
    void shortcutsChanged(const QDBusMessage& message);

private:
    void createSession();
    void bindShortcuts();
    void closeSession();
    // Calls `method` with `arguments` and `options`; `answer` gets its Response, and a refused call ends the session.
    void request(const QString& method, const QVariantList& arguments, const QVariantMap& options,
                 PortalRequest::Answer answer);
    void setState(State state, QList<Binding> bindings = {});

    QDBusConnection m_bus;
    const KeyboardLayout* m_layout;
    State m_state = State::Idle;
    QList<Binding> m_bindings;
    QList<Shortcut> m_wanted;
    QString m_session; // the session's object path; empty without one
    PortalRequest* m_request = nullptr; // the request whose Response is awaited
    quint64 m_tokens = 0;
};

} // namespace zv
