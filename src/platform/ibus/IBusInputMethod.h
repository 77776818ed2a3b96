#pragma once

#include "IBusEngineEntries.h"
#include "platform/InputMethodEngine.h"

#include <QString>

#include <memory>

namespace zv {

// The engine on IBus, the input method framework of GNOME and of most other Linux desktops: while this program
// runs, it registers an engine on the IBus bus, and IBus hands it the keys of the focused field once the user has
// chosen it as the input source. The engine lives on this process's own connection, so IBus forgets it when the
// program ends, and the fields get their keys untouched again. With the session's IBus (no address given) it also
// watches for ibus-daemon: an engine that could not register, or whose daemon restarted, registers as soon as one
// runs, even after start() said false. Everything runs on the main thread, through the GLib main context that Qt's
// event loop runs.
class IBusInputMethod final : public InputMethodEngine
{
public:
    struct Config
    {
        // The bus of IBus; empty: the one of this session (IBUS_ADDRESS, else the address file IBus writes).
        QString address;
        // The engine's name, as the desktop's input source names it.
        QString engineName = QStringLiteral("lumeno-zivadari");
        // The keyboard layout IBus applies while the engine is chosen; "default" keeps the current one.
        QString layout = QStringLiteral("default");
        QString displayName = QStringLiteral("Lumeno Zivadari");
        // The input sources the engine offers, one per keyboard layout (IBusEngineEntries); empty: the one entry
        // above.
        QList<IBusEngineEntry> entries = {};
    };

    // The name IBus knows the program by: a component file of that name lets IBus start the program, and the
    // running program owns the name on the IBus bus.
    static const QString componentName;

    explicit IBusInputMethod(Config config);
    IBusInputMethod();
    ~IBusInputMethod() override;
    IBusInputMethod(const IBusInputMethod&) = delete;
    IBusInputMethod& operator=(const IBusInputMethod&) = delete;

    bool start(Handler handler) override;
    void stop() override;
    bool isRunning() const override;
    // IBus's global engine is one of the entries: the desktop's input source switcher sets it.
    bool isChosen() const override;
    // IBus knows the plain entry from a component file.
    bool isListed() const override;
    InputField field() const override;

    void deleteBeforeCaret(int characters) override;
    void commit(const QString& text) override;
    void postKey(int keyCode, quint64 flags) override;
    void replay(const InputMethodKey& key) override;
    // GTK's text views tell by their resets; IBus's XIM server and terminals never do.
    bool requestLanded() override;

    // Why start() failed, for the log.
    QString failure() const;

    // The engine object's side: what IBus calls on it.
    struct Engine;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace zv
