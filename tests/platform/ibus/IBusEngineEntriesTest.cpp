#include "platform/ibus/IBusEngineEntries.h"
#include "EngineEntryPrinter.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

// A cut of XKB's rules file: a layout with its language, a variant that inherits it, one that names its own,
// and a layout without any.
const QByteArray rulesXml = R"(<?xml version="1.0" encoding="UTF-8"?>
<xkbConfigRegistry version="1.1">
  <layoutList>
    <layout>
      <configItem>
        <name>us</name>
        <shortDescription>en</shortDescription>
        <description>English (US)</description>
        <countryList><iso3166Id>US</iso3166Id></countryList>
        <languageList><iso639Id>eng</iso639Id></languageList>
      </configItem>
      <variantList>
        <variant>
          <configItem>
            <name>intl</name>
            <description>English (US, intl., with dead keys)</description>
          </configItem>
        </variant>
        <variant>
          <configItem>
            <name>haw</name>
            <description>Hawaiian</description>
            <languageList><iso639Id>haw</iso639Id></languageList>
          </configItem>
        </variant>
      </variantList>
    </layout>
    <layout>
      <configItem>
        <name>de</name>
        <description>German</description>
        <languageList><iso639Id>ger</iso639Id></languageList>
      </configItem>
      <variantList>
        <variant>
          <configItem>
            <name>nodeadkeys</name>
            <description>German (no dead keys)</description>
          </configItem>
        </variant>
      </variantList>
    </layout>
    <layout>
      <configItem>
        <name>custom</name>
        <description>A user-defined custom Layout</description>
      </configItem>
    </layout>
  </layoutList>
</xkbConfigRegistry>
)";

XkbLayout layout(const char* id)
{
    return XkbLayout::fromId(QString::fromLatin1(id));
}

TEST(IBusEngineEntriesTest, EachLayoutGetsAnEntryNamedAfterItsDescription)
{
    const XkbLayoutCatalog catalog = XkbLayoutCatalog::fromRulesXml(rulesXml);
    const QList<IBusEngineEntry> entries =
        IBusEngineEntries::entries(QStringLiteral("lz"), QStringLiteral("LZ"),
                                   {layout("us"), layout("us+intl"), layout("us+haw"), layout("de+nodeadkeys"),
                                    layout("custom"), layout("xx+unknown")},
                                   catalog);
    const QList<IBusEngineEntry> expected {
        {"lz", "LZ", "default", "", "other"},
        {"lz:us", "LZ (English, US)", "us", "", "eng"},
        {"lz:us+intl", "LZ (English, US, intl., with dead keys)", "us", "intl", "eng"},
        {"lz:us+haw", "LZ (Hawaiian)", "us", "haw", "haw"},
        {"lz:de+nodeadkeys", "LZ (German, no dead keys)", "de", "nodeadkeys", "ger"},
        {"lz:custom", "LZ (A user-defined custom Layout)", "custom", "", "other"},
        {"lz:xx+unknown", "LZ (xx+unknown)", "xx", "unknown", "other"},
    };
    EXPECT_EQ(entries, expected);
}

TEST(IBusEngineEntriesTest, TheEnginesXmlNamesEveryEntryWithItsLayout)
{
    const QByteArray xml = IBusEngineEntries::enginesXml(
        {{"lz", "LZ", "default", "", "other"}, {"lz:de+nodeadkeys", "LZ (German & co)", "de", "nodeadkeys", "ger"}});
    EXPECT_TRUE(xml.contains("<name>lz</name>"));
    EXPECT_TRUE(xml.contains("<longname>LZ (German &amp; co)</longname>"));
    EXPECT_TRUE(xml.contains("<layout>de</layout>"));
    EXPECT_TRUE(xml.contains("<layout_variant>nodeadkeys</layout_variant>"));
    EXPECT_EQ(xml.count("<layout_variant>"), 1);
}

} // namespace
} // namespace zv::test
