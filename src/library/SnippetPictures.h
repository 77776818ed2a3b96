#pragma once

#include "SnippetLibrary.h"
#include "core/Date.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <map>
#include <optional>

namespace zv {

// The picture files of rich snippets in the "Snippet Pictures" folder beside the library file: written once
// under the digest of their bytes, read back for insertion and export, copied on a folder change, and removed
// once nothing has referred to them for the grace period. The folder may be shared with other computers, so
// only regular files with digest-form names are ever read, and no link is followed. Main thread only.
class SnippetPictures
{
public:
    static constexpr qint64 inlinePictureLimit = 5'242'880;
    static constexpr double pictureGracePeriod = 2'592'000; // seconds

    // `folder`: the pictures folder itself; `cleanupStatePath`: where the clean-up remembers since when each
    // unreferenced picture has been unused.
    SnippetPictures(QString folder, QString cleanupStatePath);

    const QString& folder() const { return m_folder; }
    void setFolder(const QString& folder) { m_folder = folder; }
    const QString& cleanupStatePath() const { return m_cleanupStatePath; }

    // Writes each file not there yet; names that could leave the folder are skipped. False when a write failed.
    bool storePictures(const std::map<QString, QByteArray>& files) const;
    // Moves the bytes held in the snippet's picture table into files (within the size limit; larger ones and
    // unknown image types are dropped) and leaves the file names in the table.
    void storeEmbeddedPictures(Snippet& snippet) const;
    // The snippet with the bytes of its picture files in the table, for an export that stands alone.
    Snippet embedPictures(const Snippet& snippet) const;
    // The bytes of each picture of the table that has them, held or in a readable file.
    std::map<QString, QByteArray> pictureData(const std::map<QString, RichText::Picture>& pictures) const;
    // Removes the digest-named files that no snippet of the library has referred to for the grace period.
    void cleanUpPictures(const SnippetLibrary& library, Date now) const;
    // The same with the picture files the library names found already (a large library's on another thread).
    void cleanUpPictures(const QSet<QString>& referenced, Date now) const;
    // The picture files that the library's snippets name; any thread.
    static QSet<QString> referencedPictures(const SnippetLibrary& library);

    // Copies the regular files of one pictures folder into another, keeping files already there.
    static void copyPictures(const QString& oldFolder, const QString& newFolder);
    static bool isPictureFileName(const QString& name);
    // The bytes of a picture file directly inside `folder`: only a regular file with a digest-form name, reached
    // without following any symbolic link. Anything else gives nothing.
    static std::optional<QByteArray> readPictureFile(const QString& folder, const QString& name);

private:
    std::optional<QByteArray> pictureBytes(const RichText::Picture& picture) const;

    QString m_folder;
    QString m_cleanupStatePath;
};

} // namespace zv
