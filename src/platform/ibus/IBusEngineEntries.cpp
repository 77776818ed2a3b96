#include "IBusEngineEntries.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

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

// "German (no dead keys)" reads "German, no dead keys" inside the entry's own parentheses.
QString flattened(const QString& description)
{
    QString text = description;
    text.replace(QStringLiteral(" ("), QStringLiteral(", "));
    text.remove(u'(');
    text.remove(u')');
    return text;
}

// The ISO 639 code IBus shows the language by; "other" when the layout names none.
QString languageOf(const std::optional<XkbLayoutCatalog::Info>& info)
{
    return info && !info->language.isEmpty() ? info->language : QStringLiteral("other");
}

struct ConfigItem
{
    QString name;
    QString description;
    QString language;
};

// Reads one <configItem> from its start tag to its end.
ConfigItem readConfigItem(QXmlStreamReader& xml)
{
    ConfigItem item;
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        xml.readNext();
        if (xml.isEndElement()) {
            --depth;
            continue;
        }
        if (!xml.isStartElement())
            continue;
        if (depth == 1 && xml.name() == u"name")
            item.name = xml.readElementText();
        else if (depth == 1 && xml.name() == u"description")
            item.description = xml.readElementText();
        else if (xml.name() == u"iso639Id" && item.language.isEmpty())
            item.language = xml.readElementText();
        else
            ++depth;
    }
    return item;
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

XkbLayoutCatalog XkbLayoutCatalog::fromRulesXml(const QByteArray& xml)
{
    XkbLayoutCatalog catalog;
    QXmlStreamReader reader(xml);
    // A variant's language is its layout's unless it names its own.
    ConfigItem layout;
    bool inVariant = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && reader.name() == u"layout") {
            layout = {};
            inVariant = false;
        } else if (reader.isStartElement() && reader.name() == u"variant") {
            inVariant = true;
        } else if (reader.isStartElement() && reader.name() == u"configItem") {
            const ConfigItem item = readConfigItem(reader);
            if (!inVariant) {
                layout = item;
                catalog.m_infos.insert(item.name, {item.description, item.language});
            } else if (!layout.name.isEmpty()) {
                catalog.m_infos.insert(layout.name + u'+' + item.name,
                                       {item.description, item.language.isEmpty() ? layout.language : item.language});
            }
        } else if (reader.isEndElement() && reader.name() == u"variant") {
            inVariant = false;
        }
    }
    return catalog;
}

XkbLayoutCatalog XkbLayoutCatalog::system()
{
    QFile file(QStringLiteral("/usr/share/X11/xkb/rules/evdev.xml"));
    return fromRulesXml(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

std::optional<XkbLayoutCatalog::Info> XkbLayoutCatalog::find(const XkbLayout& layout) const
{
    const auto it = m_infos.constFind(layout.id());
    if (it == m_infos.constEnd())
        return std::nullopt;
    return *it;
}

namespace IBusEngineEntries {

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

QList<XkbLayout> userLayouts(const InputSources* desktopSources)
{
    QString text;
    if (!qEnvironmentVariableIsEmpty("XKB_DEFAULT_LAYOUT")) {
        text = QStringLiteral("XKBLAYOUT=\"%1\"\nXKBVARIANT=\"%2\"\n")
                   .arg(qEnvironmentVariable("XKB_DEFAULT_LAYOUT"), qEnvironmentVariable("XKB_DEFAULT_VARIANT"));
    } else {
        QFile defaults(QStringLiteral("/etc/default/keyboard"));
        if (defaults.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(defaults.readAll());
    }
    return userLayouts(desktopSources && desktopSources->available() ? desktopSources->sources() : QList<InputSource>(),
                       text);
}

QString engineName(const QString& base, const XkbLayout& layout)
{
    return base + u':' + layout.id();
}

QList<IBusEngineEntry> entries(const QString& base, const QString& display, const QList<XkbLayout>& layouts,
                               const XkbLayoutCatalog& catalog)
{
    QList<IBusEngineEntry> result {{base, display, QStringLiteral("default"), {}, QStringLiteral("other")}};
    for (const XkbLayout& layout : layouts) {
        const std::optional<XkbLayoutCatalog::Info> info = catalog.find(layout);
        const QString described = info && !info->description.isEmpty() ? flattened(info->description) : layout.id();
        result.append({engineName(base, layout), display + QStringLiteral(" (") + described + u')', layout.layout,
                       layout.variant, languageOf(info)});
    }
    return result;
}

QByteArray enginesXml(const QList<IBusEngineEntry>& entries)
{
    QByteArray out;
    QXmlStreamWriter xml(&out);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("engines"));
    for (const IBusEngineEntry& entry : entries) {
        xml.writeStartElement(QStringLiteral("engine"));
        xml.writeTextElement(QStringLiteral("name"), entry.name);
        xml.writeTextElement(QStringLiteral("longname"), entry.longName);
        xml.writeTextElement(QStringLiteral("description"), entry.longName);
        xml.writeTextElement(QStringLiteral("language"), entry.language);
        xml.writeTextElement(QStringLiteral("license"), QStringLiteral("Proprietary"));
        xml.writeTextElement(QStringLiteral("layout"), entry.layout);
        if (!entry.variant.isEmpty())
            xml.writeTextElement(QStringLiteral("layout_variant"), entry.variant);
        xml.writeTextElement(QStringLiteral("rank"), QStringLiteral("0"));
        xml.writeEndElement();
    }
    xml.writeEndElement();
    xml.writeEndDocument();
    return out;
}

QByteArray userEnginesXml(const InputSources* desktopSources)
{
    return enginesXml(entries(baseName, displayName, userLayouts(desktopSources), XkbLayoutCatalog::system()));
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

} // namespace IBusEngineEntries

} // namespace zv
