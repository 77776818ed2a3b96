#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace zv {

// The one order of names in lists (snippets, groups, applications), as file managers give file names: the user's
// language, letter case ignored, runs of digits compared as numbers ("Item 2" before "Item 10"). ICU's collator,
// since Qt's compares by code point in the C locale.
class NameCollator
{
public:
    // `locale`: an ICU id ("de_DE"); empty means the user's locale.
    explicit NameCollator(const QString& locale = {});
    ~NameCollator();

    // Bytes that compare (memcmp) as the names do.
    QByteArray sortKey(const QString& name) const;
    int compare(const QString& a, const QString& b) const;

private:
    struct Icu;
    std::unique_ptr<Icu> m_icu;
};

} // namespace zv
