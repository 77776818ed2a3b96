#include "Preferences.h"

#include "platform/LoginItem.h"

#include "core/Defaults.h"

#include <QCoreApplication>

namespace zv {

namespace {

const QString appearanceKey = QStringLiteral("appearance");
const QString expansionEnabledKey = QStringLiteral("expansionEnabled");
const QString prefixKey = QStringLiteral("abbreviationPrefix");
const QString playSoundKey = QStringLiteral("playSound");
const QString excludedAppsKey = QStringLiteral("excludedApps");
const QString expansionAnimationKey = QStringLiteral("expansionAnimation");
const QString typedLineBreakKey = QStringLiteral("typedLineBreak");
const QString searchShortcutKey = QStringLiteral("searchShortcut");
const QString clipboardHistoryEnabledKey = QStringLiteral("clipboardHistoryEnabled");
const QString clipboardKeepModeKey = QStringLiteral("clipboardKeepMode");
const QString clipboardKeepDaysKey = QStringLiteral("clipboardKeepDays");
const QString clipboardKeepItemsKey = QStringLiteral("clipboardKeepItems");
const QString clipboardShortcutKey = QStringLiteral("clipboardShortcut");

// Stores the new value; true when it differs from the old one.
template <typename T> bool assign(T& field, const T& value)
{
    const bool changed = !(field == value);
    field = value;
    return changed;
}

std::optional<KeyShortcut> readShortcut(const Defaults& defaults, const QString& key, KeyShortcut fallback)
{
    const std::optional<QByteArray> data = defaults.bytesValue(key);
    if (!data)
        return fallback;
    if (data->isEmpty())
        return std::nullopt;
    return KeyShortcut::fromJson(*data);
}

QString readPrefix(const Defaults& d)
{
    return d.textValue(prefixKey).value_or(QStringLiteral(";"));
}
bool readPlaySound(const Defaults& d)
{
    return d.boolValue(playSoundKey).value_or(false);
}
QStringList readExcludedApps(const Defaults& d)
{
    return d.textListValue(excludedAppsKey).value_or(QStringList {});
}
bool readClipboardHistoryEnabled(const Defaults& d)
{
    return d.boolValue(clipboardHistoryEnabledKey).value_or(false);
}

ExpansionEffect readExpansionAnimation(const Defaults& d)
{
    const std::optional<QString> raw = d.textValue(expansionAnimationKey);
    return raw ? expansionEffectFromRawValue(*raw).value_or(ExpansionEffect::Off) : ExpansionEffect::Off;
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
    m_defaults.set(appearanceKey, rawValue(value));
    applyAppearance();
    if (changed)
        Q_EMIT appearanceChanged();
}

void Preferences::setExpansionEnabled(bool value)
{
    const bool changed = assign(m_expansionEnabled, value);
    m_defaults.set(expansionEnabledKey, value);
    call(m_ports.refreshExpander);
    if (changed)
        Q_EMIT expansionEnabledChanged();
}

void Preferences::setPrefix(const QString& value)
{
    const bool changed = assign(m_prefix, value);
    m_defaults.set(prefixKey, value);
    if (changed)
        Q_EMIT prefixChanged();
}

void Preferences::setPlaySound(bool value)
{
    const bool changed = assign(m_playSound, value);
    m_defaults.set(playSoundKey, value);
    if (changed)
        Q_EMIT playSoundChanged();
}

void Preferences::setExcludedApps(const QStringList& value)
{
    const bool changed = assign(m_excludedApps, value);
    m_defaults.set(excludedAppsKey, value);
    if (changed)
        Q_EMIT excludedAppsChanged();
}

void Preferences::setExpansionAnimation(ExpansionEffect value)
{
    const bool changed = assign(m_expansionAnimation, value);
    m_defaults.set(expansionAnimationKey, zv::rawValue(value));
    if (changed)
        Q_EMIT expansionAnimationChanged();
}

void Preferences::setTypedLineBreak(TypedLineBreak value)
{
    const bool changed = assign(m_typedLineBreak, value);
    m_defaults.set(typedLineBreakKey, rawValue(value));
    if (changed)
        Q_EMIT typedLineBreakChanged();
}

void Preferences::setSearchShortcut(const std::optional<KeyShortcut>& value)
{
    const bool changed = assign(m_searchShortcut, value);
    writeShortcut(searchShortcutKey, value);
    call(m_ports.registerSearchShortcut, m_searchShortcut);
    if (changed)
        Q_EMIT searchShortcutChanged();
}

void Preferences::setClipboardHistoryEnabled(bool value)
{
    const bool changed = assign(m_clipboardHistoryEnabled, value);
    m_defaults.set(clipboardHistoryEnabledKey, value);
    call(m_ports.registerClipboardShortcut, activeClipboardShortcut());
    call(m_ports.refreshClipboardHistory);
    if (changed)
        Q_EMIT clipboardHistoryEnabledChanged();
}

void Preferences::setClipboardKeep(const ClipboardKeepRule& value)
{
    const bool changed = assign(m_clipboardKeep, value);
    writeClipboardKeep(value, m_defaults);
    call(m_ports.refreshClipboardHistory);
    if (changed)
        Q_EMIT clipboardKeepChanged();
}

void Preferences::setClipboardShortcut(const std::optional<KeyShortcut>& value)
{
    const bool changed = assign(m_clipboardShortcut, value);
    writeShortcut(clipboardShortcutKey, value);
    call(m_ports.registerClipboardShortcut, activeClipboardShortcut());
    if (changed)
        Q_EMIT clipboardShortcutChanged();
}

std::optional<KeyShortcut> Preferences::activeClipboardShortcut() const
{
    return m_clipboardHistoryEnabled ? m_clipboardShortcut : std::nullopt;
}

void Preferences::writeShortcut(const QString& key, const std::optional<KeyShortcut>& shortcut)
{
    // Empty data is the stored form of "no shortcut"; an absent key would mean the default one.
    m_defaults.set(key, shortcut ? shortcut->toJson() : QByteArray());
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
    call(m_ports.applyAppearance, m_appearance);
}

Preferences::Appearance Preferences::readAppearance(const Defaults& defaults)
{
    const std::optional<QString> raw = defaults.textValue(appearanceKey);
    return raw ? appearanceFromRawValue(*raw).value_or(Appearance::System) : Appearance::System;
}

bool Preferences::readExpansionEnabled(const Defaults& defaults)
{
    return defaults.boolValue(expansionEnabledKey).value_or(true);
}

Preferences::TypedLineBreak Preferences::readTypedLineBreak(const Defaults& defaults)
{
    return defaults.textValue(typedLineBreakKey) == QStringLiteral("return") ? TypedLineBreak::Return
                                                                             : TypedLineBreak::ShiftReturn;
}

std::optional<KeyShortcut> Preferences::readSearchShortcut(const Defaults& defaults)
{
    return readShortcut(defaults, searchShortcutKey, defaultSearchShortcut);
}

std::optional<KeyShortcut> Preferences::readClipboardShortcut(const Defaults& defaults)
{
    return readShortcut(defaults, clipboardShortcutKey, defaultClipboardShortcut);
}

ClipboardKeepRule Preferences::readClipboardKeep(const Defaults& defaults)
{
    const bool days = defaults.textValue(clipboardKeepModeKey) == QStringLiteral("days");
    const qint64 count = days ? defaults.integerValue(clipboardKeepDaysKey).value_or(7)
                              : defaults.integerValue(clipboardKeepItemsKey).value_or(50);
    const auto kind = days ? ClipboardKeepRule::Kind::Days : ClipboardKeepRule::Kind::Items;
    // The count is range-checked before narrowing, so that a huge stored number cannot alias an allowed one.
    if (count < 0 || count > 1000)
        return ClipboardKeepRule::items(50);
    const ClipboardKeepRule candidate { kind, int(count) };
    return candidate.isAllowed() ? candidate : ClipboardKeepRule::items(50);
}

void Preferences::writeClipboardKeep(const ClipboardKeepRule& rule, Defaults& defaults)
{
    const bool days = rule.kind == ClipboardKeepRule::Kind::Days;
    defaults.set(clipboardKeepModeKey, days ? QStringLiteral("days") : QStringLiteral("items"));
    defaults.set(days ? clipboardKeepDaysKey : clipboardKeepItemsKey, qint64(rule.count));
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
    for (Appearance a : { Appearance::System, Appearance::Light, Appearance::Dark }) {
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
    static const QStringList choices { QStringLiteral(";"), QStringLiteral("."),  QStringLiteral(","),
                                       QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("!"),
                                       QStringLiteral("#"), QStringLiteral("-"),  QStringLiteral("_"),
                                       QStringLiteral("="), QStringLiteral("+"),  QString() };
    return choices;
}

void setLaunchAtLogin(LoginItem& item, bool on, const std::function<void(const QString&)>& showError)
{
    if (const auto error = item.setEnabled(on); error && showError)
        showError(*error);
}

} // namespace zv
