#pragma once

#include "PrivateIBusDaemon.h"
#include "core/Text.h"

#include <ibus.h>

#include <QList>
#include <QString>

#include <functional>
#include <utility>

namespace zv::test {

// One key as a client sends it to IBus.
struct ClientKey
{
    guint keyval = 0;
    guint keycode = 0; // Linux input code; 0 for keys typed through a keysym alone
    guint state = 0;
};

// A key per character of `text`, each typed through its keysym.
inline QList<ClientKey> keysFor(const QString& text)
{
    QList<ClientKey> keys;
    for (const char32_t c : text.toStdU32String()) {
        if (c == U'\n')
            keys.append({IBUS_KEY_Return, 28, 0});
        else
            keys.append({ibus_unicode_to_keyval(c), 0, 0});
    }
    return keys;
}

// A text field of a toolkit-free IBus client: a text and a caret, edited by the keys IBus lets through and by what
// the engine sends (commits, deletions, forwarded keys), the way a toolkit applies them.
//
// Gtk: keys wait in the toolkit's event queue and each goes through the input method when its turn comes; a
// forwarded key (libibus marks each as forwarded) joins the end of that queue and goes to the widget when its turn
// comes, never through the input method again; a commit or a deletion applies the moment it arrives. That is why
// a commit can overtake forwarded BackSpaces.
// Xim: IBus's XIM server waits for the engine's answer to each key and hands the engine's edits (commits, forwarded
// keys) on only afterwards, so in a burst the next key may be answered, and typed, before the edits that came with
// the key before it. Among themselves the edits keep their order, and forwarded keys never come back to the input
// method.
class IBusClientField
{
public:
    enum class Toolkit { Gtk, Xim };

    IBusClientField(const QString& address, Toolkit toolkit, bool surroundingText)
        : m_toolkit(toolkit)
        , m_surroundingText(surroundingText)
    {
        GError* error = nullptr;
        m_connection =
            g_dbus_connection_new_for_address_sync(address.toUtf8().constData(),
                                                   GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                                   nullptr, nullptr, &error);
        if (!m_connection) {
            ADD_FAILURE() << "cannot reach the private IBus: " << error->message;
            g_error_free(error);
            return;
        }
        g_dbus_connection_set_exit_on_close(m_connection, false);
        GVariant* reply = call("CreateInputContext", g_variant_new("(s)", "test-field"));
        if (!reply)
            return;
        const gchar* path = nullptr;
        g_variant_get(reply, "(&o)", &path);
        m_context = ibus_input_context_get_input_context(path, m_connection);
        g_variant_unref(reply);
        g_signal_connect(m_context, "commit-text", G_CALLBACK(&IBusClientField::onCommit), this);
        g_signal_connect(m_context, "delete-surrounding-text", G_CALLBACK(&IBusClientField::onDelete), this);
        g_signal_connect(m_context, "forward-key-event", G_CALLBACK(&IBusClientField::onForward), this);
        guint caps = IBUS_CAP_FOCUS | (toolkit == Toolkit::Gtk ? IBUS_CAP_PREEDIT_TEXT : 0);
        if (surroundingText)
            caps |= IBUS_CAP_SURROUNDING_TEXT;
        ibus_input_context_set_capabilities(m_context, caps);
    }

    ~IBusClientField()
    {
        if (m_context) {
            ibus_proxy_destroy(IBUS_PROXY(m_context));
            g_object_unref(m_context);
        }
        if (m_connection) {
            g_dbus_connection_close_sync(m_connection, nullptr, nullptr);
            g_object_unref(m_connection);
        }
    }

    bool ready() const { return m_context != nullptr; }

    // Focuses the field and makes `engine` the input source, as the desktop's input source switcher does.
    bool focusWithEngine(const QString& engine)
    {
        ibus_input_context_focus_in(m_context);
        GVariant* reply = call("SetGlobalEngine", g_variant_new("(s)", engine.toUtf8().constData()));
        if (reply)
            g_variant_unref(reply);
        if (reply)
            sync();
        return reply;
    }
    void setPurpose(guint purpose) { ibus_input_context_set_content_type(m_context, purpose, 0); }
    // Where the toolkit draws the caret, in screen coordinates, as it says after each change.
    void setCaret(int x, int y, int width, int height)
    {
        ibus_input_context_set_cursor_location(m_context, x, y, width, height);
    }
    void clickElsewhere() { ibus_input_context_reset(m_context); }
    // The field holds `before` and `after` around its caret, as if the user had opened a document there.
    void setText(const QString& before, const QString& after)
    {
        m_text = before + after;
        m_caret = int(before.size());
    }

    // Keys typed in one burst reach the toolkit's queue before it works on the first; keys typed one by one each
    // wait until the previous one is done.
    void typeBurst(const QList<ClientKey>& keys)
    {
        m_queue.append(keys);
        drain();
    }
    void typeOneByOne(const QList<ClientKey>& keys)
    {
        for (const ClientKey& key : keys)
            typeBurst({key});
    }

    // Waits until everything the engine sent before now has arrived: a key release the engine does not use makes
    // a round trip through it.
    void sync() { typeBurst({{IBUS_KEY_Shift_L, 42, IBUS_RELEASE_MASK}}); }

    QString text() const { return m_text; }
    // The text with the caret shown as "|".
    QString textWithCaret() const { return m_text.left(m_caret) + QLatin1Char('|') + m_text.mid(m_caret); }

private:
    GVariant* call(const char* method, GVariant* parameters)
    {
        GError* error = nullptr;
        GVariant* reply = nullptr;
        bool done = false;
        struct Result
        {
            GVariant** reply;
            GError** error;
            bool* done;
        } result {&reply, &error, &done};
        g_dbus_connection_call(
            m_connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS, method, parameters, nullptr,
            G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
            [](GObject* source, GAsyncResult* res, gpointer data) {
                auto* r = static_cast<Result*>(data);
                *r->reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), res, r->error);
                *r->done = true;
            },
            &result);
        pumpUntil([&] { return done; });
        if (!reply) {
            ADD_FAILURE() << method << " failed: " << (error ? error->message : "no answer");
            if (error)
                g_error_free(error);
        }
        return reply;
    }

    // The engine's answer to one key; none when it never came.
    std::optional<bool> process(const ClientKey& key)
    {
        if (m_surroundingText && ibus_input_context_needs_surrounding_text(m_context)) {
            IBusText* text = ibus_text_new_from_string(m_text.toUtf8().constData());
            const guint caret = guint(m_text.left(m_caret).toUcs4().size());
            ibus_input_context_set_surrounding_text(m_context, text, caret, caret);
        }
        std::optional<bool> handled;
        ibus_input_context_process_key_event_async(
            m_context, key.keyval, key.keycode, key.state, 5000, nullptr,
            [](GObject* source, GAsyncResult* res, gpointer data) {
                *static_cast<std::optional<bool>*>(data) =
                    ibus_input_context_process_key_event_async_finish(IBUS_INPUT_CONTEXT(source), res, nullptr);
            },
            &handled);
        pumpUntil([&] { return handled.has_value(); });
        return handled;
    }

    void drain()
    {
        while (!m_queue.isEmpty()) {
            const ClientKey key = m_queue.takeFirst();
            if (key.state & IBUS_FORWARD_MASK) {
                apply(key);
                // GTK's text view resets its input method for each forwarded key it takes.
                if (m_toolkit == Toolkit::Gtk && m_surroundingText && !(key.state & IBUS_RELEASE_MASK))
                    ibus_input_context_reset(m_context);
                continue;
            }
            const QList<std::function<void()>> earlier = std::exchange(m_pendingEdits, {});
            const std::optional<bool> handled = process(key);
            if (!handled) {
                ADD_FAILURE() << "the engine did not answer a key";
                return;
            }
            if (!*handled)
                apply(key);
            for (const auto& edit : earlier)
                edit();
        }
        for (const auto& edit : std::exchange(m_pendingEdits, {}))
            edit();
    }

    // Applies an edit of the engine's as the toolkit does: at once, or (Xim) after the next key.
    void edit(std::function<void()> change)
    {
        if (m_toolkit == Toolkit::Xim)
            m_pendingEdits.append(std::move(change));
        else
            change();
    }

    void apply(const ClientKey& key)
    {
        if (key.state & IBUS_RELEASE_MASK)
            return;
        switch (key.keyval) {
        case IBUS_KEY_BackSpace:
            if (m_caret > 0) {
                const QString before = m_text.left(m_caret);
                const int removed =
                    int(before.size() - text::firstGraphemes(before, text::graphemeCount(before) - 1).size());
                m_text.remove(m_caret - removed, removed);
                m_caret -= removed;
            }
            return;
        case IBUS_KEY_Left:
            if (m_caret > 0) {
                const QString before = m_text.left(m_caret);
                m_caret = int(text::firstGraphemes(before, text::graphemeCount(before) - 1).size());
            }
            return;
        case IBUS_KEY_Return:
            insert(QStringLiteral("\n"));
            return;
        default: {
            const gunichar c = ibus_keyval_to_unicode(key.keyval);
            if (c && !g_unichar_iscntrl(c))
                insert(QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1));
        }
        }
    }

    void insert(const QString& s)
    {
        m_text.insert(m_caret, s);
        m_caret += int(s.size());
    }

    static void onCommit(IBusInputContext*, IBusText* text, IBusClientField* self)
    {
        const QString committed = QString::fromUtf8(ibus_text_get_text(text));
        self->edit([self, committed] { self->insert(committed); });
    }

    static void onDelete(IBusInputContext*, gint offset, guint count, IBusClientField* self)
    {
        self->edit([self, offset, count] { self->deleteAround(offset, count); });
    }

    void deleteAround(gint offset, guint count)
    {
        IBusClientField* self = this;
        const std::u32string all = self->m_text.toStdU32String();
        const qsizetype caret = self->m_text.left(self->m_caret).toStdU32String().size();
        const qsizetype from = std::max<qsizetype>(0, caret + offset);
        const qsizetype to = std::min<qsizetype>(qsizetype(all.size()), from + qsizetype(count));
        std::u32string kept = all.substr(0, size_t(from)) + all.substr(size_t(to));
        self->m_text = QString::fromStdU32String(kept);
        self->m_caret = int(QString::fromStdU32String(all.substr(0, size_t(std::min(from, caret)))).size());
    }

    static void onForward(IBusInputContext*, guint keyval, guint keycode, guint state, IBusClientField* self)
    {
        if (self->m_toolkit == Toolkit::Xim)
            self->edit([self, keyval, keycode, state] { self->apply({keyval, keycode, state}); });
        else
            self->m_queue.append({keyval, keycode, state});
    }

    Toolkit m_toolkit;
    bool m_surroundingText;
    GDBusConnection* m_connection = nullptr;
    IBusInputContext* m_context = nullptr;
    QList<ClientKey> m_queue;
    QList<std::function<void()>> m_pendingEdits;
    QString m_text;
    int m_caret = 0;
};

} // namespace zv::test
