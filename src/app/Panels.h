#pragma once

#include "expansion/CaretSource.h"
#include "expansion/SnippetExpansion.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace zv {

class Accessibility;
class AccessibilityQueries;
class BackgroundQueue;
class ClipboardHistory;
class ClipboardHistoryPanel;
class Clock;
class ExpansionPipeline;
class HotKeys;
class InputMethodInsertion;
class Pasteboard;
class Preferences;
class Scheduler;
class SearchHotKey;
class SearchInsertion;
class SearchPanel;
class SnippetSource;
class Sound;
class WindowFocus;

// The two floating panels and the global shortcuts that open them. Each panel is made the first time it is shown
// and kept for the rest of the run; the hot keys toggle them, the menus only show them.
class Panels : public QObject
{
    Q_OBJECT
public:
    struct Deps
    {
        HotKeys& hotKeys;
        Preferences& preferences;
        const SnippetSource& library;
        ClipboardHistory& history;
        ExpansionPipeline& pipeline;
        const Accessibility& accessibility;
        Pasteboard& pasteboard;
        Sound& sound;
        Scheduler& scheduler;
        const Clock& clock;
        SnippetExpansion expansion;
        AccessibilityQueries* queries = nullptr; // none: the panels open at the mouse
        WindowFocus* focus = nullptr; // none: the keyboard is not handed back on closing
        // Where the panels open in a Wayland session; none: at the caret `queries` find.
        std::optional<CaretSource> caret = std::nullopt;
        BackgroundQueue* background = nullptr; // where the search panel indexes a large library
        InputMethodInsertion* inputMethod = nullptr; // none: without the permission, the snippet is left to paste
    };

    explicit Panels(Deps services, QObject* parent = nullptr);
    ~Panels() override;

    // Start-up: the hot keys' actions and handler, the search shortcut, and the clipboard shortcut while the
    // history is on.
    void start();

    // The menus' "Search Zivadari…" and "Clipboard History…".
    void showSearch();
    void showClipboardHistory();
    // The hot keys' actions.
    void toggleSearch();
    void toggleClipboardHistory();
    // The snippet library changed: an open search panel ranks its results again.
    void libraryChanged();

    SearchHotKey& hotKey() { return *m_hotKey; }
    // Made on first use.
    SearchPanel& searchPanel();
    ClipboardHistoryPanel& clipboardPanel();

Q_SIGNALS:
    // What the panels open: the welcome guide, which asks for the permission to paste, and the library window.
    void permissionWindowRequested();
    void libraryRequested();

private:
    Deps m_services;
    std::unique_ptr<SearchHotKey> m_hotKey;
    std::unique_ptr<SearchInsertion> m_insertion;
    std::unique_ptr<SearchPanel> m_searchPanel;
    std::unique_ptr<ClipboardHistoryPanel> m_clipboardPanel;
};

} // namespace zv
