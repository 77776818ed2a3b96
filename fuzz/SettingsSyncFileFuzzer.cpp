#include "FuzzSupport.h"
#include "preferences/SettingsSyncFile.h"

#include <cstdlib>

using namespace zv;

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    makeFuzzApplication();
    return 0;
}

// The sync file comes from other computers. Reading never crashes; a file that reads is written back with
// every member as it was, and the next version built over it reads again.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString app = QStringLiteral("zivadari");
    const auto result = SettingsSyncFile::read(fuzzBytes(data, size), app);
    const auto* contents = std::get_if<SettingsSyncFile::Contents>(&result);
    if (!contents)
        return 0;
    const auto again = SettingsSyncFile::read(SettingsSyncFile::serialise(contents->root), app);
    const auto* same = std::get_if<SettingsSyncFile::Contents>(&again);
    if (!same || !identical(JsonValue(same->root), JsonValue(contents->root)) || same->modified != contents->modified)
        std::abort();

    const Date stamp = Date::fromSeconds(1'750'000'000);
    const JsonObject next = SettingsSyncFile::makeRoot(contents->root, app, {{"a", true}}, {{"b", 1}}, stamp,
                                                       QStringLiteral("1.0"), QStringLiteral("ID"));
    const auto written = SettingsSyncFile::read(SettingsSyncFile::serialise(next), app);
    const auto* nextContents = std::get_if<SettingsSyncFile::Contents>(&written);
    if (!nextContents || nextContents->modified != stamp)
        std::abort();
    return 0;
}
