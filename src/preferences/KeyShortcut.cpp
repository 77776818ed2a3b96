#include "KeyShortcut.h"

#include "core/JsonValue.h"
#include "platform/KeyboardLayout.h"

#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <cmath>

namespace zv {

namespace {

constexpr quint32 functionKeys[20] = {122, 120, 99,  118, 96,  97,  98, 100, 101, 109,
                                      103, 111, 105, 107, 113, 106, 64, 79,  80,  90};
constexpr quint32 maxLayoutKeyCode = 65535;
constexpr int maxLayoutUnits = 4;

const QHash<quint32, QString>& keyNames()
{
    static const QHash<quint32, QString> names = [] {
        QHash<quint32, QString> n {
            {36, QStringLiteral("↩")},
            {48, QStringLiteral("⇥")},
            {51, QStringLiteral("⌫")},
            {53, QStringLiteral("⎋")},
            {49,
             QCoreApplication::translate("KeyShortcut", "Space", "Name of the space bar key in a keyboard shortcut")},
            {117, QStringLiteral("⌦")},
            {115, QStringLiteral("↖")},
            {119, QStringLiteral("↘")},
            {116, QStringLiteral("⇞")},
            {121, QStringLiteral("⇟")},
            {123, QStringLiteral("←")},
            {124, QStringLiteral("→")},
            {126, QStringLiteral("↑")},
            {125, QStringLiteral("↓")},
        };
        for (int i = 0; i < 20; ++i)
            n.insert(functionKeys[i], QStringLiteral("F%1").arg(i + 1));
        return n;
    }();
    return names;
}

const QHash<quint32, QString>& keyEquivalents()
{
    static const QHash<quint32, QString> equivalents = [] {
        QHash<quint32, QString> e {
            {36, QString(QChar(0x000D))},  {48, QString(QChar(0x0009))},  {49, QString(QChar(0x0020))},
            {51, QString(QChar(0x0008))},  {117, QString(QChar(0xF728))}, {123, QString(QChar(0xF702))},
            {124, QString(QChar(0xF703))}, {126, QString(QChar(0xF700))}, {125, QString(QChar(0xF701))},
        };
        for (int i = 0; i < 12; ++i)
            e.insert(functionKeys[i], QString(QChar(0xF704 + i)));
        return e;
    }();
    return equivalents;
}

// A whole JSON number in [0, limit]; limit is inclusive.
std::optional<quint64> wholeNumber(const JsonValue* value, double limit)
{
    if (!value || !value->number())
        return std::nullopt;
    const double d = *value->number();
    if (!std::isfinite(d) || d < 0 || d > limit || std::floor(d) != d)
        return std::nullopt;
    return quint64(d);
}

} // namespace

QByteArray KeyShortcut::toJson() const
{
    const JsonObject object {{QStringLiteral("keyCode"), JsonValue(double(keyCode))},
                             {QStringLiteral("modifiers"), JsonValue(double(modifiers))}};
    return JsonValue(object).toJson(JsonLayout::Compact);
}

std::optional<KeyShortcut> KeyShortcut::fromJson(const QByteArray& bytes)
{
    const Result<JsonValue> root = JsonValue::parse(bytes);
    if (!root || !root->isObject())
        return std::nullopt;
    const auto keyCode = wholeNumber(root->member(QStringLiteral("keyCode")), 4294967295.0);
    // 2^64 - 1 is not a double; the largest double below 2^64 is the last one that fits.
    const auto modifiers = wholeNumber(root->member(QStringLiteral("modifiers")), 18446744073709549568.0);
    if (!keyCode || !modifiers)
        return std::nullopt;
    return KeyShortcut {quint32(*keyCode), *modifiers};
}

QString KeyShortcut::displayText(const KeyboardLayout* layout) const
{
    return modifierSymbols(modifiers) + keyName(keyCode, layout);
}

QString KeyShortcut::text(const KeyboardLayout* layout) const
{
    // Bits and names in the desktop's order.
    static const struct
    {
        quint64 flag;
        const char* name;
    } order[] = {
        {ctrl, QT_TRANSLATE_NOOP("KeyShortcut", "Ctrl")},
        {alt, QT_TRANSLATE_NOOP("KeyShortcut", "Alt")},
        {shift, QT_TRANSLATE_NOOP("KeyShortcut", "Shift")},
        {super, QT_TRANSLATE_NOOP("KeyShortcut", "Super")},
    };
    QStringList parts;
    for (const auto& modifier : order)
        if (modifiers & modifier.flag)
            parts << QCoreApplication::translate("KeyShortcut", modifier.name);
    parts << desktopKeyName(keyCode, layout);
    return parts.join(QLatin1Char('+'));
}

QString KeyShortcut::desktopKeyName(quint32 keyCode, const KeyboardLayout* layout)
{
    // The names Qt's key sequences give these keys on this desktop, so that menus and windows agree.
    static const QHash<quint32, const char*> named {
        {keys::Return, QT_TRANSLATE_NOOP("KeyShortcut", "Return")},
        {keys::Tab, QT_TRANSLATE_NOOP("KeyShortcut", "Tab")},
        {keys::Space, QT_TRANSLATE_NOOP("KeyShortcut", "Space")},
        {keys::Delete, QT_TRANSLATE_NOOP("KeyShortcut", "Backspace")},
        {keys::Escape, QT_TRANSLATE_NOOP("KeyShortcut", "Esc")},
        {keys::ForwardDelete, QT_TRANSLATE_NOOP("KeyShortcut", "Del")},
        {keys::Home, QT_TRANSLATE_NOOP("KeyShortcut", "Home")},
        {keys::End, QT_TRANSLATE_NOOP("KeyShortcut", "End")},
        {keys::PageUp, QT_TRANSLATE_NOOP("KeyShortcut", "PgUp")},
        {keys::PageDown, QT_TRANSLATE_NOOP("KeyShortcut", "PgDown")},
        {keys::LeftArrow, QT_TRANSLATE_NOOP("KeyShortcut", "Left")},
        {keys::RightArrow, QT_TRANSLATE_NOOP("KeyShortcut", "Right")},
        {keys::UpArrow, QT_TRANSLATE_NOOP("KeyShortcut", "Up")},
        {keys::DownArrow, QT_TRANSLATE_NOOP("KeyShortcut", "Down")},
    };
    if (const auto it = named.find(keyCode); it != named.end())
        return QCoreApplication::translate("KeyShortcut", *it);
    return keyName(keyCode, layout);
}

QString KeyShortcut::keyName(quint32 keyCode, const KeyboardLayout* layout)
{
    auto it = keyNames().find(keyCode);
    if (it != keyNames().end())
        return *it;
    if (const auto character = layoutCharacter(keyCode, layout))
        return character->toUpper();
    return QStringLiteral("#%1").arg(keyCode);
}

QString KeyShortcut::modifierSymbols(quint64 modifiers)
{
    // The symbols and order the other editions write in the synced "display" field: ⌃ stands for Super, ⌥ for Alt,
    // ⌘ for Ctrl.
    QString symbols;
    if (modifiers & super)
        symbols += QStringLiteral("⌃");
    if (modifiers & alt)
        symbols += QStringLiteral("⌥");
    if (modifiers & shift)
        symbols += QStringLiteral("⇧");
    if (modifiers & ctrl)
        symbols += QStringLiteral("⌘");
    return symbols;
}

std::optional<QString> KeyShortcut::layoutCharacter(quint32 keyCode, const KeyboardLayout* layout)
{
    if (!layout || keyCode > maxLayoutKeyCode)
        return std::nullopt;
    std::optional<QString> character = layout->characterForKeyCode(int(keyCode));
    if (!character || character->isEmpty())
        return std::nullopt;
    return character->left(maxLayoutUnits);
}

QString KeyShortcut::keyEquivalent(quint32 keyCode, const KeyboardLayout* layout)
{
    auto it = keyEquivalents().find(keyCode);
    if (it != keyEquivalents().end())
        return *it;
    return keyName(keyCode, layout).toLower();
}

const QSet<quint32>& KeyShortcut::functionKeyCodes()
{
    static const QSet<quint32> codes(std::begin(functionKeys), std::end(functionKeys));
    return codes;
}

size_t qHash(const KeyShortcut& shortcut, size_t seed)
{
    return qHashMulti(seed, shortcut.keyCode, shortcut.modifiers);
}

} // namespace zv
