#include "NameCollator.h"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace zv {

namespace {

icu::UnicodeString toIcu(const QString& s)
{
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(s.utf16()), int32_t(s.size()));
}

icu::Locale localeFor(const QString& id)
{
    const QString name = id.isEmpty() ? QLocale().name() : id;
    // The C locale has no language: the root collation serves it.
    if (name == QLatin1String("C") || name.isEmpty())
        return icu::Locale::getRoot();
    return icu::Locale(name.toUtf8().constData());
}

} // namespace

struct NameCollator::Icu
{
    std::unique_ptr<icu::Collator> collator;
};

NameCollator::NameCollator(const QString& locale)
    : m_icu(std::make_unique<Icu>())
{
    std::unique_ptr<icu::Collator>& collator = m_icu->collator;
    UErrorCode status = U_ZERO_ERROR;
    collator.reset(icu::Collator::createInstance(localeFor(locale), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    if (collator) {
        collator->setStrength(icu::Collator::SECONDARY); // case does not count, accents do
        collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    }
}

NameCollator::~NameCollator() = default;

QByteArray NameCollator::sortKey(const QString& name) const
{
    const std::unique_ptr<icu::Collator>& collator = m_icu->collator;
    if (!collator)
        return name.toUtf8();
    const icu::UnicodeString text = toIcu(name);
    QByteArray key(64, Qt::Uninitialized);
    int32_t length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    if (length > key.size()) {
        key.resize(length);
        length = collator->getSortKey(text, reinterpret_cast<uint8_t*>(key.data()), int32_t(key.size()));
    }
    key.resize(std::max(0, length - 1)); // without the terminating zero
    return key;
}

int NameCollator::compare(const QString& a, const QString& b) const
{
    const std::unique_ptr<icu::Collator>& collator = m_icu->collator;
    if (!collator)
        return a.compare(b);
    UErrorCode status = U_ZERO_ERROR;
    return int(collator->compare(toIcu(a), toIcu(b), status));
}

} // namespace zv
