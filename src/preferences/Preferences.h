#pragma once

#include "ClipboardKeepRule.h"
#include "ExpansionEffect.h"
#include "KeyShortcut.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

namespace zv {

class Defaults;
template <typename T> struct Setting;

// The user's settings, each a property backed by a key of the user defaults. Assigning a property stores it,
// writes its key and runs its side effect every time, also for an equal value: a call through `Ports` into the
// subsystem that owns the behaviour, which the application wires at start-up. Views learn of real changes only,
// through the change signals; no side effect goes through a signal, nor a change through a port.
class Preferences : public QObject
{
    Q_OBJECT
public:
    enum class Appearance { System, Light, Dark };
    enum class TypedLineBreak { ShiftReturn, Return };

    // The side effects of settings on the rest of the application. Each optional: an empty one leaves its side
    // effect out, as for preferences used on their own.
    struct Ports
    {
        std::function<void(Appearance)> applyAppearance;
        std::function<void()> refreshExpander;
        std::function<void(const std::optional<KeyShortcut>&)> registerSearchShortcut;
        std::function<void(const std::optional<KeyShortcut>&)> registerClipboardShortcut;
        std::function<void()> refreshClipboardHistory;
    };

    // Free on GNOME, KDE, Xfce, Cinnamon, MATE, openbox, fluxbox and i3 and with IBus and fcitx running: window
    // managers hold Alt+Space for their window menu (i3 Shift+Alt+Space too), input methods Super+Space and
    // Ctrl+Space.
    static constexpr KeyShortcut defaultSearchShortcut {49, KeyShortcut::ctrl | KeyShortcut::shift};
    static constexpr KeyShortcut defaultClipboardShortcut {49, KeyShortcut::ctrl | KeyShortcut::alt};
    // The other editions' defaults (Option-Space, Shift-Option-Space), Alt+Space and Shift+Alt+Space here: in the
    // settings-sync file they stand for the defaults of each edition. The clipboard one is also what earlier
    // versions stored here at first start without the user choosing it.
    static constexpr KeyShortcut otherEditionsSearchShortcut {49, KeyShortcut::alt};
    static constexpr KeyShortcut otherEditionsClipboardShortcut {49, KeyShortcut::alt | KeyShortcut::shift};

    // Reads every key; only the clipboard shortcut goes through its setter, so that its key is written and the
    // hot-key service learns it once.
    explicit Preferences(Defaults& defaults, Ports ports = {}, QObject* parent = nullptr);

    Appearance appearance() const { return m_appearance; }
    bool expansionEnabled() const { return m_expansionEnabled; }
    QString prefix() const { return m_prefix; }
    bool playSound() const { return m_playSound; }
    QStringList excludedApps() const { return m_excludedApps; }
    ExpansionEffect expansionAnimation() const { return m_expansionAnimation; }
    TypedLineBreak typedLineBreak() const { return m_typedLineBreak; }
    std::optional<KeyShortcut> searchShortcut() const { return m_searchShortcut; }
    bool clipboardHistoryEnabled() const { return m_clipboardHistoryEnabled; }
    ClipboardKeepRule clipboardKeep() const { return m_clipboardKeep; }
    std::optional<KeyShortcut> clipboardShortcut() const { return m_clipboardShortcut; }

    void setAppearance(Appearance value);
    void setExpansionEnabled(bool value);
    void setPrefix(const QString& value);
    // Sets the prefix; the one it replaced, or nothing when it stays as it was.
    std::optional<QString> replacePrefix(const QString& value);
    void setPlaySound(bool value);
    void setExcludedApps(const QStringList& value);
    // Adds the applications that are not excluded yet, each once; empty identifiers are no applications.
    void addExcludedApps(const QStringList& identifiers);
    // Removes every entry of the application.
    void removeExcludedApp(const QString& identifier);
    void setExpansionAnimation(ExpansionEffect value);
    void setTypedLineBreak(TypedLineBreak value);
    void setSearchShortcut(const std::optional<KeyShortcut>& value);
    void setClipboardHistoryEnabled(bool value);
    void setClipboardKeep(const ClipboardKeepRule& value);
    void setClipboardShortcut(const std::optional<KeyShortcut>& value);

    // Re-reads every key after the settings sync stored values; assigns only what differs, so side effects run
    // for real changes only.
    void reloadFromDefaults();
    void applyAppearance();
    // Runs again, in this order, the side effects that hold outside the preferences: applies the appearance, hands
    // both hot keys to their service and refreshes the expander. A reload runs them only for what changed; after
    // settings arrived from another computer they all run once more.
    void reapply();
    // The clipboard hot key as the hot-key service should hold it: the shortcut while the history is on.
    std::optional<KeyShortcut> activeClipboardShortcut() const;

    static Appearance readAppearance(const Defaults& defaults);
    static bool readExpansionEnabled(const Defaults& defaults);
    static ExpansionEffect readExpansionAnimation(const Defaults& defaults);
    static TypedLineBreak readTypedLineBreak(const Defaults& defaults);
    static std::optional<KeyShortcut> readSearchShortcut(const Defaults& defaults);
    static std::optional<KeyShortcut> readClipboardShortcut(const Defaults& defaults);
    static ClipboardKeepRule readClipboardKeep(const Defaults& defaults);
    static void writeClipboardKeep(const ClipboardKeepRule& rule, Defaults& defaults);
    // The rule of this kind with the count stored for it; nothing when that count is not an allowed one.
    static std::optional<ClipboardKeepRule> storedKeepRule(const Defaults& defaults, ClipboardKeepRule::Kind kind);
    // The rule of this kind with the default count for it.
    static ClipboardKeepRule defaultKeepRule(ClipboardKeepRule::Kind kind);

    static QString rawValue(Appearance appearance);
    static std::optional<Appearance> appearanceFromRawValue(const QString& raw);
    static QString title(Appearance appearance);
    static QString rawValue(TypedLineBreak lineBreak);
    static std::optional<TypedLineBreak> typedLineBreakFromRawValue(const QString& raw);
    static QString rawValue(ClipboardKeepRule::Kind kind);
    static std::optional<ClipboardKeepRule::Kind> keepKindFromRawValue(const QString& raw);
    static QString title(TypedLineBreak lineBreak);
    // The abbreviation prefixes the settings offer and the settings sync accepts; the last is "no prefix".
    static const QStringList& prefixChoices();

Q_SIGNALS:
    void appearanceChanged();
    void expansionEnabledChanged();
    void prefixChanged();
    void playSoundChanged();
    void excludedAppsChanged();
    void expansionAnimationChanged();
    void typedLineBreakChanged();
    void searchShortcutChanged();
    void clipboardHistoryEnabledChanged();
    void clipboardKeepChanged();
    void clipboardShortcutChanged();

private:
    void writeShortcut(const Setting<QByteArray>& setting, const std::optional<KeyShortcut>& shortcut);
    // The side effects of `Ports`, each left out while its port is empty.
    void registerSearchShortcut();
    void registerClipboardShortcut();
    void refreshExpander();
    void refreshClipboardHistory();

    Defaults& m_defaults;
    Ports m_ports;

    Appearance m_appearance = Appearance::System;
    bool m_expansionEnabled = true;
    QString m_prefix;
    bool m_playSound = false;
    QStringList m_excludedApps;
    ExpansionEffect m_expansionAnimation = ExpansionEffect::Off;
    TypedLineBreak m_typedLineBreak = TypedLineBreak::ShiftReturn;
    std::optional<KeyShortcut> m_searchShortcut;
    bool m_clipboardHistoryEnabled = false;
    ClipboardKeepRule m_clipboardKeep;
    std::optional<KeyShortcut> m_clipboardShortcut;
};

class LoginItem;

// Registers or unregisters the application as a login item. A failure is handed to `showError` (the platform's
// own message); nothing is stored in the user defaults either way.
void setLaunchAtLogin(LoginItem& item, bool on, const std::function<void(const QString&)>& showError);

} // namespace zv
