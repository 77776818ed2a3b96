#include "RichText.h"

#include "core/Base64.h"
#include "core/Text.h"

#include <QCryptographicHash>
#include <QHashFunctions>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <set>

namespace zv {

namespace {

// A JSON number usable as a 64-bit integer: finite and inside the signed range.
std::optional<double> integralRange(const JsonValue* v)
{
    if (!v || !v->number())
        return std::nullopt;
    const double d = *v->number();
    if (!std::isfinite(d) || d < -9223372036854775808.0 || d >= 9223372036854775808.0)
        return std::nullopt;
    return d;
}

const QString kVersion = QStringLiteral("version");
const QString kTextSha = QStringLiteral("text_sha256");
const QString kParagraphs = QStringLiteral("paragraphs");
const QString kPictures = QStringLiteral("pictures");
const QString kList = QStringLiteral("list");
const QString kLevel = QStringLiteral("level");
const QString kRuns = QStringLiteral("runs");
const QString kPicture = QStringLiteral("picture");
const QString kWidth = QStringLiteral("width");
const QString kHeight = QStringLiteral("height");
const QString kText = QStringLiteral("text");
const QString kBold = QStringLiteral("bold");
const QString kItalic = QStringLiteral("italic");
const QString kUnderline = QStringLiteral("underline");
const QString kLink = QStringLiteral("link");
const QString kType = QStringLiteral("type");
const QString kData = QStringLiteral("data");
const QString kFile = QStringLiteral("file");

bool isTrue(const JsonValue* v)
{
    return v && v->boolean() && *v->boolean();
}

std::optional<qint64> roundedSize(const JsonValue* v)
{
    const auto d = integralRange(v);
    if (!d)
        return std::nullopt;
    const double r = std::round(*d); // halves away from zero
    if (r >= 9223372036854775808.0)
        return std::nullopt;
    return qint64(r);
}

RichText::Run readRun(const JsonValue& object)
{
    RichText::Run run;
    if (const JsonValue* picture = object.member(kPicture); picture && picture->string()) {
        run.picture = *picture->string();
        run.width = roundedSize(object.member(kWidth));
        run.height = roundedSize(object.member(kHeight));
        return run;
    }
    if (const JsonValue* t = object.member(kText); t && t->string())
        run.text = text::lfLineBreaks(*t->string());
    run.bold = isTrue(object.member(kBold));
    run.italic = isTrue(object.member(kItalic));
    run.underline = isTrue(object.member(kUnderline));
    if (const JsonValue* link = object.member(kLink);
        link && link->string() && RichText::isAllowedLink(*link->string()))
        run.link = *link->string();
    return run;
}

RichText::Paragraph readParagraph(const JsonValue& object)
{
    RichText::Paragraph p;
    if (const JsonValue* list = object.member(kList); list && list->string()) {
        if (*list->string() == QLatin1String("bullet"))
            p.list = RichText::ListKind::Bullet;
        else if (*list->string() == QLatin1String("number"))
            p.list = RichText::ListKind::Number;
    }
    if (const auto level = integralRange(object.member(kLevel)))
        p.level = std::clamp<qint64>(qint64(std::trunc(*level)), 0, RichText::maxLevel);
    if (const JsonValue* runs = object.member(kRuns); runs && runs->array()) {
        for (const JsonValue& element : *runs->array()) {
            if (element.isObject())
                p.runs.push_back(readRun(element));
        }
    }
    return p;
}

std::optional<RichText::Picture> readPicture(const JsonValue& value)
{
    const JsonObject* object = value.object();
    if (!object || object->empty())
        return std::nullopt;
    const JsonValue* type = value.member(kType);
    if (!type || !type->string())
        return std::nullopt;
    RichText::Picture picture;
    picture.type = *type->string();
    if (const JsonValue* file = value.member(kFile);
        file && file->string() && RichText::isSafeFileName(*file->string()))
        picture.file = *file->string();
    if (const JsonValue* data = value.member(kData); data && data->string())
        picture.data = base64::decodeStrict(*data->string());
    return picture;
}

} // namespace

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

JsonValue RichText::Run::jsonValue() const
{
    JsonObject o;
    if (isPicture()) {
        o[kPicture] = *picture;
        if (width)
            o[kWidth] = *width;
        if (height)
            o[kHeight] = *height;
        return o;
    }
    o[kText] = text;
    if (bold)
        o[kBold] = true;
    if (italic)
        o[kItalic] = true;
    if (underline)
        o[kUnderline] = true;
    if (link)
        o[kLink] = *link;
    return o;
}

JsonValue RichText::Paragraph::jsonValue() const
{
    JsonObject o;
    if (list) {
        o[kList] = listKindText(*list);
        if (level > 0)
            o[kLevel] = std::min<qint64>(level, maxLevel);
    }
    JsonArray runArray;
    runArray.reserve(runs.size());
    for (const Run& r : runs)
        runArray.push_back(r.jsonValue());
    o[kRuns] = std::move(runArray);
    return o;
}

JsonValue RichText::jsonValue(const QString& plainText) const
{
    JsonObject o;
    o[kVersion] = 1;
    o[kTextSha] = sha256Hex(plainText);
    JsonArray paragraphArray;
    paragraphArray.reserve(paragraphs.size());
    for (const Paragraph& p : paragraphs)
        paragraphArray.push_back(p.jsonValue());
    o[kParagraphs] = std::move(paragraphArray);
    if (!pictures.empty()) {
        JsonObject pictureObject;
        for (const auto& [name, picture] : pictures) {
            JsonObject po {{kType, picture.type}};
            if (picture.data)
                po[kData] = QString::fromLatin1(picture.data->toBase64());
            else if (picture.file)
                po[kFile] = *picture.file;
            pictureObject.emplace(name, std::move(po));
        }
        o[kPictures] = std::move(pictureObject);
    }
    return o;
}

RichTextJsonReading RichText::fromJson(const JsonValue& value, const QString& plainText)
{
    const JsonObject* object = value.object();
    if (!object || object->empty())
        return {};
    const auto version = integralRange(value.member(kVersion));
    if (!version || std::trunc(*version) != 1)
        return {};
    const JsonValue* hash = value.member(kTextSha);
    if (!hash || !hash->string() || hash->string()->toLower() != sha256Hex(plainText))
        return {RichTextJsonOutcome::Stale, {}};

    RichTextJsonReading reading {RichTextJsonOutcome::Rich, {}};
    if (const JsonValue* paragraphs = value.member(kParagraphs); paragraphs && paragraphs->array()) {
        for (const JsonValue& element : *paragraphs->array()) {
            if (element.isObject())
                reading.rich.paragraphs.push_back(readParagraph(element));
        }
    }
    if (const JsonValue* pictures = value.member(kPictures); pictures && pictures->object()) {
        for (const auto& [name, pictureValue] : *pictures->object()) {
            if (auto picture = readPicture(pictureValue))
                reading.rich.pictures.emplace(name, std::move(*picture));
        }
    }
    return reading;
}

} // namespace zv
