#pragma once

#include "library/SnippetStore.h"
#include "support/ManualScheduler.h"
#include "support/TempDir.h"

#include "core/Defaults.h"
#include "core/Files.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <memory>

namespace zv::test {

// A store on a fresh folder, with virtual time and in-memory defaults.
class StoreFixture : public ::testing::Test
{
protected:
    QString folder() const { return dir.file(QStringLiteral("Snippets")); }
    QString libraryPath() const { return QDir(folder()).filePath(QStringLiteral("zivadari.json")); }
    QString statePath() const { return dir.file(QStringLiteral("Data/Picture Cleanup.json")); }

    std::unique_ptr<SnippetStore> makeStore(const QString& path = {})
    {
        auto store = std::make_unique<SnippetStore>(defaults, scheduler, scheduler, path.isEmpty() ? folder() : path,
                                                    statePath(), [this] { return prefix; });
        QObject::connect(store.get(), &SnippetStore::contentChanged, store.get(), [this] { ++changes; });
        return store;
    }

    // What the folder watch reported meanwhile (a few rounds: a reload may write, which the other stores on the
    // folder hear of), then the time of the slow check where one runs.
    void noticeOutsideChanges()
    {
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
        scheduler.advance(SnippetStore::pollInterval);
    }

    static QByteArray fileBytes(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void writeFile(const QString& path, const QByteArray& bytes)
    {
        ASSERT_TRUE(files::writeAtomically(path, bytes));
    }

    static SnippetLibrary decoded(const QByteArray& bytes)
    {
        LibraryDecoding d = SnippetFileReader::decode(bytes);
        EXPECT_TRUE(d.ok()) << d.errorText.toStdString();
        return d.library;
    }

    static Snippet makeSnippet(const QString& id, const QString& abbreviation, Date modified,
                               const QString& text = QStringLiteral("text"))
    {
        Snippet s;
        s.id = id;
        s.name = QStringLiteral("Name ") + id;
        s.abbreviation = abbreviation;
        s.text = text;
        s.created = s.modified = modified;
        return s;
    }

    TempDir dir;
    ManualScheduler scheduler;
    Defaults defaults;
    QString prefix = QStringLiteral(";");
    int changes = 0;
};

} // namespace zv::test
