#pragma once

#include <QObject>
#include <QRect>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

namespace zv {

// One key press as an input method sees it: the key of the focused text field, already turned into a character
// by the user's own layout, before the field has it.
struct InputMethodKey
{
    quint32 keysym = 0; // the X keysym the layout gives the key
    quint32 keycode = 0; // the Linux input (evdev) code of the key's position; 0 when unknown
    quint32 state = 0; // the modifier state as the framework sent it, handed back unchanged when the key is replayed
    int keyCode = 0; // virtual key code of the key's position (keys::KeyCode)
    quint64 flags = 0; // modifier flags (keys::ShiftFlag ...)
    // What the key types, dead keys and Compose sequences resolved: a key that completes a sequence types the
    // composed text. At most 8 UTF-16 units; empty for keys that type nothing.
    QString text;

    bool operator==(const InputMethodKey&) const = default;
};

// The text field that has the keyboard focus, as its toolkit describes it.
struct InputField
{
    // The toolkit reports the text before the caret and deletes from it on request. Without it (terminals, XIM
    // clients, most browsers) text can only be removed with BackSpace presses.
    bool surroundingText = false;
    // A password or PIN field: nothing typed there is matched.
    bool secret = false;
    // The text before the caret as the toolkit last reported it: toolkits report it with each key once asked, or
    // only when it changed, so it is the text the field held when it handed over the latest key. None before the
    // first report in this field.
    std::optional<QString> textBeforeCaret;
    // The caret's rectangle in screen coordinates, when the toolkit tells it.
    std::optional<QRect> caret;
};

struct InputMethodEvent
{
    enum class Type {
        KeyDown,
        // The field gained or lost the keyboard, or its toolkit reset the input (a click moved the caret): what was
        // typed before no longer precedes the caret.
        FocusIn,
        FocusOut,
        Reset,
        // Everything posted before the last requestLanded() has reached the field.
        Landed,
    };

    Type type = Type::KeyDown;
    InputMethodKey key; // for KeyDown
};

// What hands the engine its keys, for the words the user reads about it.
enum class InputMethodFramework {
    IBus, // an input source of IBus, which the user chooses
    Compositor, // the compositor's own input method protocol (wlroots compositors)
};

// This program as the desktop's input method engine: it sees every key typed into a text field before the field
// does, may keep a key from the field, and edits the field itself. Events are delivered on the main thread; the
// handler answers a key at once, because the field waits for the answer before it goes on.
class InputMethodEngine : public QObject
{
    Q_OBJECT
public:
    // For KeyDown: true when the key is used here and must not reach the field. Ignored for other events.
    using Handler = std::function<bool(const InputMethodEvent&)>;

    virtual ~InputMethodEngine() = default;

    // Offers the engine to the desktop's input method framework; false when the framework cannot be reached.
    // Until then, and after stop(), keys go to the fields untouched.
    virtual bool start(Handler handler) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    // Whether the desktop has made this engine its input source, so that keys come to it; false while not running.
    virtual bool isChosen() const = 0;
    // Whether the framework lists the engine among the input sources the desktop offers: IBus lists only the
    // engines of its installed component files, whatever registers while it runs. False while not running.
    virtual bool isListed() const = 0;
    virtual InputMethodFramework framework() const { return InputMethodFramework::IBus; }
    // Another input method serves the seat, and the compositor gives the keys to it alone.
    virtual bool anotherHoldsTheSeat() const { return false; }
    virtual InputField field() const = 0;

    // Edits of the focused field, applied in the order they are called.
    // Removes `characters` Unicode code points before the caret; only where field().surroundingText.
    virtual void deleteBeforeCaret(int characters) = 0;
    virtual void commit(const QString& text) = 0;
    // A key pair (key code, modifier flags) for the field alone: BackSpace, the Left arrow. It never comes back
    // to the handler.
    virtual void postKey(int keyCode, quint64 flags) = 0;
    // Hands on a key that the handler kept back before, as if it had gone to the field at once.
    virtual void replay(const InputMethodKey& key) = 0;
    // Asks for a Landed event once the field has taken everything posted before this call, and says whether the
    // field will tell. One that cannot never sends it: whoever asks waits a short while and then goes on; one that
    // can is waited for longer, but not for ever.
    virtual bool requestLanded() = 0;

Q_SIGNALS:
    // After isRunning, isChosen, isListed, framework or anotherHoldsTheSeat may answer differently: the user chose
    // another input source in the desktop's menu, the framework came or went. Those answers never wait on the
    // framework, so a listener reads them again at once.
    void changed();
};

} // namespace zv
