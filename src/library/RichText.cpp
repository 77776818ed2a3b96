#include "RichText.h"

#include "core/Text.h"

#include <QCryptographicHash>
#include <QHashFunctions>
#include <QUrl>

#include <algorithm>
#include <set>

namespace zv {

QString listKindText(RichText::ListKind kind)
{
    return kind == RichText::ListKind::Bullet ? QStringLiteral("bullet") : QStringLiteral("number");
}

bool RichText::Run::sameStyle(const Run& other) const
{
    return bold == other.bold && italic == other.italic && underline == other.underline &&
        text::equal(link, other.link);
}

bool operator==(const RichText::Run& a, const RichText::Run& b)
{
    return text::equal(a.text, b.text) && a.sameStyle(b) && text::equal(a.picture, b.picture) && a.width == b.width &&
        a.height == b.height;
}

bool operator==(const RichText::Paragraph& a, const RichText::Paragraph& b)
{
    return a.list == b.list && a.level == b.level && a.runs == b.runs;
}

bool operator==(const RichText& a, const RichText& b)
{
    if (a.paragraphs != b.paragraphs || a.pictures.size() != b.pictures.size())
        return false;
    return std::equal(a.pictures.begin(), a.pictures.end(), b.pictures.begin());
}

size_t RichText::hash() const
{
    size_t h = 0x52;
    for (const Paragraph& p : paragraphs) {
        h = qHashMulti(h, p.list ? size_t(*p.list) + 1 : 0, size_t(p.level));
        for (const Run& r : p.runs) {
            h = qHashMulti(h, text::hash(r.text), (r.bold ? 1 : 0) | (r.italic ? 2 : 0) | (r.underline ? 4 : 0),
                           r.link ? text::hash(*r.link) : 7, r.picture ? text::hash(*r.picture) : 11,
                           r.width.value_or(-1), r.height.value_or(-1));
        }
    }
    for (const auto& [name, picture] : pictures) {
        h = qHashMulti(h, name, picture.type, picture.file ? qHash(*picture.file) : 13,
                       picture.data ? qHash(*picture.data) : 17);
    }
    return h;
}

int RichText::Paragraph::clampedLevel() const
{
    return int(std::clamp<qint64>(level, 0, maxLevel));
}

RichText RichText::normalized() const
{
    RichText out;
    out.paragraphs.reserve(paragraphs.size());
    std::set<QString> referenced;
    for (const Paragraph& p : paragraphs) {
        Paragraph np;
        np.list = p.list;
        np.level = p.clampedLevel();
        for (const Run& r : p.runs) {
            if (r.isPicture()) {
                Run picture;
                picture.picture = r.picture;
                picture.width = r.width;
                picture.height = r.height;
                referenced.insert(*r.picture);
                np.runs.push_back(std::move(picture));
                continue;
            }
            Run run = r;
            if (run.link && !isAllowedLink(*run.link))
                run.link.reset();
            if (run.text.isEmpty())
                continue;
            if (!np.runs.empty() && !np.runs.back().isPicture() && np.runs.back().sameStyle(run))
                np.runs.back().text += run.text;
            else
                np.runs.push_back(std::move(run));
        }
        out.paragraphs.push_back(std::move(np));
    }
    for (const auto& [name, picture] : pictures) {
        if (referenced.count(name))
            out.pictures.emplace(name, picture);
    }
    return out;
}

bool RichText::isSafeFileName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
        !name.startsWith(QLatin1Char('.'));
}

bool RichText::isAllowedLink(const QString& link)
{
    const QUrl url(link, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https"))
        return !url.host().isEmpty();
    if (scheme == QLatin1String("mailto"))
        return link.size() > 7;
    return false;
}

std::optional<RichText::ImageType> RichText::imageType(const QByteArray& bytes)
{
    if (bytes.startsWith("\x89PNG"))
        return ImageType {QStringLiteral("image/png"), QStringLiteral("png")};
    if (bytes.startsWith("\xFF\xD8\xFF"))
        return ImageType {QStringLiteral("image/jpeg"), QStringLiteral("jpg")};
    if (bytes.startsWith("GIF8"))
        return ImageType {QStringLiteral("image/gif"), QStringLiteral("gif")};
    return std::nullopt;
}

std::optional<RichText::PictureName> RichText::pictureName(const QByteArray& bytes)
{
    const auto type = imageType(bytes);
    if (!type)
        return std::nullopt;
    const QString digest = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    return PictureName {digest.left(16), digest + QLatin1Char('.') + type->extension, type->mimeType};
}

QString RichText::sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

std::optional<int> RichText::listNumber(int index, const std::vector<Paragraph>& paragraphs)
{
    if (index < 0 || size_t(index) >= paragraphs.size() || !paragraphs[size_t(index)].list)
        return std::nullopt;
    const Paragraph& item = paragraphs[size_t(index)];
    int number = 1;
    for (int i = index - 1; i >= 0; --i) {
        const Paragraph& before = paragraphs[size_t(i)];
        if (before.list != item.list || before.clampedLevel() != item.clampedLevel())
            break;
        ++number;
    }
    return number;
}

QString RichText::plainText(const std::vector<Paragraph>& paragraphs)
{
    QStringList lines;
    lines.reserve(qsizetype(paragraphs.size()));
    for (size_t i = 0; i < paragraphs.size(); ++i) {
        const Paragraph& p = paragraphs[i];
        QString line;
        if (p.list) {
            line.fill(QLatin1Char('\t'), p.clampedLevel());
            if (*p.list == ListKind::Bullet)
                line += QStringLiteral("\u2022 ");
            else
                line += QString::number(*listNumber(int(i), paragraphs)) + QStringLiteral(". ");
        }
        for (const Run& r : p.runs) {
            if (!r.isPicture())
                line += r.text;
        }
        lines << line;
    }
    return lines.join(QLatin1Char('\n'));
}

bool RichText::hasFormatting(const std::vector<Paragraph>& paragraphs)
{
    return std::any_of(paragraphs.begin(), paragraphs.end(), [](const Paragraph& p) {
        return p.list || std::any_of(p.runs.begin(), p.runs.end(), [](const Run& r) {
                   return r.isPicture() || r.bold || r.italic || r.underline || r.link;
               });
    });
}

RichText RichText::initPlainText(const QString& text)
{
    RichText rich;
    for (const QString& piece : text.split(QLatin1Char('\n'))) {
        Paragraph p;
        if (!piece.isEmpty()) {
            Run run;
            run.text = piece;
            p.runs.push_back(std::move(run));
        }
        rich.paragraphs.push_back(std::move(p));
    }
    return rich;
}

} // namespace zv
