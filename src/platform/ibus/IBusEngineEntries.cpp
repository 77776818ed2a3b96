#include "IBusEngineEntries.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace zv {

namespace {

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
    return engine_input_sources::userLayouts(
        desktopSources && desktopSources->available() ? desktopSources->sources() : QList<InputSource>(), text);
}

QList<IBusEngineEntry> entries(const QString& base, const QString& display, const QList<XkbLayout>& layouts,
                               const XkbLayoutCatalog& catalog)
{
    QList<IBusEngineEntry> result {{base, display, QStringLiteral("default"), {}, QStringLiteral("other")}};
    for (const XkbLayout& layout : layouts) {
        const std::optional<XkbLayoutCatalog::Info> info = catalog.find(layout);
        const QString described = info && !info->description.isEmpty() ? flattened(info->description) : layout.id();
        result.append({engine_input_sources::engineName(base, layout),
                       display + QStringLiteral(" (") + described + u')', layout.layout, layout.variant,
                       languageOf(info)});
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

} // namespace IBusEngineEntries

} // namespace zv
