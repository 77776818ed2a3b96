#include "Preferences.h"

#include "platform/LoginItem.h"

#include "core/Defaults.h"
#include "core/Settings.h"

#include <QCoreApplication>

namespace zv {

namespace {

// Stores the new value; true when it differs from the old one.
template <typename T> bool assign(T& field, const T& value)
{
    const bool changed = !(field == value);
    field = value;
    return changed;
}

std::optional<KeyShortcut> readShortcut(const Defaults& defaults, const Setting<QByteArray>& setting,
                                        KeyShortcut fallback)
{
    const std::optional<QByteArray> data = setting.stored(defaults);
    if (!data)
        return fallback;
    if (data->isEmpty())
        return std::nullopt;
    return KeyShortcut::fromJson(*data);
}

// The choice that a setting's stored name stands for; the default's choice when the name is unknown.
template <typename Choice>
Choice readChoice(const Defaults& d, const Setting<QString>& setting,
                  std::optional<Choice> (*fromRawValue)(const QString&))
{
    return fromRawValue(setting.read(d)).value_or(*fromRawValue(setting.fallback));
}

QString readPrefix(const Defaults& d)
{
    return settings::abbreviationPrefix.read(d);
}
bool readPlaySound(const Defaults& d)
{
    return settings::playSound.read(d);
}
QStringList readExcludedApps(const Defaults& d)
{
    return settings::excludedApps.read(d);
}
bool readClipboardHistoryEnabled(const Defaults& d)
{
    return settings::clipboardHistoryEnabled.read(d);
}

} // namespace

Preferences::Preferences(Defaults& defaults, Ports ports, QObject* parent)
    : QObject(parent)
    , m_defaults(defaults)
    , m_ports(std::move(ports))
{
    m_appearance = readAppearance(defaults);
    m_expansionEnabled = readExpansionEnabled(defaults);
    m_playSound = readPlaySound(defaults);
    m_prefix = readPrefix(defaults);
    m_excludedApps = readExcludedApps(defaults);
    m_expansionAnimation = readExpansionAnimation(defaults);
    m_typedLineBreak = readTypedLineBreak(defaults);
    m_searchShortcut = readSearchShortcut(defaults);
    m_clipboardHistoryEnabled = readClipboardHistoryEnabled(defaults);
    m_clipboardKeep = readClipboardKeep(defaults);
    setClipboardShortcut(readClipboardShortcut(defaults));
}

void Preferences::setAppearance(Appearance value)
{
    const bool changed = assign(m_appearance, value);
    settings::appearance.write(m_defaults, rawValue(value));
    applyAppearance();
    if (changed)
        Q_EMIT appearanceChanged();
}

void Preferences::setExpansionEnabled(bool value)
{
    const bool changed = assign(m_expansionEnabled, value);
    settings::expansionEnabled.write(m_defaults, value);
    refreshExpander();
    if (changed)
        Q_EMIT expansionEnabledChanged();
}

void Preferences::setPrefix(const QString& value)
{
    const bool changed = assign(m_prefix, value);
    settings::abbreviationPrefix.write(m_defaults, value);
    if (changed)
        Q_EMIT prefixChanged();
}

void Preferences::setPlaySound(bool value)
{
    const bool changed = assign(m_playSound, value);
    settings::playSound.write(m_defaults, value);
    if (changed)
        Q_EMIT playSoundChanged();
}

std::optional<QString> Preferences::replacePrefix(const QString& value)
{
    if (value == m_prefix)
        return std::nullopt;
    const QString old = m_prefix;
    setPrefix(value);
    return old;
}

void Preferences::addExcludedApps(const QStringList& identifiers)
{
    QStringList apps = m_excludedApps;
    // Identifiers match without case: "Mousepad" already excludes what "mousepad" would.
    for (const QString& identifier : identifiers)
        if (!identifier.isEmpty() && !apps.contains(identifier, Qt::CaseInsensitive))
            apps.append(identifier);
    if (apps != m_excludedApps)
        setExcludedApps(apps);
}

void Preferences::removeExcludedApp(const QString& identifier)
{
    QStringList apps = m_excludedApps;
    apps.removeAll(identifier);
    setExcludedApps(apps);
}

void Preferences::setExcludedApps(const QStringList& value)
{
    const bool changed = assign(m_excludedApps, value);
    settings::excludedApps.write(m_defaults, value);
    if (changed)
        Q_EMIT excludedAppsChanged();
}

void Preferences::setExpansionAnimation(ExpansionEffect value)
{
    const bool changed = assign(m_expansionAnimation, value);
    settings::expansionAnimation.write(m_defaults, zv::rawValue(value));
    if (changed)
        Q_EMIT expansionAnimationChanged();
}

void Preferences::setTypedLineBreak(TypedLineBreak value)
{
    const bool changed = assign(m_typedLineBreak, value);
    settings::typedLineBreak.write(m_defaults, rawValue(value));
    if (changed)
        Q_EMIT typedLineBreakChanged();
}

void Preferences::setSearchShortcut(const std::optional<KeyShortcut>& value)
{
    const bool changed = assign(m_searchShortcut, value);
    writeShortcut(settings::searchShortcut, value);
    registerSearchShortcut();
    if (changed)
        Q_EMIT searchShortcutChanged();
}

void Preferences::setClipboardHistoryEnabled(bool value)
{
    const bool changed = assign(m_clipboardHistoryEnabled, value);
    settings::clipboardHistoryEnabled.write(m_defaults, value);
    registerClipboardShortcut();
    refreshClipboardHistory();
    if (changed)
        Q_EMIT clipboardHistoryEnabledChanged();
}

void Preferences::setClipboardKeep(const ClipboardKeepRule& value)
{
    const bool changed = assign(m_clipboardKeep, value);
    writeClipboardKeep(value, m_defaults);
    refreshClipboardHistory();
    if (changed)
        Q_EMIT clipboardKeepChanged();
}

void Preferences::setClipboardShortcut(const std::optional<KeyShortcut>& value)
{
    const bool changed = assign(m_clipboardShortcut, value);
    writeShortcut(settings::clipboardShortcut, value);
    registerClipboardShortcut();
    if (changed)
        Q_EMIT clipboardShortcutChanged();
}

std::optional<KeyShortcut> Preferences::activeClipboardShortcut() const
{
    return m_clipboardHistoryEnabled ? m_clipboardShortcut : std::nullopt;
}

void Preferences::writeShortcut(const Setting<QByteArray>& setting, const std::optional<KeyShortcut>& shortcut)
{
    // Empty data is the stored form of "no shortcut"; an absent key would mean the default one.
    setting.write(m_defaults, shortcut ? shortcut->toJson() : QByteArray());
}

void Preferences::reloadFromDefaults()
{
    const Defaults& d = m_defaults;
    if (const auto v = readAppearance(d); v != m_appearance)
        setAppearance(v);
    if (const auto v = readExpansionEnabled(d); v != m_expansionEnabled)
        setExpansionEnabled(v);
    if (const auto v = readPlaySound(d); v != m_playSound)
        setPlaySound(v);
    if (const auto v = readPrefix(d); v != m_prefix)
        setPrefix(v);
    if (const auto v = readExcludedApps(d); v != m_excludedApps)
        setExcludedApps(v);
    if (const auto v = readExpansionAnimation(d); v != m_expansionAnimation)
        setExpansionAnimation(v);
    if (const auto v = readTypedLineBreak(d); v != m_typedLineBreak)
        setTypedLineBreak(v);
    if (const auto v = readSearchShortcut(d); v != m_searchShortcut)
        setSearchShortcut(v);
    if (const auto v = readClipboardHistoryEnabled(d); v != m_clipboardHistoryEnabled)
        setClipboardHistoryEnabled(v);
    if (const auto v = readClipboardKeep(d); !(v == m_clipboardKeep))
        setClipboardKeep(v);
    if (const auto v = readClipboardShortcut(d); v != m_clipboardShortcut)
        setClipboardShortcut(v);
}

void Preferences::applyAppearance()
{
    if (m_ports.applyAppearance)
        m_ports.applyAppearance(m_appearance);
}

void Preferences::reapply()
{
    applyAppearance();
    registerSearchShortcut();
    registerClipboardShortcut();
    refreshExpander();
}

void Preferences::registerSearchShortcut()
{
    if (m_ports.registerSearchShortcut)
        m_ports.registerSearchShortcut(m_searchShortcut);
}

void Preferences::registerClipboardShortcut()
{
    if (m_ports.registerClipboardShortcut)
        m_ports.registerClipboardShortcut(activeClipboardShortcut());
}

void Preferences::refreshExpander()
{
    if (m_ports.refreshExpander)
        m_ports.refreshExpander();
}

void Preferences::refreshClipboardHistory()
{
    if (m_ports.refreshClipboardHistory)
        m_ports.refreshClipboardHistory();
}

Preferences::Appearance Preferences::readAppearance(const Defaults& defaults)
{
    return readChoice(defaults, settings::appearance, &appearanceFromRawValue);
}

ExpansionEffect Preferences::readExpansionAnimation(const Defaults& defaults)
{
    return readChoice(defaults, settings::expansionAnimation, &expansionEffectFromRawValue);
}

bool Preferences::readExpansionEnabled(const Defaults& defaults)
{
    return settings::expansionEnabled.read(defaults);
}

Preferences::TypedLineBreak Preferences::readTypedLineBreak(const Defaults& defaults)
{
    return readChoice(defaults, settings::typedLineBreak, &typedLineBreakFromRawValue);
}

std::optional<KeyShortcut> Preferences::readSearchShortcut(const Defaults& defaults)
{
    return readShortcut(defaults, settings::searchShortcut, defaultSearchShortcut);
}

// Earlier versions stored their default at first start, before anyone chose: that one is the default of now.
std::optional<KeyShortcut> Preferences::readClipboardShortcut(const Defaults& defaults)
{
    const std::optional<KeyShortcut> stored =
        readShortcut(defaults, settings::clipboardShortcut, defaultClipboardShortcut);
    return stored == otherEditionsClipboardShortcut ? defaultClipboardShortcut : stored;
}

ClipboardKeepRule Preferences::readClipboardKeep(const Defaults& defaults)
{
    const ClipboardKeepRule::Kind kind = readChoice(defaults, settings::clipboardKeepMode, &keepKindFromRawValue);
    return storedKeepRule(defaults, kind).value_or(defaultKeepRule(ClipboardKeepRule::Kind::Items));
}

std::optional<ClipboardKeepRule> Preferences::storedKeepRule(const Defaults& defaults, ClipboardKeepRule::Kind kind)
{
    const bool days = kind == ClipboardKeepRule::Kind::Days;
    const qint64 count = (days ? settings::clipboardKeepDays : settings::clipboardKeepItems).read(defaults);
    // The count is range-checked before narrowing, so that a huge stored number cannot alias an allowed one.
    if (count < 0 || count > 1000)
        return std::nullopt;
    const ClipboardKeepRule candidate {kind, int(count)};
    return candidate.isAllowed() ? std::optional(candidate) : std::nullopt;
}

ClipboardKeepRule Preferences::defaultKeepRule(ClipboardKeepRule::Kind kind)
{
    if (kind == ClipboardKeepRule::Kind::Days)
        return ClipboardKeepRule::days(int(settings::clipboardKeepDays.fallback));
    return ClipboardKeepRule::items(int(settings::clipboardKeepItems.fallback));
}

void Preferences::writeClipboardKeep(const ClipboardKeepRule& rule, Defaults& defaults)
{
    const bool days = rule.kind == ClipboardKeepRule::Kind::Days;
    settings::clipboardKeepMode.write(defaults, rawValue(rule.kind));
    (days ? settings::clipboardKeepDays : settings::clipboardKeepItems).write(defaults, qint64(rule.count));
}

QString Preferences::rawValue(ClipboardKeepRule::Kind kind)
{
    return kind == ClipboardKeepRule::Kind::Days ? QStringLiteral("days") : QStringLiteral("items");
}

std::optional<ClipboardKeepRule::Kind> Preferences::keepKindFromRawValue(const QString& raw)
{
    for (const auto kind : {ClipboardKeepRule::Kind::Items, ClipboardKeepRule::Kind::Days}) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

QString Preferences::rawValue(Appearance appearance)
{
    switch (appearance) {
    case Appearance::Light:
        return QStringLiteral("light");
    case Appearance::Dark:
        return QStringLiteral("dark");
    case Appearance::System:
        break;
    }
    return QStringLiteral("system");
}

std::optional<Preferences::Appearance> Preferences::appearanceFromRawValue(const QString& raw)
{
    for (Appearance a : {Appearance::System, Appearance::Light, Appearance::Dark}) {
        if (rawValue(a) == raw)
            return a;
    }
    return std::nullopt;
}

QString Preferences::title(Appearance appearance)
{
    switch (appearance) {
    case Appearance::Light:
        return QCoreApplication::translate("Preferences", "Light");
    case Appearance::Dark:
        return QCoreApplication::translate("Preferences", "Dark");
    case Appearance::System:
        break;
    }
    return QCoreApplication::translate("Preferences", "Automatic", "Appearance: follow the system");
}

QString Preferences::rawValue(TypedLineBreak lineBreak)
{
    return lineBreak == TypedLineBreak::Return ? QStringLiteral("return") : QStringLiteral("shift_return");
}

std::optional<Preferences::TypedLineBreak> Preferences::typedLineBreakFromRawValue(const QString& raw)
{
    for (const TypedLineBreak lineBreak : {TypedLineBreak::ShiftReturn, TypedLineBreak::Return}) {
        if (rawValue(lineBreak) == raw)
            return lineBreak;
    }
    return std::nullopt;
}

QString Preferences::title(TypedLineBreak lineBreak)
{
    if (lineBreak == TypedLineBreak::Return)
        return QCoreApplication::translate("Preferences", "Return",
                                           "Settings › Animation: line breaks are typed as Return");
    return QCoreApplication::translate("Preferences", "Shift+Return",
                                       "Settings › Animation: line breaks are typed as Shift and Return");
}

const QStringList& Preferences::prefixChoices()
{
    static const QStringList choices {QStringLiteral(";"), QStringLiteral("."),  QStringLiteral(","),
                                      QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("!"),
                                      QStringLiteral("#"), QStringLiteral("-"),  QStringLiteral("_"),
                                      QStringLiteral("="), QStringLiteral("+"),  QString()};
    return choices;
}

void setLaunchAtLogin(LoginItem& item, bool on, const std::function<void(const QString&)>& showError)
{
    if (const Result<void> done = item.setEnabled(on); !done && showError)
        showError(done.error());
}

} // namespace zv
