#include "IBusInputMethod.h"

#include "platform/KeyCodes.h"
#include "platform/SurroundingText.h"
#include "platform/compose/KeysymCompose.h"

#include <ibus.h>

#include <QByteArray>
#include <QSet>

#include <algorithm>
#include <utility>

namespace zv {

namespace {

IBusInputMethod* s_owner = nullptr; // the one started instance; IBus creates the engine objects itself

// How long after an edit of the field the keys the engine does not use are still forwarded behind it rather than
// handed back (see Private::handleKey); each forwarded key counts as an edit, so a burst is forwarded whole.
constexpr gint64 forwardingMicroseconds = 250'000;
// How long a forwarded key's reset may still come: one not come by then never will, and the next keys forwarded
// are waited for on their own.
constexpr gint64 resetMicroseconds = 1'000'000;

// A key that types its character as it stands: no Ctrl, Alt or Super turns it into a command.
bool typesCharacter(guint keyval, guint state)
{
    const gunichar character = ibus_keyval_to_unicode(keyval);
    return character >= 0x20 && character != 0x7f &&
        !(state & (IBUS_CONTROL_MASK | IBUS_MOD1_MASK | IBUS_MOD4_MASK | IBUS_SUPER_MASK));
}

quint64 flagsOf(guint state)
{
    quint64 flags = 0;
    if (state & IBUS_SHIFT_MASK)
        flags |= keys::ShiftFlag;
    if (state & IBUS_CONTROL_MASK)
        flags |= keys::CtrlFlag;
    if (state & IBUS_MOD1_MASK)
        flags |= keys::AltFlag;
    if (state & (IBUS_SUPER_MASK | IBUS_MOD4_MASK))
        flags |= keys::SuperFlag;
    return flags;
}

guint stateOf(quint64 flags)
{
    guint state = 0;
    if (flags & keys::ShiftFlag)
        state |= IBUS_SHIFT_MASK;
    if (flags & keys::CtrlFlag)
        state |= IBUS_CONTROL_MASK;
    if (flags & keys::AltFlag)
        state |= IBUS_MOD1_MASK;
    if (flags & keys::SuperFlag)
        state |= IBUS_SUPER_MASK | IBUS_MOD4_MASK;
    return state;
}

// The character a keysym types by itself; nothing for keys that type no text (BackSpace, Return, arrows).
QString plainText(guint keyval)
{
    const gunichar c = ibus_keyval_to_unicode(keyval);
    if (c == 0 || g_unichar_iscntrl(c))
        return {};
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&c), 1);
}

guint keysymOf(int keyCode)
{
    switch (keyCode) {
    case keys::Delete:
        return IBUS_KEY_BackSpace;
    case keys::LeftArrow:
        return IBUS_KEY_Left;
    case keys::RightArrow:
        return IBUS_KEY_Right;
    case keys::Return:
        return IBUS_KEY_Return;
    case keys::Tab:
        return IBUS_KEY_Tab;
    default:
        return IBUS_KEY_VoidSymbol;
    }
}

guint evdevCodeOf(int keyCode)
{
    const std::optional<int> x = keys::xKeyCode(keyCode);
    return x ? guint(*x - keys::evdevToX) : 0;
}

IBusEngineDesc* describe(const IBusEngineEntry& entry)
{
    const QByteArray name = entry.name.toUtf8();
    const QByteArray longName = entry.longName.toUtf8();
    const QByteArray language = entry.language.toUtf8();
    const QByteArray layout = entry.layout.toUtf8();
    const QByteArray variant = entry.variant.toUtf8();
    return ibus_engine_desc_new_varargs("name", name.constData(), "longname", longName.constData(), "description",
                                        longName.constData(), "language", language.constData(), "license", "", "author",
                                        "", "icon", "", "layout", layout.constData(), "layout-variant",
                                        variant.constData(), "rank", 0, nullptr);
}

} // namespace

const QString IBusInputMethod::componentName = QStringLiteral("com.vexo.LumenoZivadari");

// The GObject IBus creates for each input context that chooses the engine; it hands everything to the owner.
struct IBusInputMethod::Engine
{
    IBusEngine parent;

    static gboolean processKeyEvent(IBusEngine* engine, guint keyval, guint keycode, guint state);
    static void focusIn(IBusEngine* engine);
    static void focusOut(IBusEngine* engine);
    static void reset(IBusEngine* engine);
    static void enable(IBusEngine* engine);
    static void disable(IBusEngine* engine);
    static void setCursorLocation(IBusEngine* engine, gint x, gint y, gint w, gint h);
    static void setCapabilities(IBusEngine* engine, guint caps);
    static void setSurroundingText(IBusEngine* engine, IBusText* text, guint cursor, guint anchor);
    static void setContentType(IBusEngine* engine, guint purpose, guint hints);
    static void destroy(IBusObject* object);
};

namespace {

struct ZvIBusEngineClass
{
    IBusEngineClass parent;
};

using ZvIBusEngine = IBusInputMethod::Engine;

G_DEFINE_TYPE(ZvIBusEngine, zv_ibus_engine, IBUS_TYPE_ENGINE)

void zv_ibus_engine_init(ZvIBusEngine*) { }

void zv_ibus_engine_class_init(ZvIBusEngineClass* klass)
{
    IBUS_OBJECT_CLASS(klass)->destroy = &IBusInputMethod::Engine::destroy;
    IBusEngineClass* engine = IBUS_ENGINE_CLASS(klass);
    engine->process_key_event = &IBusInputMethod::Engine::processKeyEvent;
    engine->focus_in = &IBusInputMethod::Engine::focusIn;
    engine->focus_out = &IBusInputMethod::Engine::focusOut;
    engine->reset = &IBusInputMethod::Engine::reset;
    engine->enable = &IBusInputMethod::Engine::enable;
    engine->disable = &IBusInputMethod::Engine::disable;
    engine->set_cursor_location = &IBusInputMethod::Engine::setCursorLocation;
    engine->set_capabilities = &IBusInputMethod::Engine::setCapabilities;
    engine->set_surrounding_text = &IBusInputMethod::Engine::setSurroundingText;
    engine->set_content_type = &IBusInputMethod::Engine::setContentType;
}

IBusEngineClass* parentClass()
{
    return IBUS_ENGINE_CLASS(zv_ibus_engine_parent_class);
}

} // namespace

struct IBusInputMethod::Private
{
    IBusInputMethod* owner = nullptr;
    Config config;
    Handler handler;
    GDBusConnection* connection = nullptr;
    IBusFactory* factory = nullptr;
    // The engine object of the focused field: the edits go to it.
    IBusEngine* current = nullptr;
    InputField field;
    KeysymCompose compose {KeysymCompose::composeLocale()};
    QString failure;
    // The session's IBus, watched while the engine should run: it says when ibus-daemon has (re)started, and the
    // engine registers again.
    IBusBus* watch = nullptr;
    gulong watchHandler = 0;
    // The answers of isChosen and isListed as IBus last gave them on `connection`: asked when the engine registers,
    // then kept by IBus's notices, so that nobody reading them waits on the bus.
    bool chosen = false;
    bool listed = false;
    // The questions on their way, cancelled with the connection; the notices followed on it.
    GCancellable* asking = nullptr;
    guint globalEngineNotice = 0;
    guint registryNotice = 0;
    gulong closedHandler = 0;

    // When the engine last edited the field and last forwarded a key to it (g_get_monotonic_time), and the keys
    // forwarded since whose release is still to come, by key code (keysym where the client gave none).
    gint64 lastEdit = 0;
    gint64 lastForward = 0;
    QSet<guint> forwardedDown;
    // GTK's text view resets its input method for each forwarded key it takes, the engine's BackSpaces included:
    // the resets still to come for the keys forwarded so far, and whether the last of them is to say so (Landed).
    int resetsToCome = 0;
    bool landingAsked = false;

    bool deliver(const InputMethodEvent& event) const { return handler && handler(event); }
    void edited() { lastEdit = g_get_monotonic_time(); }
    void forwarded()
    {
        edited();
        if (lastEdit - lastForward > resetMicroseconds)
            resetsToCome = 0;
        ++resetsToCome;
        lastForward = lastEdit;
    }
    void resetCame();
    bool recentlyEdited() const { return lastEdit && g_get_monotonic_time() - lastEdit < forwardingMicroseconds; }
    bool recentlyForwarded() const
    {
        return lastForward && g_get_monotonic_time() - lastForward < forwardingMicroseconds;
    }
    bool forwardBehindEdits(guint keyval, guint keycode, guint state);
    void deliverSimple(InputMethodEvent::Type type) const { deliver({type, {}}); }
    bool handleKey(guint keyval, guint keycode, guint state);
    void forward(guint keyval, guint keycode, guint state);
    void closeConnection();
    bool registerOnBus();
    void followIBus();
    bool chosenIn(GVariant* reply) const;
    GVariant* listedQuestion() const;
    static bool listedIn(GVariant* reply);
    void askListed();
    void answer(bool nowChosen, bool nowListed);
    bool isEntry(const char* engineName) const;
    void watchForDaemon();
    void stopWatching();
    QList<IBusEngineEntry> engineEntries() const;
    void ownComponentName() const;
};

bool IBusInputMethod::Private::handleKey(guint keyval, guint keycode, guint state)
{
    if (state & IBUS_RELEASE_MASK)
        return forwardBehindEdits(keyval, keycode, state);
    InputMethodKey key;
    key.keysym = keyval;
    key.keycode = keycode;
    key.state = state;
    key.keyCode = keycode ? keys::keyCodeForXKeyCode(int(keycode) + keys::evdevToX) : 0;
    key.flags = flagsOf(state);
    bool composed = false;
    switch (compose.feed(keyval)) {
    case KeysymCompose::Step::Plain:
        key.text = plainText(keyval);
        break;
    case KeysymCompose::Step::Composing:
    case KeysymCompose::Step::Cancelled:
        return true;
    case KeysymCompose::Step::Composed:
        key.text = compose.text();
        composed = true;
        break;
    }
    const bool used = deliver({InputMethodEvent::Type::KeyDown, key});
    if (used)
        return true;
    // The key itself would type the last key of the sequence, not what it composed.
    if (composed && current) {
        IBusText* text = ibus_text_new_from_string(key.text.toUtf8().constData());
        ibus_engine_commit_text(current, text);
        edited();
        return true;
    }
    return forwardBehindEdits(keyval, keycode, state);
}

// IBus's XIM server waits for the engine's answer to each key and hands the engine's edits on only afterwards, so a
// key handed back right after an edit could overtake it (the snippet landed after the space typed behind it, a
// composed character after the keys typed behind it). Forwarded, the key takes its place behind the edits; its
// release follows it the same way. Only there: GTK 4 turns a forwarded key into its text, so a forwarded BackSpace
// or Ctrl+A would be lost, and a client that shows preedit text is a toolkit's input module, never XIM's over-the-
// spot style that terminals use. There, only a key that types a character follows the keys the engine forwarded
// (the Left presses that take the caret back to a snippet's cursor mark): GTK 3 puts forwarded keys at the end of
// its queue, where a key it already holds, handed back, would overtake them, and GTK 4 types the character.
bool IBusInputMethod::Private::forwardBehindEdits(guint keyval, guint keycode, guint state)
{
    const guint id = keycode ? keycode : keyval;
    if (state & IBUS_RELEASE_MASK) {
        if (!current || !forwardedDown.remove(id))
            return false;
        ibus_engine_forward_key_event(current, keyval, keycode, state | IBUS_FORWARD_MASK);
        return true;
    }
    if (!current || !recentlyEdited())
        return false;
    if ((current->client_capabilities & IBUS_CAP_PREEDIT_TEXT) &&
        !(recentlyForwarded() && typesCharacter(keyval, state)))
        return false;
    ibus_engine_forward_key_event(current, keyval, keycode, state | IBUS_FORWARD_MASK);
    forwardedDown.insert(id);
    forwarded();
    return true;
}

void IBusInputMethod::Private::resetCame()
{
    if (resetsToCome == 0 || --resetsToCome > 0 || !landingAsked)
        return;
    landingAsked = false;
    deliverSimple(InputMethodEvent::Type::Landed);
}

void IBusInputMethod::Private::forward(guint keyval, guint keycode, guint state)
{
    if (!current)
        return;
    ibus_engine_forward_key_event(current, keyval, keycode, state);
    ibus_engine_forward_key_event(current, keyval, keycode, state | IBUS_RELEASE_MASK);
    forwarded();
}

void IBusInputMethod::Private::closeConnection()
{
    if (asking) {
        g_cancellable_cancel(asking);
        g_object_unref(asking);
        asking = nullptr;
    }
    for (guint* notice : {&globalEngineNotice, &registryNotice})
        if (*notice)
            g_dbus_connection_signal_unsubscribe(connection, std::exchange(*notice, 0));
    if (closedHandler)
        g_signal_handler_disconnect(connection, std::exchange(closedHandler, 0));
    chosen = false;
    listed = false;
    if (factory) {
        ibus_object_destroy(IBUS_OBJECT(factory));
        g_object_unref(factory);
        factory = nullptr;
    }
    current = nullptr;
    if (connection) {
        // IBus drops the component, and with it the engine, when the connection closes.
        g_dbus_connection_close_sync(connection, nullptr, nullptr);
        g_object_unref(connection);
        connection = nullptr;
    }
}

gboolean IBusInputMethod::Engine::processKeyEvent(IBusEngine* engine, guint keyval, guint keycode, guint state)
{
    if (!s_owner)
        return false;
    s_owner->d->current = engine;
    return s_owner->d->handleKey(keyval, keycode, state);
}

void IBusInputMethod::Engine::focusIn(IBusEngine* engine)
{
    parentClass()->focus_in(engine);
    if (!s_owner)
        return;
    Private& d = *s_owner->d;
    d.current = engine;
    d.compose.reset();
    // The edits went to another field, and its text is still to be reported.
    d.field.textBeforeCaret.reset();
    d.lastEdit = 0;
    d.lastForward = 0;
    d.forwardedDown.clear();
    d.resetsToCome = 0;
    d.landingAsked = false;
    // Asking once makes the toolkit report the text before the caret with every key from now on.
    if (engine->client_capabilities & IBUS_CAP_SURROUNDING_TEXT)
        ibus_engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
    d.deliverSimple(InputMethodEvent::Type::FocusIn);
}

void IBusInputMethod::Engine::focusOut(IBusEngine* engine)
{
    if (s_owner && s_owner->d->current == engine) {
        s_owner->d->compose.reset();
        s_owner->d->deliverSimple(InputMethodEvent::Type::FocusOut);
    }
    parentClass()->focus_out(engine);
}

// GTK's text view resets its input method whenever its caret moves, the engine's own deletions and commits
// included, and that reset reaches the engine behind the keys typed meanwhile: a dead key pressed right after an
// expansion would be dropped before the letter it accents. While the engine's edits are still landing, a reset
// keeps the sequence begun; any other reset ends it.
void IBusInputMethod::Engine::reset(IBusEngine* engine)
{
    if (s_owner && s_owner->d->current == engine) {
        Private& d = *s_owner->d;
        if (!d.recentlyEdited())
            d.compose.reset();
        d.deliverSimple(InputMethodEvent::Type::Reset);
        d.resetCame();
    }
    parentClass()->reset(engine);
}

void IBusInputMethod::Engine::enable(IBusEngine* engine)
{
    parentClass()->enable(engine);
    if (s_owner && (engine->client_capabilities & IBUS_CAP_SURROUNDING_TEXT))
        ibus_engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
}

void IBusInputMethod::Engine::disable(IBusEngine* engine)
{
    if (s_owner && s_owner->d->current == engine)
        s_owner->d->deliverSimple(InputMethodEvent::Type::FocusOut);
    parentClass()->disable(engine);
}

void IBusInputMethod::Engine::setCursorLocation(IBusEngine* engine, gint x, gint y, gint w, gint h)
{
    parentClass()->set_cursor_location(engine, x, y, w, h);
    if (s_owner)
        s_owner->d->field.caret = QRect(x, y, w, h);
}

void IBusInputMethod::Engine::setCapabilities(IBusEngine* engine, guint caps)
{
    parentClass()->set_capabilities(engine, caps);
    if (!s_owner)
        return;
    s_owner->d->field.surroundingText = caps & IBUS_CAP_SURROUNDING_TEXT;
    // An engine chosen while the field has the focus is told the field's capabilities only after its focus-in, so
    // that is where the field is asked; without a report every deletion would take the slower BackSpaces.
    if (caps & IBUS_CAP_SURROUNDING_TEXT)
        ibus_engine_get_surrounding_text(engine, nullptr, nullptr, nullptr);
}

// The cursor counts Unicode code points. Only the end before it is kept: a field may report its whole content.
// IBus's own copy, which it edits on each deletion the engine asks for (converting all of it to UCS-4 and back),
// gets the same end, the cursor and anchor counted from its start.
void IBusInputMethod::Engine::setSurroundingText(IBusEngine* engine, IBusText* text, guint cursor, guint anchor)
{
    const QString before = surrounding_text::beforeCodePointCaret(ibus_text_get_text(text), cursor);
    const auto kept = guint(before.toStdU32String().size());
    const guint start = cursor - std::min(cursor, kept);
    const guint keptAnchor = anchor < start ? 0 : std::min(anchor - start, kept);
    parentClass()->set_surrounding_text(engine, ibus_text_new_from_string(before.toUtf8().constData()), kept,
                                        keptAnchor);
    if (s_owner)
        s_owner->d->field.textBeforeCaret = before;
}

void IBusInputMethod::Engine::setContentType(IBusEngine* engine, guint purpose, guint hints)
{
    parentClass()->set_content_type(engine, purpose, hints);
    if (s_owner)
        s_owner->d->field.secret = purpose == IBUS_INPUT_PURPOSE_PASSWORD || purpose == IBUS_INPUT_PURPOSE_PIN;
}

void IBusInputMethod::Engine::destroy(IBusObject* object)
{
    if (s_owner && s_owner->d->current == reinterpret_cast<IBusEngine*>(object))
        s_owner->d->current = nullptr;
    IBUS_OBJECT_CLASS(zv_ibus_engine_parent_class)->destroy(object);
}

IBusInputMethod::IBusInputMethod(Config config)
    : d(std::make_unique<Private>())
{
    d->owner = this;
    d->config = std::move(config);
}

IBusInputMethod::IBusInputMethod()
    : IBusInputMethod(Config {})
{ }

// Whoever listens may be going too: nothing is said on the way out.
IBusInputMethod::~IBusInputMethod()
{
    blockSignals(true);
    stop();
}

bool IBusInputMethod::start(Handler handler)
{
    if (d->connection) {
        d->handler = std::move(handler);
        return true;
    }
    if (s_owner) {
        d->failure = QStringLiteral("another engine of this program is registered");
        return false;
    }
    d->handler = std::move(handler);
    const bool registered = d->registerOnBus();
    if (registered)
        s_owner = this;
    // An explicit address is a daemon of the caller's own; the session's may start or restart at any time.
    if (d->config.address.isEmpty())
        d->watchForDaemon();
    return registered;
}

void IBusInputMethod::Private::watchForDaemon()
{
    if (watch)
        return;
    watch = ibus_bus_new_async();
    watchHandler = g_signal_connect(watch, "connected", G_CALLBACK(+[](IBusBus*, gpointer data) {
                                        auto* self = static_cast<IBusInputMethod*>(data);
                                        if (self->isRunning() || (s_owner && s_owner != self))
                                            return;
                                        // A connection the old daemon closed is dropped before the new one.
                                        self->d->closeConnection();
                                        if (self->d->registerOnBus())
                                            s_owner = self;
                                    }),
                                    owner);
}

void IBusInputMethod::Private::stopWatching()
{
    if (!watch)
        return;
    g_signal_handler_disconnect(watch, watchHandler);
    g_object_unref(watch);
    watch = nullptr;
}

bool IBusInputMethod::Private::registerOnBus()
{
    ibus_init();
    const QByteArray address = config.address.isEmpty() ? QByteArray(ibus_get_address()) : config.address.toUtf8();
    if (address.isEmpty()) {
        failure = QStringLiteral("IBus does not run in this session");
        return false;
    }
    GError* error = nullptr;
    connection =
        g_dbus_connection_new_for_address_sync(address.constData(),
                                               GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                                               nullptr, nullptr, &error);
    if (!connection) {
        failure = QString::fromUtf8(error->message);
        g_error_free(error);
        return false;
    }
    g_dbus_connection_set_exit_on_close(connection, false);

    factory = ibus_factory_new(connection);
    const QByteArray componentId = componentName.toUtf8();
    const QByteArray displayName = config.displayName.toUtf8();
    IBusComponent* component = ibus_component_new_varargs(
        "name", componentId.constData(), "description", displayName.constData(), "version", "1", "license", "",
        "author", "", "homepage", "", "command-line", "", "textdomain", "", nullptr);
    for (const IBusEngineEntry& entry : engineEntries()) {
        const QByteArray name = entry.name.toUtf8();
        ibus_factory_add_engine(factory, name.constData(), zv_ibus_engine_get_type());
        ibus_component_add_engine(component, describe(entry));
    }
    GVariant* serialized = ibus_serializable_serialize(IBUS_SERIALIZABLE(component));
    GVariant* reply = g_dbus_connection_call_sync(connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS,
                                                  "RegisterComponent", g_variant_new("(v)", serialized), nullptr,
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
    g_object_unref(component);
    if (!reply) {
        failure = QString::fromUtf8(error->message);
        g_error_free(error);
        closeConnection();
        return false;
    }
    g_variant_unref(reply);
    ownComponentName();
    followIBus();
    return true;
}

// IBus says when the desktop chooses another input source and when its component files change. The first answers
// are waited for, as the registration before them was: whether the welcome guide opens at start depends on them,
// and a guide shown before they came would first say the wrong thing. The notices are followed before the
// questions go out, so that none falls between the two.
void IBusInputMethod::Private::followIBus()
{
    globalEngineNotice = g_dbus_connection_signal_subscribe(
        connection, nullptr, IBUS_INTERFACE_IBUS, "GlobalEngineChanged", IBUS_PATH_IBUS, nullptr,
        G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant* parameters, gpointer data) {
            auto* self = static_cast<Private*>(data);
            if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(s)")))
                return;
            const char* name = nullptr;
            g_variant_get(parameters, "(&s)", &name);
            self->answer(self->isEntry(name), self->listed);
        },
        this, nullptr);
    registryNotice = g_dbus_connection_signal_subscribe(
        connection, nullptr, IBUS_INTERFACE_IBUS, "RegistryChanged", IBUS_PATH_IBUS, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
        [](GDBusConnection*, const char*, const char*, const char*, const char*, GVariant*, gpointer data) {
            static_cast<Private*>(data)->askListed();
        },
        this, nullptr);
    // The daemon ended or restarted: nothing is chosen or listed any more, and the engine no longer runs.
    closedHandler =
        g_signal_connect(connection, "closed", G_CALLBACK(+[](GDBusConnection*, gboolean, GError*, gpointer data) {
                             auto* self = static_cast<Private*>(data);
                             self->chosen = false;
                             self->listed = false;
                             Q_EMIT self->owner->changed();
                         }),
                         this);
    asking = g_cancellable_new();
    chosen = chosenIn(
        g_dbus_connection_call_sync(connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, "org.freedesktop.DBus.Properties",
                                    "Get", g_variant_new("(ss)", IBUS_INTERFACE_IBUS, "GlobalEngine"),
                                    G_VARIANT_TYPE("(v)"), G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    listed = listedIn(g_dbus_connection_call_sync(connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS,
                                                  "GetEnginesByNames", listedQuestion(), G_VARIANT_TYPE("(av)"),
                                                  G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr));
    Q_EMIT owner->changed();
}

// IBus answers with an error while no engine was ever chosen.
bool IBusInputMethod::Private::chosenIn(GVariant* reply) const
{
    if (!reply)
        return false;
    GVariant* boxed = nullptr;
    g_variant_get(reply, "(v)", &boxed);
    GVariant* serialized = g_variant_get_variant(boxed);
    bool ours = false;
    if (IBusSerializable* desc = ibus_serializable_deserialize(serialized)) {
        ours = IBUS_IS_ENGINE_DESC(desc) && isEntry(ibus_engine_desc_get_name(IBUS_ENGINE_DESC(desc)));
        g_object_unref(desc);
    }
    g_variant_unref(serialized);
    g_variant_unref(boxed);
    g_variant_unref(reply);
    return ours;
}

GVariant* IBusInputMethod::Private::listedQuestion() const
{
    const QByteArray name = engineEntries().constFirst().name.toUtf8();
    const char* names[] = {name.constData(), nullptr};
    return g_variant_new("(^as)", names);
}

bool IBusInputMethod::Private::listedIn(GVariant* reply)
{
    if (!reply)
        return false;
    GVariant* descs = g_variant_get_child_value(reply, 0);
    const bool any = g_variant_n_children(descs) > 0;
    g_variant_unref(descs);
    g_variant_unref(reply);
    return any;
}

// IBus lists the engines of the component files it read at its start; it may read them again when they change.
void IBusInputMethod::Private::askListed()
{
    g_dbus_connection_call(
        connection, IBUS_SERVICE_IBUS, IBUS_PATH_IBUS, IBUS_INTERFACE_IBUS, "GetEnginesByNames", listedQuestion(),
        G_VARIANT_TYPE("(av)"), G_DBUS_CALL_FLAGS_NONE, -1, asking,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            GError* error = nullptr;
            GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
            // Cancelled with the connection, whose engine may be gone.
            const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
            if (error)
                g_error_free(error);
            if (cancelled)
                return;
            auto* self = static_cast<Private*>(data);
            self->answer(self->chosen, listedIn(reply));
        },
        this);
}

void IBusInputMethod::Private::answer(bool nowChosen, bool nowListed)
{
    if (nowChosen == chosen && nowListed == listed)
        return;
    chosen = nowChosen;
    listed = nowListed;
    Q_EMIT owner->changed();
}

bool IBusInputMethod::Private::isEntry(const char* engineName) const
{
    const QString name = QString::fromUtf8(engineName);
    const QList<IBusEngineEntry> entries = engineEntries();
    return std::any_of(entries.begin(), entries.end(),
                       [&](const IBusEngineEntry& entry) { return entry.name == name; });
}

QList<IBusEngineEntry> IBusInputMethod::Private::engineEntries() const
{
    if (!config.entries.isEmpty())
        return config.entries;
    return {{config.engineName, config.displayName, config.layout, {}, QStringLiteral("other")}};
}

// When a field asks for an engine of the installed component file while the program is not running, IBus starts
// the program and waits until someone owns the component's name; then it asks that owner for the engine.
void IBusInputMethod::Private::ownComponentName() const
{
    GVariant* reply =
        g_dbus_connection_call_sync(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                                    "RequestName", g_variant_new("(su)", componentName.toUtf8().constData(), 0u),
                                    nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    if (reply)
        g_variant_unref(reply);
}

void IBusInputMethod::stop()
{
    d->handler = nullptr;
    d->stopWatching();
    const bool wasRunning = isRunning();
    d->closeConnection();
    if (s_owner == this)
        s_owner = nullptr;
    if (wasRunning)
        Q_EMIT changed();
}

bool IBusInputMethod::isRunning() const
{
    return d->connection && !g_dbus_connection_is_closed(d->connection);
}

bool IBusInputMethod::isChosen() const
{
    return isRunning() && d->chosen;
}

bool IBusInputMethod::isListed() const
{
    return isRunning() && d->listed;
}

InputField IBusInputMethod::field() const
{
    return d->field;
}

void IBusInputMethod::deleteBeforeCaret(int characters)
{
    if (d->current && characters > 0) {
        ibus_engine_delete_surrounding_text(d->current, -characters, guint(characters));
        d->edited();
    }
}

void IBusInputMethod::commit(const QString& text)
{
    if (d->current) {
        ibus_engine_commit_text(d->current, ibus_text_new_from_string(text.toUtf8().constData()));
        d->edited();
    }
}

// Marked as forwarded, so that GTK hands the key to the widget without passing it through the engine again.
void IBusInputMethod::postKey(int keyCode, quint64 flags)
{
    d->forward(keysymOf(keyCode), evdevCodeOf(keyCode), stateOf(flags) | IBUS_FORWARD_MASK);
}

// Forwarded, the key takes its place behind the keys forwarded before it; GTK applies a commit the moment it
// arrives, ahead of forwarded keys still in its queue. Only a composed character, which no single key types, is
// committed.
void IBusInputMethod::replay(const InputMethodKey& key)
{
    if (!key.text.isEmpty() && key.text != plainText(key.keysym))
        commit(key.text);
    else
        d->forward(key.keysym, key.keycode, key.state | IBUS_FORWARD_MASK);
}

// GTK's text views (a toolkit's input module, which shows preedit text, in a field that reports its text) reset
// for each forwarded key as they take it. IBus's XIM server never resets for them, and terminals are not known to.
bool IBusInputMethod::requestLanded()
{
    constexpr guint textView = IBUS_CAP_PREEDIT_TEXT | IBUS_CAP_SURROUNDING_TEXT;
    d->landingAsked = d->current && (d->current->client_capabilities & textView) == textView && d->resetsToCome > 0;
    return d->landingAsked;
}

QString IBusInputMethod::failure() const
{
    return d->failure;
}

} // namespace zv
