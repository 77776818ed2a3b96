#pragma once

#include <QHash>
#include <QString>

namespace zv {

// The sidebar entry the snippet list shows: every snippet, or the snippets of one group. Group ids compare
// exactly (letter case included).
struct LibrarySection
{
    enum class Kind { All, Group };

    Kind kind = Kind::All;
    QString groupId;

    static LibrarySection all() { return {}; }
    static LibrarySection group(const QString& id) { return {Kind::Group, id}; }
    bool isGroup() const { return kind == Kind::Group; }

    friend bool operator==(const LibrarySection& a, const LibrarySection& b)
    {
        return a.kind == b.kind && (a.kind == Kind::All || a.groupId == b.groupId);
    }
};

inline size_t qHash(const LibrarySection& section, size_t seed = 0)
{
    return section.isGroup() ? ::qHash(section.groupId, ::qHash(1, seed)) : ::qHash(0, seed);
}

} // namespace zv
