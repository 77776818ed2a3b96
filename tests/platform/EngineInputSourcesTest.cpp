#include "platform/EngineInputSources.h"
#include "InputSourcePrinter.h"

#include <gtest/gtest.h>

namespace zv::test {
namespace {

InputSource xkb(const char* id)
{
    return {QStringLiteral("xkb"), QString::fromLatin1(id)};
}
InputSource ibus(const char* id)
{
    return {QStringLiteral("ibus"), QString::fromLatin1(id)};
}
XkbLayout layout(const char* id)
{
    return XkbLayout::fromId(QString::fromLatin1(id));
}

TEST(EngineInputSources, TheUserLayoutsComeFromTheDesktopElseTheSystemElseUsEnglish)
{
    const QString debianDefaults = QStringLiteral("# comment\nXKBMODEL=\"pc105\"\nXKBLAYOUT=\"de,us\"\n"
                                                  "XKBVARIANT=\"nodeadkeys,\"\nXKBOPTIONS=\"\"\n");
    const struct
    {
        const char* name;
        QList<InputSource> sources;
        QString defaults;
        QList<XkbLayout> expected;
    } cases[] = {
        {"desktop layouts in order, engines skipped, duplicates dropped",
         {xkb("fr"), ibus("anthy"), xkb("de+nodeadkeys"), xkb("fr")},
         debianDefaults,
         {layout("fr"), layout("de+nodeadkeys")}},
        {"desktop without layouts", {ibus("anthy")}, debianDefaults, {layout("de+nodeadkeys"), layout("us")}},
        {"unquoted system values", {}, QStringLiteral("XKBLAYOUT=fr\nXKBVARIANT=oss\n"), {layout("fr+oss")}},
        {"nothing known", {}, QStringLiteral("XKBMODEL=pc105\n"), {layout("us")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine_input_sources::userLayouts(c.sources, c.defaults), c.expected);
    }
}

TEST(EngineInputSources, TheEngineJoinsTheDesktopSourcesBesideTheUsersFirstLayout)
{
    const QString base = QStringLiteral("lz");
    const struct
    {
        const char* name;
        QList<InputSource> sources;
        QString defaults;
        QList<InputSource> expected;
    } cases[] = {
        {"after the first layout, the others kept in order",
         {xkb("de"), ibus("anthy"), xkb("us")},
         {},
         {xkb("de"), ibus("lz:de"), ibus("anthy"), xkb("us")}},
        {"an empty list gets the system's layout too",
         {},
         QStringLiteral("XKBLAYOUT=\"fr\"\n"),
         {xkb("fr"), ibus("lz:fr")}},
        {"only engines: the layout is added in front", {ibus("anthy")}, {}, {xkb("us"), ibus("lz:us"), ibus("anthy")}},
        {"already there", {xkb("de"), ibus("lz:us")}, {}, {xkb("de"), ibus("lz:us")}},
        {"the entry that keeps the layout counts", {ibus("lz"), xkb("de")}, {}, {ibus("lz"), xkb("de")}},
        {"another engine's name that starts alike",
         {xkb("de"), ibus("lzx")},
         {},
         {xkb("de"), ibus("lz:de"), ibus("lzx")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine_input_sources::withEngineSource(c.sources, base, c.defaults), c.expected);
    }
}

} // namespace
} // namespace zv::test
