#pragma once

#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/Scheduler.h"
#include "expansion/SnippetExpansion.h"
#include "expansion/SnippetSource.h"
#include "preferences/Preferences.h"

#include <QObject>

#include <functional>
#include <memory>

namespace zv {

class Accessibility;
class AccessibilityQueries;
class ClipboardHistory;
class Crypto;
class Keychain;
class Expander;
class ExpansionPipeline;
class HotKeys;
class KeyEventTap;
class KeyPoster;
class KeyboardLayout;
class Panels;
class Pasteboard;
class SettingsSync;
class Sound;
class TextInserter;
class Typewriter;
class WindowFocus;
class Workspace;
class ZivadarItore;

// What the application needs of the desktop; src/main.cpp hands in the X11 implementations, tests the doubles.
struct PlatformServices
{
    KeyEventTap& tap;
    KeyPoster& poster;
    const KeyboardLayout& layout;
    Pasteboard& pasteboard;
    Workspace& workspace;
    const Accessibility& accessibility;
    Sound& sound;
    // The clipboard history's key and cipher; without them the history never has a store.
    Keychain* keychain = nullptr;
    Crypto* crypto = nullptr;
    // The global shortcuts and the floating panels; without hot keys there are no panels.
    HotKeys* hotKeys = nullptr;
    WindowFocus* windowFocus = nullptr;
    AccessibilityQueries* queries = nullptr;
};

// The composition root: builds the one instance of each service, wires the calls that run against the
// subsystem order, and starts everything in the fixed launch order.
class Application : public QObject
{
    Q_OBJECT
public:
    struct Hooks
    {
        std::function<void(Preferences::Appearance)> applyAppearance;
        std::function<bool()> reduceMotion;
        std::function<void(ExpansionEffect, const QString& text, const QString& abbreviation)> showOverlay;
    };

    Application(PlatformServices platform, Defaults& defaults, Scheduler& scheduler, Clock& clock, qint64 ownPid,
                Hooks hooks = {}, QObject* parent = nullptr);
    ~Application() override;

    // Starts the services in order: appearance, snippet store (with its change callback, then loaded with the
    // starter snippets on a first launch), the clipboard history, the expander, the settings sync, and the
    // two-second refresh.
    void launch();
    // The refresh timer's body: takes up a permission granted meanwhile and a pause that has ended.
    void refreshTick();

    static constexpr double refreshInterval = 2.0;

    Preferences& preferences() { return *m_preferences; }
    ZivadarItore& store() { return *m_store; }
    Expander& expander() { return *m_expander; }
    ExpansionPipeline& pipeline() { return *m_pipeline; }
    TextInserter& textInserter() { return *m_inserter; }
    SettingsSync& settingsSync() { return *m_sync; }
    ClipboardHistory& clipboardHistory() { return *m_clipboardHistory; }
    // The search and clipboard history panels; none without hot keys.
    Panels* panels() { return m_panels.get(); }

private:
    SnippetExpansion makeSnippetExpansion();
    Preferences::Ports preferencePorts();
    void startSettingsSync();
    std::unique_ptr<ClipboardHistory> makeClipboardHistory();
    std::unique_ptr<Panels> makePanels(const SnippetExpansion& expansion);

    PlatformServices m_platform;
    Defaults& m_defaults;
    Scheduler& m_scheduler;
    Clock& m_clock;
    Hooks m_hooks;

    std::unique_ptr<Preferences> m_preferences;
    std::unique_ptr<ZivadarItore> m_store;
    std::unique_ptr<SnippetSource> m_snippets;
    std::unique_ptr<TextInserter> m_inserter;
    std::unique_ptr<Typewriter> m_typewriter;
    std::unique_ptr<ExpansionPipeline> m_pipeline;
    std::unique_ptr<Expander> m_expander;
    std::unique_ptr<SettingsSync> m_sync;
    std::unique_ptr<ClipboardHistory> m_clipboardHistory;
    std::unique_ptr<Panels> m_panels;
    Scheduler::TimerId m_refreshTimer = 0;
};

} // namespace zv
