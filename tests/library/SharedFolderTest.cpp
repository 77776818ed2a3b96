// Two computers serving one cloud-drive folder: two stores on one folder, each editing, saving and polling.

#include "StoreFixture.h"

#include "core/Text.h"

#include <random>

using namespace zv;
using namespace zv::test;

namespace {

// The last thing that happened to each snippet, by date: the merge must end with exactly these.
struct Event
{
    Date date;
    std::optional<Snippet> value; // absent: deleted
};

class SharedFolder : public StoreFixture
{
protected:
    std::unique_ptr<ZivadarItore> makeComputer(Defaults& ownDefaults)
    {
        return std::make_unique<ZivadarItore>(ownDefaults, scheduler, scheduler, folder(), statePath(),
                                              [] { return QStringLiteral(";"); });
    }

    void record(const QString& id, std::optional<Snippet> value)
    {
        events[text::upper(id)] = Event { scheduler.now().wholeSeconds(), std::move(value) };
    }

    std::map<QString, Event> events;
};

TEST_F(SharedFolder, NoEditOfEitherComputerIsLost)
{
    Defaults defaultsA;
    Defaults defaultsB;
    auto a = makeComputer(defaultsA);
    auto b = makeComputer(defaultsB);
    a->load(true);
    b->load(true);
    for (const Snippet& s : a->library().zivadari)
        events[s.id] = Event { s.modified, s };
    const QString group1 = a->addGroup("One").id;
    const QString group2 = b->addGroup("Two").id;
    scheduler.advance(ZivadarItore::pollInterval);
    ASSERT_TRUE(a->library().group(group2) && b->library().group(group1));

    std::mt19937 random(20261216);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    const std::optional<QString> groups[] = { std::nullopt, group1, group2 };

    int edits = 0;
    for (int step = 0; step < 400; ++step) {
        scheduler.advance(1); // one second per step, so every change has its own date; polls fall due on the way
        ZivadarItore& side = pick(2) ? *a : *b;
        const auto& list = side.library().zivadari;
        const int op = pick(10);
        if (op < 2 || list.empty()) {
            const Snippet added = side.addSnippet(groups[pick(3)]);
            record(added.id, added);
        } else if (op < 6) {
            Snippet edited = list[size_t(pick(int(list.size())))];
            edited.text = QStringLiteral("edit %1").arg(step);
            if (pick(2))
                edited.abbreviation = QStringLiteral(";e%1").arg(step);
            side.update(edited);
            record(edited.id, side.snippet(edited.id));
        } else if (op < 7) {
            const QString id = list[size_t(pick(int(list.size())))].id;
            side.deleteZivadari({ id });
            record(id, std::nullopt);
        } else if (op < 9) {
            const Snippet before = list[size_t(pick(int(list.size())))];
            side.move({ before.id }, groups[pick(3)]);
            const auto after = side.snippet(before.id);
            if (after != before)
                record(before.id, after);
        } else {
            side.reloadIfChanged(); // what the folder watch does on a folder event
            continue;
        }
        ++edits;
    }
    scheduler.advance(2 * ZivadarItore::pollInterval);

    const SnippetLibrary file = decoded(fileBytes(libraryPath()));
    EXPECT_TRUE(SnippetLibrary::sameContent(file, a->library()));
    EXPECT_TRUE(SnippetLibrary::sameContent(file, b->library()));
    EXPECT_GT(edits, 300);
    int present = 0;
    for (const auto& [id, event] : events) {
        const Snippet* inFile = file.snippet(id);
        if (!event.value) {
            EXPECT_FALSE(inFile) << "deleted snippet came back: " << id.toStdString();
            continue;
        }
        ++present;
        ASSERT_TRUE(inFile) << "lost snippet: " << id.toStdString();
        EXPECT_EQ(*inFile, *event.value) << "lost edit of " << id.toStdString();
    }
    EXPECT_EQ(int(file.zivadari.size()), present);
    EXPECT_FALSE(a->problem());
    EXPECT_FALSE(b->problem());
}

// Both computers change one snippet in the same second: they must settle on one version and stop writing.
TEST_F(SharedFolder, SameSecondEditsSettleOnOneVersion)
{
    Defaults defaultsA;
    Defaults defaultsB;
    auto a = makeComputer(defaultsA);
    auto b = makeComputer(defaultsB);
    a->load(false);
    b->load(false);
    const QString id = a->addSnippet(std::nullopt).id;
    scheduler.advance(ZivadarItore::pollInterval + 1);

    for (auto& [side, text] : { std::pair { a.get(), "from A" }, { b.get(), "from B" } }) {
        Snippet edited = *side->snippet(id);
        edited.text = text;
        side->update(edited);
    }
    scheduler.advance(2 * ZivadarItore::pollInterval);
    const auto settled = a->fileModificationDate();
    scheduler.advance(3 * ZivadarItore::pollInterval);

    EXPECT_EQ(a->fileModificationDate(), settled);
    const Snippet inFile = *decoded(fileBytes(libraryPath())).snippet(id);
    EXPECT_EQ(*a->snippet(id), inFile);
    EXPECT_EQ(*b->snippet(id), inFile);
}

} // namespace
