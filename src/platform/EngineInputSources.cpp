#include "platform/EngineInputSources.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace zv {

namespace {

const QString fallbackLayout = QStringLiteral("us");

// KEY="value" lines, as /etc/default/keyboard holds them; quotes are optional.
QString shellValue(const QString& text, const QString& key)
{
    const QRegularExpression line(QStringLiteral("^\\s*%1=\"?([^\"\\n]*)\"?\\s*$").arg(key),
                                  QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = line.match(text);
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

QList<XkbLayout> layoutsFromDefaults(const QString& keyboardDefaults)
{
    const QStringList layouts = shellValue(keyboardDefaults, QStringLiteral("XKBLAYOUT")).split(u',');
    const QStringList variants = shellValue(keyboardDefaults, QStringLiteral("XKBVARIANT")).split(u',');
    QList<XkbLayout> result;
    for (qsizetype i = 0; i < layouts.size(); ++i)
        if (!layouts[i].trimmed().isEmpty())
            result.append({layouts[i].trimmed(), i < variants.size() ? variants[i].trimmed() : QString()});
    return result;
}

} // namespace

QString XkbLayout::id() const
{
    return variant.isEmpty() ? layout : layout + u'+' + variant;
}

XkbLayout XkbLayout::fromId(const QString& id)
{
    const qsizetype plus = id.indexOf(u'+');
    if (plus < 0)
        return {id, {}};
    return {id.left(plus), id.mid(plus + 1)};
}

namespace engine_input_sources {

QList<XkbLayout> userLayouts(const QList<InputSource>& desktopSources, const QString& keyboardDefaults)
{
    QList<XkbLayout> layouts;
    for (const InputSource& source : desktopSources)
        if (source.type == u"xkb" && !source.id.isEmpty())
            layouts.append(XkbLayout::fromId(source.id));
    if (layouts.isEmpty())
        layouts = layoutsFromDefaults(keyboardDefaults);
    if (layouts.isEmpty())
        layouts.append({fallbackLayout, {}});
    QList<XkbLayout> unique;
    for (const XkbLayout& layout : layouts)
        if (!unique.contains(layout))
            unique.append(layout);
    return unique;
}

QString engineName(const QString& base, const XkbLayout& layout)
{
    return base + u':' + layout.id();
}

bool hasEngineSource(const QList<InputSource>& sources, const QString& base)
{
    return std::any_of(sources.begin(), sources.end(), [&](const InputSource& source) {
        return source.type == u"ibus" && (source.id == base || source.id.startsWith(base + u':'));
    });
}

QList<InputSource> withEngineSource(const QList<InputSource>& sources, const QString& base,
                                    const QString& keyboardDefaults)
{
    if (hasEngineSource(sources, base))
        return sources;
    const XkbLayout first = userLayouts(sources, keyboardDefaults).constFirst();
    QList<InputSource> result = sources;
    const InputSource ours {QStringLiteral("ibus"), engineName(base, first)};
    const auto layout = std::find(result.begin(), result.end(), InputSource {QStringLiteral("xkb"), first.id()});
    if (layout == result.end()) {
        // Without a layout of its own in the list the desktop would fall back to US English when the user switches
        // away from the engine: the layout the engine uses comes first.
        result.prepend({QStringLiteral("xkb"), first.id()});
        result.insert(1, ours);
    } else {
        result.insert(std::distance(result.begin(), layout) + 1, ours);
    }
    return result;
}

} // namespace engine_input_sources

} // namespace zv
