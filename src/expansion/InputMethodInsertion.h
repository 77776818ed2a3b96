#pragma once

#include "InputMethodExpander.h"
#include "SnippetExpansion.h"
#include "TextInserter.h"
#include "library/SnippetLibrary.h"
#include "platform/Pasteboard.h"
#include "platform/RemoteKeyboard.h"

#include <QObject>

#include <functional>
#include <optional>

namespace zv {

// What the panels insert where this program may not post keys (a Wayland session) but is the input method: plain
// text goes in through the input method's commit once the keyboard is back in the field; formatted text and
// pictures are put on the clipboard and pasted with the desktop's remote keyboard, which the desktop lends after
// asking the user once. Where it lends none (or the user said no), their plain text goes in instead, and the user
// is told why, once per reason and run.
class InputMethodInsertion : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        InputMethodExpander& expander;
        TextInserter& inserter; // writes the clipboard for the paste and restores it afterwards
        const Pasteboard& pasteboard; // what the user had copied, for "{clipboard}"
        SnippetExpansion expansion;
        RemoteKeyboard* keyboard = nullptr; // none: the desktop has none to lend
    };
    struct Ports
    {
        // Reads the token of an earlier consent, handed to the desktop when the keyboard is asked for; the answer
        // may come later (the keyring is asked off the main thread), empty where there is none. Optional.
        std::function<void(std::function<void(const QString& token)> done)> readRestoreToken;
        // Tells the user why formatting went in as plain text. Optional.
        std::function<void(const QString& why)> tell;
    };

    InputMethodInsertion(Deps deps, Ports ports, QObject* parent = nullptr);
    ~InputMethodInsertion() override;

    // Whether the input method runs, so that something can go in this way.
    bool isAvailable() const { return m_deps.expander.isRunning(); }
    // Asks for the remote keyboard at the start where an earlier consent left a token, so that the first paste
    // needs no dialog.
    void connectIfConsented();

    // A snippet chosen in the search panel.
    void insertSnippet(const Snippet& snippet);
    // A clipboard history item's content.
    void insertItems(const QList<PasteboardItem>& items);
    // A formatted snippet typed by its abbreviation, into the field that has the keyboard: pasted when the desktop
    // lends its keyboard (true); else false, and its plain text is to go in. The first one asks the desktop for the
    // keyboard, for the ones after it.
    bool pasteTyped(const PasteboardItem& item);

    static QString unavailableText();
    static QString refusedText();

private:
    struct Paste
    {
        QList<PasteboardItem> items;
        QString plain;
        int plainCursorOffset = 0;
    };
    void paste(Paste paste);
    enum class WithoutToken { Ask, Wait };
    // Asks the desktop for its keyboard with the stored token, once it is read; without one only when `Ask`.
    void connectKeyboard(WithoutToken withoutToken);
    void keyboardStateChanged();
    void pasteNow(const Paste& paste);
    void insertPlainInstead(const Paste& paste, RemoteKeyboard::State why);
    void tellOnce(RemoteKeyboard::State why);

    Deps m_deps;
    Ports m_ports;
    std::optional<Paste> m_waiting; // for the desktop's answer about the keyboard
    bool m_toldUnavailable = false;
    bool m_toldRefused = false;
    bool m_readingToken = false; // one read of the keyring at a time
    bool m_askWithoutToken = false; // a paste waits: without a token the desktop asks the user
};

} // namespace zv
